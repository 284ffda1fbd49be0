// Pixels copied into a texture through the graphics layer: 888 pixels widened to four bytes and
// 8888 pixels reversed in place, a source without pixels refused; the channel masks by format.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/textures.h>

#include "render/resources/texture_lookup_api.h"
#include "runtime/graphics_fixture.h"

namespace tavo::render::resources::test {
namespace {

// Runs the pixel upload against guest memory and reads back both sides of it. The fixture plants a
// source record whose word at +8 is the address of the pixels; UploadPixelsToTexture converts
// those pixels where they lie and then copies them into one level of a linear 32-bit texture. The
// tests therefore compare the source buffer as well as the texture, since a caller's pixels are
// changed by the call. The channel mask test uses neither the source record nor a texture, only
// four output words.
class TexturePixelUploadTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kSource = kData;          // the pixel source record
  static constexpr uint32_t kPixels = kData + 0x100;  // its pixels
  static constexpr uint32_t kMasks = kOut;

  void SetUp() override {
    GraphicsTest::SetUp();
    InstallRegisteredFunctions();
    PlantU32(kSource + 0, 0xAAAAAAAA);
    PlantU32(kSource + 4, 0xBBBBBBBB);
    PlantU32(kSource + 8, kPixels);
  }
  // A linear 32-bit texture the upload writes; its first level's bytes.
  uint32_t Texture(uint32_t width, uint32_t height) {
    return vdk::graphics::CreateTexture(width, height, 1, 1, 0, kArgb8Linear, 0, 3);
  }
  std::vector<uint8_t> Level0(uint32_t texture, uint32_t bytes) const {
    return ReadBytes(vdk::graphics::LevelAddress(texture, 0), bytes);
  }
};

TEST_F(TexturePixelUploadTest, RgbPixelsAreWidenedFromTheLastToTheFirst) {
  const uint32_t texture = Texture(2, 1);
  // Two pixels of three bytes grow from six bytes to eight, so the buffer needs four bytes a
  // pixel; 0xEE fills the room for the growth. Going from the front, the first widened pixel would
  // cover the 40 that starts the second before it was read.
  PlantBytes(kPixels, std::vector<uint8_t>{10, 20, 30, 40, 50, 60, 0xEE, 0xEE});
  EXPECT_EQ(UploadPixelsToTexture(kSource, texture, 888, 0), 1u);
  EXPECT_EQ(ReadBytes(kPixels, 8), (std::vector<uint8_t>{255, 30, 20, 10, 255, 60, 50, 40}));
  // The texture holds them as opaque 32-bit pixels.
  EXPECT_EQ(Level0(texture, 8), (std::vector<uint8_t>{255, 30, 20, 10, 255, 60, 50, 40}));
  vdk::graphics::Release(texture);
}

TEST_F(TexturePixelUploadTest, ArgbPixelsHaveTheirBytesReversedAndOtherCodesStayAsTheyAre) {
  struct Case {
    uint32_t code;
    std::vector<uint8_t> after;
  };
  // Code 565 is not converted but still copied, and the call still returns 1.
  const Case cases[] = {{8888, {4, 3, 2, 1, 8, 7, 6, 5}}, {565, {1, 2, 3, 4, 5, 6, 7, 8}}};
  for (const Case& c : cases) {
    const uint32_t texture = Texture(2, 1);
    PlantBytes(kPixels, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(UploadPixelsToTexture(kSource, texture, c.code, 0), 1u) << c.code;
    EXPECT_EQ(ReadBytes(kPixels, 8), c.after) << c.code;
    EXPECT_EQ(Level0(texture, 8), c.after) << c.code;
    vdk::graphics::Release(texture);
  }
}

TEST_F(TexturePixelUploadTest, TheLevelGivenSetsTheSizeConverted) {
  uint32_t texture = vdk::graphics::CreateTexture(4, 2, 1, 2, 0, kArgb8Linear, 0, 3);
  ASSERT_NE(texture, 0u);
  // Level 1 is 2 x 1: two pixels converted, the third left.
  PlantBytes(kPixels, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  EXPECT_EQ(UploadPixelsToTexture(kSource, texture, 8888, 1), 1u);
  // Level 0 would be eight pixels, 32 bytes; bytes 9 to 12 keeping their order shows that the size
  // came from level 1.
  EXPECT_EQ(ReadBytes(kPixels, 12),
            (std::vector<uint8_t>{4, 3, 2, 1, 8, 7, 6, 5, 9, 10, 11, 12}));
  vdk::graphics::Release(texture);
}

TEST_F(TexturePixelUploadTest, ASourceWithoutPixelsIsRefused) {
  const uint32_t texture = Texture(2, 1);
  // The new texture's contents are read rather than assumed, so the comparison holds whatever it
  // starts with.
  const std::vector<uint8_t> before = Level0(texture, 8);
  PlantU32(kSource + 8, 0);
  EXPECT_EQ(UploadPixelsToTexture(kSource, texture, 8888, 0), 0u);
  EXPECT_EQ(Level0(texture, 8), before);
  vdk::graphics::Release(texture);
}

TEST_F(TexturePixelUploadTest, ChannelMasksByFormat) {
  struct Case {
    uint32_t format, red, green, blue, alpha;
  };
  // The second format has no alpha and gets a mask of 0 written, unlike the last row, where the
  // planted words stay.
  const Case cases[] = {
      {0x18280186, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
      {0x28280144, 0xF800, 0x07E0, 0x001F, 0},
      {0x18280143, 0x7C00, 0x03E0, 0x001F, 0x8000},
      {0x1828014F, 0x0F00, 0x00F0, 0x000F, 0xF000},
      // Any other format writes nothing.
      {0x18280086, 0x11111111, 0x22222222, 0x33333333, 0x44444444},
  };
  for (const Case& c : cases) {
    // Each output word starts with its own nonzero value, so a mask written as 0 can be told from
    // one not written.
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kMasks + 4 * i, 0x11111111 * (i + 1));
    GetFormatChannelMasks(c.format, vdk::GuestPtr<vdk::be_u32>(kMasks),
                          vdk::GuestPtr<vdk::be_u32>(kMasks + 4),
                          vdk::GuestPtr<vdk::be_u32>(kMasks + 8),
                          vdk::GuestPtr<vdk::be_u32>(kMasks + 12));
    EXPECT_EQ(ReadU32(kMasks), c.red) << std::hex << c.format;
    EXPECT_EQ(ReadU32(kMasks + 4), c.green) << std::hex << c.format;
    EXPECT_EQ(ReadU32(kMasks + 8), c.blue) << std::hex << c.format;
    EXPECT_EQ(ReadU32(kMasks + 12), c.alpha) << std::hex << c.format;
  }
}

}  // namespace
}  // namespace tavo::render::resources::test
