// The renderer core's steps that the game's frame step, level load and scene view drawing reach
// at their entries: the next scratch frame, the level step's renderer word pair, the view-group
// set-up (nothing to do) and the frame pass of the draw records with the slot callbacks.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/own_entries.h>

#include "render/core/core_api.h"
#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::test {
namespace {

constexpr uint32_t kRendererWords = 0x82C42180;
constexpr uint32_t kSplitFlag = 0x02000000;
constexpr uint32_t kShadowMapWord = 0x82B82080 + 116;  // the renderer's split render set
constexpr uint32_t kSet = 0x380A0000;
constexpr uint32_t kCopyDataRootPath = 0x82226A20;

const vdk::guest::Entry<0x821C89F8, void()> kPrepareFrameB;
const vdk::guest::Entry<0x821BD058, void(uint32_t)> kRendererLevelStep;
const vdk::guest::Entry<0x821BD7A8, void(int16_t)> kSetUpViewGroup;
const vdk::guest::Entry<0x821C8F90, void()> kCloseRenderViewB;

class FrameViewCoreStepsTest : public DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    pool_ = parameters::DrawRecordPool();
    ASSERT_NE(pool_, 0u);
    parameters::BeginDrawRecordFrame();
  }
  void TearDown() override {
    parameters::ReleaseSplitRecordLists();
    DrawRecordTest::TearDown();
  }

  // A record of this period around (x, 5, 5) with radius 1, its drawable asking for the split
  // pass.
  uint32_t Add(uint32_t n, uint32_t render_flags, float x) {
    const uint32_t record = parameters::AllocateDrawRecord(kRecordSize, pool_, 100);
    EXPECT_NE(record, 0u);
    PlantFloat(kCentre, x);
    PlantFloat(kCentre + 4, 5.0f);
    PlantFloat(kCentre + 8, 5.0f);
    for (uint32_t i = 0; i < 16; ++i) PlantFloat(kMatrix + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    parameters::FillDrawRecord(record, Drawable(n, 5), 0, render_flags, 0, kMatrix, kCentre,
                               1.0f);
    return record;
  }

  uint32_t pool_ = 0;
};

// The frame step's second preparation starts the next scratch frame: every scratch buffer taken
// by an owner this frame is free again for another.
TEST_F(FrameViewCoreStepsTest, TheFramePreparationFreesTheScratchBuffersOfTheFrame) {
  kPrepareFrameB();
  for (uint32_t owner = 0; owner < 100; ++owner) {
    ASSERT_NE(core::GetFrameScratchBuffer(0x1000 + owner), 0u) << owner;
  }
  EXPECT_EQ(core::GetFrameScratchBuffer(0x2000), 0u) << "every buffer has an owner this frame";
  kPrepareFrameB();
  EXPECT_NE(core::GetFrameScratchBuffer(0x2000), 0u);
}

// The level step stores the word it is handed in one renderer word and 0 in the next; the
// words around them keep their values.
TEST_F(FrameViewCoreStepsTest, TheLevelStepStoresItsWordAndClearsTheNext) {
  for (const uint32_t value : {0x42u, 0u, 0xFFFFFFFFu}) {
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kRendererWords + i, 0xEEEEEEEE);
    kRendererLevelStep(value);
    EXPECT_EQ(ReadU32(kRendererWords + 0), 0xEEEEEEEEu) << value;
    EXPECT_EQ(ReadU32(kRendererWords + 4), value);
    EXPECT_EQ(ReadU32(kRendererWords + 8), 0u) << value;
    EXPECT_EQ(ReadU32(kRendererWords + 12), 0xEEEEEEEEu) << value;
  }
}

// The view-group set-up before a scene view is activated has nothing to do for any group: the
// renderer's words and the draw records stay as they are.
TEST_F(FrameViewCoreStepsTest, TheViewGroupSetUpChangesNothing) {
  Add(0, 0, 2.0f);
  std::vector<uint32_t> before;
  for (uint32_t i = 0; i < 64; i += 4) before.push_back(ReadU32(kRendererWords + i));
  for (uint32_t i = 0; i < kRecordSize; i += 4) before.push_back(ReadU32(pool_ + i));
  for (const int16_t group : {int16_t{0}, int16_t{3}, int16_t{-1}}) kSetUpViewGroup(group);
  std::vector<uint32_t> after;
  for (uint32_t i = 0; i < 64; i += 4) after.push_back(ReadU32(kRendererWords + i));
  for (uint32_t i = 0; i < kRecordSize; i += 4) after.push_back(ReadU32(pool_ + i));
  EXPECT_EQ(after, before);
  EXPECT_TRUE(callbacks.empty());
}

// The view closing step after the frame capture runs the draw records' split pass with the
// slot callbacks: the flagged-slot callback receives each record of a split (with 1), and
// nothing runs when the first record does not ask for the pass.
TEST_F(FrameViewCoreStepsTest, TheViewClosingStepRunsTheSplitPassWithTheSlotCallbacks) {
  std::vector<Call4> flagged;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(
      vdk::own::kDrawParamSlotCallbacks.Address(2), [&](uint32_t record, uint32_t active) {
        flagged.push_back({record, active, 0, 0});
        return 1u;
      });
  RegisterDouble<uint32_t(uint32_t)>(kCopyDataRootPath, [](uint32_t) { return 0u; });
  PlantU32(kShadowMapWord, kSet);
  const float low[4] = {0, 20, 40, 60};  // four split volumes along x, 10 wide
  for (uint32_t k = 0; k < 4; ++k) {
    for (uint32_t a = 0; a < 3; ++a) {
      PlantFloat(kSet + 256 * k + 200 + 4 * a, a == 0 ? low[k] : 0.0f);
      PlantFloat(kSet + 256 * k + 212 + 4 * a, a == 0 ? low[k] + 10 : 10.0f);
    }
  }
  const uint32_t first = Add(0, kSplitFlag, 2.0f);
  kCloseRenderViewB();
  EXPECT_EQ(flagged, (std::vector<Call4>{{first, 1, 0, 0}}));

  flagged.clear();
  parameters::BeginDrawRecordFrame();
  Add(1, 0, 2.0f);
  Add(2, kSplitFlag, 2.0f);
  kCloseRenderViewB();
  EXPECT_TRUE(flagged.empty());
}

}  // namespace
}  // namespace tavo::render::test
