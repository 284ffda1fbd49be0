// The front end's progress word and flags, set through their guest entries.
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

class ProgressWordsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
};

TEST_F(ProgressWordsTest, TheWordTakesTheValueAndEachFlagItsLowByte) {
  PlantU8(0x8288661D, 0x11);
  PlantU8(0x82886620, 0x22);

  menus::kSetScriptProgressFlag(0xCAFEF00D);
  menus::kSetUnlockedListItems(0x1234);
  menus::kSetUnlockedGridCells(0xFFFFFF01);

  EXPECT_EQ(ReadU32(0x82876130), 0xCAFEF00Du);
  EXPECT_EQ(ReadU8(0x8288661E), 0x34u);
  EXPECT_EQ(ReadU8(0x8288661F), 0x01u);
  EXPECT_EQ(ReadU8(0x8288661D), 0x11u);  // the neighbours stay
  EXPECT_EQ(ReadU8(0x82886620), 0x22u);
}

}  // namespace
