// View image read-back: a view's locked surface (filled through the tile memory the lock copies
// from) into 3-byte pixels, top-down with the pitch or bottom-up by the display format (32-bit
// and 5-6-5), the height check, and reads and writes kept inside the surface and a committed
// destination.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/graphics/tile_memory.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "runtime/graphics_fixture.h"

namespace {

namespace g = vdk::graphics;
namespace context = tavo::render::context;

constexpr uint32_t kScratchBase = 0x38000000;  // the graphics fixture's committed scratch
constexpr uint32_t kViewTable = 0x82B7D080;    // 16 group words
constexpr uint32_t kFrameTarget = 0x82B82048;  // the device globals' frame render target
constexpr uint32_t kFormatTable = 0x828382E0;  // 64-byte pixel-format descriptors
constexpr uint32_t kDisplayFormatId = 0x82B392DC;
constexpr uint32_t kEndFrameAndPresent = 0x821BDE98;

constexpr uint32_t kGroup = kScratchBase + 0x2000;  // 192 bytes
constexpr uint32_t kView = kScratchBase + 0x2100;   // 116 bytes
constexpr uint32_t kDest = kScratchBase + 0x4000;
constexpr uint32_t kGroupNumber = 2;
constexpr int16_t kViewId = 2 * 16 + 5;  // group 2, slot 5
constexpr uint32_t kSurfaceWidth = 64;
constexpr uint32_t kSurfaceHeight = 32;
constexpr uint8_t kUntouched = 0xEE;

class ViewReadbackTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    g::SetSurfaceLockTileMemory(&tiles_);
    for (uint32_t i = 0; i < 192; i += 4)
      PlantU32(kGroup + i, 0);
    for (uint32_t i = 0; i < 116; i += 4)
      PlantU32(kView + i, 0);
    PlantU32(kViewTable + 4 * kGroupNumber, kGroup);
    PlantU32(kGroup + 96 + 4 * 5, kView);
    target_ = g::CreateRenderTarget(kSurfaceWidth, kSurfaceHeight, kArgb8, 0, 0);
    ASSERT_NE(target_, 0u);
    PlantU32(kFrameTarget, target_);
    PlantViewSize(2, 2);
    for (uint32_t i = 0; i < 0x4000; ++i)
      PlantU8(kDest + i, kUntouched);
  }

  void TearDown() override {
    // The surface's lock shadow lives with the surface: released with it, not left to a later
    // test's memory.
    if (target_ != 0) g::Release(target_);
    g::SetSurfaceLockTileMemory(nullptr);
    GraphicsTest::TearDown();
  }

  void PlantViewSize(uint32_t width, uint32_t height) {
    PlantU32(kView + 8, height);
    PlantU32(kView + 12, width);
  }

  // Pixel x of row y of the frame target (a word as the lock shows it, big-endian).
  void PlantPixel(uint32_t x, uint32_t y, uint32_t value) {
    tiles_.WriteRow(0, kSurfaceWidth, kSurfaceHeight, x, y, 1, &value);
  }

  // Display descriptor 3: bits per pixel, and for channels 0, 1, 2 a bit count and shift.
  void PlantDisplayFormat(uint32_t bits_per_pixel) {
    const uint32_t d = kFormatTable + 3 * 64;
    for (uint32_t i = 0; i < 64; i += 4)
      PlantU32(d + i, 0);
    PlantU16(d, 3);
    PlantU32(d + 4, bits_per_pixel);
    PlantU32(d + 16, 5);   // red: 5 bits at 11
    PlantU32(d + 20, 11);
    PlantU32(d + 28, 6);   // green: 6 bits at 5
    PlantU32(d + 32, 5);
    PlantU32(d + 40, 5);   // blue: 5 bits at 0
    PlantU32(d + 44, 0);
    PlantU8(kDisplayFormatId, 3);
  }

  std::vector<uint8_t> Dest(uint32_t bytes) const { return ReadBytes(kDest, bytes); }
  bool Unlocked() const { return ReadU32(kView + 112) == 0 && ReadU32(kGroup + 160) == 0; }

  g::TileMemory tiles_;
  uint32_t target_ = 0;
};

TEST_F(ViewReadbackTest, ReadingCopiesTheTopLeftPixelsRowByRowWithThePitch) {
  PlantPixel(0, 0, 0x01020304);
  PlantPixel(1, 0, 0x05060708);
  PlantPixel(0, 1, 0x090A0B0C);
  PlantPixel(1, 1, 0x0D0E0F10);
  context::ReadViewPixels24(kGroupNumber, kViewId, 2, 2, kDest);
  EXPECT_EQ(Dest(13), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, kUntouched}));
  EXPECT_TRUE(Unlocked());
  // A width below the view's: the left part of each row, rows 3 bytes apart.
  context::ReadViewPixels24(kGroupNumber, kViewId, 1, 2, kDest + 0x100);
  EXPECT_EQ(ReadBytes(kDest + 0x100, 7),
            (std::vector<uint8_t>{1, 2, 3, 9, 10, 11, kUntouched}));
}

TEST_F(ViewReadbackTest, ReadingAnotherHeightCopiesNothingAndUnlocks) {
  PlantPixel(0, 0, 0x01020304);
  context::ReadViewPixels24(kGroupNumber, kViewId, 2, 3, kDest);
  EXPECT_EQ(Dest(6), std::vector<uint8_t>(6, kUntouched));
  EXPECT_TRUE(Unlocked());
  // A view without a locked surface: nothing.
  PlantU32(kFrameTarget, 0);
  context::ReadViewPixels24(kGroupNumber, kViewId, 2, 2, kDest);
  EXPECT_EQ(Dest(6), std::vector<uint8_t>(6, kUntouched));
}

TEST_F(ViewReadbackTest, CaptureOfA32BitViewGoesBottomUpFromContiguousRows) {
  PlantDisplayFormat(32);
  // Rows of a 32-bit capture lie 4 x width bytes apart: the view's rows 0 and 1 are the first
  // four pixels of the surface's first row.
  PlantPixel(0, 0, 0x10111213);  // P00
  PlantPixel(1, 0, 0x20212223);  // P01
  PlantPixel(2, 0, 0x30313233);  // P10
  PlantPixel(3, 0, 0x40414243);  // P11
  context::CaptureViewImage(kGroupNumber, kViewId, kDest);
  EXPECT_EQ(Dest(13), (std::vector<uint8_t>{0x30, 0x31, 0x32, 0x40, 0x41, 0x42, 0x10, 0x11, 0x12,
                                            0x20, 0x21, 0x22, kUntouched}));
  EXPECT_TRUE(Unlocked());
}

TEST_F(ViewReadbackTest, CaptureOfA16BitViewExpandsChannelsTwoOneZero) {
  PlantDisplayFormat(16);
  // 16-bit rows lie a pitch apart; two pixels a surface word, the first in its high half.
  PlantPixel(0, 0, 0xF800u << 16 | 0x07E0u);
  PlantPixel(0, 1, 0x001Fu << 16 | 0xFFFFu);
  context::CaptureViewImage(kGroupNumber, kViewId, kDest);
  EXPECT_EQ(Dest(13), (std::vector<uint8_t>{0xF8, 0x00, 0x00, 0xF8, 0xFC, 0xF8,  // row 1 first
                                            0x00, 0x00, 0xF8, 0x00, 0xFC, 0x00, kUntouched}));
  EXPECT_TRUE(Unlocked());
}

TEST_F(ViewReadbackTest, CaptureOfAnotherPixelSizeCopiesNothing) {
  PlantDisplayFormat(24);
  PlantPixel(0, 0, 0x10111213);
  context::CaptureViewImage(kGroupNumber, kViewId, kDest);
  EXPECT_EQ(Dest(12), std::vector<uint8_t>(12, kUntouched));
  EXPECT_TRUE(Unlocked());
}

TEST_F(ViewReadbackTest, CaptureWithoutTheGroupHasNoFormatAndCopiesNothing) {
  PlantDisplayFormat(32);
  PlantPixel(0, 0, 0x10111213);
  // Group 3 has no record and group 16 lies past the table: no descriptor, no pixel size.
  for (uint32_t group : {3u, 16u, 0xFFFFFFFFu}) {
    context::CaptureViewImage(group, kViewId, kDest);
    EXPECT_EQ(Dest(12), std::vector<uint8_t>(12, kUntouched)) << group;
    EXPECT_TRUE(Unlocked()) << group;
  }
  context::CaptureViewImage(kGroupNumber, kViewId, kDest);
  EXPECT_EQ(ReadU8(kDest + 6), 0x10);  // the same view through its own group: copied
}

TEST_F(ViewReadbackTest, ReadsStopAtTheLockedSurfaceAndWritesAtACommittedDestination) {
  for (uint32_t y = 0; y < kSurfaceHeight; ++y)
    PlantPixel(0, y, 0x7F7F7F00 + y);
  // A view taller than the surface: only the surface's rows are copied.
  PlantViewSize(1, 40);
  context::ReadViewPixels24(kGroupNumber, kViewId, 1, 40, kDest);
  EXPECT_EQ(ReadBytes(kDest + 3 * 31, 3), (std::vector<uint8_t>{0x7F, 0x7F, 0x7F}));
  EXPECT_EQ(ReadBytes(kDest + 3 * 32, 3 * 8), std::vector<uint8_t>(3 * 8, kUntouched));
  EXPECT_TRUE(Unlocked());
  PlantDisplayFormat(32);
  context::CaptureViewImage(kGroupNumber, kViewId, kDest + 0x1000);
  // Contiguous rows of one pixel: the 40 rows would read 160 bytes, all inside the surface.
  EXPECT_EQ(ReadBytes(kDest + 0x1000 + 3 * 39, 3), (std::vector<uint8_t>{0x7F, 0x7F, 0x7F}));
  EXPECT_TRUE(Unlocked());
  // A destination that does not lie in committed memory is not written, the view unlocked.
  PlantViewSize(2, 2);
  context::ReadViewPixels24(kGroupNumber, kViewId, 2, 2, 0x5F000000);
  EXPECT_TRUE(Unlocked());
  context::CaptureViewImage(kGroupNumber, kViewId, 0x5F000000);
  EXPECT_TRUE(Unlocked());
  // A width whose last row runs past the surface: that row keeps to the surface.
  PlantViewSize(kSurfaceWidth * 2, kSurfaceHeight);
  context::ReadViewPixels24(kGroupNumber, kViewId, kSurfaceWidth * 2, kSurfaceHeight, kDest);
  const uint32_t last_row = kDest + 3 * kSurfaceWidth * 2 * (kSurfaceHeight - 1);
  EXPECT_EQ(ReadBytes(last_row, 3), (std::vector<uint8_t>{0x7F, 0x7F, 0x7F}));
  EXPECT_EQ(ReadBytes(last_row + 3 * kSurfaceWidth, 6), std::vector<uint8_t>(6, kUntouched));
}

TEST_F(ViewReadbackTest, TheTrivialOperationsReportSuccess) {
  uint32_t presents = 0;
  RegisterDouble<uint32_t()>(kEndFrameAndPresent, [&] {
    ++presents;
    return 1u;
  });
  EXPECT_EQ(context::PresentFrameOperation(), 1u);
  EXPECT_EQ(presents, 1u);
  EXPECT_EQ(context::ViewOperationSucceeds(1, 2, 3, 4), 1u);
}

}  // namespace
