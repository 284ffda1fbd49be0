// The camera code's empty hook that a script built-in passes a mode and a value to.
#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "support/empty_entry_test.h"

namespace {

using CameraEmptyHookTest = EmptyEntryTest;

TEST_F(CameraEmptyHookTest, ReturnsAtOnceLeavingTheRegisters) {
  ExpectReturnsAtOnce({0x821BCD48});
}

}  // namespace
