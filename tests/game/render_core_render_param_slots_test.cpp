// The render-parameter slot callbacks (inactive, active, the extra switch, the flagged bit), the
// slot passes through the callback table and their cleared shaders, and the slots' preparation.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/parameters/parameters_api.h"
#include "render_parameters_draw_fixture.h"

namespace tavo::render::core::test {
namespace {

using render::test::Call4;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x39000000;
constexpr uint32_t kStateCache = 0x82AABCD8;
constexpr uint32_t kExtraEnabled = 0x82CDE704;
constexpr uint32_t kRenderDevice = 0x829A45D0;
constexpr uint32_t kDeclarationWord = 0x829A3ED0 + 1024 + 40;  // block C +40
constexpr uint32_t kLevelTexts = 0x82CDE780;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kCallbackBlock = 0x82823100;
constexpr uint32_t kItem = 0x38090000;
constexpr uint32_t kMaterial = 0x38090100;
constexpr uint32_t kBlendDesc = 0x38090080;

class RenderParamSlotsTest : public render::test::DrawRecordTest {
 protected:
  void SetUp() override {
    DrawRecordTest::SetUp();
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantU32(kRenderDevice, device_);
    PlantU32(kDeclarationWord, 0x40001230);
    PlantU32(kItem, kMaterial);
    PlantU32(kItem + 72, kBlendDesc);
    PlantU32(kBlendDesc + 8, 1);  // blended
    PlantU32(kBlendDesc + 12, 6);
    PlantU32(kBlendDesc + 16, 7);
    PlantU32(kMaterial, 0x00C0FFEE);  // the material's render flags
    pool_ = parameters::DrawRecordPool();
    parameters::BeginDrawRecordFrame();
  }
  // A slot of this period with flags, group and a drawable of replay flags 1.
  uint32_t Slot(uint32_t flags, uint8_t group) {
    const uint32_t slot = parameters::AllocateDrawRecord(2564, pool_, 100);
    parameters::FillDrawRecord(slot, Drawable(slot_count_++, 1), kItem, flags, group, kMatrix, kCentre, 1.0f);
    return slot;
  }
  uint32_t pool_ = 0;
  uint32_t slot_count_ = 0;
};

TEST_F(RenderParamSlotsTest, AnInactiveSlotTouchesNeitherTheContextNorTheDevice) {
  const uint32_t slot = Slot(0x77, 0);
  PlantU8(kExtraEnabled, 1);
  EXPECT_EQ(ApplyDrawParamSlot(slot, 0), 1u);
  EXPECT_EQ(ApplyDrawParamSlotExtra(slot, 0), 1u);
  EXPECT_EQ(ApplyDrawParamSlot(slot, 0x100), 1u);  // only the low byte is the flag
  EXPECT_EQ(ReadU32(kContext + 8), 0u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 72), 0u);
  EXPECT_TRUE(uploads.empty());
  EXPECT_EQ(vdk::graphics::DeviceBoundState(device_)->declaration, 0u);
}

TEST_F(RenderParamSlotsTest, AnActiveSlotSetsTheContextBindsTheDeclarationAndUploadsItsVectors) {
  const uint32_t slot = Slot(0x02000077, 0);  // the whole flag word, the split bit with it
  EXPECT_EQ(ApplyDrawParamSlot(slot, 1), 1u);
  EXPECT_EQ(ReadU32(kContext + 8), 0x02000077u);
  // The item's blend description: the material's flags under the slot's, and its factors.
  EXPECT_EQ(ReadU32(kContext + 12), 0x00C0FFEEu & 0x02000077u);
  EXPECT_EQ(ReadU32(kContext + 0x5A644), kMaterial);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, vdk::graphics::rs::kAlphaBlendEnable), 1u);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, vdk::graphics::rs::kSourceBlend), 6u);
  EXPECT_EQ(vdk::graphics::GetRenderState(device_, vdk::graphics::rs::kDestinationBlend), 7u);
  EXPECT_EQ(vdk::graphics::DeviceBoundState(device_)->declaration, 0x40001230u);
  EXPECT_EQ(ReadU32(kStateCache + 72), 0x40001230u);
  EXPECT_EQ(uploads, (std::vector<Call4>{{ReadU32(slot + 2480), slot + 4, 151, 0}}));
}

TEST_F(RenderParamSlotsTest, TheOtherCallbacksReturnOneWhateverTheSwitch) {
  const uint32_t flagged = Slot(0x02000000, 0);
  for (uint8_t extra : {0, 1}) {
    PlantU8(kExtraEnabled, extra);
    for (uint32_t active : {0u, 1u}) {
      EXPECT_EQ(ApplyDrawParamSlotExtra(flagged, active), 1u);
      EXPECT_EQ(ApplyFlaggedDrawParamSlot(flagged, active), 1u);
      EXPECT_EQ(DrawParamSlotCallbackTrue(flagged, active), 1u);
    }
  }
  EXPECT_TRUE(uploads.empty());
}

TEST_F(RenderParamSlotsTest, ThePassesReachTheCallbacksByTheirTableAndClearTheCachedShaders) {
  const uint32_t first = Slot(0x10, 0);
  const uint32_t second = Slot(0x20, 1);
  PlantU32(kStateCache + 64, 0xAAAA);
  PlantU32(kStateCache + 68, 0xBBBB);
  EXPECT_EQ(DrawParamSlotsPass0(), 1u);
  EXPECT_EQ(uploads, (std::vector<Call4>{{ReadU32(first + 2480), first + 4, 151, 0}}));
  EXPECT_EQ(ReadU32(kStateCache + 64), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 68), 0u);
  uploads.clear();
  EXPECT_EQ(DrawParamSlotsPass1(), 1u);
  EXPECT_EQ(uploads, (std::vector<Call4>{{ReadU32(second + 2480), second + 4, 151, 0}}));
  EXPECT_EQ(ReadU32(kContext + 8), 0x20u);
  // Nothing drawn: the shaders are cleared all the same.
  parameters::BeginDrawRecordFrame();
  PlantU32(kStateCache + 64, 0xAAAA);
  EXPECT_EQ(DrawParamSlotsPass0(), 1u);
  EXPECT_EQ(ReadU32(kStateCache + 64), 0u);
  // The callbacks answer at their table addresses.
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(kCallbackBlock + 12, first, 1)), 1u);
}

TEST_F(RenderParamSlotsTest, AViewsDrawingReplaysGroupZeroWhenFinishedAndTheOtherAtItsEnd) {
  const uint32_t first = Slot(0x10, 0);
  const uint32_t second = Slot(0x20, 1);
  PlantU32(kStateCache + 64, 0xAAAA);
  PlantU32(kStateCache + 68, 0xBBBB);
  context::FinishViewDrawing(vdk::GuestPtr<RenderView>(0));
  EXPECT_EQ(uploads, (std::vector<Call4>{{ReadU32(first + 2480), first + 4, 151, 0}}));
  EXPECT_EQ(ReadU32(kStateCache + 64), 0u);
  EXPECT_EQ(ReadU32(kStateCache + 68), 0u);
  uploads.clear();
  const uint32_t stamp = ReadU32(render::test::kFrameStamp);
  PlantU32(0x82B397B8, 0);  // the draw records' device word
  context::EndViewDrawing(vdk::GuestPtr<RenderView>(0));
  EXPECT_EQ(uploads, (std::vector<Call4>{{ReadU32(second + 2480), second + 4, 151, 0}}));
  // The view's period is over: the device shared again and the next period open, so that the
  // next view allocates from the pool's start again.
  EXPECT_EQ(ReadU32(render::test::kFrameStamp), stamp + 1);
  EXPECT_EQ(ReadU32(0x82B397B8), device_);
  EXPECT_EQ(parameters::AllocateDrawRecord(2564, pool_, 100), first);
}

TEST_F(RenderParamSlotsTest, PreparationBindsTheBlocksStartsAPeriodAndSetsTheExtraSwitch) {
  PlantString(kLevelTexts, "menu");
  PlantString(kLevelTexts + 32, "credits");
  struct Case {
    const char* level;
    uint8_t extra;
  };
  const Case cases[] = {{"forest_02", 1}, {"main_menu", 0}, {"credits_roll", 0}, {"cred", 1}};
  for (const Case& c : cases) {
    PlantString(kLevelName, c.level);
    const uint32_t stamp = ReadU32(render::test::kFrameStamp);
    EXPECT_EQ(PrepareDrawParamSlots(), 1u);
    EXPECT_EQ(ReadU8(kExtraEnabled), c.extra) << c.level;
    EXPECT_EQ(ReadU32(render::test::kFrameStamp), stamp + 1);
  }
  // The device shared into the renderer's three words, five morph streams.
  for (uint32_t word : {0x82B399DCu, 0x82B398B0u, 0x82B397B8u}) EXPECT_EQ(ReadU32(word), device_);
  EXPECT_EQ(ReadU32(0x82B398AC), 5u);
}

}  // namespace
}  // namespace tavo::render::core::test
