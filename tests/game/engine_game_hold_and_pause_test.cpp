// The pause byte and the hold byte of the engine state block, read through their entries.
#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kPauseByte = 0x82C068E8;  // engine state block +0x6C8
constexpr uint32_t kHoldByte = 0x82C07D5A;   // engine state block +0x1B3A

class HoldAndPauseTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(HoldAndPauseTest, EachEntryReturnsItsByteExactly) {
  struct Case {
    uint8_t pause, hold;
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{0xFF, 0x80}}) {
    PlantU8(kPauseByte, c.pause);
    PlantU8(kHoldByte, c.hold);
    EXPECT_EQ(game::kIsGamePaused(), c.pause);
    EXPECT_EQ(game::kIsEngineHeld(), c.hold);
  }
}

TEST_F(HoldAndPauseTest, TheOtherNamesReachTheSameEntry) {
  static_assert(game::kGetLevelOptionByte.kAddress == 0x820FFBE0);
  static_assert(game::kIsWorldHeld.kAddress == game::kIsEngineHeld.kAddress);
  PlantU8(kHoldByte, 1);
  EXPECT_EQ(game::kGetLevelOptionByte(), 1);
  EXPECT_EQ(game::kIsWorldHeld(), 1);
}

}  // namespace
