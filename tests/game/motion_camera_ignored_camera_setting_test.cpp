// The camera setting that a script built-in passes a mode and a value to, which it ignores.
#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "support/empty_entry_test.h"

namespace {

using CameraIgnoredSettingTest = EmptyEntryTest;

TEST_F(CameraIgnoredSettingTest, ReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821BCD48});
}

}  // namespace
