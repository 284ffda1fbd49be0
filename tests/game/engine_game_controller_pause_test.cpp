// The controller pause: the check's answer from the pad masks, the step's pause and resume on the
// edges of that answer, and the no-controller screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/game/game_api.h"
#include "frontend/menus/menus_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr uint32_t kAttentionMask = 0x82B3C6E0;
constexpr uint32_t kScreenGate = 0x82B3C6E8;
constexpr uint32_t kActivePadMask = 0x82B3C6F0;
constexpr uint32_t kAttentionPad = 0x828761BC;
constexpr uint32_t kPausedByController = 0x828761C0;
constexpr uint32_t kLatch = 0x828761C1;
constexpr uint32_t kPauseFlag = 0x82C068E8;

class EnginePhasesControllerPauseTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::frontend::menus::kPauseGameClock, [this] { ++clock_pauses; });
    RegisterDouble(tavo::frontend::menus::kResumeGameClock, [this] { --clock_pauses; });
    RegisterDouble(tavo::sound::api::kPushSoundPause, [this] { ++sound_pauses; });
    RegisterDouble(tavo::sound::api::kPopSoundPause, [this] { --sound_pauses; });
    PlantU8(kPauseFlag, 0);
    PlantU32(kAttentionPad, 0);
    PlantU8(kPausedByController, 0);
    PlantU8(kLatch, 0);
  }

  void Frame(uint32_t attention, uint8_t active) {
    PlantU32(kAttentionMask, attention);
    PlantU8(kActivePadMask, active);
    game::kControllerPauseStep();
  }

  int clock_pauses = 0;
  int sound_pauses = 0;
};

TEST_F(EnginePhasesControllerPauseTest, TheCheckFromTheMasks) {
  struct Case {
    uint32_t recorded, attention;
    uint8_t active;
    uint32_t answer, recorded_after;
  };
  const Case cases[] = {
      {0, 0x1, 0xFF, 0, 0},   // no active pad: never held
      {3, 0x1, 0xFF, 0, 3},   // not even with a recorded pad
      {0, 0x0, 0x0F, 0, 0},   // nothing needs attention
      {0, 0x2, 0x01, 0, 0},   // the pad needing attention is not active
      {0, 0x10, 0x10, 0, 0},  // bit 4 is no pad
      {0, 0x6, 0x06, 1, 2},   // pads 2 and 3: pad 2 recorded
      {0, 0x8, 0x0F, 1, 4},
      {0, 0xFFFFFFF1, 0x01, 1, 1},
      {3, 0x0, 0x01, 1, 3},   // once recorded, held while any pad is active
      {3, 0x2, 0x01, 1, 3},   // no match: the recorded pad stays
      {1, 0x4, 0x0C, 1, 3},   // a new match replaces it
  };
  for (const Case& c : cases) {
    PlantU32(kAttentionPad, c.recorded);
    PlantU32(kAttentionMask, c.attention);
    PlantU8(kActivePadMask, c.active);
    EXPECT_EQ(game::kControllerPauseCheck(), c.answer)
        << std::hex << c.recorded << " " << c.attention << " " << int{c.active};
    EXPECT_EQ(ReadU32(kAttentionPad), c.recorded_after) << std::hex << c.attention;
  }
}

TEST_F(EnginePhasesControllerPauseTest, PausesOnceAndResumesOnTheEdges) {
  Frame(0x1, 0x01);
  EXPECT_EQ(ReadU8(kPauseFlag), 1u);
  EXPECT_EQ(ReadU8(kPausedByController), 1u);
  EXPECT_EQ(ReadU8(kLatch), 1u);
  EXPECT_EQ(clock_pauses, 1);
  EXPECT_EQ(sound_pauses, 2);  // one in the pause, one of the step
  Frame(0x1, 0x01);
  EXPECT_EQ(clock_pauses, 1);
  EXPECT_EQ(sound_pauses, 2);
  // Held as long as a pad is active once a pad is recorded: clear it with no active pad.
  Frame(0x0, 0xFF);
  EXPECT_EQ(ReadU8(kPauseFlag), 0u);
  EXPECT_EQ(ReadU8(kPausedByController), 0u);
  EXPECT_EQ(ReadU8(kLatch), 0u);
  EXPECT_EQ(clock_pauses, 0);
  EXPECT_EQ(sound_pauses, 0);
  Frame(0x0, 0xFF);
  EXPECT_EQ(sound_pauses, 0);
}

TEST_F(EnginePhasesControllerPauseTest, APauseOfTheGameItselfIsLeftAlone) {
  PlantU8(kPauseFlag, 1);  // paused from the pause menu
  Frame(0x2, 0x02);
  EXPECT_EQ(ReadU8(kLatch), 1u);
  EXPECT_EQ(ReadU8(kPausedByController), 0u);
  EXPECT_EQ(clock_pauses, 0);
  EXPECT_EQ(sound_pauses, 0);
  Frame(0x0, 0xFF);
  EXPECT_EQ(ReadU8(kLatch), 0u);
  EXPECT_EQ(ReadU8(kPauseFlag), 1u);
  EXPECT_EQ(clock_pauses, 0);
  EXPECT_EQ(sound_pauses, 0);
}

TEST_F(EnginePhasesControllerPauseTest, TheNoControllerScreen) {
  std::vector<uint32_t> quads;
  RegisterDouble(game::kDrawFullScreenQuad,
                 [&](uint32_t, uint32_t, uint32_t overlay) { quads.push_back(overlay); });
  struct Case {
    uint8_t active;
    uint32_t gate, drew;
  };
  for (const Case c : {Case{0xFF, 0, 1}, Case{0xFF, 2, 0}, Case{0x01, 0, 0}, Case{0x00, 0, 0}}) {
    quads.clear();
    PlantU8(kActivePadMask, c.active);
    PlantU32(kScreenGate, c.gate);
    EXPECT_EQ(game::kDrawNoControllerScreen(1, 2, 0x82400000), c.drew);
    EXPECT_EQ(quads.size(), c.drew);
    if (c.drew != 0) {
      EXPECT_EQ(quads[0], 0x82400000u);
    }
  }
}

}  // namespace
