// A test program whose tests pass and whose XML says so, and which then
// exits with 3, as one that crashes after writing its results does. The
// suite plants it in an unzipped kit: the kit must count it as failed.

#include <gtest/gtest.h>

TEST(PlantedTest, PassesAndThenTheProgramFails) { SUCCEED(); }

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS() == 0 ? 3 : 1;
}
