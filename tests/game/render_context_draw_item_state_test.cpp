// Putting back a queued item's state: its light list, mesh and node, its node material's frame,
// and its object shader parameters by the enabling threshold.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/context/draw_item_state_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kThreshold = 0x82CA9004;
constexpr uint32_t kDrawNode = 0x82B91FAC;

// The four registered doubles only append text to calls_, so a test checks both which calls the
// set-up makes and their order.
class DrawItemStateTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kContext = 0x39000000;
  static constexpr uint32_t kList = 0x39100000;
  static constexpr uint32_t kItem = kScratch + 0x3000;
  static constexpr uint32_t kListLight = kList + 219192;
  static constexpr uint32_t kListFlags = kList + 219208;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x60000);
    Commit(kList, 0x40000);
    PlantFloat(kThreshold, 0.5f);
    // All 184 bytes of the item start at zero: a material word of 0 means no frame is selected,
    // and an enable word of 0.0 lies below the 0.5 threshold, so a test that plants nothing more
    // sees just "disable".
    for (uint32_t i = 0; i < 184; i += 4)
      PlantU32(kItem + i, 0);
    PlantU32(kItem + 4, 0x46000000);     // node
    PlantU32(kItem + 0x10, 0x47000000);  // mesh
    PlantU32(kItem + 0x6C, 0x48000000);  // lights
    RegisterDouble(tavo::render::parameters::kEnableObjectShaderParams,
                   [this] { calls_.push_back("enable"); });
    RegisterDouble(tavo::render::parameters::kDisableObjectShaderParams,
                   [this] { calls_.push_back("disable"); });
    RegisterDouble(tavo::render::geometry::kSelectMaterialFrame,
                   [this](uint32_t material, int32_t frame) {
                     calls_.push_back("frame " + std::to_string(material) + " " +
                                      std::to_string(frame));
                   });
    RegisterDouble(tavo::render::geometry::kSetMaterialFlag1, [this](uint32_t material) {
      calls_.push_back("flag " + std::to_string(material));
    });
  }

  void SetUpItem() {
    context::SetUpDrawItem(vdk::GuestPtr<context::DrawListItem>(kItem),
                           vdk::GuestPtr<context::DrawList>(kList),
                           vdk::GuestPtr<tavo::render::core::RenderContext>(kContext));
  }

  std::vector<std::string> calls_;
};

TEST_F(DrawItemStateTest, TheParametersAreEnabledFromTheThresholdUp) {
  struct Case {
    float word;
    bool enabled;
  };
  // The threshold itself enables. NaN compares false with everything, so it must end up disabled;
  // testing for "below the threshold" to disable would wrongly enable it.
  const Case cases[] = {{0.5f, true},
                        {0.75f, true},
                        {0.4999f, false},
                        {-1.0f, false},
                        {std::numeric_limits<float>::quiet_NaN(), false}};
  for (const Case& c : cases) {
    calls_.clear();
    // The parameter block starts at +0x70 and its sixth word, at +20, decides whether it is
    // enabled.
    PlantFloat(kItem + 0x70 + 20, c.word);
    // A stale non-zero pointer shows that the disabled cases really write 0 to the context instead
    // of leaving the word alone.
    PlantU32(kContext + 0x5A6B0, 0x1234);
    SetUpItem();
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0], c.enabled ? "enable" : "disable") << c.word;
    EXPECT_EQ(ReadU32(kContext + 0x5A6B0), c.enabled ? kItem + 0x70 : 0u) << c.word;
  }
}

TEST_F(DrawItemStateTest, TheLightListFlagsAreClearedOnlyWhenTheListChanges) {
  // The list already holds the item's light list, so the flags 3 must survive the first set-up.
  PlantU32(kListLight, 0x48000000);
  PlantU32(kListFlags, 3);
  SetUpItem();
  EXPECT_EQ(ReadU32(kListFlags), 3u);
  // An address 56 bytes further on counts as another light list: the flags drop to 0 and the list
  // takes the new address.
  PlantU32(kItem + 0x6C, 0x48000038);
  SetUpItem();
  EXPECT_EQ(ReadU32(kListFlags), 0u);
  EXPECT_EQ(ReadU32(kListLight), 0x48000038u);
  EXPECT_EQ(ReadU32(kContext + 4), 0x47000000u);
  EXPECT_EQ(ReadU32(kDrawNode), 0x46000000u);
}

TEST_F(DrawItemStateTest, ANodeMaterialShowsTheRecordedFrame) {
  SetUpItem();
  EXPECT_EQ(calls_, (std::vector<std::string>{"disable"}));
  calls_.clear();
  // Material 0x1000 appears as 4096 in the recorded text. Its frame 3 is selected before the flag
  // is set, and the parameters are switched last.
  PlantU32(kItem + 0xA0, 0x1000);
  PlantU32(kItem + 0x9C, 3);
  SetUpItem();
  EXPECT_EQ(calls_, (std::vector<std::string>{"frame 4096 3", "flag 4096", "disable"}));
}

}  // namespace
