// The limit that switch byte 1 of the network settings chooses.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/sockets/network_settings.h"

namespace {

namespace foundation = tavo::online::foundation;

// Checks that SwitchedLimit() is worked out afresh after each store to switch byte 1: zero gives
// 29, while 1 and 0x80 both give 31, so the lowest bit alone does not decide it.
class SwitchedLimitTest : public OnlineTest {};

TEST_F(SwitchedLimitTest, TheSwitchedLimitFollowsSwitchByteOne) {
  EXPECT_EQ(foundation::SwitchedLimit(), 29u);
  foundation::SetSwitchByte1(1);
  EXPECT_EQ(foundation::SwitchedLimit(), 31u);
  foundation::SetSwitchByte1(0x80);
  EXPECT_EQ(foundation::SwitchedLimit(), 31u);
  foundation::SetSwitchByte1(0);
  EXPECT_EQ(foundation::SwitchedLimit(), 29u);
}

}  // namespace
