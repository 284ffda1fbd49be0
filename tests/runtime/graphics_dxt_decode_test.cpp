// DXT colour blocks decoded from the console's memory order (16-bit words big-endian): the
// four-colour palette (two thirds of one end point and a third of the other) when c0 > c1, the
// three-colour palette with a transparent index 3 when c0 <= c1, and DXT5's colour half always
// in four colours.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/texel_codec.h>

namespace {

namespace gfx = vdk::graphics;

constexpr uint32_t kDxt1 = 0x1A200052;
constexpr uint32_t kDxt5 = 0x1A200054;

gfx::TexelBlockColours Decode(uint32_t format, const std::vector<uint8_t>& bytes) {
  gfx::TexelBlockColours out{};
  gfx::DecodeTexelBlock(format, bytes.data(), out);
  return out;
}

TEST(GraphicsDxtDecode, FourColoursWhenTheFirstEndPointIsGreater) {
  // c0 red 0xF800, c1 blue 0x001F; every row's indices 0, 1, 2, 3 (0xE4).
  const auto texels = Decode(kDxt1, {0xF8, 0x00, 0x00, 0x1F, 0xE4, 0xE4, 0xE4, 0xE4});
  const uint32_t palette[4] = {0xFFFF0000, 0xFF0000FF, 0xFFAA0055, 0xFF5500AA};
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(texels[i], palette[i % 4]) << i;
}

TEST(GraphicsDxtDecode, EqualEndPointsGiveThreeColoursAndATransparentIndex) {
  // c0 = c1 = green 0x07E0; texel 0 index 3, texel 1 index 2, texel 2 index 1, the rest 0.
  const auto texels = Decode(kDxt1, {0x07, 0xE0, 0x07, 0xE0, 0x00, 0x1B, 0x00, 0x00});
  EXPECT_EQ(texels[0], 0x00000000u);  // transparent black
  EXPECT_EQ(texels[1], 0xFF00FF00u);  // the mean of the two end points
  EXPECT_EQ(texels[2], 0xFF00FF00u);
  EXPECT_EQ(texels[15], 0xFF00FF00u);
}

TEST(GraphicsDxtDecode, ADxt5ColourHalfHasNoTransparentIndex) {
  // Alpha end points 0xFF and 0x00 (the first word reads a1 a0), every alpha index 0; colour
  // end points equal, every colour index 3.
  const auto texels = Decode(kDxt5, {0x00, 0xFF, 0, 0, 0, 0, 0, 0,  //
                                     0x07, 0xE0, 0x07, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF});
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(texels[i], 0xFF00FF00u) << i;
}

}  // namespace
