// Software pixel operations: halving without carries in each format, the row pass's bounds, the
// paletted reduction to the nearest entry in place, the matching colour space, and widening and
// flipping of 32-bit images.
#include <vector>

#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core::test {
namespace {

constexpr uint32_t kSource = 0x38000000;
constexpr uint32_t kDestination = 0x38010000;

// The matching colour constants k0 ... k8 of the image, in address order.
constexpr uint32_t kMatchConstants = 0x820101F8;

class PixelOperationsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kSource, 0x20000);
  }
  void PlantU16s(uint32_t at, const std::vector<uint16_t>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      PlantU16(at + 2 * static_cast<uint32_t>(i), v[i]);
  }
  std::vector<uint16_t> U16s(uint32_t at, size_t n) const {
    std::vector<uint16_t> v;
    for (size_t i = 0; i < n; ++i)
      v.push_back(ReadU16(at + 2 * static_cast<uint32_t>(i)));
    return v;
  }
  void PlantU32s(uint32_t at, const std::vector<uint32_t>& v) {
    for (size_t i = 0; i < v.size(); ++i)
      PlantU32(at + 4 * static_cast<uint32_t>(i), v[i]);
  }
  std::vector<uint32_t> U32s(uint32_t at, size_t n) const {
    std::vector<uint32_t> v;
    for (size_t i = 0; i < n; ++i)
      v.push_back(ReadU32(at + 4 * static_cast<uint32_t>(i)));
    return v;
  }
};

TEST_F(PixelOperationsTest, PairsAveragedPerFormat) {
  struct Case {
    uint32_t format;
    uint16_t a, b, expected;
  };
  const Case cases[] = {
      {565, 0xFFFF, 0x0000, 0x7BEF},  {565, 0xF800, 0xF800, 0xF000},
      {4444, 0xFFFF, 0x0000, 0x7777}, {4444, 0x1111, 0x1111, 0x0000},
      {1555, 0x8000, 0x8000, 0x8000}, {1555, 0x8000, 0x0000, 0x0000},
      {1555, 0xFFFF, 0xFFFF, 0xFBDE}, {9999, 0xFFFF, 0xFFFF, 0x1234},
  };
  for (const Case& c : cases) {
    PlantU16s(kSource, {c.a, c.b, c.a, c.b});
    PlantU16(kDestination, 0x1234);
    HalvePixelPairs(kSource, kDestination, 1, 4, c.format);
    EXPECT_EQ(ReadU16(kDestination), c.expected) << c.format << " " << c.a << " " << c.b;
  }
  PlantU32s(kSource, {0xFFFFFFFF, 0x01010101, 0x80808080, 0x80808080});
  HalvePixelPairs(kSource, kDestination, 1, 4, 8888);
  EXPECT_EQ(U32s(kDestination, 2), (std::vector<uint32_t>{0x7F7F7F7F, 0x80808080}));
}

// 32-bit pixels average each byte on its own, whatever the bytes and wherever the buffers lie:
// distinct bytes in every channel, buffers at every offset from a word boundary, both passes.
TEST_F(PixelOperationsTest, ThirtyTwoBitChannelsAverageOnTheirOwnAtAnyAlignment) {
  for (uint32_t offset = 0; offset < 4; ++offset) {
    const uint32_t source = kSource + offset;
    const uint32_t destination = kDestination + 3 - offset;
    // Channels 12|9A -> 09 + 4D, 34|BC -> 1A + 5E, 56|DE -> 2B + 6F, 78|F0 -> 3C + 78.
    PlantU32s(source, {0x12345678, 0x9ABCDEF0, 0xF0DEBC9A, 0x78563412});
    PlantU32s(destination, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
    HalvePixelPairs(source, destination, 1, 4, 8888);
    EXPECT_EQ(U32s(destination, 3), (std::vector<uint32_t>{0x56789AB4, 0xB49A7856, 0xAAAAAAAA}))
        << offset;
    // Four rows of one pixel, rows 0 and 1 then 2 and 3: 01|03 -> 00 + 01, FF|FF -> 7F + 7F,
    // 80|7F -> 40 + 3F, FE|02 -> 7F + 01.
    PlantU32s(source, {0x01FF80FE, 0x03FF7F02, 0x10203040, 0x50607080});
    PlantU32s(destination, {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA});
    HalveRowPairs(source, destination, 4, 1, 888);
    EXPECT_EQ(U32s(destination, 3), (std::vector<uint32_t>{0x01FE7F80, 0x30405060, 0xAAAAAAAA}))
        << offset;
  }
}

TEST_F(PixelOperationsTest, PairPassBounds) {
  PlantU16s(kSource, {2, 4, 6, 8, 10, 12});
  PlantU16s(kDestination, {0xAAAA, 0xAAAA, 0xAAAA});
  HalvePixelPairs(kSource, kDestination, 2, 3, 565);  // a row length below 4: nothing
  EXPECT_EQ(U16s(kDestination, 3), (std::vector<uint16_t>{0xAAAA, 0xAAAA, 0xAAAA}));
  HalvePixelPairs(kSource, kDestination, 1, 5, 565);  // 5 / 2 pairs of one row
  EXPECT_EQ(U16s(kDestination, 3), (std::vector<uint16_t>{3, 7, 0xAAAA}));
}

TEST_F(PixelOperationsTest, RowPassNeedsFourRows) {
  PlantU16s(kSource, {2, 4, 6, 8, 10, 12, 14, 16});
  PlantU16s(kDestination, {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA});
  HalveRowPairs(kSource, kDestination, 3, 2, 565);
  EXPECT_EQ(U16s(kDestination, 5), std::vector<uint16_t>(5, 0xAAAA));
  HalveRowPairs(kSource, kDestination, 4, 2, 565);
  EXPECT_EQ(U16s(kDestination, 5), (std::vector<uint16_t>{4, 6, 12, 14, 0xAAAA}));
}

TEST_F(PixelOperationsTest, DownsampleReadsTheSourceInBothPasses) {
  // 4 rows of 4 pixels: the pair pass writes 8 pixels; the row pass (2 rows) writes none.
  std::vector<uint32_t> image;
  for (uint32_t i = 0; i < 16; ++i)
    image.push_back(2 * i);
  PlantU32s(kSource, image);
  DownsampleImage(kSource, kDestination, 4, 4, 8888);
  EXPECT_EQ(U32s(kDestination, 8), (std::vector<uint32_t>{1, 5, 9, 13, 17, 21, 25, 29}));
  // 8 rows: the row pass halves source rows 0 and 1, 2 and 3 over the first 8 pixels.
  for (uint32_t i = 16; i < 32; ++i)
    image.push_back(2 * i);
  PlantU32s(kSource, image);
  DownsampleImage(kSource, kDestination, 8, 4, 888);
  EXPECT_EQ(U32s(kDestination, 10), (std::vector<uint32_t>{4, 6, 8, 10, 20, 22, 24, 26, 33, 37}));
}

TEST_F(PixelOperationsTest, MatchingColourSpace) {
  const double k[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (uint32_t i = 0; i < 9; ++i)
    PlantDouble(kMatchConstants + 8 * i, k[i]);
  PlantBytes(kSource, std::vector<uint8_t>{10, 20, 30, 0});
  ConvertToMatchColour(kSource, vdk::GuestPtr<vdk::be_f32>(kDestination));
  // c0 = k4 x0 + k8 x1 + k7 x2; c1 = -(k3 x0 + k5 x1 - k1 x2); c2 = k0 x0 - k6 x1 + k2 x2.
  EXPECT_EQ(ReadFloat(kDestination), 5.0f * 10 + 9 * 20 + 8 * 30);
  EXPECT_EQ(ReadFloat(kDestination + 4), -(4.0f * 10 + 6 * 20 - 2 * 30));
  EXPECT_EQ(ReadFloat(kDestination + 8), 1.0f * 10 - 7 * 20 + 3 * 30);
}

TEST_F(PixelOperationsTest, PalettedReductionPicksTheNearestEntryInPlace) {
  // An identity-like space: c0 = x0, c1 = x1, c2 = x2 (k4, k5 = -1, k2 = 1 ... others 0).
  const double k[9] = {0, 0, 1, 0, 1, -1, 0, 0, 0};
  for (uint32_t i = 0; i < 9; ++i)
    PlantDouble(kMatchConstants + 8 * i, k[i]);
  const uint32_t palette = kDestination;
  for (uint32_t e = 0; e < 256; ++e)
    PlantU32(palette + 4 * e, 0xFFFFFF00);  // far away: white
  PlantU32(palette + 4 * 3, 0x00000000);
  PlantU32(palette + 4 * 7, 0x64646400);
  PlantU32(palette + 4 * 9, 0x64646400);  // a tie with 7: the lower index wins
  // 4 x 2: the left block two black and two grey (mean 50, as near black as grey: black, the
  // lower index), the right block all grey (entry 7, the lower of the two).
  PlantBytes(kSource, std::vector<uint8_t>{7, 3, 9, 9, 3, 7, 9, 9, 0xEE, 0xEE});
  ReducePalettedImage(kSource, palette, 4, 2);
  EXPECT_EQ(ReadBytes(kSource, 10), (std::vector<uint8_t>{3, 7, 9, 9, 3, 7, 9, 9, 0xEE, 0xEE}));
}

TEST_F(PixelOperationsTest, MirrorAndFlips) {
  PlantU32s(kSource, {0xA, 0xB, 0xC, 0xD});
  MirrorWidenImage(kSource, 2, 2);
  EXPECT_EQ(U32s(kSource, 8), (std::vector<uint32_t>{0xA, 0xB, 0xB, 0xA, 0xC, 0xD, 0xD, 0xC}));

  PlantU32s(kSource, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0});
  FlipImageVertically(kSource, 2, 3);
  EXPECT_EQ(U32s(kSource, 12), (std::vector<uint32_t>{5, 6, 3, 4, 1, 2, 1, 2, 3, 4, 5, 6}));

  PlantU32s(kSource, {1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0});
  AppendFlippedImage(kSource, 2, 3);
  EXPECT_EQ(U32s(kSource, 12), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 5, 6, 3, 4, 1, 2}));

  PlantU32s(kSource, {7, 7});
  FlipImageVertically(kSource, 0, 3);
  MirrorWidenImage(kSource, -1, 2);
  EXPECT_EQ(U32s(kSource, 2), (std::vector<uint32_t>{7, 7}));
}

}  // namespace
}  // namespace tavo::render::core::test
