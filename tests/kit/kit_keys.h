#pragma once
// The keys the kit's tests are given, so that a run ends with the registry
// as it found it. The kit makes each one that is not there, with a mark of
// its own, and removes only keys that carry that mark: a key of the same
// name that was there before is someone else's, and stays.

// Makes each of those keys that is not there now, with the mark. Gives a
// mask of the keys that carry the mark: the ones made now, and those an
// interrupted run made and left.
int MarkAbsentKeys();

// Deletes, with all below them, the keys of MASK that still carry the
// mark. Gives 0, or 2 without deleting anything when MASK, as written, is
// not a mask MarkAbsentKeys can give.
int RemoveMarkedKeys(const char* mask);
