// The fatal-error loop (the request word, the bounded wait for its answer, then the endless
// passes, ended here by the sleep stand-in after a few passes), the full-screen quad, and the
// getter, empty and trap entries beside them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/loading_frames_internal.h"
#include "game/engine_game_views_fixture.h"
#include "support/log_capture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;
using Order = std::vector<uint32_t>;

// Thrown by the sleep stand-in to leave the endless loop.
struct LoopStopped {};

// The sleep stand-in's state: a plain function pointer replaces the sleep, so it lives here.
struct SleepScript {
  std::vector<uint32_t> sleeps;      // the milliseconds of each sleep
  std::vector<uint32_t> word_seen;   // the request word at each sleep
  uint32_t answer_on_poll = 0;       // the poll (1-based) after which the word holds 2; 0 never
  uint32_t stop_after_long = 0;      // long sleeps (300 ms) before the loop is stopped
  uint32_t polls = 0;
  uint32_t long_sleeps = 0;
};
SleepScript g_script;

// The request word in the bound guest memory (the stand-in runs on the test's guest thread).
const vdk::GuestPtr<vdk::be_u32> kRequestWord{kEndOfFrameWord};

void ScriptedSleep(uint32_t milliseconds) {
  g_script.sleeps.push_back(milliseconds);
  g_script.word_seen.push_back(*kRequestWord);
  if (milliseconds == 10) {
    ++g_script.polls;
    if (g_script.polls == g_script.answer_on_poll) *kRequestWord = 2;
  } else if (++g_script.long_sleeps == g_script.stop_after_long) {
    throw LoopStopped{};
  }
}

class EngineViewsFatalLoopTest : public EngineViewsFixture {
 protected:
  void SetUp() override {
    EngineViewsFixture::SetUp();
    RecordCalls({kMainViewGroup, kSoundUpdate, kFrameFinish});
    RegisterRawDouble(kSoundPause, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kSoundPause, c);
      ++sound_pause_count;
    });
    g_script = SleepScript{};
    game::SetEngineThreadSleep(&ScriptedSleep);
    PlantU32(kEndOfFrameWord, 0);
  }
  void TearDown() override {
    game::SetEngineThreadSleep(nullptr);
    EngineViewsFixture::TearDown();
  }
  void RunUntilStopped() {
    EXPECT_THROW(game::kRunFatalErrorLoop(0x82001234), LoopStopped);
  }
  uint32_t sound_pause_count = 0;
};

TEST_F(EngineViewsFatalLoopTest, AnsweredRequestStartsTheLoopAtOnce) {
  g_script.answer_on_poll = 3;
  g_script.stop_after_long = 3;
  RunUntilStopped();
  EXPECT_EQ(g_script.sleeps, (std::vector<uint32_t>{10, 10, 10, 300, 300, 300}));
  // The word holds the request 1 at every poll until the renderer side answers 2.
  EXPECT_EQ(g_script.word_seen, (std::vector<uint32_t>{1, 1, 1, 2, 2, 2}));
  EXPECT_EQ(CallOrder(), (Order{kMainViewGroup, kSoundPause, kSoundUpdate, kFrameFinish,
                                kMainViewGroup, kSoundPause, kSoundUpdate, kFrameFinish,
                                kMainViewGroup, kSoundPause, kSoundUpdate}));
}

TEST_F(EngineViewsFatalLoopTest, UnansweredRequestWaitsTwentyPolls) {
  g_script.stop_after_long = 1;
  RunUntilStopped();
  ASSERT_EQ(g_script.sleeps.size(), 21u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(g_script.sleeps[i], 10u) << i;
  EXPECT_EQ(g_script.sleeps[20], 300u);
  EXPECT_EQ(ReadU32(kEndOfFrameWord), 1u);
  EXPECT_EQ(CallOrder(), (Order{kMainViewGroup, kSoundPause, kSoundUpdate}));
}

TEST_F(EngineViewsFatalLoopTest, EachPassPushesOneMoreSoundPause) {
  for (const uint32_t passes : {1u, 2u, 7u}) {
    SCOPED_TRACE(passes);
    ClearCalls();
    sound_pause_count = 0;
    g_script = SleepScript{};
    g_script.answer_on_poll = 1;
    g_script.stop_after_long = passes;
    PlantU32(kEndOfFrameWord, 0);
    RunUntilStopped();
    EXPECT_EQ(sound_pause_count, passes);
    EXPECT_EQ(CallsOf(kFrameFinish).size(), passes - 1);
    EXPECT_EQ(CallsOf(kSoundUpdate).size(), passes);
  }
}

class EngineViewsFullScreenQuadTest : public EngineViewsFixture {};

TEST_F(EngineViewsFullScreenQuadTest, QuadCornersAlphaAndView) {
  PlantFloat(kCornerC0, 0.0f);
  PlantFloat(kCornerK, 1280.0f);
  PlantFloat(kQuadAlpha, 0.625f);
  PlantU32(kQuadBusyWord, 0);
  struct Seen {
    float first[3], second[3];
    uint32_t r5, r6, busy;
    float alpha;
  };
  std::vector<Seen> seen;
  RegisterRawDouble(kScreenOverlay, [&](vdk::PPCContext& c, uint8_t*) {
    Seen s{};
    for (uint32_t i = 0; i < 3; ++i) {
      s.first[i] = ReadFloat(c.r3.u32 + 4 * i);
      s.second[i] = ReadFloat(c.r4.u32 + 4 * i);
    }
    s.r5 = c.r5.u32;
    s.r6 = c.r6.u32;
    s.busy = ReadU32(kQuadBusyWord);
    s.alpha = static_cast<float>(c.f1.f64);
    seen.push_back(s);
  });
  game::kDrawFullScreenQuad(0x11111111, 0x22222222, 0x33333333);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first[0], 0.0f);
  EXPECT_EQ(seen[0].first[1], 0.0f);
  EXPECT_EQ(seen[0].first[2], 0.0f);
  EXPECT_EQ(seen[0].second[0], 1280.0f);
  EXPECT_EQ(seen[0].second[1], 1280.0f);
  EXPECT_EQ(seen[0].second[2], 0.0f);
  EXPECT_EQ(seen[0].r5, 0x33333333u);
  EXPECT_EQ(seen[0].r6, 0x82C064D4u);  // the state block's +0x2B4
  EXPECT_EQ(seen[0].busy, 1u);
  EXPECT_EQ(seen[0].alpha, 0.625f);
  EXPECT_EQ(ReadU32(kQuadBusyWord), 0u);
}

class EngineViewsSmallEntriesTest : public EngineViewsFixture {};

TEST_F(EngineViewsSmallEntriesTest, WordFourOfARecord) {
  PlantU32(kScratch + 0x2000, 0xAAAAAAAA);
  PlantU32(kScratch + 0x2004, 0x5566778A);
  EXPECT_EQ(game::kGetRecordWord4(kScratch + 0x2000), 0x5566778Au);
}

TEST_F(EngineViewsSmallEntriesTest, EmptyEntryLeavesTheRegisters) {
  ctx().r3.u64 = 0x12345678;
  ctx().r4.u64 = 0x9ABCDEF0;
  CallRaw(0x82110BF4);
  EXPECT_EQ(ctx().r3.u64, 0x12345678u);
  EXPECT_EQ(ctx().r4.u64, 0x9ABCDEF0u);
}

TEST_F(EngineViewsSmallEntriesTest, TrapEntryRaisesOneDebugBreak) {
  tavo::test::LogCapture log;
  game::kTrapEntry();
  size_t traps = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find("tw/td trap hit (type 22)") != std::string::npos) ++traps;
  }
  EXPECT_EQ(traps, 1u);
}

}  // namespace
