// The save thumbnail: what the graphics stand-in's tile memory holds (planted by clears of the
// back buffer and resolved into the screen copy) scaled into the 512 x 512 block-compressed
// thumbnail, the crop to the display's aspect, the description written, the capture count, and
// the release of the captured pairs.
#include <cstdint>
#include <optional>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/surface_loads.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::core::test {
namespace {

namespace g = vdk::graphics;

constexpr uint32_t kInfo = 0x829A4668;
constexpr uint32_t kTexture = 0x829A46E4;
constexpr uint32_t kSurface = 0x829A46EC;
constexpr uint32_t kSecondTexture = 0x82B88020;
constexpr uint32_t kSecondSurface = 0x82B88024;
constexpr uint32_t kCapturedCount = 0x82B88028;
constexpr uint32_t kScreenCopy = 0x82B82084;   // the frame surfaces' screen copy source
constexpr uint32_t kDisplayWidth = 0x82B82040;  // the device globals' display size
constexpr uint32_t kDisplayHeight = 0x82B82044;
constexpr uint32_t kDepthMax = 0x82005388;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;

class ThumbnailTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kDepthMax, 1.0f);
    device_ = CreateDevice();
    screen_copy_ = g::CreateTexture(1280, 720, 1, 1, 0, kArgb8, 0, g::create_type::kTexture);
    ASSERT_NE(screen_copy_, 0u);
    PlantU32(kScreenCopy, screen_copy_);
    PlantU32(kDisplayWidth, 1280);
    PlantU32(kDisplayHeight, 720);
  }
  void TearDown() override {
    ReleaseAuxiliaryTextures();
    for (uint32_t texture : extra_)
      g::Release(texture);
    g::Release(screen_copy_);
    GraphicsTest::TearDown();
  }

  // Clears columns [x1, x2) of the whole back buffer height to colour.
  void ClearColumns(int32_t x1, int32_t x2, uint32_t colour) {
    PlantU32(kData + 0, static_cast<uint32_t>(x1));
    PlantU32(kData + 4, 0);
    PlantU32(kData + 8, static_cast<uint32_t>(x2));
    PlantU32(kData + 12, 720);
    ASSERT_EQ(g::Clear(device_, 1, kData, 1, colour, 1.0f, 0, 0), 0u);
  }
  // The back buffer copied into the screen copy, as the frame's capture does.
  void ResolveScreenCopy() {
    ASSERT_EQ(g::Resolve(device_, 0, 0, screen_copy_, 0, 0, 0, 0, 1.0f, 0, 0), 0u);
  }
  // The RGB of the texel at (x, y) of a surface.
  static uint32_t Texel(const g::DecodedImage& image, uint32_t x, uint32_t y) {
    return image.argb[y * image.width + x] & 0x00FFFFFF;
  }

  uint32_t device_ = 0;
  uint32_t screen_copy_ = 0;
  std::vector<uint32_t> extra_;
};

TEST_F(ThumbnailTest, CaptureScalesTheWholeScreenCopyIntoTheThumbnail) {
  ClearColumns(0, 640, kRed);
  ClearColumns(640, 1280, kBlue);
  ResolveScreenCopy();
  PlantU32(kInfo + 0, 0x11111111);  // bytes 0 to 7 stay as they are
  PlantU32(kInfo + 4, 0x22222222);

  EXPECT_EQ(kCreateAuxiliaryTextures(), 1u);

  EXPECT_EQ(ReadU32(kInfo + 0), 0x11111111u);
  EXPECT_EQ(ReadU32(kInfo + 4), 0x22222222u);
  EXPECT_EQ(ReadU8(kInfo + 8), 0u);
  EXPECT_EQ(ReadU8(kInfo + 9), 3u);
  EXPECT_EQ(ReadU32(kInfo + 12), 512u);
  EXPECT_EQ(ReadU32(kInfo + 16), 512u);
  EXPECT_EQ(ReadU32(kInfo + 20), 888u);
  EXPECT_EQ(ReadU32(kCapturedCount), 1u);
  const uint32_t texture = ReadU32(kTexture);
  const uint32_t surface = ReadU32(kSurface);
  ASSERT_NE(texture, 0u);
  ASSERT_NE(surface, 0u);
  vdk::guest::StackLocal<g::SurfaceDescription> description;
  ASSERT_EQ(g::GetSurfaceDesc(surface, description.address()), 0u);
  EXPECT_EQ(ReadU32(description.address() + 0), 0x1A200152u);  // DXT1
  EXPECT_EQ(ReadU32(description.address() + 24), 512u);
  EXPECT_EQ(ReadU32(description.address() + 28), 512u);

  const std::optional<g::DecodedImage> image = g::ReadSurfaceColours(surface, 0);
  ASSERT_TRUE(image);
  for (uint32_t y : {0u, 255u, 511u}) {
    for (uint32_t x : {0u, 100u, 250u})
      EXPECT_EQ(Texel(*image, x, y), 0xFF0000u) << x << " " << y;
    for (uint32_t x : {262u, 400u, 511u})
      EXPECT_EQ(Texel(*image, x, y), 0x0000FFu) << x << " " << y;
  }
}

TEST_F(ThumbnailTest, CropKeepsTheCentredSquareOfTheDisplaysAspect) {
  // Columns 280 to 1000 are the centred 720 x 720 square of a 1280 x 720 display.
  ClearColumns(0, 280, kGreen);
  ClearColumns(280, 640, kRed);
  ClearColumns(640, 1000, kBlue);
  ClearColumns(1000, 1280, kGreen);
  ResolveScreenCopy();
  vdk::guest::StackLocal<vdk::be_u32[2]> out;

  ASSERT_EQ(CaptureFrameToTexture(64, 64, out.address(), out.address() + 4, 1), 1u);
  extra_.push_back(ReadU32(out.address()));
  extra_.push_back(ReadU32(out.address() + 4));

  const std::optional<g::DecodedImage> image = g::ReadSurfaceColours(ReadU32(out.address() + 4), 0);
  ASSERT_TRUE(image);
  for (uint32_t y : {0u, 63u}) {
    for (uint32_t x : {0u, 15u, 29u})
      EXPECT_EQ(Texel(*image, x, y), 0xFF0000u) << x << " " << y;
    for (uint32_t x : {34u, 50u, 63u})
      EXPECT_EQ(Texel(*image, x, y), 0x0000FFu) << x << " " << y;
  }
  EXPECT_EQ(ReadU32(kCapturedCount), 1u);
}

TEST_F(ThumbnailTest, ASecondCaptureReleasesTheFirstPairFirst) {
  ClearColumns(0, 1280, kBlue);
  ResolveScreenCopy();
  ASSERT_EQ(kCreateAuxiliaryTextures(), 1u);
  const uint32_t first = ReadU32(kTexture);
  g::AddRef(first);  // kept alive to see its count fall

  ASSERT_EQ(kCreateAuxiliaryTextures(), 1u);

  EXPECT_EQ(ReadU32(kCapturedCount), 1u);
  EXPECT_EQ(g::Release(first), 0u);  // the first capture gave its own reference back
  EXPECT_NE(ReadU32(kSurface), 0u);
}

TEST_F(ThumbnailTest, ReleaseGivesUpEveryPairWithASurface) {
  ClearColumns(0, 1280, kRed);
  ResolveScreenCopy();
  ASSERT_EQ(kCreateAuxiliaryTextures(), 1u);
  vdk::guest::StackLocal<vdk::be_u32[2]> out;
  ASSERT_EQ(CaptureFrameToTexture(64, 64, out.address(), out.address() + 4, 0), 1u);
  PlantU32(kSecondTexture, ReadU32(out.address()));
  PlantU32(kSecondSurface, ReadU32(out.address() + 4));
  EXPECT_EQ(ReadU32(kCapturedCount), 2u);

  kReleaseAuxiliaryTextures();

  for (uint32_t word : {kTexture, kSurface, kSecondTexture, kSecondSurface})
    EXPECT_EQ(ReadU32(word), 0u) << std::hex << word;
  EXPECT_EQ(ReadU32(kCapturedCount), 0u);
}

TEST_F(ThumbnailTest, ReleaseLeavesAPairWithoutASurfaceAlone) {
  const uint32_t texture = g::CreateTexture(8, 8, 1, 1, 0, kArgb8, 0, g::create_type::kTexture);
  extra_.push_back(texture);
  PlantU32(kSecondTexture, texture);
  PlantU32(kCapturedCount, 5);

  kReleaseAuxiliaryTextures();

  EXPECT_EQ(ReadU32(kSecondTexture), texture);
  EXPECT_EQ(ReadU32(kTexture), 0u);
  EXPECT_EQ(ReadU32(kCapturedCount), 5u);
}

TEST_F(ThumbnailTest, WithoutAScreenCopyTheCaptureFailsAndKeepsItsTexture) {
  PlantU32(kScreenCopy, 0);

  EXPECT_EQ(kCreateAuxiliaryTextures(), 0u);

  EXPECT_NE(ReadU32(kTexture), 0u);
  EXPECT_NE(ReadU32(kSurface), 0u);
  EXPECT_EQ(ReadU32(kCapturedCount), 1u);
}

}  // namespace
}  // namespace tavo::render::core::test
