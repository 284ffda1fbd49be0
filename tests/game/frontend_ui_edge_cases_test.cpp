// Edge cases of the UI pages beyond their owners' tests: which progress word the ring page's
// marker compares, and the UI routines fed wild words (counts, indices and lengths from guest
// memory that the front end would never set).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/ui_frame_api.h"
#include "frontend_ui_frame_fixture.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiDrawCall;

class FrontendUiEdgeCasesTest : public tavo::test::UiFrameTest {
 protected:
  // The progress table: ten entries of (count, score).
  static constexpr uint32_t kProgressTable = 0x82BF7A00;
  static uint32_t ProgressCount(uint32_t entry) { return kProgressTable + 8 * entry; }
  static uint32_t ProgressScore(uint32_t entry) { return kProgressTable + 8 * entry + 4; }

  // The first texture coordinate of the one marker sprite drawn.
  float MarkerTexture() {
    ui_.Clear();
    ui::DrawPageMarker();
    const std::vector<UiDrawCall> sprites = ui_.SpritesOf(kIcons);
    EXPECT_EQ(sprites.size(), 1u);
    return sprites.empty() ? -1.0f : sprites[0].f[4];
  }
};

// The marker of world page r compares the score of progress entry r + 1 (its second word) with
// the slot's threshold (5 here): above it the first texture rectangle (u 0.1), else the second
// (u 0.5). The entry's count does not matter.
TEST_F(FrontendUiEdgeCasesTest, TheRingMarkerComparesTheWorldsScoreWithItsThreshold) {
  SetPage(4, 2, "world");
  PlantU32(kCurrentSlot, 4);
  PlantFloat(kMarkerCentre, 50.0f);
  PlantFloat(kMarkerSize, 2.0f);
  PlantFloat(kMarkerScale, 1.5f);
  struct Case {
    uint32_t count, score;
    float u;
  };
  const Case cases[] = {{0, 6, 0.1f}, {9, 0, 0.5f}, {9, 5, 0.5f}, {0, 0xFFFFFFFF, 0.1f}};
  for (const Case& c : cases) {
    PlantU32(ProgressCount(5), c.count);
    PlantU32(ProgressScore(5), c.score);
    EXPECT_EQ(MarkerTexture(), c.u) << "count " << c.count << " score " << c.score;
  }
}

}  // namespace
