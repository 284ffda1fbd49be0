// The snapshot material's view quad: view 0 copied, the six integers into the screen quad's
// floats in the order x c..e, y d..f, u a texels..0, v b texels..0 (bottom, top).
#include <cstdint>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "render_passes_screen_quad_fixture.h"

namespace {

using namespace tavo::render::geometry;
using tavo::render::passes::ScreenQuadPairs;

constexpr uint32_t kSharedGlobals = 0x82CDF920;  // record, material, word

class ViewQuadTest : public tavo::test::ScreenQuadFixture {
 protected:
  static constexpr uint32_t kSnapshotMaterial = kWork + 0x400;

  void SetUp() override {
    ScreenQuadFixture::SetUp();
    PlantU32(kSnapshotMaterial, 0x400);
    PlantU32(kSharedGlobals + 4, kSnapshotMaterial);
  }
};

// The view quad's draw reads the same vertex bytes as the screen quad given the pairs in the
// stated order on the same view, and other bytes than the pairs read as two corners.
TEST_F(ViewQuadTest, TheSixIntegersFillThePairsInTheirOrder) {
  DrawViewQuad(0, 256, 128, 10, 20, 30, 40);
  ASSERT_EQ(copied_views_.size(), 1u);
  EXPECT_EQ(copied_views_[0], 0);
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_[0].material, kSnapshotMaterial);
  EXPECT_EQ(applied_[0].material_flags, 0xFFFFFBFFu);
  tavo::render::passes::DrawScreenQuad(
      kView, ScreenQuadPairs{{10, 30}, {20, 40}, {0.5f, 0.0f}, {0.25f, 0.0f}}, kSnapshotMaterial);
  tavo::render::passes::DrawScreenQuad(
      kView, ScreenQuadPairs{{10, 20}, {30, 40}, {0.5f, 0.0f}, {0.25f, 0.0f}}, kSnapshotMaterial);
  ASSERT_EQ(Draws().size(), 3u);
  EXPECT_NE(Draws()[0].vertex_hash, 0u);
  EXPECT_EQ(Draws()[0].vertex_hash, Draws()[1].vertex_hash);
  EXPECT_NE(Draws()[0].vertex_hash, Draws()[2].vertex_hash);
}

// Without view 0 the copy leaves a view of no size, and before the snapshot material exists
// there is none to draw with: nothing is drawn.
TEST_F(ViewQuadTest, WithoutView0OrTheSnapshotMaterialNothingIsDrawn) {
  view_present_ = false;
  DrawViewQuad(0, 256, 128, 10, 20, 30, 40);
  EXPECT_EQ(copied_views_.size(), 1u);
  view_present_ = true;
  PlantU32(kSharedGlobals + 4, 0);
  DrawViewQuad(0, 256, 128, 10, 20, 30, 40);
  EXPECT_TRUE(applied_.empty());
  EXPECT_TRUE(Draws().empty());
}

}  // namespace
