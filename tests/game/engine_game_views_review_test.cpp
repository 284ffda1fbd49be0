// Hostile inputs for the view drawing, the overlay pass and the fatal-error loop: view and slot
// indexes out of range, light lists that loop or run long, viewer objects with missing links, a
// request word answered with something other than 2, and image corners that are not zero.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/game/loading_frames_internal.h"
#include "game/engine_game_views_fixture.h"

namespace {

using namespace tavo::engine::game::test;
namespace game = tavo::engine::game;
using Order = std::vector<uint32_t>;

inline constexpr uint32_t kStateBlockBytes = 0x1B64;
// A second scratch region for long light lists: cell i at 8i, its light at 0x10000 + 0x110i.
inline constexpr uint32_t kLongCells = 0x40100000;
inline constexpr uint32_t kLongLights = 0x40110000;
inline constexpr uint32_t kLongLightBytes = 0x110;

class EngineViewsReviewTest : public EngineViewsFixture {
 protected:
  void SetUp() override {
    EngineViewsFixture::SetUp();
    Commit(kLongCells, 0x200000);
  }
  static constexpr uint32_t LongCell(uint32_t i) { return kLongCells + 8 * i; }
  static constexpr uint32_t LongLight(uint32_t i) { return kLongLights + kLongLightBytes * i; }
  // n cells in a row, all of kind 2 except the ambient one at ambient_at (n for none), the last
  // linked to the cell at loop_to (n for a null link).
  void PlantLongList(uint32_t n, uint32_t ambient_at, uint32_t loop_to) {
    PlantU32(kSectorContent + 0xC, LongCell(0));
    for (uint32_t i = 0; i < n; ++i) {
      PlantU32(LongCell(i), LongLight(i));
      const uint32_t next = i + 1 < n ? LongCell(i + 1) : (loop_to < n ? LongCell(loop_to) : 0);
      PlantU32(LongCell(i) + 4, next);
      PlantU16(LongLight(i) + 8, i == ambient_at ? 6 : 2);
      PlantFloat(LongLight(i) + 0xFC, 1.0f);
      PlantFloat(LongLight(i) + 0x100, 0.0f);
      PlantFloat(LongLight(i) + 0x104, 1.0f);
    }
  }
  // Every callee's view and record arguments lie inside the state block's five slots.
  void ExpectRecordsInsideTheSlots() {
    for (const Call& call : calls_) {
      for (int n = 3; n <= 6; ++n) {
        const uint32_t value = call.R(n);
        if (value < kStateBlock || value >= kStateBlock + kStateBlockBytes) continue;
        const bool scene = value >= kSceneViews && value < kSceneViews + 5 * kViewRecordBytes;
        const bool overlay =
            value >= kOverlayViews && value < kOverlayViews + 5 * kViewRecordBytes;
        EXPECT_TRUE(scene || overlay) << std::hex << call.address << " r" << n << " " << value;
      }
    }
  }
};

TEST_F(EngineViewsReviewTest, ViewIndexesOutOfRangeTouchNothing) {
  for (const uint32_t view : {5u, 6u, 255u, 0x100u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(view);
    ClearCalls();
    const std::vector<uint8_t> block = ReadBytes(kStateBlock, kStateBlockBytes);
    const std::vector<uint8_t> scratch = ReadBytes(kScratch, 0x2000);
    game::kDrawView(view);
    EXPECT_EQ(CallOrder(), (Order{kLetterbox, kResetViewState}));
    ClearCalls();
    EXPECT_EQ(game::kDrawSceneView(view), 0);
    game::kFinishView(view);
    game::kDrawOverlayView(view);
    EXPECT_TRUE(CallOrder().empty());
    EXPECT_EQ(ReadBytes(kStateBlock, kStateBlockBytes), block);
    EXPECT_EQ(ReadBytes(kScratch, 0x2000), scratch);
  }
}

TEST_F(EngineViewsReviewTest, TheFullScreenSlotDrawsWithItsOwnRecords) {
  // Slot 4 is the last record of each table: every record handed on stays inside the tables.
  game::kDrawView(4);
  game::kDrawOverlayView(4);
  ASSERT_EQ(CallsOf(kSceneDriver).size(), 1u);
  EXPECT_EQ(CallsOf(kSceneDriver)[0].R(6), 0x82C064D4u);
  EXPECT_EQ(CallsOf(kActivate).at(0).R(4) & 0xFFFF, 0x24u);
  EXPECT_EQ(CallsOf(kActivate).at(1).R(5), 0x82C06724u);
  ExpectRecordsInsideTheSlots();
}

TEST_F(EngineViewsReviewTest, HostileLightListsEndTheWalk) {
  struct Case {
    const char* what;
    uint32_t cells, ambient_at, loop_to;
    std::vector<uint32_t> colours;
  };
  const Case cases[] = {
      {"three cells in a cycle, no ambient light", 3, 3, 0, {}},
      {"two cells looping, the ambient light second", 2, 1, 0, {0x00FF00FF}},
      {"the head linked to itself holds the ambient light", 1, 0, 0, {}},
      {"a cycle back to the middle, no ambient light", 40, 40, 17, {}},
      {"a cycle back to the middle, the ambient light inside it", 40, 30, 17, {0x00FF00FF}},
      {"a long list without a cycle, no ambient light", 5000, 5000, 5000, {}},
      {"a long list, the ambient light at the 1024th cell", 2000, 1023, 2000, {0x00FF00FF}},
      {"a long list, the ambient light beyond the 1024th cell", 2000, 1024, 2000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    PlantLongList(c.cells, c.ambient_at, c.loop_to);
    const std::vector<uint8_t> cells = ReadBytes(kLongCells, 0x10000);
    const std::vector<uint8_t> block = ReadBytes(kStateBlock, kStateBlockBytes);
    game::kApplyAmbientLightColour(kSectorNode);
    EXPECT_EQ(AmbientColours(), c.colours);
    EXPECT_EQ(ReadBytes(kLongCells, 0x10000), cells);
    EXPECT_EQ(ReadBytes(kStateBlock, kStateBlockBytes), block);
  }
}

TEST_F(EngineViewsReviewTest, ViewerObjectsWithMissingLinks) {
  struct Case {
    const char* what;
    uint32_t address, value;
    bool drawn;
    uint32_t sector;
  };
  const Case cases[] = {
      {"no global transform", kViewNode + 0x24, 0, false, 0},
      {"no object", kViewNode + 4, 0, false, 0},
      {"no sector cell", kViewObject + 0x20, 0, true, 0},
      {"an empty sector cell", kVolumeCell, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCalls();
    PlantViewObject();
    PlantU32(c.address, c.value);
    EXPECT_EQ(game::kDrawSceneView(0), c.drawn ? 1 : -1);
    const auto driver = CallsOf(kSceneDriver);
    ASSERT_EQ(driver.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_EQ(driver[0].R(7), c.sector);
      EXPECT_TRUE(AmbientColours().empty());
    }
  }
}

// The fatal loop's request: a sleep stand-in that writes one word into the request after the
// first poll and stops the loop at the first long sleep.
struct StopLoop {};
uint32_t g_polls = 0;
uint32_t g_answer = 0;
void AnswerOnce(uint32_t milliseconds) {
  if (milliseconds != 10) throw StopLoop{};
  if (++g_polls == 1) *vdk::GuestPtr<vdk::be_u32>{kEndOfFrameWord} = g_answer;
}

class EngineViewsReviewFatalTest : public EngineViewsFixture {
 protected:
  void SetUp() override {
    EngineViewsFixture::SetUp();
    RecordCalls({kMainViewGroup, kSoundPause, kSoundUpdate, kFrameFinish});
    game::SetEngineThreadSleep(&AnswerOnce);
  }
  void TearDown() override {
    game::SetEngineThreadSleep(nullptr);
    EngineViewsFixture::TearDown();
  }
};

TEST_F(EngineViewsReviewFatalTest, OnlyTheAnswerTwoEndsTheWait) {
  struct Case {
    uint32_t planted_before, answer, polls;
  };
  const Case cases[] = {
      {2, 1, 20},           // a 2 left from before is overwritten by the request
      {0, 0, 20},           // cleared, not answered
      {0, 3, 20},           // another value is no answer
      {0, 0xFFFFFFFF, 20},  //
      {0, 2, 1},            // the answer ends the wait at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.planted_before << " " << c.answer);
    ClearCalls();
    g_polls = 0;
    g_answer = c.answer;
    PlantU32(kEndOfFrameWord, c.planted_before);
    EXPECT_THROW(game::kRunFatalErrorLoop(0), StopLoop);
    EXPECT_EQ(g_polls, c.polls);
    EXPECT_EQ(CallOrder(), (Order{kMainViewGroup, kSoundPause, kSoundUpdate}));
  }
}

TEST_F(EngineViewsReviewTest, QuadCornersComeFromTheImage) {
  // c0 not zero: every c0 coordinate is read from the image.
  PlantFloat(kCornerC0, -0.5f);
  PlantFloat(kCornerK, 2.0f);
  PlantFloat(kQuadAlpha, 0.25f);
  std::vector<float> corners;
  float alpha = 0.0f;
  RegisterRawDouble(kScreenOverlay, [&](vdk::PPCContext& c, uint8_t*) {
    for (uint32_t i = 0; i < 3; ++i) corners.push_back(ReadFloat(c.r3.u32 + 4 * i));
    for (uint32_t i = 0; i < 3; ++i) corners.push_back(ReadFloat(c.r4.u32 + 4 * i));
    alpha = static_cast<float>(c.f1.f64);
  });
  game::kDrawFullScreenQuad(0, 0, 0);
  EXPECT_EQ(corners, (std::vector<float>{-0.5f, -0.5f, -0.5f, 2.0f, 2.0f, -0.5f}));
  EXPECT_EQ(alpha, 0.25f);
}

}  // namespace
