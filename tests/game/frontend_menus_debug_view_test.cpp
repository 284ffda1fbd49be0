// The debug view input through its three controls: 42 shows or hides the debug menu (byte
// 0x82CAE002) only while no page is up (UiEnabled 0x82B66040), 0 runs the storage notification
// frame step (0x82114530), 60 steps view slot 0 through the marked objects (0x8211DC48,
// SetViewSlotObject 0x8211D820) with the debug-view words at 0x82B68400 (object +0, saved view
// +4 and +8, view count +12, step +13, latch +14); nothing runs while the engine's front-end
// hold byte (0x82C0627B) is set. Controls: records of the input layer's control table (its
// count and address at +5820 and +5824 of the input block 0x82C8C7A0), 28 bytes each, the state
// at +16.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/debug_view_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kPollInput = 0x82297ED0;
constexpr uint32_t kUpdateStorageNotifications = 0x82114530;
constexpr uint32_t kFindMarkedObject = 0x8211DC48;
constexpr uint32_t kSetViewSlotObject = 0x8211D820;
constexpr uint32_t kDebugMenuVisible = 0x82B3CB74;  // the screen overlay byte
constexpr uint32_t kUiEnabled = 0x82875F2C;  // the front-end screen flag
constexpr uint32_t kFrontEndHold = 0x82C0627B;
constexpr uint32_t kViewWords = 0x82B68400;
constexpr uint32_t kControlCount = 0x82C8C7A0 + 5820;
constexpr uint32_t kControlTable = 0x82C8C7A0 + 5824;
constexpr uint32_t kControls = 0x82A10000;

class DebugViewInputTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kControlCount, 61);
    PlantU32(kControlTable, kControls);
    RegisterDouble<void(uint32_t)>(kPollInput, [this](uint32_t) { calls_.push_back("poll"); });
    RegisterDouble<void()>(kUpdateStorageNotifications,
                           [this] { calls_.push_back("notifications"); });
    RegisterDouble<uint32_t(int32_t)>(kFindMarkedObject, [this](int32_t n) {
      calls_.push_back("find " + std::to_string(n));
      return n < marked_ ? 0x1000u + static_cast<uint32_t>(n) : 0u;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(kSetViewSlotObject, [this](uint32_t s, uint32_t o) {
      calls_.push_back("slot " + std::to_string(s) + "=" + std::to_string(o));
    });
  }
  void Press(uint32_t control) {
    for (uint32_t c : {0u, 42u, 60u}) PlantU32(kControls + 28 * c + 16, c == control ? 1 : 2);
    calls_.clear();
    menus::DebugViewInput();
  }
  int32_t marked_ = 100;
  std::vector<std::string> calls_;
};

TEST_F(DebugViewInputTest, TheDebugMenuControlTogglesOnlyWhileNoPageIsUp) {
  struct Case {
    uint32_t ui_enabled;
    uint8_t visible;
    uint8_t after;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 1, 1}}) {
    PlantU32(kUiEnabled, c.ui_enabled);
    PlantU8(kDebugMenuVisible, c.visible);
    Press(42);
    EXPECT_EQ(ReadU8(kDebugMenuVisible), c.after) << c.ui_enabled << " " << int{c.visible};
    EXPECT_EQ(calls_, (std::vector<std::string>{"poll"}));
  }
}

// Each control is the record of its number in the control table: a control fires when its
// record's state is 1, and one past the table's count never does.
TEST_F(DebugViewInputTest, TheControlsAreRecordsOfTheControlTable) {
  PlantU32(kViewWords, 0x500);
  PlantU8(kViewWords + 12, 3);
  struct Case {
    uint32_t control;
    uint32_t count;
    std::vector<std::string> calls;
    uint8_t visible;
  };
  const Case cases[] = {
      {0, 61, {"poll", "notifications"}, 0},
      {42, 61, {"poll"}, 1},
      {60, 61, {"poll", "find 1", "slot 0=4097", "slot 1=0", "find 1"}, 0},
      {0, 0, {"poll"}, 0},
      {42, 42, {"poll"}, 0},
      {60, 60, {"poll"}, 0},
  };
  for (const Case& c : cases) {
    PlantU32(kControlCount, c.count);
    PlantU8(kDebugMenuVisible, 0);
    PlantU8(kViewWords + 13, 0);
    Press(c.control);
    EXPECT_EQ(calls_, c.calls) << c.control << " of " << c.count;
    EXPECT_EQ(ReadU8(kDebugMenuVisible), c.visible) << c.control << " of " << c.count;
  }
}

TEST_F(DebugViewInputTest, TheNotificationControlRunsTheStorageNotifications) {
  Press(0);
  EXPECT_EQ(calls_, (std::vector<std::string>{"poll", "notifications"}));
  Press(42);
  EXPECT_EQ(calls_, (std::vector<std::string>{"poll"}));
}

TEST_F(DebugViewInputTest, TheHoldByteSkipsThePollAndEveryControl) {
  PlantU8(kFrontEndHold, 1);
  PlantU32(kViewWords, 0x500);
  PlantU8(kViewWords + 12, 3);
  for (uint32_t c : {0u, 42u, 60u}) {
    Press(c);
    EXPECT_TRUE(calls_.empty()) << c;
  }
  EXPECT_EQ(ReadU8(kDebugMenuVisible), 0);
  EXPECT_EQ(ReadU8(kViewWords + 13), 0);
}

// With three views: the first press shows marked object 1 in slot 0 and the saved view in slot
// 1; the next press only latches the object word into the saved view; the step goes on to 2,
// and reaching the count clears slot 0 and starts over.
TEST_F(DebugViewInputTest, TheViewControlStepsThroughTheViews) {
  PlantU32(kViewWords, 0x500);
  PlantU32(kViewWords + 4, 0x77);
  PlantU8(kViewWords + 12, 3);
  struct Step {
    std::vector<std::string> calls;
    uint8_t step;
    uint8_t latch;
    uint32_t saved;
  };
  const Step steps[] = {
      {{"poll", "find 1", "slot 0=4097", "slot 1=119", "find 1"}, 1, 0, 0x1001},
      {{"poll"}, 1, 1, 0x500},
      {{"poll", "find 2", "slot 0=4098", "find 2"}, 2, 0, 0x1002},
      {{"poll"}, 2, 1, 0x500},
      {{"poll", "slot 0=0"}, 0, 1, 0x500},
      {{"poll", "find 1", "slot 0=4097", "slot 1=1280", "find 1"}, 1, 0, 0x1001},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    Press(60);
    EXPECT_EQ(calls_, steps[i].calls) << i;
    EXPECT_EQ(ReadU8(kViewWords + 13), steps[i].step) << i;
    EXPECT_EQ(ReadU8(kViewWords + 14), steps[i].latch) << i;
    EXPECT_EQ(ReadU32(kViewWords + 4), steps[i].saved) << i;
  }
  EXPECT_EQ(ReadU32(kViewWords + 8), 0x500u);  // the saved view handed to slot 1
}

TEST_F(DebugViewInputTest, NoObjectWordOrNoMarkedObjectLeavesTheViews) {
  PlantU8(kViewWords + 12, 3);
  Press(60);
  EXPECT_EQ(calls_, (std::vector<std::string>{"poll"}));
  PlantU32(kViewWords, 0x500);
  marked_ = 0;
  Press(60);
  EXPECT_EQ(calls_, (std::vector<std::string>{"poll", "find 1"}));
  EXPECT_EQ(ReadU8(kViewWords + 13), 0);
}

}  // namespace
