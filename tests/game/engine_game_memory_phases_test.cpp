// Memory phases: entering phases, the channel selections and renderer channel they make, the
// phase stack (also past its 16 entries and popped empty) and the push-for-owner entries.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/game/game_api.h"
#include "engine_game_memory_phases_fixture.h"
#include "engine/memory/memory_api.h"
#include "engine/objects/objects_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

// Plants the phase word, depth, stack and flags, calls the guest entries, and compares both the
// words and the recorded channel calls. Entering a phase selects a channel pair and then passes
// the matching channel to the renderer; a push saves the current phase before switching, and a pop
// switches back to the saved one. Tests with fixed cases pin these rules one at a time, including
// the stack's limits. A random run then holds the entries against PhaseModel, a host copy of the
// same rules, so a rule changed in the entries must change there too.
constexpr uint32_t kWasEnabledFlag = 0x82875E10;
constexpr uint32_t kStackEntries = 16;
// Guard words planted around the stack: nothing may write them.
constexpr uint32_t kGuardBefore = kStack - 16;
// The stack is 16 words of 4 bytes, so the first byte behind it is at +64.
constexpr uint32_t kGuardAfter = kStack + 64;
constexpr uint32_t kGuardValue = 0xA5A5A5A5;

class EnginePhasesTest : public EngineMemoryPhasesFixture {
 protected:
  void SetUp() override {
    EngineMemoryPhasesFixture::SetUp();
    // Keeps the address of each object asked about, so a test can check which object a handle led
    // to, not just the resulting phase.
    RegisterDouble(tavo::engine::objects::kIsPersistentObject,
                   [this](tavo::engine::objects::ObjectPtr object) -> uint8_t {
                     asked_objects.push_back(object.address());
                     return object.address() == kPersistent ? 1 : 0;
                   });
    RegisterDouble(tavo::resource::level::kIsSharedResource,
                   [](uint32_t r) -> uint32_t { return r == kShared ? 1 : 0; });
    for (uint32_t i = 0; i < 4; ++i) {
      PlantU32(kGuardBefore + 4 * i, kGuardValue);
      PlantU32(kGuardAfter + 4 * i, kGuardValue);
    }
  }

  // A failed ASSERT leaves only this helper; the calling test goes on.
  void ExpectGuardsIntact() {
    for (uint32_t i = 0; i < 4; ++i) {
      ASSERT_EQ(ReadU32(kGuardBefore + 4 * i), kGuardValue);
      ASSERT_EQ(ReadU32(kGuardAfter + 4 * i), kGuardValue);
    }
  }

  // The doubles answer 1 for just these two addresses; another object or resource counts as
  // belonging to the level.
  static constexpr uint32_t kPersistent = 0x82500000;
  static constexpr uint32_t kShared = 0x82510000;
  std::vector<uint32_t> asked_objects;
};

TEST_F(EnginePhasesTest, EachPhaseSelectsItsPairAndTellsTheRenderer) {
  struct Case {
    uint32_t from, alt_mode, to;
    std::vector<int> calls;
  };
  // Each case starts from a phase other than its target, because kSetMemoryPhase does nothing for
  // the current one. Phase 2 takes pair 3 only in alternate mode 1; modes 0 and 2 take pair 2. The
  // renderer channel equals the pair's id, so pair 3 gives 6.
  const Case cases[] = {
      {1, 0, 0, {Select(0), Render(0)}},
      {0, 0, 1, {Select(1), Render(2)}},
      {0, 1, 2, {Select(3), Render(6)}},
      {0, 2, 2, {Select(2), Render(4)}},
      {1, 0, 2, {Select(2), Render(4)}},
  };
  for (const Case& c : cases) {
    PlantU32(kPhaseWord, c.from);
    PlantU32(kAltModeWord, c.alt_mode);
    // Phase 2 is refused while this flag is 0.
    PlantU8(kEnableFlag, 1);
    calls.clear();
    game::kSetMemoryPhase(c.to);
    EXPECT_EQ(ReadU32(kPhaseWord), c.to);
    EXPECT_EQ(calls, c.calls) << "from " << c.from << " to " << c.to << " mode " << c.alt_mode;
  }
}

// Unlike kSetMemoryPhase, these entries have no check for the current phase, so the channels are
// selected again.
TEST_F(EnginePhasesTest, TheEnterEntriesActEvenWhenThePhaseIsCurrent) {
  PlantU32(kPhaseWord, 0);
  game::kEnterMemoryPhase0();
  EXPECT_EQ(calls, (std::vector<int>{Select(0), Render(0)}));
  calls.clear();
  PlantU32(kPhaseWord, 1);
  game::kEnterMemoryPhase1();
  EXPECT_EQ(calls, (std::vector<int>{Select(1), Render(2)}));
}

TEST_F(EnginePhasesTest, SetMemoryPhaseIgnoresTheCurrentPhaseAndPhasesAboveTwo) {
  for (uint32_t phase : {0u, 1u, 2u}) {
    PlantU32(kPhaseWord, phase);
    PlantU8(kEnableFlag, 1);
    calls.clear();
    game::kSetMemoryPhase(phase);
    game::kSetMemoryPhase(0x10000u | phase);  // only the low 16 bits count
    EXPECT_TRUE(calls.empty()) << phase;
  }
  PlantU32(kPhaseWord, 1);
  for (uint32_t phase : {3u, 5u, 0xFFFFu}) game::kSetMemoryPhase(phase);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  EXPECT_TRUE(calls.empty());
  // Shows that the high bits are dropped rather than making the phase invalid: 0x20000 becomes 0,
  // which differs from the current 1 and is entered.
  game::kSetMemoryPhase(0x20000u);  // low 16 bits 0
  EXPECT_EQ(ReadU32(kPhaseWord), 0u);
}

TEST_F(EnginePhasesTest, PhaseTwoWhileDisabledChangesNothingYetPushAndPopBalance) {
  PlantU32(kPhaseWord, 1);
  PlantU32(kDepthWord, 0);
  PlantU8(kEnableFlag, 0);
  game::kEnterMemoryPhase2();
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  // The push saves phase 1 and raises the depth although the switch to 2 is refused. The pop then
  // asks for 1, already current, so no channel call is made.
  game::kPushMemoryPhase(2);
  EXPECT_EQ(ReadU32(kDepthWord), 1u);
  EXPECT_EQ(ReadU32(kStack), 1u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kDepthWord), 0u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  EXPECT_TRUE(calls.empty());
}

TEST_F(EnginePhasesTest, APushOfAnIgnoredPhaseSavesAnEntryAndThePopRestores) {
  PlantU32(kPhaseWord, 0);
  PlantU32(kDepthWord, 0);
  game::kPushMemoryPhase(1);
  // Phase 5 is ignored, but its push still saves the current 1. The first pop therefore restores 1
  // without a switch, and only the second goes back to 0, which is why four calls are recorded in
  // all.
  game::kPushMemoryPhase(5);
  EXPECT_EQ(ReadU32(kDepthWord), 2u);
  EXPECT_EQ(ReadU32(kStack + 0), 0u);
  EXPECT_EQ(ReadU32(kStack + 4), 1u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kPhaseWord), 0u);
  EXPECT_EQ(calls, (std::vector<int>{Select(1), Render(2), Select(0), Render(0)}));
}

TEST_F(EnginePhasesTest, PushesPastSixteenAreCountedNotStoredAndUnwind) {
  tavo::test::LogCapture log;
  PlantU32(kPhaseWord, 0);
  PlantU32(kDepthWord, 0);
  // Alternating 1 and 0: each entry saved is the phase before the push.
  for (uint32_t i = 0; i < 18; ++i) game::kPushMemoryPhase((i + 1) % 2);
  EXPECT_EQ(ReadU32(kDepthWord), 18u);
  for (uint32_t i = 0; i < kStackEntries; ++i) EXPECT_EQ(ReadU32(kStack + 4 * i), i % 2) << i;
  ExpectGuardsIntact();
  EXPECT_EQ(game::GetPhaseStackFaults().overflows, 2u);
  EXPECT_TRUE(log.Contains("memory phase push beyond the 16-entry phase stack (depth 16)"));
  EXPECT_EQ(ReadU32(kPhaseWord), 0u);  // the 18th push asked for 0

  // The two unsaved pushes unwind the count without a switch.
  calls.clear();
  // The depth goes from 18 to 17 and then 16; neither index has an entry, so there is nothing to
  // restore.
  game::kPopMemoryPhase();
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kDepthWord), 16u);
  EXPECT_TRUE(calls.empty());
  // The 16th entry holds 1 (the phase before the 16th push).
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kDepthWord), 15u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  for (uint32_t i = 0; i < 15; ++i) game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kDepthWord), 0u);
  EXPECT_EQ(ReadU32(kPhaseWord), 0u);
  ExpectGuardsIntact();
}

TEST_F(EnginePhasesTest, APopOfAnEmptyStackIsCountedAndChangesNothing) {
  tavo::test::LogCapture log;
  PlantU32(kPhaseWord, 1);
  PlantU32(kDepthWord, 0);
  // The 0 differs from the current phase 1, so a pop that read this word would visibly switch. It
  // also overwrites the last guard word below the stack, so ExpectGuardsIntact cannot be used in
  // this test.
  PlantU32(kStack - 4, 0);  // what a pop at depth -1 would read
  game::kPopMemoryPhase();
  game::kPopMemoryPhase();
  EXPECT_EQ(ReadU32(kDepthWord), 0u);
  EXPECT_EQ(ReadU32(kPhaseWord), 1u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(game::GetPhaseStackFaults().underflows, 2u);
  EXPECT_TRUE(log.Contains("memory phase pop of an empty phase stack"));
  EXPECT_EQ(game::GetPhaseStackFaults().overflows, 0u);
}

TEST_F(EnginePhasesTest, AHostileDepthWordNeverWritesOutsideTheStack) {
  // Used unchecked as an index, 17 would reach the second guard word behind the stack (+68), and
  // 0xFFFFFFFF would wrap to the word just below it. 0x40000000 times 4 wraps to offset 0.
  for (uint32_t depth : {17u, 0x40000000u, 0xFFFFFFFFu}) {
    PlantU32(kPhaseWord, 1);
    PlantU32(kDepthWord, depth);
    game::kPushMemoryPhase(0);
    game::kPopMemoryPhase();
    game::kPopMemoryPhase();
    ExpectGuardsIntact();
  }
}

TEST_F(EnginePhasesTest, PushForObjectResourceAndHandle) {
  constexpr uint32_t kOther = 0x82520000;
  constexpr uint32_t kHandle = 0x82530000;
  struct Case {
    const char* what;
    // Lambdas without captures convert to a plain function pointer, so one table can hold the
    // three different entries.
    void (*push)(uint32_t);
    uint32_t argument;
    uint32_t handle_type;  // planted at the handle when argument is kHandle
    uint32_t expected_phase;
  };
  const Case cases[] = {
      {"persistent object", [](uint32_t o) { game::kPushPhaseForObject(o); }, kPersistent, 0, 0},
      {"level object", [](uint32_t o) { game::kPushPhaseForObject(o); }, kOther, 0, 1},
      {"no resource", [](uint32_t r) { game::kPushPhaseForResource(r); }, 0, 0, 0},
      {"shared resource", [](uint32_t r) { game::kPushPhaseForResource(r); }, kShared, 0, 0},
      {"level resource", [](uint32_t r) { game::kPushPhaseForResource(r); }, kOther, 0, 1},
      {"no handle", [](uint32_t h) { game::kPushPhaseForHandle(h); }, 0, 0, 0},
      {"handle of a persistent object", [](uint32_t h) { game::kPushPhaseForHandle(h); }, kHandle,
       2, 0},
      {"grouping handle", [](uint32_t h) { game::kPushPhaseForHandle(h); }, kHandle, 1, 1},
  };
  for (const Case& c : cases) {
    // Starting in phase 1 makes a push to phase 0 visible as a change, and gives the pop a known
    // phase to return to.
    PlantU32(kPhaseWord, 1);
    PlantU32(kDepthWord, 0);
    PlantU32(kHandle, c.handle_type);
    // The object word at +4 names the persistent object in every case, so the grouping handle's
    // phase 1 shows that the type at +0 decides.
    PlantU32(kHandle + 4, kPersistent);
    c.push(c.argument);
    EXPECT_EQ(ReadU32(kDepthWord), 1u) << c.what;
    EXPECT_EQ(ReadU32(kStack), 1u) << c.what;
    EXPECT_EQ(ReadU32(kPhaseWord), c.expected_phase) << c.what;
    game::kPopMemoryPhase();
    EXPECT_EQ(ReadU32(kPhaseWord), 1u) << c.what;
  }
  // A handle of another type asks about a null object.
  asked_objects.clear();
  // The word at +4 still holds kPersistent from the loop, so the recorded 0 shows that it is not
  // used for this type.
  PlantU32(kHandle, 4);
  game::kPushPhaseForHandle(kHandle);
  EXPECT_EQ(asked_objects, (std::vector<uint32_t>{0}));
}

TEST_F(EnginePhasesTest, GettersAndSettersOfTheWordsAndFlags) {
  // The getter returns the low 16 bits only: 0x00030002 reads as 2.
  PlantU32(kPhaseWord, 0x00030002);
  EXPECT_EQ(game::kGetMemoryPhase(), 2u);
  for (uint32_t phase : {0u, 1u, 2u, 7u}) {
    PlantU32(kPhaseWord, phase);
    EXPECT_EQ(game::kGetMemoryPhase(), phase);
    EXPECT_EQ(game::kIsMemoryPhase0(), phase == 0 ? 1u : 0u);
    EXPECT_EQ(game::kIsMemoryPhase1(), phase == 1 ? 1u : 0u);
    EXPECT_EQ(game::kIsMemoryPhase2(), phase == 2 ? 1u : 0u);
  }
  game::kSetAltChannelMode(1);
  EXPECT_EQ(ReadU32(kAltModeWord), 1u);
  EXPECT_EQ(game::kGetAltChannelMode(), 1u);
  EXPECT_EQ(game::kGetLevelRenderChannel(), 6u);
  // 0x101 has a low byte of 1 but still gives channel 4, so the whole word is compared with 1.
  for (uint32_t mode : {0u, 2u, 0x101u}) {
    game::kSetAltChannelMode(mode);
    EXPECT_EQ(game::kGetLevelRenderChannel(), 4u) << mode;
  }
  game::kSetPhase2Enabled(0x101);
  EXPECT_EQ(ReadU8(kEnableFlag), 1u);
  EXPECT_EQ(game::kIsPhase2Enabled(), 1u);
  // The setter keeps the low byte, 0xFE, and the getter returns it as stored rather than as 0 or
  // 1.
  game::kSetPhase2WasEnabled(0x2FE);
  EXPECT_EQ(ReadU8(kWasEnabledFlag), 0xFEu);
  EXPECT_EQ(game::kWasPhase2Enabled(), 0xFEu);
  // Checked at compile time; these entries are not called here.
  static_assert(game::kGetLoadingControlByte.kAddress == 0x821034E8);
  static_assert(game::kSetLoadingControlByte.kAddress == 0x821034F8);
  static_assert(game::kGetLoadingFrameByte.kAddress == 0x82103508);
}

// The host model of the phases, written from their rules.
struct PhaseModel {
  uint32_t phase = 0;
  uint32_t depth = 0;
  uint32_t stack[kStackEntries] = {};
  bool enabled = false;
  uint32_t alt_mode = 0;
  uint32_t overflows = 0;
  uint32_t underflows = 0;
  std::vector<int> calls;

  // Has no check for the current phase, as that belongs to Set. A refused phase 2 returns before
  // the phase or the call list changes.
  void Enter(uint32_t p) {
    if (p == 2 && !enabled) return;
    phase = p;
    const int pair = p == 0 ? 0 : p == 1 ? 1 : alt_mode == 1 ? 3 : 2;
    calls.push_back(Select(pair));
    // Pair ids are twice the pair number, matching the ids 0, 2, 4 and 6 that the fixture's
    // doubles return.
    calls.push_back(Render(2 * pair));
  }
  void Set(uint32_t p) {
    // Masked before the compare, so 0x10001 counts as phase 1 and is ignored when 1 is current.
    p &= 0xFFFF;
    if (p == phase || p > 2) return;
    Enter(p);
  }
  void Push(uint32_t p) {
    if (depth < kStackEntries) {
      // Saved before Set runs, since Set may overwrite the phase.
      stack[depth] = phase;
    } else {
      ++overflows;
    }
    // Counts unsaved pushes too, so that an equal number of pops brings the depth back to where it
    // was.
    ++depth;
    Set(p);
  }
  void Pop() {
    if (depth == 0) {
      ++underflows;
      return;
    }
    --depth;
    // A pop from depth 17 lands on index 16, which has no entry, so the phase stays. A saved 2 is
    // also not restored if phase 2 was disabled after the push: Set passes it to Enter, which
    // refuses it, though the depth has already dropped.
    if (depth < kStackEntries) Set(stack[depth]);
  }
};

TEST_F(EnginePhasesTest, RandomSequencesMatchTheHostModel) {
  uint32_t total_overflows = 0;
  uint32_t total_underflows = 0;
  // The misuse warnings are checked above; here they would only flood the output.
  tavo::test::ScopedLogLevel quiet{vdk::RegisterLogCategory("game"), spdlog::level::err};
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    // Seeded with the loop value, so the seed and step in a failure message are enough to replay
    // the sequence.
    std::mt19937 rng(seed);
    PhaseModel model;
    PlantU32(kPhaseWord, 0);
    PlantU32(kDepthWord, 0);
    PlantU8(kEnableFlag, 0);
    PlantU32(kAltModeWord, 0);
    for (uint32_t i = 0; i < kStackEntries; ++i) PlantU32(kStack + 4 * i, 0);
    // The fixture resets the fault counts once per test, but each seed is compared with a fresh
    // model and needs them at zero again.
    game::ResetPhaseStackFaults();
    calls.clear();
    for (int step = 0; step < 400; ++step) {
      const uint32_t op = rng() % 10;
      const uint32_t value = rng();
      // Phases 0..3 mostly, now and then with high bits set.
      const uint32_t phase = (value % 4) | ((value & 0x100) != 0 ? 0x10000u : 0u);
      switch (op) {
        case 0: game::kEnterMemoryPhase0(); model.Enter(0); break;
        case 1: game::kEnterMemoryPhase1(); model.Enter(1); break;
        case 2: game::kEnterMemoryPhase2(); model.Enter(2); break;
        case 3: game::kSetMemoryPhase(phase); model.Set(phase); break;
        case 4:
        case 5: game::kPushMemoryPhase(phase); model.Push(phase); break;
        case 6:
        case 7: game::kPopMemoryPhase(); model.Pop(); break;
        case 8:
          game::kSetPhase2Enabled(value & 1);
          model.enabled = (value & 1) != 0;
          break;
        default:
          game::kSetAltChannelMode(value % 3);
          model.alt_mode = value % 3;
          break;
      }
      ASSERT_EQ(ReadU32(kPhaseWord), model.phase) << "seed " << seed << " step " << step;
      ASSERT_EQ(ReadU32(kDepthWord), model.depth) << "seed " << seed << " step " << step;
      // Compares only live entries: those below the depth, and at most 16 when the depth runs past
      // the stack.
      for (uint32_t i = 0; i < kStackEntries && i < model.depth; ++i) {
        ASSERT_EQ(ReadU32(kStack + 4 * i), model.stack[i]) << "seed " << seed << " entry " << i;
      }
      // Both lists grow through the whole seed, so this also catches an extra, missing or
      // reordered call.
      ASSERT_EQ(calls, model.calls) << "seed " << seed << " step " << step;
      ExpectGuardsIntact();
    }
    EXPECT_EQ(game::GetPhaseStackFaults().overflows, model.overflows);
    EXPECT_EQ(game::GetPhaseStackFaults().underflows, model.underflows);
    total_overflows += model.overflows;
    total_underflows += model.underflows;
  }
  // The sequences reach both misuses.
  EXPECT_GT(total_overflows, 0u);
  EXPECT_GT(total_underflows, 0u);
}

}  // namespace
