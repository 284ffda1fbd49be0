// Vertex colours: the plain and corrected conversions of colour-set components (clamped to
// 0..255, weighted, squared through the colour scale), the HSL step, and the render context's
// colour staging array with ranges clipped to its 10000 entries.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/context/context_api.h"
#include "support/guest_test.h"

namespace {

namespace context = tavo::render::context;

constexpr uint32_t kData = 0x30000000;
constexpr uint32_t kColours = kData;           // 8 bytes a vertex
constexpr uint32_t kWeights = kData + 0x1000;  // a float a vertex
constexpr uint32_t kOut = kData + 0x2000;      // a word a vertex
constexpr uint32_t kCells = kData + 0x3000;

constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x31000000;
constexpr uint32_t kContextBytes = 0x5A6E8;
constexpr uint32_t kStaging = kContext + 0x28;        // 10000 entries of 16 bytes
constexpr uint32_t kAmbient = kStaging + 10000 * 16;  // the four floats behind them
constexpr uint32_t kUnpackScale = 0x820104D4;         // the unpacking routine's factor

// The channel value the plain rule gives a clamped component at full weight: squared through
// the 0..255 scale and truncated.
int32_t Squared(int32_t c) {
  const float f = static_cast<float>(c);
  return static_cast<int32_t>(f * (f * (1.0f / 255.0f)));
}

class VertexColoursTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kData, 0x10000);
    Commit(kContext, 0x60000);
    PlantU32(kContextPointer, kContext);
    PlantFloat(kUnpackScale, 0.5f);
    InstallRegisteredFunctions();
  }

  void PlantVertex(uint32_t i, int16_t r, int16_t g, int16_t b, int16_t a, float weight) {
    PlantU16(kColours + 8 * i, static_cast<uint16_t>(r));
    PlantU16(kColours + 8 * i + 2, static_cast<uint16_t>(g));
    PlantU16(kColours + 8 * i + 4, static_cast<uint16_t>(b));
    PlantU16(kColours + 8 * i + 6, static_cast<uint16_t>(a));
    PlantFloat(kWeights + 4 * i, weight);
  }

  static uint32_t Packed(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
  }
};

TEST_F(VertexColoursTest, ComponentsAreClampedAndWeightedInThePlainForm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  PlantVertex(0, -5, 300, 128, 300, 1.0f);
  PlantVertex(1, 255, 0, 64, -5, 2.0f);  // a weight of 2 counts as 1
  PlantVertex(2, 255, 255, 255, 77, 0.0f);
  PlantVertex(3, 200, 100, 50, 10, nan);  // a NaN weight counts as 1
  PlantVertex(4, 200, 100, 50, 10, 0.5f);
  context::ConvertVertexColours(kOut, kColours, 5, kWeights);
  EXPECT_EQ(ReadU32(kOut), Packed(255, 0, Squared(255), Squared(128)));
  EXPECT_EQ(ReadU32(kOut + 4), Packed(0, Squared(255), 0, Squared(64)));
  EXPECT_EQ(ReadU32(kOut + 8), Packed(77, 0, 0, 0));
  EXPECT_EQ(ReadU32(kOut + 12), Packed(10, Squared(200), Squared(100), Squared(50)));
  EXPECT_EQ(ReadU32(kOut + 16), Packed(10, static_cast<uint32_t>(Squared(200) * 0.5f),
                                       static_cast<uint32_t>(Squared(100) * 0.5f),
                                       static_cast<uint32_t>(Squared(50) * 0.5f)));
}

TEST_F(VertexColoursTest, TheCorrectedFormClampsAndKeepsGreyGrey) {
  PlantVertex(0, -5, -5, -5, 300, 1.0f);
  PlantVertex(1, 300, 300, 300, -5, 2.0f);
  PlantVertex(2, 128, 128, 128, 40, 1.0f);
  PlantVertex(3, 255, 255, 255, 9, 0.0f);
  context::ConvertVertexColoursCorrected(kOut, kColours, 4, kWeights);
  EXPECT_EQ(ReadU32(kOut), Packed(255, 0, 0, 0));
  for (uint32_t i = 1; i < 3; ++i) {
    const uint32_t word = ReadU32(kOut + 4 * i);
    const uint32_t r = word >> 16 & 0xFF, g = word >> 8 & 0xFF, b = word & 0xFF;
    EXPECT_EQ(r, g) << i;
    EXPECT_EQ(g, b) << i;
  }
  // 300 is treated as 255 (a full channel), 128 keeps its squared level within a step.
  EXPECT_GE(ReadU32(kOut + 4) & 0xFF, 254u);
  EXPECT_EQ(ReadU32(kOut + 4) >> 24, 0u);
  EXPECT_NEAR(static_cast<double>(ReadU32(kOut + 8) & 0xFF), Squared(128), 1.0);
  EXPECT_EQ(ReadU32(kOut + 8) >> 24, 40u);
  EXPECT_EQ(ReadU32(kOut + 12), Packed(9, 0, 0, 0));  // weight 0: black, alpha kept
}

TEST_F(VertexColoursTest, TheCorrectedFormTakesASaturatedChannelToATableEnd) {
  // A NaN weight passes the corrected form's limit and saturates the channels; the tables are
  // still only read inside.
  PlantVertex(0, 200, 100, 50, 3, std::numeric_limits<float>::quiet_NaN());
  PlantU32(kOut, 0xDEADBEEF);
  context::ConvertVertexColoursCorrected(kOut, kColours, 1, kWeights);
  EXPECT_EQ(ReadU32(kOut) >> 24, 3u);
}

TEST_F(VertexColoursTest, AGreyColourKeepsAZeroSaturation) {
  PlantU32(kCells, 90);
  PlantU32(kCells + 4, 90);
  PlantU32(kCells + 8, 90);
  context::AdjustColourHsl(kCells, kCells + 4, kCells + 8, 1.0f, 0.0f, 2.0f);
  EXPECT_EQ(ReadU32(kCells), ReadU32(kCells + 4));
  EXPECT_EQ(ReadU32(kCells + 4), ReadU32(kCells + 8));
  EXPECT_NEAR(static_cast<double>(ReadU32(kCells)), 90.0, 1.0);
  // A coloured one keeps its hue through the round trip.
  PlantU32(kCells, 255);
  PlantU32(kCells + 4, 0);
  PlantU32(kCells + 8, 0);
  context::AdjustColourHsl(kCells, kCells + 4, kCells + 8, 1.0f, 0.0f, 1.0f);
  EXPECT_NEAR(static_cast<double>(ReadU32(kCells)), 255.0, 1.0);
  EXPECT_EQ(ReadU32(kCells + 4), 0u);
  EXPECT_EQ(ReadU32(kCells + 8), 0u);
}

TEST_F(VertexColoursTest, TheHslRoundTripWithNeutralParametersKeepsTheColour) {
  // Lightness scale 1, offset 0, saturation scale 1: RGB to HSL and back, each channel within
  // one step of truncation. Dark and light colours take the two saturation and q formulas.
  const int32_t colours[][3] = {{200, 100, 50}, {30, 60, 90},  {250, 240, 10},
                                {10, 5, 200},   {90, 200, 180}, {255, 128, 0}};
  for (const auto& c : colours) {
    for (uint32_t k = 0; k < 3; ++k)
      PlantU32(kCells + 4 * k, static_cast<uint32_t>(c[k]));
    context::AdjustColourHsl(kCells, kCells + 4, kCells + 8, 1.0f, 0.0f, 1.0f);
    for (uint32_t k = 0; k < 3; ++k)
      EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(ReadU32(kCells + 4 * k))), c[k], 1.0)
          << c[0] << " " << c[1] << " " << c[2] << " channel " << k;
  }
}

TEST_F(VertexColoursTest, HueToChannelFollowsTheHueSteps) {
  const float p = 0.25f, q = 0.75f;
  EXPECT_EQ(context::HueToChannel(p, q, 1.0f / 6.0f), q);  // exactly one sixth
  EXPECT_EQ(context::HueToChannel(p, q, 0.4f), q);
  EXPECT_EQ(context::HueToChannel(p, q, 0.9f), p);
  EXPECT_EQ(context::HueToChannel(p, q, 0.0f), p);
  EXPECT_FLOAT_EQ(context::HueToChannel(p, q, 1.0f / 12.0f), 0.5f);
  EXPECT_NEAR(context::HueToChannel(p, q, 1.0f / 12.0f + 1.0f), 0.5f, 1e-6);  // wrapped once
  EXPECT_NEAR(context::HueToChannel(p, q, 1.0f / 12.0f - 1.0f), 0.5f, 1e-6);
}

TEST_F(VertexColoursTest, StoringCopiesOrClearsOnlyTheRange) {
  for (uint32_t i = 0; i < 8 * 16; i += 4)
    PlantU32(kStaging + i, 0x5A5A5A5A);
  context::StoreVertexColours(0, 3, 2);
  for (uint32_t e = 0; e < 8; ++e) {
    const uint32_t expected = (e == 3 || e == 4) ? 0 : 0x5A5A5A5A;
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(ReadU32(kStaging + 16 * e + 4 * k), expected) << e;
  }
  for (uint32_t i = 0; i < 32; i += 4)
    PlantU32(kData + 0x4000 + i, 0x3F800000 + i);
  context::StoreVertexColours(kData + 0x4000, 6, 2);
  EXPECT_EQ(ReadU32(kStaging + 16 * 6), 0x3F800000u);
  EXPECT_EQ(ReadU32(kStaging + 16 * 7 + 12), 0x3F80001Cu);
  context::StoreVertexColours(0, 1, 0);  // a count of 0 changes nothing
  EXPECT_EQ(ReadU32(kStaging + 16), 0x5A5A5A5Au);
}

TEST_F(VertexColoursTest, UnpackingScalesEachComponent) {
  PlantU16(kColours, 0x8000);  // -32768
  PlantU16(kColours + 2, 6);
  PlantU16(kColours + 4, 0xFFFE);  // -2
  PlantU16(kColours + 6, 1);
  context::UnpackVertexColours(kColours, 2, 1);
  EXPECT_EQ(ReadFloat(kStaging + 32), -32768.0f * 0.5f);
  EXPECT_EQ(ReadFloat(kStaging + 36), 3.0f);
  EXPECT_EQ(ReadFloat(kStaging + 40), -1.0f);
  EXPECT_EQ(ReadFloat(kStaging + 44), 0.5f);
  // The unpacking takes the count's low 28 bits: 0x10000000 is none, 0x10000001 one entry.
  for (uint32_t i = 0; i < 32; i += 4)
    PlantU32(kStaging + 48 + i, 0x5A5A5A5A);
  context::UnpackVertexColours(kColours, 3, 0x10000000);
  EXPECT_EQ(ReadU32(kStaging + 48), 0x5A5A5A5Au);
  context::UnpackVertexColours(kColours, 3, 0x10000001);
  EXPECT_EQ(ReadFloat(kStaging + 48), -32768.0f * 0.5f);
  EXPECT_EQ(ReadU32(kStaging + 64), 0x5A5A5A5Au);
}

TEST_F(VertexColoursTest, RangesPastTheArrayStopAtItsEnd) {
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU32(kAmbient + 4 * k, 0xA4B1E000 + k);
    PlantU32(kStaging + 16 * 9999 + 4 * k, 0x11111111);
  }
  struct Case {
    int32_t start, count;
  };
  for (const Case& c : {Case{9999, 2}, Case{9990, 100000}, Case{10000, 1}, Case{-1, 3},
                        Case{0x7FFFFFFF, 0x7FFFFFFF}}) {
    context::StoreVertexColours(0, c.start, c.count);
    context::UnpackVertexColours(kColours, c.start, c.count);
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(ReadU32(kAmbient + 4 * k), 0xA4B1E000 + k) << c.start << " " << c.count;
  }
  // The entries inside the array are still written: entry 9999 was cleared.
  EXPECT_EQ(ReadU32(kStaging + 16 * 9999), 0u);
  EXPECT_EQ(ReadU32(kStaging - 4), 0u);  // nothing in front of the array
}

}  // namespace
