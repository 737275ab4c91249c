// A test program that fails with a message holding bytes that are not
// UTF-8 and characters that XML reads as markup. The suite plants it in an
// unzipped kit: the kit's XML must stay well-formed all the same.

#include <gtest/gtest.h>

TEST(PlantedTest, FailsWithBytesThatAreNotUtf8) {
  FAIL() << "planted: bytes \xA0\xFF\xC3 that are no UTF-8, <markup> & \"quotes\"";
}
