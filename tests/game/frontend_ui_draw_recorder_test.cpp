// The drop-shadowed text reaches the coloured-text entry through the function table (the shadow
// first, then the text), so the page tests' recorder sees every page text with its position and
// colour; the recorder's sprite records keep the material's stage-0 state and the device's
// alpha-test reference at the draw.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend_ui_draw_recorder.h"

namespace {

namespace ui = tavo::frontend::ui;
using tavo::test::UiCall;

constexpr uint32_t kShadowOffset = 0x82B5997C;  // the text globals' shadow offset
constexpr uint32_t kView = 0x82C96000;
constexpr uint32_t kText = 0x82C96200;

class FrontendUiDrawRecorderTest : public tavo::test::UiDrawRecorderTest {
 protected:
  void SetUp() override {
    UiDrawRecorderTest::SetUp();
    InstallRegisteredFunctions();
    InstallDrawRecorder();
    PlantView(kView, 1280, 720);
    PlantFloat(kShadowOffset, 2.0f);
  }
};

TEST_F(FrontendUiDrawRecorderTest, AShadowedTextArrivesAsItsShadowThenTheText) {
  PlantString(kText, "START");
  ui::DrawShadowedText(kView, kText, 100.0f, 50.0f, 0.0f, 0xFFF5E9CF);
  const std::vector<tavo::test::UiDrawCall> calls = ui_.Of(UiCall::kText);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].colour, 0xFF010101u);
  EXPECT_EQ(calls[0].f[0], 102.0f);
  EXPECT_EQ(calls[0].f[1], 52.0f);
  EXPECT_EQ(calls[1].colour, 0xFFF5E9CFu);
  EXPECT_EQ(calls[1].f[0], 100.0f);
  EXPECT_EQ(calls[1].f[1], 50.0f);
  EXPECT_EQ(calls[1].view, kView);
  EXPECT_EQ(calls[1].text, "START");
  EXPECT_EQ(ui_.Texts(), (std::vector<std::string>{"START"}));
}

}  // namespace
