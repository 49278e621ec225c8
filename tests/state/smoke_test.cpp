#include <gtest/gtest.h>

#include "state/ProgramState.h"

TEST(ProgramStateTest, StartsZeroed) {
  coordconv::ProgramState s;
  EXPECT_EQ(s.ControlCount, 0);
  EXPECT_EQ(s.TransformKind, 0);
  EXPECT_EQ(coordconv::RecordCountOf(s), 0);
}
