// View activation, the group's active flag, the group request and the clear colour.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "render_core_view_fixture.h"

namespace {

namespace core = tavo::render::core;

// The view copy spans 112 bytes, up to 0x8261046F, and the word after it serves as a guard. The
// flag sits 256 bytes above the start, so neither write can reach it by overrun.
constexpr uint32_t kCopy = 0x82610400;
constexpr uint32_t kFlag = 0x82610500;

class RenderCoreViewActivationTest : public RenderCoreViewTest {
 protected:
  // Two equal groups are made so that a call acting on the wrong one shows up. The view goes into
  // slot 0 of group 1, which gives the id 1 x 16 + 0 = 16. Its origin of -10 puts its left edge
  // outside the group, which the clipped and unsigned values below depend on.
  void SetUp() override {
    RenderCoreViewTest::SetUp();
    ASSERT_EQ(MakeGroup(1280, 720), 0);
    ASSERT_EQ(MakeGroup(1280, 720), 1);
    PlantForm(50, 50, -10, 0);
    ASSERT_EQ(MakeView(1), 16);
  }
};

TEST_F(RenderCoreViewActivationTest, ActivationCopiesTheViewAndMarksTheGroupActive) {
  PlantU32(View(16) + 104, kCell);
  PlantU32(kFlag, 0);
  PlantU32(kCopy + 112, 0xEEEEEEEE);  // the copy holds 112 bytes, not the drawing flag
  // The first argument is 0 although the view lives in group 1: the group to mark comes from the
  // view id, 16 / 16 = 1, and group 0 stays inactive.
  EXPECT_EQ(core::kActivateRenderView(0, 16, kCopy, kFlag), 1u);
  EXPECT_EQ(ReadU32(kCopy + 112), 0xEEEEEEEEu);
  EXPECT_EQ(ReadU32(kFlag), 1u);
  EXPECT_EQ(ReadU32(Group(1) + 160), 1u);
  EXPECT_EQ(ReadU32(Group(0) + 160), 0u);
  for (uint32_t i = 0; i < 112; i += 4)
    EXPECT_EQ(ReadU32(kCopy + i), ReadU32(View(16) + i)) << i;
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
  const uint32_t deactivations[] = {0x821BD868, 0x821BD7B0};  // both entries
  for (const uint32_t entry : deactivations) {
    // The active word is raised again for each entry; otherwise the second would find it already
    // cleared by the first and prove nothing.
    PlantU32(Group(1) + 160, 1);
    EXPECT_EQ((vdk::guest::Call<uint32_t(int16_t, int16_t)>(entry, 0, 16)), 1u) << entry;
    EXPECT_EQ(ReadU32(Group(1) + 160), 0u) << entry;
  }
}

TEST_F(RenderCoreViewActivationTest, AMissingViewIsNotActivated) {
  for (uint32_t i = 0; i < 112; ++i)
    PlantU8(kCopy + i, 0xEE);
  PlantU32(kFlag, 0);
  // 17 is an empty slot of group 1, 0 an empty slot of group 0, -1 is negative and 256 lies one
  // past the last possible id, 15 x 16 + 15 = 255.
  const int16_t ids[] = {17, 0, -1, 16 * 16};
  for (const int16_t id : ids) {
    EXPECT_EQ(core::kActivateRenderView(1, id, kCopy, kFlag), 0u) << id;
    EXPECT_EQ(core::kDeactivateRenderViewGroup(1, id), 0u) << id;
  }
  EXPECT_EQ(ReadU32(kFlag), 0u);
  EXPECT_EQ(ReadU8(kCopy), 0xEE);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
}

TEST_F(RenderCoreViewActivationTest, AGroupRequestResizesTheGroupAndItsViews) {
  // The request only fills the words from 28 to 40. The live size in words 0 and 4 keeps its old
  // value until the apply step, which also recomputes the view rectangles.
  EXPECT_EQ(core::SetGroupRequest(1, 640, 360, 16, 9), 1u);
  const uint32_t g = Group(1);
  EXPECT_EQ(ReadU32(g + 28), 640u);
  EXPECT_EQ(ReadU32(g + 32), 360u);
  EXPECT_EQ(ReadU32(g + 36), 16u);
  EXPECT_EQ(ReadU32(g + 40), 9u);
  EXPECT_EQ(ReadU32(g + 4), 1280u);  // applied only by ApplyGroupRequest
  EXPECT_EQ(core::kApplyGroupRequest(1), 1u);
  EXPECT_EQ(ReadU32(g + 0), 360u);
  EXPECT_EQ(ReadU32(g + 4), 640u);
  EXPECT_EQ(ReadU32(View(16) + 12), 320u);  // (640 - 1) x 50 / 100 + 1
  EXPECT_EQ(ReadU32(View(16) + 8), 180u);   // (360 - 1) x 50 / 100 + 1
  // The right edge is inclusive: -10 + 320 - 1 = 309.
  EXPECT_EQ(ReadU32(View(16) + 44), 309u);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
  EXPECT_EQ(ReadU32(kViewBusy + 8), 0u);
  EXPECT_EQ(core::SetGroupRequest(5, 1, 1, 1, 1), 0u);
  EXPECT_EQ(core::kApplyGroupRequest(5), 0u);
  EXPECT_EQ(core::kApplyGroupRequest(-3), 0u);
}

TEST_F(RenderCoreViewActivationTest, TheClearColourIsStoredAndTheRequestsAnswerOne) {
  EXPECT_EQ(core::kSetClearColour(7, 0x00112233), 1u);
  EXPECT_EQ(ReadU32(0x829A3E64), 0x00112233u);
  EXPECT_EQ(core::kRequestClearWithColour(0, 0, 3), 1u);
  EXPECT_EQ(core::kRequestClearAllWithColour(0), 1u);
  EXPECT_EQ(core::RequestClear(1), 1u);
  EXPECT_EQ(core::RequestClearAll(), 1u);
  EXPECT_EQ(ReadU32(kViewBusy), 0u);
}

TEST_F(RenderCoreViewActivationTest, AGroupRequestRecomputesTheProjectionOfAViewsCamera) {
  constexpr uint32_t kCamera = 0x82610600;  // 220 bytes
  for (uint32_t i = 0; i < 220; i += 4)
    PlantU32(kCamera + i, 0);
  PlantU32(kCamera, 100);  // a flat camera: only its screen centre is per view
  PlantU32(View(16) + 104, kCell);
  PlantU32(kCell, kCamera);
  ASSERT_EQ(core::SetGroupRequest(1, 640, 360, 16, 9), 1u);
  ASSERT_EQ(core::kApplyGroupRequest(1), 1u);
  // The centre: half the view's size past its origin (x read as an unsigned word).
  const uint32_t width = ReadU32(View(16) + 12), height = ReadU32(View(16) + 8);
  EXPECT_EQ(width, 320u);
  // The origin -10 is read as 4294967286, which a float rounds to 4294967296. Adding half the
  // width, 160, is lost in rounding because floats there are 512 apart. The y origin is read as
  // signed, so the other centre is simply 180 / 2 = 90.
  EXPECT_EQ(ReadFloat(kCamera + 120),
            static_cast<float>(width) * 0.5f + static_cast<float>(ReadU32(View(16) + 88)));
  EXPECT_EQ(ReadFloat(kCamera + 124), static_cast<float>(height) * 0.5f +
                                          static_cast<float>(static_cast<int32_t>(
                                              ReadU32(View(16) + 92))));
  // A cell that holds no camera, and a view without a cell: nothing is computed.
  PlantU32(kCamera + 120, 0);
  PlantU32(kCell, 0);
  // A different size is requested so that a projection computed by mistake would replace the
  // planted zero.
  ASSERT_EQ(core::SetGroupRequest(1, 320, 200, 16, 9), 1u);
  EXPECT_EQ(core::kApplyGroupRequest(1), 1u);
  PlantU32(View(16) + 104, 0);
  EXPECT_EQ(core::kApplyGroupRequest(1), 1u);
  EXPECT_EQ(ReadU32(kCamera + 120), 0u);
}

TEST_F(RenderCoreViewActivationTest, TheClearRequestsSetTheFrameClearColour) {
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> set;
  // The double records each call in order, so the comparison below checks the sequence as well as
  // the arguments.
  RegisterDouble(core::kSetFrameClearColour,
                 [&](uint32_t a, uint32_t b, uint32_t colour) { set.emplace_back(a, b, colour); });
  ASSERT_EQ(core::kSetClearColour(0, 0x80112233), 1u);
  core::kRequestClearWithColour(0, 0, 3);
  core::kRequestClearWithColour(0, 0, 2);
  core::kRequestClearAllWithColour(0);
  core::RequestClear(1);
  core::RequestClearAll();
  // Flags 3 and 2 differ only in their low bit, which arrives as the second argument, 1 or 0. The
  // two requests without a colour pass 0, not the stored 0x80112233.
  EXPECT_EQ(set, (std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>{
                     {2, 1, 0x80112233}, {2, 0, 0x80112233}, {2, 1, 0x80112233},
                     {0, 1, 0}, {2, 1, 0}}));
}

}  // namespace
