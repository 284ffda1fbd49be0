// The framework clock's resolution: milliseconds.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/time/clock_resolution.h"

namespace {

namespace core = tavo::online::core_runtime;

constexpr uint32_t kOther = 0x82600400;

class ClockResolutionTest : public OnlineTest {};

TEST_F(ClockResolutionTest, TheClockTicksAThousandTimesASecond) {
  // The result comes back through guest memory: the call stores a 64-bit value at the address it
  // is given, overwriting eight bytes from kOther.
  core::ClockTicksPerSecond(kOther);
  EXPECT_EQ(ReadU64(kOther), 1000u);
}

}  // namespace
