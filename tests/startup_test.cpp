#include <gtest/gtest.h>

#include "support/headless_program.h"

namespace {

using testing_support::HeadlessProgram;

TEST(StartUp, EscAtOnceEndsWithZero) {
  HeadlessProgram run;
  run.Type({27});
  EXPECT_EQ(run.Run(), 0);
}

}  // namespace
