// The overlay pass against a host model: random slots, frame times, views and pause states over
// many frames; each pass's drawing (which slot, at which alpha, over a backdrop or not) and every
// slot's bytes after it. Then the cases the model must not hide: the slot drawn once at alpha 0,
// the special slot's words, the jump to the end of a fade, and the pause overlay switch.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend_ui_overlay_slots_fixture.h"
#include "frontend_ui_sprite_double.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace tavo::test {
namespace {

namespace ui = frontend::ui;

constexpr uint32_t kView = 0x82C68000;       // a TextViewRecord: height +8, width +12
constexpr uint32_t kEmptyText = 0x82C68100;  // ""
constexpr uint32_t kTextMaterial = 0x82AABB58;  // the font material the text is drawn with
constexpr uint32_t kTextColourUnit = 0x82B59964;
constexpr uint32_t kUpdateCode = 0x82100900;  // the special slot's update routine (a double)
constexpr float kInRate = 8.5f;
constexpr float kOutRate = 6.25f;

// Truncation toward zero, saturating at the 32-bit limits (a NaN gives the lowest).
int64_t Truncate(float x) {
  if (std::isnan(x)) return std::numeric_limits<int32_t>::min();
  if (x >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (x <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

// What the pass sees of the game.
struct World {
  uint8_t current_view = 0;
  bool paused = false;
  uint8_t pause_switch = 0;
  uint32_t special = 0xFFFFFFFF, shown = 0, timer = 0, seen = 0, option_c = 0;
  uint32_t updates = 0;  // runs of the special slot's update
};

// The pass on a host copy of the slot table, and the drawing it makes.
struct HostModel {
  std::vector<uint8_t> table;  // 200 slots of 40 bytes

  std::vector<std::string> Pass(World& w, float frame_time) {
    std::vector<std::string> events;
    for (uint32_t i = 0; i < 200; ++i) {
      uint8_t* s = &table[40 * i];
      if (i == w.special) {
        ++w.updates;
        if (w.shown == 0) continue;
        if (w.timer != 0) w.seen = 1;
        if (w.option_c == 0) continue;
      }
      const uint32_t text =
          uint32_t{s[0]} << 24 | uint32_t{s[1]} << 16 | uint32_t{s[2]} << 8 | s[3];
      uint8_t& alpha = s[24];
      uint8_t& state = s[27];
      if (alpha == 0 || text == 0 || s[33] != w.current_view) continue;
      if (!w.paused && s[34] == 0) continue;
      if (w.paused && w.pause_switch != 0 && s[36] == 0) continue;
      if (state & 1) {
        const int64_t next = alpha + Truncate(frame_time * kInRate);
        if (next >= 255) {
          alpha = 255, state &= ~1;
        } else {
          alpha = static_cast<uint8_t>(next);
        }
      } else if (state & 2) {
        const int64_t next = alpha - Truncate(frame_time * kOutRate);
        if (next <= 0) {
          alpha = 0, state &= ~2;
        } else {
          alpha = static_cast<uint8_t>(next);
        }
      }
      const std::string draw = "draw " + std::to_string(i);
      const std::string at = "alpha " + std::to_string(alpha);
      if (state & 8) events.insert(events.end(), {draw, at, "overlay"});
      events.insert(events.end(), {at, draw, at});
    }
    return events;
  }
};

class OverlayPassTest : public OverlaySlotsFixtureOn<SpriteRecordingTest> {
 protected:
  void SetUp() override {
    OverlaySlotsFixtureOn<SpriteRecordingTest>::SetUp();
    PlantFloat(kFadeInRate, kInRate);
    PlantFloat(kFadeOutRate, kOutRate);
    PlantU32(kView + 8, 480);
    PlantU32(kView + 12, 640);
    PlantString(kEmptyText, "");
    PlantU32(kTextMaterial, 0x82C69000);
    PlantFloat(kTextColourUnit, 1.0f);
    InstallSpriteDouble();
    RegisterDouble(engine::game::kIsGamePaused, [this]() -> uint8_t { return world_.paused; });
    RegisterDouble(render::passes::kDrawScreenOverlay,
                   [this](uint32_t, uint32_t, uint32_t, uint32_t, float) {
                     overlays_at_.push_back(sprites_.events.size());
                   });
    RegisterDouble<void()>(kUpdateCode, [this]() { ++world_.updates; });
  }
  // The world's words into guest memory, and back.
  void PlantWorld() {
    PlantU8(kCurrentView, world_.current_view);
    PlantU8(kPauseOverlaySwitch, world_.pause_switch);
    PlantU32(kSpecialSlot, world_.special);
    PlantU32(kSpecialShown, world_.shown);
    PlantU32(kSpecialTimer, world_.timer);
    PlantU32(kSpecialSeen, world_.seen);
    PlantU32(kMenuOptionC, world_.option_c);
    PlantU32(kSpecialUpdate, kUpdateCode);
  }
  // A slot with the empty text whose colour's blue byte is its number.
  SlotFields Slot(uint32_t n, uint8_t alpha, uint8_t state, uint8_t view, uint8_t run,
                  uint8_t paused) {
    return {kEmptyText, 0x3F000000, 0x3F000000, 0, 0x3F800000, n,   alpha, 0,
            0,          state,      0,          0, view,       run, 0,     paused};
  }
  // The pass's drawing: each material colour names the slot drawn (its blue byte), each render
  // alpha its alpha, and the backdrops' rectangles come in where they were drawn.
  std::vector<std::string> RunPass(float frame_time) {
    sprites_.Clear();
    overlays_at_.clear();
    ui::UpdateAndDrawOverlaySlots(kView, frame_time);
    std::vector<std::string> events;
    size_t colour = 0, alpha = 0, overlay = 0;
    for (size_t e = 0; e <= sprites_.events.size(); ++e) {
      while (overlay < overlays_at_.size() && overlays_at_[overlay] == e) {
        events.push_back("overlay");
        ++overlay;
      }
      if (e == sprites_.events.size()) break;
      if (sprites_.events[e] == SpriteEvent::kColour) {
        events.push_back("draw " +
                         std::to_string(static_cast<int>(sprites_.colours[colour++].rgba[2])));
      } else if (sprites_.events[e] == SpriteEvent::kSetAlpha) {
        events.push_back("alpha " + std::to_string(static_cast<int>(sprites_.alphas_set[alpha++])));
      }
    }
    return events;
  }

  World world_;
  std::vector<size_t> overlays_at_;
};

TEST_F(OverlayPassTest, RandomFramesMatchTheHostModel) {
  std::mt19937 random(64);
  const auto pick = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
  HostModel model;
  for (uint32_t i = 0; i < 200; ++i) {
    static constexpr uint8_t kStates[] = {0, 1, 2, 3, 8, 9, 10, 0x41, 0x80, 0x62};
    static constexpr uint8_t kViews[] = {0, 1, 255};
    const uint8_t alpha = pick(4) == 0 ? 0 : static_cast<uint8_t>(pick(256));
    SlotFields slot = Slot(i, alpha, kStates[pick(10)], kViews[pick(3)], pick(3) != 0, pick(2));
    if (pick(8) == 0) slot.text = 0;
    PlantSlot(i, slot);
  }
  model.table = ReadBytes(kSlotTable, 8000);
  World host;
  size_t drawn = 0, backdrops = 0;
  for (int frame = 0; frame < 300; ++frame) {
    float frame_time = static_cast<float>(pick(4000)) / 100.0f - 2.0f;
    if (pick(50) == 0) frame_time = 1e9f;
    if (pick(50) == 0) frame_time = std::numeric_limits<float>::quiet_NaN();
    world_.paused = pick(3) == 0;
    world_.pause_switch = static_cast<uint8_t>(pick(2));
    world_.special = pick(2) == 0 ? pick(200) : 0xFFFFFFFF;
    world_.shown = pick(2), world_.timer = pick(2), world_.option_c = pick(2), world_.seen = 0;
    if (frame % 25 == 0) {  // now and then, slots start fading again
      for (uint32_t i = 0; i < 200; i += 7) {
        ui::kShowOverlaySlot(static_cast<int32_t>(i));
        model.table[40 * i + 24] = 1, model.table[40 * i + 27] = 1;
        ui::kFadeOutOverlaySlot(static_cast<int32_t>(i + 3));
        model.table[40 * (i + 3) + 27] = 2;
      }
    }
    for (const uint8_t view : {uint8_t{0}, uint8_t{1}, uint8_t{255}}) {
      world_.current_view = view;
      host = world_;
      host.updates = 0;
      world_.updates = 0;
      PlantWorld();
      const std::vector<std::string> expected = model.Pass(host, frame_time);
      EXPECT_EQ(RunPass(frame_time), expected) << "frame " << frame << " view " << int{view};
      for (const std::string& e : expected) {
        drawn += e.rfind("draw", 0) == 0;
        backdrops += e == "overlay";
      }
      EXPECT_EQ(world_.updates, host.updates) << "frame " << frame;
      EXPECT_EQ(ReadU32(kSpecialSeen), host.seen) << "frame " << frame;
      ASSERT_EQ(ReadBytes(kSlotTable, 8000), model.table) << "frame " << frame;
    }
  }
  // The run is not vacuous: many slots were drawn, some over backdrops.
  EXPECT_GT(drawn, 1000u);
  EXPECT_GT(backdrops, 100u);
}

TEST_F(OverlayPassTest, AFadeOutEndingAtZeroIsDrawnOnceAtAlphaZeroThenSkipped) {
  PlantSlot(5, Slot(5, 10, 2, 0, 1, 0));
  PlantWorld();
  EXPECT_EQ(RunPass(2.0f), (std::vector<std::string>{"alpha 0", "draw 5", "alpha 0"}));
  EXPECT_EQ(ReadU8(SlotAddress(5) + 24), 0u);
  EXPECT_EQ(ReadU8(SlotAddress(5) + 27), 0u);
  EXPECT_TRUE(RunPass(2.0f).empty());
}

TEST_F(OverlayPassTest, ALargeFrameTimeEndsAFadeInAtOnce) {
  PlantSlot(6, Slot(6, 1, 0x41, 0, 1, 0));
  PlantWorld();
  EXPECT_EQ(RunPass(1e9f), (std::vector<std::string>{"alpha 255", "draw 6", "alpha 255"}));
  EXPECT_EQ(ReadU8(SlotAddress(6) + 27), 0x40u);
  PlantSlot(7, Slot(7, 200, 0x09, 0, 1, 0));  // with a backdrop, fading in by 8
  EXPECT_EQ(RunPass(1.0f),
            (std::vector<std::string>{"alpha 255", "draw 6", "alpha 255", "draw 7", "alpha 208",
                                      "overlay", "alpha 208", "draw 7", "alpha 208"}));
}

TEST_F(OverlayPassTest, TheSpecialSlotNeedsItsShownWordAndTheOption) {
  PlantSlot(9, Slot(9, 100, 0, 0, 1, 0));
  const std::vector<std::string> drawn{"alpha 100", "draw 9", "alpha 100"};
  struct Case {
    uint32_t shown, timer, option_c;
    bool drawn;
    uint32_t seen;
  };
  const Case cases[] = {
      {0, 1, 1, false, 0},  // not shown: not even marked seen
      {1, 1, 0, false, 1},  // seen, but the option hides it
      {1, 0, 1, true, 0},
      {1, 1, 1, true, 1},
  };
  for (const Case& c : cases) {
    world_ = World{};
    world_.special = 9, world_.shown = c.shown, world_.timer = c.timer;
    world_.option_c = c.option_c;
    PlantWorld();
    EXPECT_EQ(RunPass(0.0f), c.drawn ? drawn : std::vector<std::string>{}) << c.shown << c.timer;
    EXPECT_EQ(ReadU32(kSpecialSeen), c.seen);
    EXPECT_EQ(world_.updates, 1u);
  }
}

TEST_F(OverlayPassTest, WithoutTheObjectLayersUpdateNoSlotIsSpecial) {
  PlantSlot(0, Slot(0, 100, 0, 0, 1, 0));
  PlantWorld();
  PlantU32(kSpecialSlot, 0);    // as zeroed memory leaves it
  PlantU32(kSpecialUpdate, 0);  // no update hooked in
  EXPECT_EQ(RunPass(0.0f), (std::vector<std::string>{"alpha 100", "draw 0", "alpha 100"}));
  PlantU32(kSpecialUpdate, kUpdateCode);
  EXPECT_TRUE(RunPass(0.0f).empty());
  EXPECT_EQ(world_.updates, 1u);
}

TEST_F(OverlayPassTest, PauseStatesAndTheShowFlags) {
  PlantSlot(1, Slot(1, 50, 0, 0, 1, 0));  // shown while running
  PlantSlot(2, Slot(2, 60, 0, 0, 0, 1));  // shown while paused
  PlantSlot(3, Slot(3, 70, 0, 0, 0, 0));  // neither
  const std::vector<std::string> one{"alpha 50", "draw 1", "alpha 50"};
  const std::vector<std::string> two{"alpha 60", "draw 2", "alpha 60"};
  const std::vector<std::string> three{"alpha 70", "draw 3", "alpha 70"};
  PlantWorld();
  EXPECT_EQ(RunPass(0.0f), one);
  world_.paused = true;
  std::vector<std::string> all = one;
  all.insert(all.end(), two.begin(), two.end());
  all.insert(all.end(), three.begin(), three.end());
  EXPECT_EQ(RunPass(0.0f), all);  // the switch off: every slot of the view
  world_.pause_switch = 1;
  PlantWorld();
  EXPECT_EQ(RunPass(0.0f), two);
  PlantU8(kCurrentView, 255);
  EXPECT_TRUE(RunPass(0.0f).empty());
}

}  // namespace
}  // namespace tavo::test
