// Hostile state for the memory phases, the pause and the controller pause: forged phase words,
// depth words and stack entries, forged bytes of the controller pause, and the neighbours of every
// word these entries write.
#include <gtest/gtest.h>

#include <vector>

#include "engine/game/game_api.h"
#include "engine_game_memory_phases_fixture.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "frontend/menus/menus_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_api.h"
#include "sound/api/sound_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

constexpr uint32_t kSavedStamp = 0x82875E00;
constexpr uint32_t kAfterStack = kStack + 64;
constexpr uint32_t kBeforeStack = kStack - 4;
constexpr uint32_t kTransformStamp = 0x82CA6588;
constexpr uint32_t kPauseFlag = 0x82C068E8;
constexpr uint32_t kAttentionMask = 0x82B3C6E0;
constexpr uint32_t kActivePadMask = 0x82B3C6F0;
constexpr uint32_t kAttentionPad = 0x828761BC;
constexpr uint32_t kPausedByController = 0x828761C0;
constexpr uint32_t kLatch = 0x828761C1;

class EnginePhasesReviewTest : public EngineMemoryPhasesFixture {
 protected:
  void SetUp() override {
    EngineMemoryPhasesFixture::SetUp();
    RegisterDouble(tavo::engine::objects::kIsPersistentObject,
                   [](tavo::engine::objects::ObjectPtr) -> uint8_t { return 0; });
    RegisterDouble(tavo::resource::level::kIsSharedResource,
                   [](uint32_t) -> uint32_t { return 0; });
    RegisterDouble(tavo::frontend::menus::kPauseGameClock, [this] { ++clock_pauses; });
    RegisterDouble(tavo::frontend::menus::kResumeGameClock, [this] { --clock_pauses; });
    RegisterDouble(tavo::sound::api::kPushSoundPause, [this] { ++sound_pauses; });
    RegisterDouble(tavo::sound::api::kPopSoundPause, [this] { --sound_pauses; });
  }

  // Records the selection and the phase word as the memory manager sees it at that moment.
  void Selected(int pair) override {
    calls.push_back(Select(pair));
    phase_at_select.push_back(ReadU32(kPhaseWord));
  }

  std::vector<uint32_t> phase_at_select;
  int clock_pauses = 0;
  int sound_pauses = 0;
};

// The phase word is stored before the pair is selected, so the memory manager (and anything it
// calls) already sees the new phase.
TEST_F(EnginePhasesReviewTest, ThePhaseWordIsStoredBeforeThePairIsSelected) {
  PlantU8(kEnableFlag, 1);
  PlantU32(kAltModeWord, 1);
  PlantU32(kPhaseWord, 7);
  game::kEnterMemoryPhase0();
  game::kEnterMemoryPhase1();
  game::kEnterMemoryPhase2();
  EXPECT_EQ(phase_at_select, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(calls, (std::vector<int>{Select(0), Render(0), Select(1), Render(2), Select(3),
                                     Render(6)}));
}

// Words of 0, 1 or 2 planted right beside the stack: a pop that read outside it would switch.
TEST_F(EnginePhasesReviewTest, PopsNeverReadBesideTheStack) {
  PlantU8(kEnableFlag, 1);
  PlantU32(kAltModeWord, 0);
  PlantU32(kAfterStack, 2);
  PlantU32(kBeforeStack, 2);
  tavo::test::ScopedLogLevel quiet{vdk::RegisterLogCategory("game"), spdlog::level::err};
  struct Case {
    uint32_t depth;         // planted depth word
    uint32_t depth_after;   // after one pop
    bool switches;          // the pop restores a saved entry
  };
  const Case cases[] = {
      {0, 0, false},           // empty: nothing happens
      {1, 0, true},            // reads entry 0
      {16, 15, true},          // reads entry 15, the last one
      {17, 16, false},         // an unsaved push: only the count unwinds
      {0x80000000u, 0x7FFFFFFFu, false},
      {0xFFFFFFFFu, 0xFFFFFFFEu, false},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < 16; ++i) PlantU32(kStack + 4 * i, 1);
    PlantU32(kPhaseWord, 0);
    PlantU32(kDepthWord, c.depth);
    calls.clear();
    game::kPopMemoryPhase();
    EXPECT_EQ(ReadU32(kDepthWord), c.depth_after) << c.depth;
    EXPECT_EQ(ReadU32(kPhaseWord), c.switches ? 1u : 0u) << c.depth;
    EXPECT_EQ(calls.empty(), !c.switches) << c.depth;
    EXPECT_EQ(ReadU32(kAfterStack), 2u);
    EXPECT_EQ(ReadU32(kBeforeStack), 2u);
  }
}

// Pushes at every forged depth write at most the stack entry of that depth, never a neighbour:
// the words beside the stack, the phase word and the saved stamp beside the depth word.
TEST_F(EnginePhasesReviewTest, PushesAtForgedDepthsWriteOnlyTheirEntry) {
  tavo::test::ScopedLogLevel quiet{vdk::RegisterLogCategory("game"), spdlog::level::err};
  struct Case {
    uint32_t depth, depth_after;
    int entry;  // the entry written, or -1
  };
  const Case cases[] = {
      {0, 1, 0},   {15, 16, 15},  {16, 17, -1}, {17, 18, -1}, {0x7FFFFFFFu, 0x80000000u, -1},
      {0xFFFFFFFEu, 0xFFFFFFFFu, -1}, {0xFFFFFFFFu, 0xFFFFFFFFu, -1},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < 16; ++i) PlantU32(kStack + 4 * i, 0xEEEEEEEE);
    PlantU32(kAfterStack, 0x11111111);
    PlantU32(kBeforeStack, 0x22222222);
    PlantU32(kSavedStamp, 0x33333333);
    PlantU32(kPhaseWord, 0x00010001);  // forged high half: the word itself is saved
    PlantU32(kDepthWord, c.depth);
    game::kPushMemoryPhase(9);  // ignored phase: nothing switches
    EXPECT_EQ(ReadU32(kDepthWord), c.depth_after) << c.depth;
    EXPECT_EQ(ReadU32(kPhaseWord), 0x00010001u) << c.depth;
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(ReadU32(kStack + 4 * i), i == c.entry ? 0x00010001u : 0xEEEEEEEEu)
          << c.depth << " entry " << i;
    }
    EXPECT_EQ(ReadU32(kAfterStack), 0x11111111u);
    EXPECT_EQ(ReadU32(kBeforeStack), 0x22222222u);
    EXPECT_EQ(ReadU32(kSavedStamp), 0x33333333u);
  }
  EXPECT_TRUE(calls.empty());
}

// A forged saved entry is restored by its low 16 bits: 0x00050001 restores phase 1, 0xFFFF0002
// asks for phase 2 (ignored while phase 2 is disabled), 0x00010007 is no phase.
TEST_F(EnginePhasesReviewTest, ForgedStackEntriesRestoreByTheirLowHalf) {
  struct Case {
    uint32_t entry;
    uint8_t enabled;
    uint32_t phase_after;
  };
  const Case cases[] = {
      {0x00050001u, 1, 1}, {0xFFFF0002u, 0, 0}, {0xFFFF0002u, 1, 2}, {0x00010007u, 1, 0},
      {0x00010000u, 1, 0},
  };
  for (const Case& c : cases) {
    PlantU32(kPhaseWord, 0);
    PlantU8(kEnableFlag, c.enabled);
    PlantU32(kDepthWord, 1);
    PlantU32(kStack, c.entry);
    game::kPopMemoryPhase();
    EXPECT_EQ(ReadU32(kPhaseWord), c.phase_after) << std::hex << c.entry;
    EXPECT_EQ(ReadU32(kDepthWord), 0u);
  }
}

// Forty pairs of push and pop nested far beyond the stack come back to the first phase, and the
// misuse counts say how many pushes went unsaved.
TEST_F(EnginePhasesReviewTest, DeepNestingUnwindsToTheFirstPhase) {
  tavo::test::ScopedLogLevel quiet{vdk::RegisterLogCategory("game"), spdlog::level::err};
  PlantU32(kPhaseWord, 1);
  PlantU32(kDepthWord, 0);
  PlantU32(kAfterStack, 0x5A5A5A5A);
  for (uint32_t i = 0; i < 40; ++i) game::kPushMemoryPhase(i % 2);
  EXPECT_EQ(ReadU32(kDepthWord), 40u);
  for (uint32_t i = 0; i < 41; ++i) game::kPopMemoryPhase();  // one pop too many
  EXPECT_EQ(ReadU32(kDepthWord), 0u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  EXPECT_EQ(game::GetPhaseStackFaults().overflows, 24u);
  EXPECT_EQ(game::GetPhaseStackFaults().underflows, 1u);
  EXPECT_EQ(ReadU32(kAfterStack), 0x5A5A5A5Au);
}

// The pause writes only the pause byte and the saved stamp: the bytes beside the pause byte and
// the words beside the saved stamp keep their values; negative stamps come back whole.
TEST_F(EnginePhasesReviewTest, PauseAndResumeTouchOnlyTheirFields) {
  PlantU8(kPauseFlag - 1, 0x61);
  PlantU8(kPauseFlag + 1, 0x62);
  PlantU32(kSavedStamp - 4, 0x71717171);  // the phase stack depth word
  PlantU32(kSavedStamp + 4, 0x72727272);
  PlantU32(kTransformStamp, 0x80000001u);
  game::kPauseGame();
  EXPECT_EQ(ReadU32(kSavedStamp), 0x80000001u);
  PlantU32(kTransformStamp, 0x7FFFFFFFu);
  game::kResumeGame();
  EXPECT_EQ(ReadU32(kTransformStamp), 0x80000001u);
  EXPECT_EQ(ReadU8(kPauseFlag), 0u);
  EXPECT_EQ(ReadU8(kPauseFlag - 1), 0x61u);
  EXPECT_EQ(ReadU8(kPauseFlag + 1), 0x62u);
  EXPECT_EQ(ReadU32(kSavedStamp - 4), 0x71717171u);
  EXPECT_EQ(ReadU32(kSavedStamp + 4), 0x72727272u);
  EXPECT_EQ(clock_pauses, 0);
  EXPECT_EQ(sound_pauses, 0);
}

// Forged controller-pause state: an out-of-range recorded pad is only replaced by a real match,
// and a paused-by-controller byte other than 1 never resumes the game.
TEST_F(EnginePhasesReviewTest, ForgedControllerPauseState) {
  PlantU32(kAttentionPad, 0xFFFFFFFFu);
  PlantU32(kAttentionMask, 0);
  PlantU8(kActivePadMask, 0x01);
  EXPECT_EQ(game::kControllerPauseCheck(), 1u);
  EXPECT_EQ(ReadU32(kAttentionPad), 0xFFFFFFFFu);
  PlantU32(kAttentionMask, 0xFFFFFFFFu);
  PlantU8(kActivePadMask, 0xF8);  // only pad 4 among the four
  EXPECT_EQ(game::kControllerPauseCheck(), 1u);
  EXPECT_EQ(ReadU32(kAttentionPad), 4u);

  // Held with the latch set and the game paused elsewhere: nothing happens.
  PlantU8(kPauseFlag, 1);
  PlantU8(kLatch, 1);
  PlantU8(kPausedByController, 2);
  game::kControllerPauseStep();
  EXPECT_EQ(ReadU8(kPausedByController), 2u);
  // Released: the latch clears but a byte of 2 is not this step's pause.
  PlantU8(kActivePadMask, 0xFF);
  game::kControllerPauseStep();
  EXPECT_EQ(ReadU8(kLatch), 0u);
  EXPECT_EQ(ReadU8(kPauseFlag), 1u);
  EXPECT_EQ(ReadU8(kPausedByController), 2u);
  EXPECT_EQ(clock_pauses, 0);
  EXPECT_EQ(sound_pauses, 0);
  // The neighbours of the controller bytes.
  PlantU8(kLatch + 1, 0x44);
  PlantU32(kAttentionPad, 0);
  PlantU8(kPauseFlag, 0);
  PlantU8(kPausedByController, 0);
  PlantU32(kAttentionMask, 0x1);
  PlantU8(kActivePadMask, 0x1);
  game::kControllerPauseStep();
  EXPECT_EQ(ReadU8(kLatch + 1), 0x44u);
  EXPECT_EQ(ReadU8(kPausedByController), 1u);
  EXPECT_EQ(sound_pauses, 2);
}

// Phase numbers are the low 16 bits, not the low byte: 0x0101 and 0x0200 are no phases and change
// nothing; the getter returns all 16 low bits.
TEST_F(EnginePhasesReviewTest, PhaseNumbersAreTheLowSixteenBits) {
  PlantU8(kEnableFlag, 1);
  PlantU32(kDepthWord, 0);
  for (uint32_t phase : {0x0101u, 0x0200u, 0x0102u, 0x8000u}) {
    PlantU32(kPhaseWord, phase == 0x0200u ? 1u : 0u);
    const uint32_t before = ReadU32(kPhaseWord);
    game::kSetMemoryPhase(phase);
    game::kPushMemoryPhase(phase);
    EXPECT_EQ(ReadU32(kPhaseWord), before) << std::hex << phase;
  }
  EXPECT_TRUE(calls.empty());
  PlantU32(kPhaseWord, 0xABCD0102u);
  EXPECT_EQ(game::kGetMemoryPhase(), 0x0102u);
  EXPECT_EQ(game::kIsMemoryPhase2(), 0u);
}

}  // namespace
