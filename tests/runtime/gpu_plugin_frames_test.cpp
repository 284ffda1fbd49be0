// The shipping GPU plugin shows the game's frames: copied when submitted, scaled to fit the
// window with the aspect kept, behind the UI drawers, and kept across refused frames and a new
// window. Read back from the window the software renderer presents to.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/gpu/plugin_loader.h>
#include <vdkruntime/ui/window.h>

#include "support/log_capture.h"
#include "support/ui_test_support.h"

namespace {

using vdk::ui::FramePixelFormat;
using vdk::ui::GameFrame;

// An 8 x 4 frame of 2 x 2 blocks of these colours (the alpha is not shown), rows padded to ten
// words with white.
constexpr std::array<uint32_t, 8> kBlockColors = {0x00FF0000, 0x8000FF00, 0xFF0000FF, 0x00FFFF00,
                                                  0x0000FFFF, 0xFFFF00FF, 0x00804020, 0x00102030};
constexpr uint32_t kFrameWidth = 8;
constexpr uint32_t kFrameHeight = 4;
constexpr uint32_t kRowWords = 10;

// Pixel (5, 3) takes colour (3 / 2) * 4 + 5 / 2 = 6 and is stored in word 3 * 10 + 5 = 35. A
// reader that took rows as 8 words long would pick up the white padding and shift the blocks.
std::vector<uint32_t> BlockFrame() {
  std::vector<uint32_t> words(kRowWords * kFrameHeight, 0xFFFFFFFF);
  for (uint32_t y = 0; y < kFrameHeight; ++y)
    for (uint32_t x = 0; x < kFrameWidth; ++x)
      words[y * kRowWords + x] = kBlockColors[(y / 2) * 4 + x / 2];
  return words;
}

// The frame points into the vector and owns nothing, so the vector must live until SubmitFrame
// returns. The pitch is in bytes: 10 words make 40.
GameFrame FrameOf(const std::vector<uint32_t>& words, uint32_t width = kFrameWidth,
                  uint32_t height = kFrameHeight, uint32_t pitch = kRowWords * 4) {
  return {width, height, pitch, FramePixelFormat::kArgb8888, words.data()};
}

class PluginFrames : public tavo::test::SdlContextTest {
 protected:
  void SetUp() override {
    SdlContextTest::SetUp();
    system_ = vdk::gpu::LoadGpuPlugin("sdl_renderer", "software");
    ASSERT_NE(system_, nullptr);
    ASSERT_LT(system_->Setup(context_), 0x40000000u);
    presenter_ = system_->presenter();
    ASSERT_NE(presenter_, nullptr);
  }

  // Also runs when SetUp failed, so window_ may be null. The window lets go of the presenter
  // before it is destroyed, and system_, which handed out the presenter, goes last.
  void TearDown() override {
    if (window_) window_->SetPresenter(nullptr);
    window_.reset();
    system_.reset();
  }

  void OpenWindow(int width, int height) {
    window_ = vdk::ui::Window::Create(context_, "frames", width, height);
    ASSERT_NE(window_, nullptr);
    window_->Open();
    window_->SetPresenter(presenter_);
  }

  // The RGB of a window pixel after the last paint.
  uint32_t WindowPixel(int x, int y) const {
    SDL_Surface* surface = SDL_GetWindowSurface(window_->sdl_window());
    // The failure value has its top byte set, so it can never equal a 24-bit colour, black
    // included.
    if (surface == nullptr || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return ~0u;
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t value = 0;
    // Pixels narrower than four bytes leave the rest of the value zero. SDL_GetRGB then applies
    // the surface's own format, so the result does not depend on its channel order.
    std::memcpy(&value, row + x * surface->format->BytesPerPixel,
                std::min<size_t>(4, surface->format->BytesPerPixel));
    uint8_t r = 0, g = 0, b = 0;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
  }

  // Expects the block frame shown at (left, top) in blocks of `block` pixels.
  void ExpectBlocks(int left, int top, int block) const {
    // Samples the centre of a block, away from edges that scaling may blend. With left 80, top 0
    // and block 80, the last block is read at (80 + 240 + 40, 80 + 40) = (360, 120). The mask
    // drops the alpha.
    for (int by = 0; by < 2; ++by)
      for (int bx = 0; bx < 4; ++bx)
        EXPECT_EQ(WindowPixel(left + bx * block + block / 2, top + by * block + block / 2),
                  kBlockColors[by * 4 + bx] & 0xFFFFFF)
            << "block " << bx << "," << by;
  }

  std::unique_ptr<vdk::gpu::GraphicsSystem> system_;
  vdk::ui::Presenter* presenter_ = nullptr;
  std::unique_ptr<vdk::ui::Window> window_;
};

struct FitCase {
  const char* name;
  int window_width, window_height;
  int left, top, block;  // where the frame is shown, and its 2 x 2 blocks' side
};

class FrameFit : public PluginFrames, public ::testing::WithParamInterface<FitCase> {};

TEST_P(FrameFit, TheFrameFillsTheLargestRectangleOfItsAspectCentredOnBlack) {
  const FitCase& fit = GetParam();
  OpenWindow(fit.window_width, fit.window_height);
  std::vector<uint32_t> words = BlockFrame();
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(words)));
  std::fill(words.begin(), words.end(), 0xFFFFFFFF);  // the presenter keeps its own copy
  presenter_->Paint();
  ExpectBlocks(fit.left, fit.top, fit.block);
  // Bars exist on one axis at most. For the 480 wide window they are sampled at x = 40 and x = 479
  // - 40 = 439, the middle of each.
  if (fit.left > 0) {
    EXPECT_EQ(WindowPixel(fit.left / 2, fit.window_height / 2), 0u);
    EXPECT_EQ(WindowPixel(fit.window_width - 1 - fit.left / 2, fit.window_height / 2), 0u);
  }
  if (fit.top > 0) {
    EXPECT_EQ(WindowPixel(fit.window_width / 2, fit.top / 2), 0u);
    EXPECT_EQ(WindowPixel(fit.window_width / 2, fit.window_height - 1 - fit.top / 2), 0u);
  }
}

// The scale is the smaller of width / 8 and height / 4. For 480 x 160 that is min(60, 40) = 40, so
// the frame covers 320 x 160, starts at (480 - 320) / 2 = 80 and has blocks of 2 * 40 = 80.
INSTANTIATE_TEST_SUITE_P(Windows, FrameFit,
                         ::testing::Values(FitCase{"FrameAspect", 320, 160, 0, 0, 80},
                                           FitCase{"TallerBarsAbove", 320, 240, 0, 40, 80},
                                           FitCase{"WiderBarsBeside", 480, 160, 80, 0, 80},
                                           FitCase{"SmallerThanDrawn", 160, 80, 0, 0, 40}),
                         [](const ::testing::TestParamInfo<FitCase>& param) {
                           // The name becomes part of the test's name, so it may hold only
                           // letters, digits and underscores.
                           return std::string(param.param.name);
                         });

TEST_F(PluginFrames, NothingSubmittedPaintsBlack) {
  OpenWindow(320, 160);
  presenter_->Paint();
  // Zero also rules out a missing surface, for which WindowPixel gives ~0u.
  EXPECT_EQ(WindowPixel(40, 40), 0u);
  EXPECT_EQ(WindowPixel(279, 119), 0u);
}

TEST_F(PluginFrames, ARefusedFrameKeepsTheFrameShownBefore) {
  OpenWindow(320, 160);
  const std::vector<uint32_t> words = BlockFrame();
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(words)));
  presenter_->Paint();
  const std::vector<uint32_t> white(64 * 64, 0xFFFFFFFF);
  struct Refused {
    const char* what;
    GameFrame frame;
  };
  // The 31-byte pitch is one short of the 8 * 4 = 32 that a row needs. In the last case the row is
  // 4 * 8193 bytes long, which is refused although a single pixel of it would be used.
  const Refused refused[] = {
      {"no pixels", {8, 4, 32, FramePixelFormat::kArgb8888, nullptr}},
      {"no width", {0, 4, 32, FramePixelFormat::kArgb8888, white.data()}},
      {"no height", {8, 0, 32, FramePixelFormat::kArgb8888, white.data()}},
      {"unknown format", {8, 4, 32, static_cast<FramePixelFormat>(2), white.data()}},
      {"rows shorter than their pixels", {8, 4, 31, FramePixelFormat::kArgb8888, white.data()}},
      {"too wide", {8193, 1, 4 * 8193, FramePixelFormat::kArgb8888, white.data()}},
      {"too tall", {1, 8193, 4, FramePixelFormat::kArgb8888, white.data()}},
      {"rows longer than the longest", {1, 2, 32772, FramePixelFormat::kArgb8888, white.data()}},
  };
  for (const Refused& r : refused) {
    tavo::test::LogCapture log;
    EXPECT_FALSE(presenter_->SubmitFrame(r.frame)) << r.what;
    EXPECT_TRUE(log.Contains("cannot be shown was refused")) << r.what;
  }
  // Painted again after the refusals, so the blocks must come from the frame kept by the presenter
  // and not from what the window still showed.
  presenter_->Paint();
  ExpectBlocks(0, 0, 80);
}

TEST_F(PluginFrames, ANewFrameOfAnotherSizeReplacesTheShownOne) {
  OpenWindow(320, 160);
  const std::vector<uint32_t> words = BlockFrame();
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(words)));
  presenter_->Paint();
  // Same 2:1 aspect as the block frame but twice the size, with tightly packed rows of 16 * 4 = 64
  // bytes. It fills the window, so the points near two corners would show any remains of the old
  // frame.
  const std::vector<uint32_t> green(16 * 8, 0xFF00C000);
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(green, 16, 8, 64)));
  presenter_->Paint();
  for (const auto& [x, y] : {std::pair{1, 1}, {160, 80}, {318, 158}})
    EXPECT_EQ(WindowPixel(x, y), 0x00C000u) << x << "," << y;
}

TEST_F(PluginFrames, TheLatestFrameIsShownAgainOnANewWindow) {
  OpenWindow(320, 160);
  const std::vector<uint32_t> words = BlockFrame();
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(words)));
  presenter_->Paint();
  window_->SetPresenter(nullptr);
  window_.reset();
  // Nothing is submitted again. The kept frame is fitted to the new size: 160 / 8 = 20 per pixel,
  // so blocks of 40.
  OpenWindow(160, 80);
  presenter_->Paint();
  ExpectBlocks(0, 0, 40);
}

TEST_F(PluginFrames, FramesFromAnotherThreadWhilePaintingEndWithTheLastOne) {
  OpenWindow(160, 80);
  std::thread presenting([this] {
    for (uint32_t i = 0; i < 200; ++i) {
      // The pixels die at the end of each round while the other thread may be painting, so
      // SubmitFrame must have copied them before it returns.
      const std::vector<uint32_t> words(16 * 8, i % 2 == 0 ? 0xFF104080 : 0xFF804010);
      // Even rounds send 16 x 8 and odd ones 8 x 4 with the pitch left at 64, so size, colour and
      // row padding all change between frames.
      EXPECT_TRUE(presenter_->SubmitFrame(FrameOf(words, 16 - i % 2 * 8, 8 - i % 2 * 4, 64)));
    }
  });
  // Painting stays on the test's own thread; only SubmitFrame is called from the other one.
  for (int i = 0; i < 200; ++i)
    presenter_->Paint();
  // Joining before the last paint settles which frame is the latest: round 199 is odd, so it is
  // 0x804010.
  presenting.join();
  presenter_->Paint();
  EXPECT_EQ(WindowPixel(80, 40), 0x804010u);  // the 200th frame, 8 x 4
  EXPECT_EQ(WindowPixel(1, 1), 0x804010u);
}

// Draws a red quad over the left half of the window through the plugin's immediate drawer.
class LeftHalfDrawer final : public vdk::ui::UIDrawer {
 public:
  explicit LeftHalfDrawer(vdk::ui::ImmediateDrawer* drawer) : drawer_(drawer) {}
  void Draw(vdk::ui::UIDrawContext& context) override {
    constexpr uint32_t kRed = 0xFF0000FF;  // bytes R, G, B, A
    const std::array<vdk::ui::ImmediateVertex, 4> quad = {
        {{0, 0, 0, 0, kRed}, {0.5f, 0, 0, 0, kRed}, {0.5f, 1, 0, 0, kRed}, {0, 1, 0, 0, kRed}}};
    // Two triangles that share the diagonal from corner 0 to corner 2.
    const std::array<uint16_t, 6> indices = {0, 1, 2, 0, 2, 3};
    // The drawing space is 1 x 1, so x = 0.5 is the middle of the window at any size, here pixel
    // 160 of 320.
    drawer_->Begin(context, 1.0f, 1.0f);
    drawer_->BeginDrawBatch(quad, indices);
    drawer_->Draw({nullptr, 0, 6, 0});
    drawer_->EndDrawBatch();
    drawer_->End();
  }

 private:
  vdk::ui::ImmediateDrawer* drawer_;
};

TEST_F(PluginFrames, UiDrawersDrawOverTheFrame) {
  OpenWindow(320, 160);
  std::unique_ptr<vdk::ui::ImmediateDrawer> immediate = system_->CreateImmediateDrawer();
  ASSERT_NE(immediate, nullptr);
  immediate->SetPresenter(presenter_);
  LeftHalfDrawer drawer(immediate.get());
  presenter_->AddUIDrawer(&drawer, 1);
  const std::vector<uint32_t> words = BlockFrame();
  ASSERT_TRUE(presenter_->SubmitFrame(FrameOf(words)));
  presenter_->Paint();
  // The presenter was given the address of a local object, so the drawer is taken out before it
  // goes out of scope. No paint follows, so the window still shows the overlay.
  presenter_->RemoveUIDrawer(&drawer);
  immediate->SetPresenter(nullptr);
  // The telling point is (120, 120): block 5 is magenta in the frame, so red there comes from the
  // drawer. Block 0 under (40, 40) is red either way.
  for (const auto& [x, y] : {std::pair{40, 40}, {120, 120}})
    EXPECT_EQ(WindowPixel(x, y), 0xFF0000u) << x << "," << y;
  EXPECT_EQ(WindowPixel(200, 40), kBlockColors[2] & 0xFFFFFF);
  EXPECT_EQ(WindowPixel(280, 120), kBlockColors[7] & 0xFFFFFF);
}

}  // namespace
