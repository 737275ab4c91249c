#pragma once
// The keys the kit's tests are given, so that a run ends with the registry
// as it found it.

// A mask of those keys that are not there now.
int KeysAbsent();

// Deletes the keys of MASK, with all below them. Gives 0.
int RemoveKeys(int mask);
