// The debug menu's page handlers walked key by key: every key a page's table gives acts (a
// switch flips, a submenu opens, the level restarts, a mode, flag or selector changes), and every
// other key, from 0 to 255 and past it, changes none of the state the pages act on.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "render_scene_driver_debug_menu_fixture.h"

namespace tavo::render::scene_driver::debug_menu::test {
namespace {

constexpr uint32_t kEngineState = 0x82C06220;
constexpr uint32_t kDrawFlags = kEngineState + 0x60;
constexpr uint32_t kObjectList = kEngineState + 0x5DC;
constexpr uint32_t kRestartGuard = kEngineState + 0x1B3A;
constexpr uint32_t kObject = 0x82A40000;  // one object: entry, node, game object, state record
constexpr uint32_t kObjectFlag = kObject + 0x400 + 597;
constexpr uint32_t kRestartLevel = 0x82100F60;
// The page globals: root switches 5 (word) and 8 (byte), the flag bits, mode and selector.
constexpr uint32_t kSwitch5 = kMenu + 56, kSwitch8 = kMenu + 60, kFlagBits = kMenu + 62,
                   kMode = kMenu + 63, kSelector = kMenu + 64;

// The state the pages act on.
struct PageState {
  uint32_t draw_flags, switch5;
  uint8_t switch8, flag_bits, mode, selector, object_flag, depth;
  int restarts;
  bool operator==(const PageState&) const = default;
};

class DebugMenuKeysWalkTest : public DebugMenuTest {
 protected:
  void SetUp() override {
    DebugMenuTest::SetUp();
    OpenDebugRootMenu();
    RegisterDouble<void()>(kRestartLevel, [this] { ++restarts_; });
    PlantU8(kRestartGuard, 0);
    PlantU32(kObject, kObject + 0x100);
    PlantU32(kObject + 4, 0);
    PlantU32(kObject + 0x100 + 4, kObject + 0x200);
    PlantU32(kObject + 0x200 + 16, kObject + 0x400);
    PlantU32(kObjectList, kObject);
  }
  PageState State() const {
    return {ReadU32(kDrawFlags), ReadU32(kSwitch5), ReadU8(kSwitch8),    ReadU8(kFlagBits),
            ReadU8(kMode),       ReadU8(kSelector), ReadU8(kObjectFlag), Depth(),
            restarts_};
  }
  void FlipState() {
    PlantU32(kDrawFlags, ~ReadU32(kDrawFlags));
    PlantU32(kSwitch5, ~ReadU32(kSwitch5));
    for (const uint32_t byte : {kSwitch8, kFlagBits, kMode, kSelector, kObjectFlag})
      PlantU8(byte, static_cast<uint8_t>(~ReadU8(byte)));
  }
  // Every key from -1 to 300 and a few wild words; each key of `acting` must change the state,
  // every other one must leave it as it was. `open` opens the page the handler serves (nothing
  // for the root) before each key; `handler` is called with the key.
  void Walk(const std::set<int32_t>& acting, const std::function<void()>& open,
            const std::function<void(int32_t)>& handler) {
    std::vector<int32_t> keys = {-1, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 0x10000 + 3};
    for (int32_t key = 0; key <= 300; ++key) keys.push_back(key);
    for (const int32_t key : keys) {
      SCOPED_TRACE(key);
      open();
      const PageState before = State();
      handler(key);
      const PageState after = State();
      if (acting.count(key) != 0) {
        EXPECT_NE(after, before);
      } else {
        EXPECT_EQ(after, before);
        // Again from the state with every bit turned over, so that a key which sets a state to
        // the value it already holds is seen too.
        FlipState();
        const PageState flipped = State();
        handler(key);
        EXPECT_EQ(State(), flipped);
        FlipState();
      }
      while (Depth() > 0) CloseSubMenu();
    }
  }
  int restarts_ = 0;
};

TEST_F(DebugMenuKeysWalkTest, RootKeys) {
  // 3, 4, 5, 8 switches; 9, 10, 11, 13, 16 open submenus; 12 restarts; 6, 7, 14, 15, 17: nothing.
  Walk({3, 4, 5, 8, 9, 10, 11, 12, 13, 16}, [] {}, [](int32_t key) { RootMenuHandler(key); });
}

TEST_F(DebugMenuKeysWalkTest, ModeKeys) {
  Walk({18, 19, 20, 21, 22}, [] { RootMenuHandler(9); },
       [](int32_t key) { ModeMenuHandler(key); });
}

TEST_F(DebugMenuKeysWalkTest, FlagKeys) {
  Walk({23, 24, 25, 26}, [] { RootMenuHandler(10); }, [](int32_t key) { FlagMenuHandler(key); });
}

TEST_F(DebugMenuKeysWalkTest, SelectorKeys) {
  Walk({27, 28, 29, 30}, [] { RootMenuHandler(13); },
       [](int32_t key) { SelectorMenuHandler(key); });
}

TEST_F(DebugMenuKeysWalkTest, TheSparePageTakesNoKey) {
  Walk({}, [] { RootMenuHandler(16); }, [](int32_t key) { NullMenuHandler(key); });
}

}  // namespace
}  // namespace tavo::render::scene_driver::debug_menu::test
