// The material screen quad and the snapshot material's view quad.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/recording.h>

#include "render/geometry/geometry_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
using namespace tavo::render::geometry;

// These are guest addresses, not host pointers. The first two cells hold the device and context
// addresses, which SetUp plants before any draw.
constexpr uint32_t kDeviceCell = 0x829A45D0;
constexpr uint32_t kContextCell = 0x82C42194;
constexpr uint32_t kSharedGlobals = 0x82CDF920;  // record, material, word
constexpr uint32_t kApplyImmediateStates = 0x821D0BF8;
constexpr uint32_t kCopyRenderView = 0x821BD708;

constexpr uint32_t kContext = 0x30000000;
constexpr uint32_t kContextSize = 0x60000;
constexpr uint32_t kWork = 0x30100000;
constexpr uint32_t kMaterial = kWork;
constexpr uint32_t kSnapshotMaterial = kWork + 0x400;
constexpr uint32_t kView = kWork + 0x800;

// What the immediate-states double reads at the moment it is called. Reading the flags after the
// draw could not show that they were stored before the states were applied.
struct Applied {
  uint32_t material, material_flags, draw_flags, state_flags;
};

class ScreenQuadTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Commit(kContext, kContextSize);
    Commit(kWork, 0x1000);
    InstallRegisteredFunctions();
    device_ = CreateDevice();
    PlantU32(kDeviceCell, device_);
    PlantU32(kContextCell, kContext);
    // The current-material word starts as a value that matches neither test material, so a draw
    // that failed to store its own material would be noticed.
    PlantU32(kContext + 0x5A644, 0x12345678);
    PlantU32(kContext + 0x0C, 0);
    PlantU32(kContext + 0x14, 0);
    // Both materials start with just the one bit that must end up clear, the exact complement of
    // the expected 0xFFFFFBFF.
    PlantU32(kMaterial, 0x400);
    PlantU32(kSnapshotMaterial, 0x400);
    PlantU32(kSharedGlobals + 4, kSnapshotMaterial);
    // The double follows the context's current-material word to find the flags, so that word must
    // already point at readable memory when the states are applied.
    RegisterDouble<void()>(kApplyImmediateStates, [this] {
      const uint32_t material = ReadU32(kContext + 0x5A644);
      applied_.push_back({material, ReadU32(material), ReadU32(kContext + 0x14),
                          ReadU32(kContext + 0x0C)});
    });
    // Records only the view index, requires a nonzero destination and answers 1 without copying
    // anything.
    RegisterDouble<uint32_t(int16_t, int16_t, uint32_t)>(
        kCopyRenderView, [this](int16_t, int16_t view, uint32_t destination) {
          copied_views_.push_back(view);
          EXPECT_NE(destination, 0u);
          return 1u;
        });
  }

  void TearDown() override {
    PlantU32(kDeviceCell, 0);
    GraphicsTest::TearDown();
  }

  const std::vector<g::RecordedDraw>& Draws() const { return g::DeviceLog(device_)->draws; }

  // A failed ASSERT leaves only this helper, not the calling test. The size checks come first
  // because indexing an empty vector would be undefined.
  void ExpectOneQuadDrawnAfterStatesOf(uint32_t material) {
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].material, material);
    EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].draw_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].state_flags, 0xFFFFFBFFu);
    EXPECT_EQ(ReadU32(kContext + 0x5A644), material) << "the material stays current";
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].kind, g::DrawKind::kIndexedFromMemory);
    // Two triangles of three indices each.
    EXPECT_EQ(Draws()[0].count, 6u);
  }

  uint32_t device_ = 0;
  std::vector<Applied> applied_;
  std::vector<int16_t> copied_views_;
};

// Every flag but 0x400 (culling off) on the material, the draw and the state flags before the
// immediate states are applied; then one quad of two triangles.
TEST_F(ScreenQuadTest, TheMaterialIsAppliedWithCullingOffAndOneQuadDrawn) {
  ScreenQuadPairs pairs{{10, 20}, {110, 70}, {0, 0}, {1, 1}};
  DrawScreenQuad(kView, pairs, kMaterial);
  ExpectOneQuadDrawnAfterStatesOf(kMaterial);
  // A quad with a caller-supplied material must not trigger a view copy.
  EXPECT_TRUE(copied_views_.empty());
}

// The three flag words are stored whole, not masked or merged: whatever they held before, the
// immediate states see exactly 0xFFFFFBFF in each.
TEST_F(ScreenQuadTest, TheFlagWordsBecomeEveryFlagButCullingWhateverTheyHeld) {
  // Zero exposes a masking store (0 & 0xFFFFFBFF stays 0), and all ones exposes a merging one
  // (0xFFFFFFFF | 0xFFFFFBFF keeps 0x400).
  const uint32_t kHeld[] = {0u, 0xFFFFFFFFu, 0x400u, 0xA5A5A5A5u, 0x00000BFFu};
  for (const uint32_t held : kHeld) {
    SCOPED_TRACE(held);
    // Only this list is emptied. The device's draw log keeps growing over the rounds, so the draw
    // count is not checked here.
    applied_.clear();
    PlantU32(kMaterial, held);
    PlantU32(kContext + 0x0C, held);
    PlantU32(kContext + 0x14, held);
    DrawScreenQuad(kView, ScreenQuadPairs{{0, 0}, {64, 32}, {0, 0}, {1, 1}}, kMaterial);
    ASSERT_EQ(applied_.size(), 1u);
    EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].draw_flags, 0xFFFFFBFFu);
    EXPECT_EQ(applied_[0].state_flags, 0xFFFFFBFFu);
    EXPECT_EQ(ReadU32(kMaterial), 0xFFFFFBFFu) << "the material keeps its flags";
  }
}

// The view quad copies view 0 and draws with the snapshot material.
TEST_F(ScreenQuadTest, TheViewQuadDrawsView0WithTheSnapshotMaterial) {
  // No material is passed, so the expected one can only come from the second word of the shared
  // globals.
  DrawViewQuad(0, 256, 512, 10, 20, 30, 40);
  ASSERT_EQ(copied_views_.size(), 1u);
  EXPECT_EQ(copied_views_[0], 0);
  ExpectOneQuadDrawnAfterStatesOf(kSnapshotMaterial);
}

}  // namespace
