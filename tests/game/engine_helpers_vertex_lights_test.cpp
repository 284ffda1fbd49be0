// Vertex light sets: building, accessors, release and blending; the colour conversions to floats,
// to 16-bit channels and to 32-bit colours; the tone limit.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "engine_helpers_fixture.h"

namespace {

namespace helpers = tavo::engine::helpers;

// Builds vertex light sets in guest memory, runs the engine's helper routines on them and on plain
// buffers, and compares the stored bits with values worked out by hand. A set holds a level count
// and a pointer to its levels; a level holds a vertex count, a colour array of four 16-bit
// channels a vertex and an intensity array of one float a vertex. The set tests go through
// LevelAt, SetOf and Channel, while the conversion tests use the fixed buffers below. Scales are
// read from fixed guest addresses, so several tests plant their own before the call.
constexpr uint32_t kBuffer = 0x82600000;
constexpr uint32_t kColours = 0x82601000;
constexpr uint32_t kWords = 0x82602000;
constexpr uint32_t kIntensities = 0x82603000;
constexpr uint32_t kNaNBits = 0x7FC00000;

class VertexLightsTest : public HelpersAllocTest {
 protected:
  // A level takes 12 bytes: the 16-bit vertex count at +0, the colour pointer at +4 and the
  // intensity pointer at +8. A negative d steps below the array, as the unsigned sum wraps.
  uint32_t LevelAt(uint32_t set, int32_t d) { return ReadU32(set + 4) + 12 * d; }
  // A set of one level of the given colours (four channels a vertex) and intensities.
  uint32_t SetOf(const std::vector<int16_t>& channels, const std::vector<float>& intensities) {
    // Both arrays are allocated for as many vertices as there are intensities, so channels must
    // hold no more than four values for each intensity, or the writes below run past the colour
    // array.
    const uint32_t set = helpers::kCreateVertexLightSet(1);
    const auto n = static_cast<int16_t>(intensities.size());
    helpers::kAllocLevelColourArray(set, 0, n);
    helpers::kAllocLevelIntensityArray(set, 0, n);
    const uint32_t level = LevelAt(set, 0);
    for (size_t i = 0; i < channels.size(); ++i)
      PlantU16(ReadU32(level + 4) + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(channels[i]));
    for (size_t i = 0; i < intensities.size(); ++i)
      PlantFloat(ReadU32(level + 8) + 4 * static_cast<uint32_t>(i), intensities[i]);
    return set;
  }
  int16_t Channel(uint32_t level, uint32_t i) {
    return static_cast<int16_t>(ReadU16(ReadU32(level + 4) + 2 * i));
  }
};

TEST_F(VertexLightsTest, ANewSetHasEmptyLevelsAndAnAllocatedLevelHasStartColours) {
  const uint32_t set = helpers::kCreateVertexLightSet(3);
  helpers::kAllocLevelColourArray(set, 1, 2);
  helpers::kAllocLevelIntensityArray(set, 1, 2);
  // In order: the set (8), three levels of 12 bytes (36), two vertices of four 16-bit channels
  // (16) and two float intensities (8).
  EXPECT_EQ(alloc_sizes_, (std::vector<uint32_t>{8, 36, 16, 8}));
  EXPECT_EQ(ReadU16(set), 3);
  for (int d : {0, 2}) {
    EXPECT_EQ(ReadU16(LevelAt(set, d)), 0) << d;
    EXPECT_EQ(ReadU32(LevelAt(set, d) + 4), 0u) << d;
    EXPECT_EQ(ReadU32(LevelAt(set, d) + 8), 0u) << d;
  }
  const uint32_t level = LevelAt(set, 1);
  EXPECT_EQ(ReadU16(level), 2);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(Channel(level, 4 * i + 0), 32000);
    EXPECT_EQ(Channel(level, 4 * i + 1), 32000);
    EXPECT_EQ(Channel(level, 4 * i + 2), 32000);
    EXPECT_EQ(Channel(level, 4 * i + 3), 0);
    EXPECT_EQ(ReadFloat(ReadU32(level + 8) + 4 * i), 0.5f);
  }
  EXPECT_EQ(helpers::kGetVertexLightLevelCount(set), 3u);
  EXPECT_EQ(helpers::kGetTableEntryShort(set, 1), 2u);
  EXPECT_EQ(helpers::kGetLevelColourArray(set, 1), ReadU32(level + 4));
  EXPECT_EQ(helpers::kGetTableEntryWord(set, 1), ReadU32(level + 8));
  // The first-level getters look at level 0, which was never allocated here, so both answer 0
  // although level 1 is filled.
  EXPECT_EQ(helpers::kGetFirstLevelVertexCount(set), 0u);
  EXPECT_EQ(helpers::kGetFirstLevelColourArray(set), 0u);
}

TEST_F(VertexLightsTest, LevelIndicesAreTheLowSixteenBitsSignExtended) {
  const uint32_t set = helpers::kCreateVertexLightSet(2);
  const uint32_t levels = ReadU32(set + 4);
  PlantU16(levels, 7);            // level 0
  PlantU16(levels - 12, 9);       // level -1
  using Reader = uint32_t(uint32_t, uint32_t);
  // Calling by address passes the whole 32-bit index: 0x10000 has low half 0 and reads level 0,
  // while 0xFFFF becomes -1 and reads the entry 12 bytes before the array.
  EXPECT_EQ(vdk::guest::Call<Reader>(helpers::kGetTableEntryShort.kAddress, set, 0x10000u), 7u);
  EXPECT_EQ(vdk::guest::Call<Reader>(helpers::kGetTableEntryShort.kAddress, set, 0xFFFFu), 9u);
}

TEST_F(VertexLightsTest, SetLevelVertexColourWritesExactlyOneElement) {
  const uint32_t set = SetOf(std::vector<int16_t>(12, 5), {1, 1, 1});
  PlantBytes(kBuffer, std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  // The last two arguments are level 0 and vertex 1. The result is the third channel of the source
  // colour, bytes 4 and 5.
  EXPECT_EQ(helpers::kSetLevelVertexColour(set, kBuffer, 0, 1), 0x5566);
  const uint32_t colours = ReadU32(LevelAt(set, 0) + 4);
  EXPECT_EQ(ReadBytes(colours + 8, 8),
            (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  // The last channel of vertex 0 and, below, the first of vertex 2 border the eight bytes written;
  // both must keep their 5.
  EXPECT_EQ(ReadU16(colours + 6), 5);
  EXPECT_EQ(ReadU16(colours + 16), 5);
}

TEST_F(VertexLightsTest, FreeingASetFreesEveryArrayItsLevelArrayAndItself) {
  const uint32_t set = helpers::kCreateVertexLightSet(2);
  helpers::kAllocLevelColourArray(set, 0, 1);  // level 0: colours only
  helpers::kAllocLevelColourArray(set, 1, 1);
  helpers::kAllocLevelIntensityArray(set, 1, 1);
  const uint32_t levels = ReadU32(set + 4);
  const uint32_t c0 = ReadU32(levels + 4);
  // Level 1 starts at +12, so its colour pointer is at 12 + 4 = 16 and its intensity pointer at 12
  // + 8 = 20.
  const uint32_t c1 = ReadU32(levels + 16);
  const uint32_t i1 = ReadU32(levels + 20);
  helpers::kFreeVertexLightSet(set);
  // Three vertex arrays, the level array and the set make five. Level 0 has a null intensity
  // pointer, which causes no release. The level array must go after the vertex arrays, because it
  // holds their pointers.
  ASSERT_EQ(freed_.size(), 5u);
  EXPECT_EQ(freed_[0].cell, levels + 4);
  EXPECT_EQ(freed_[0].block, c0);
  EXPECT_EQ(freed_[1].block, c1);
  EXPECT_EQ(freed_[2].block, i1);
  EXPECT_EQ(freed_[3].cell, set + 4);
  EXPECT_EQ(freed_[3].block, levels);
  EXPECT_EQ(freed_[4].block, set);
  EXPECT_NE(freed_[4].cell, set);  // a copy of the pointer, not a field of the set

  // The level count is signed: zero or a negative count visits no level, yet the level array and
  // the set are still released.
  for (const int16_t count : {int16_t{0}, int16_t{-3}}) {
    freed_.clear();
    const uint32_t empty = helpers::kCreateVertexLightSet(1);
    PlantU16(empty, static_cast<uint16_t>(count));
    helpers::kFreeVertexLightSet(empty);
    ASSERT_EQ(freed_.size(), 2u) << count;
    EXPECT_EQ(freed_[0].cell, empty + 4);
    EXPECT_EQ(freed_[1].block, empty);
  }
}

TEST_F(VertexLightsTest, PackingScalesTruncatesAndSaturatesToSixteenBits) {
  // With a scale of 1 the packed channel is the input itself, so the cases show only truncation
  // and limits.
  PlantFloat(0x820260D0, 1.0f);
  struct Case {
    float value;
    int16_t packed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Truncation goes toward zero, so -12.9 gives -12 and not -13. 3e9 does not fit a signed 32-bit
  // integer either and must still end at 32767, and NaN ends at the lowest value.
  const Case cases[] = {{40000.0f, 32767}, {-40000.0f, -32768}, {12.9f, 12},
                        {-12.9f, -12},     {3e9f, 32767},       {nan, -32768}};
  uint32_t i = 0;
  for (const Case& c : cases)
    PlantFloat(kBuffer + 4 * i++, c.value);
  PlantU16(kColours + 2 * 8, 0xBEEF);  // past the two vertices
  helpers::kPackVertexColours(kColours, kBuffer, 2);
  // Two vertices have eight channels, but only the first six were given inputs, so the last two
  // are not compared.
  for (uint32_t k = 0; k < 6; ++k)
    EXPECT_EQ(static_cast<int16_t>(ReadU16(kColours + 2 * k)), cases[k].packed) << k;
  EXPECT_EQ(ReadU16(kColours + 2 * 8), 0xBEEF);
  helpers::kPackVertexColours(kColours + 0x100, kBuffer, 0);
  EXPECT_EQ(ReadU16(kColours + 0x100), 0);
}

TEST_F(VertexLightsTest, UnpackingScalesEachChannel) {
  const int16_t channels[] = {256, -512, 0, 32767};
  for (uint32_t k = 0; k < 4; ++k)
    PlantU16(kColours + 2 * k, static_cast<uint16_t>(channels[k]));
  // One vertex fills 16 bytes, so this float just behind it must survive the call.
  PlantFloat(kBuffer + 16, 9.0f);
  helpers::kUnpackVertexColours(kBuffer, kColours, 1);
  EXPECT_EQ(ReadFloat(kBuffer), 1.0f);
  EXPECT_EQ(ReadFloat(kBuffer + 4), -2.0f);
  EXPECT_EQ(ReadFloat(kBuffer + 8), 0.0f);
  EXPECT_EQ(ReadFloat(kBuffer + 12), 32767.0f / 256);
  EXPECT_EQ(ReadFloat(kBuffer + 16), 9.0f);
}

TEST_F(VertexLightsTest, BlendingWeighsTwoSetsLevels) {
  const uint32_t a = SetOf({100, 200, -300, 400, 10, 20, 30, 40}, {0.5f, 1.0f});
  const uint32_t b = SetOf({200, 400, 300, -400, 30, 40, 50, 60}, {1.0f, 0.0f});
  struct Case {
    float weight;
    std::vector<int16_t> channels;
    std::vector<float> intensities;
  };
  const Case cases[] = {
      {0.0f, {100, 200, -300, 400, 10, 20, 30, 40}, {0.5f, 1.0f}},
      {1.0f, {200, 400, 300, -400, 30, 40, 50, 60}, {1.0f, 0.0f}},
      // fma(x, 0.75, y * 0.25): 125, 250, -150, 200; intensity fma(0.5, 0.75, 0.25) = 0.625.
      {0.25f, {125, 250, -150, 200, 15, 25, 35, 45}, {0.625f, 0.75f}},
  };
  for (const Case& c : cases) {
    // The third argument is the level to blend. Weight 0 gives the first set's values and weight 1
    // the second's, so the weight is the second set's share.
    const uint32_t s = helpers::kBlendVertexLightSets(a, b, 0, c.weight);
    const uint32_t level = LevelAt(s, 0);
    ASSERT_EQ(ReadU16(level), 2) << c.weight;
    for (uint32_t k = 0; k < 8; ++k)
      EXPECT_EQ(Channel(level, k), c.channels[k]) << c.weight << " " << k;
    for (uint32_t i = 0; i < 2; ++i)
      EXPECT_EQ(ReadFloat(ReadU32(level + 8) + 4 * i), c.intensities[i]) << c.weight;
  }
}

TEST_F(VertexLightsTest, BlendingStoresTheLowSixteenBitsOfTheSum) {
  const uint32_t a = SetOf({30000, 0, 0, 0}, {0});
  const uint32_t b = SetOf({30000, 0, 0, 0}, {0});
  // Weight 2: 30000 x -1 + 32000 x 2 = 34000, stored without a limit to the 16-bit range.
  PlantU16(ReadU32(LevelAt(b, 0) + 4), 32000);
  const uint32_t s = helpers::kBlendVertexLightSets(a, b, 0, 2.0f);
  // Read unsigned on purpose: as a signed channel the same bits would be 34000 - 65536 = -31536.
  EXPECT_EQ(ReadU16(ReadU32(LevelAt(s, 0) + 4)), 34000);
}

TEST_F(VertexLightsTest, BlendingReadsNoVertexPastTheSecondSetsLevel) {
  const uint32_t a = SetOf({100, 100, 100, 100, 10, 20, 30, 40, 50, 60, 70, 80}, {1, 0.5f, 0.25f});
  const uint32_t b = SetOf({300, 300, 300, 300}, {0});  // one vertex
  const uint32_t s = helpers::kBlendVertexLightSets(a, b, 0, 0.5f);
  const uint32_t level = LevelAt(s, 0);
  ASSERT_EQ(ReadU16(level), 3);
  // Vertex 0 exists in both sets: 100 x 0.5 + 300 x 0.5 = 200. The other two exist only in the
  // first set, and their colours and intensities are taken over unweighted.
  EXPECT_EQ(Channel(level, 0), 200);
  const std::vector<int16_t> kept = {10, 20, 30, 40, 50, 60, 70, 80};
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(Channel(level, 4 + k), kept[k]) << k;
  EXPECT_EQ(ReadFloat(ReadU32(level + 8) + 4), 0.5f);
  EXPECT_EQ(ReadFloat(ReadU32(level + 8) + 8), 0.25f);
}

TEST_F(VertexLightsTest, BlendingALevelOneSetLacksLeavesItEmpty) {
  const uint32_t a = helpers::kCreateVertexLightSet(2);
  helpers::kAllocLevelColourArray(a, 1, 2);
  helpers::kAllocLevelIntensityArray(a, 1, 2);
  const uint32_t b = SetOf({1, 2, 3, 4, 5, 6, 7, 8}, {1, 1});  // one level
  // Level 1 exists only in the first set; 2 and -1 exist in neither. The result still gets the
  // first set's two levels, both with no vertices and no colour array.
  for (const int16_t level : {int16_t{1}, int16_t{2}, int16_t{-1}}) {
    const uint32_t s = helpers::kBlendVertexLightSets(a, b, level, 0.5f);
    ASSERT_EQ(ReadU16(s), 2) << level;
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(ReadU16(LevelAt(s, d)), 0) << level;
      EXPECT_EQ(ReadU32(LevelAt(s, d) + 4), 0u) << level;
    }
  }
}

TEST_F(VertexLightsTest, ArgbPackingWeighsByTheSquareRootOfTheIntensity) {
  struct Case {
    std::vector<int16_t> channels;
    uint32_t intensity_bits;
    uint32_t word;
  };
  // The word holds the fourth channel on top, then the first three. At factor 0.5, 400, 100 and 50
  // become 200, 50 and 25 (C8, 32, 19), and the fourth is weighed too: 127.5 is cut to 7F. In the
  // last case -5 is raised to 0 and 256 lowered to 255.
  const Case cases[] = {
      {{400, 100, 50, 255}, 0x3E800000, 0x7FC83219},  // 0.25: factor 0.5
      {{400, 100, 50, 255}, 0x40800000, 0xFFFF6432},  // 4.0 counts as 1.0
      {{400, 100, 50, 255}, kNaNBits, 0xFFFF6432},    // NaN counts as 1.0
      {{-5, 256, 255, 0}, 0x3F800000, 0x0000FFFF},
  };
  uint32_t i = 0;
  for (const Case& c : cases) {
    for (uint32_t k = 0; k < 4; ++k)
      PlantU16(kColours + 8 * i + 2 * k, static_cast<uint16_t>(c.channels[k]));
    PlantU32(kIntensities + 4 * i, c.intensity_bits);
    ++i;
  }
  helpers::kPackVertexColoursArgb(kWords, kColours, 4, kIntensities);
  for (uint32_t v = 0; v < 4; ++v)
    EXPECT_EQ(ReadU32(kWords + 4 * v), cases[v].word) << v;
}

TEST_F(VertexLightsTest, GammaPackingSquaresTheScaledChannel) {
  PlantFloat(0x820108C4, 0.25f);  // gamma colour scale
  PlantFloat(0x820260D0, 2.0f);   // pack scale
  const int16_t channels[] = {16, 8, 64, 0};
  for (uint32_t v = 0; v < 2; ++v) {
    for (uint32_t k = 0; k < 4; ++k)
      PlantU16(kColours + 8 * v + 2 * k, static_cast<uint16_t>(channels[k]));
  }
  // This routine uses the intensity as it is: a square root of 0.5 would give about 22 for the
  // first channel instead of 16.
  PlantFloat(kIntensities, 0.5f);
  PlantFloat(kIntensities + 4, 3.0f);  // counts as 1.0
  helpers::kPackVertexColoursGammaArgb(kWords, kColours, 2, kIntensities);
  // (16 x 0.25)^2 = 16, x 0.5 x 2 = 16; 8: 4; 64: 256 x 1 = 256 -> 255.
  EXPECT_EQ(ReadU32(kWords), 0x001004FFu);
  // With the intensity held at 1.0, the channels are 16 x 2 = 32 (20) and 4 x 2 = 8 (08), and the
  // third stays at 255.
  EXPECT_EQ(ReadU32(kWords + 4), 0x002008FFu);
  // A null intensity array weighs each vertex as 1.0, hence the same word as for the intensity
  // 3.0.
  helpers::kPackVertexColoursGammaArgb(kWords + 8, kColours, 1, 0);
  EXPECT_EQ(ReadU32(kWords + 8), 0x002008FFu);
}

TEST_F(VertexLightsTest, ToneMappingScalesOnlyBrightColoursByTheTableEntry) {
  PlantFloat(0x8200F41C, 0.5f);   // lightness scale
  PlantFloat(0x8209DD8C, 4.0f);   // index scale
  constexpr uint32_t kTable = 0x82604000;
  // The index is 0.625 x 4 = 2.5, cut to 2, and the entry lies at the pointer minus 2 x 4 bytes.
  PlantFloat(kTable - 4 * 2, 0.5f);  // entry 2, read backwards from the pointer
  const int16_t bright[] = {256, 128, 64, 200};  // 1.0, 0.5, 0.25: L = 0.625, j = 2
  const int16_t dim[] = {64, 32, 16, 7};          // L = 0.15625
  for (uint32_t k = 0; k < 4; ++k) {
    PlantU16(kColours + 2 * k, static_cast<uint16_t>(bright[k]));
    PlantU16(kColours + 8 + 2 * k, static_cast<uint16_t>(dim[k]));
  }
  helpers::kToneMapVertexColoursArgb(kWords, kColours, 2, kTable);
  // The factor 0.5 turns 256, 128 and 64 into 80, 40 and 20 hex, while the fourth channel keeps
  // its 200 (C8). The dim colour in the next word is stored unscaled.
  EXPECT_EQ(ReadU32(kWords), 0xC8804020u);
  EXPECT_EQ(ReadU32(kWords + 4), 0x07402010u);
  // Without a table nothing is scaled, so the bright colour's 256 is only limited to 255.
  helpers::kToneMapVertexColoursArgb(kWords + 8, kColours, 1, 0);
  EXPECT_EQ(ReadU32(kWords + 8), 0xC8FF8040u);
}

struct ToneCase {
  float in[4];
  float out[4];
  // Needed because 0.0 and -0.0 are equal as floats; only the bits show that the sign is gone.
  uint32_t out_bits[3];  // 0: compare as floats
  float intensity;
};

TEST_F(VertexLightsTest, ToneLimitRescalesTooBrightColoursAndWritesTheirIntensity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const ToneCase cases[] = {
      // k 0.5, T 1.0: L = (3 + 1) x 0.5 = 2 > 1: scaled by 0.5, intensity 0.5 x (1 x 0.5 + 1).
      {{3, 1, 1, 7}, {1.5f, 0.5f, 0.5f, 7}, {}, 0.75f},
      // L exactly T: kept; intensity k x T.
      {{1.5f, 0.5f, 1, 9}, {1.5f, 0.5f, 1, 9}, {}, 0.5f},
      // Negative channels and -0.0 become the floor (0.0, its sign bit clear).
      {{-0.0f, -2, 1, nan}, {0, 0, 1, nan}, {0x00000000, 0x00000000, 0x3F800000}, 0.25f},
  };
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t c = 0; c < 4; ++c)
      PlantFloat(kBuffer + 16 * i + 4 * c, cases[i].in[c]);
  }
  // Sits just past the three intensities, to catch a write for a fourth vertex.
  PlantFloat(kIntensities + 12, 42.0f);
  helpers::kToneLimitVertexColours(kBuffer, kIntensities, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t c = 0; c < 3; ++c) {
      // The case that compares bits expects zero in its first two channels, so the third has to be
      // looked at to recognise it.
      if (cases[i].out_bits[0] != 0 || cases[i].out_bits[2] != 0) {
        EXPECT_EQ(ReadU32(kBuffer + 16 * i + 4 * c), cases[i].out_bits[c]) << i << " " << c;
      } else {
        EXPECT_EQ(ReadFloat(kBuffer + 16 * i + 4 * c), cases[i].out[c]) << i << " " << c;
      }
    }
    // Compared as bits since one case holds a NaN here, which is not equal to itself as a float.
    EXPECT_EQ(ReadU32(kBuffer + 16 * i + 12),
              std::bit_cast<uint32_t>(cases[i].in[3]))  // the fourth channel as it was
        << i;
    // The third case has L = (1 + 0) x 0.5 = 0.5 after the floor, which is below T, so its
    // intensity is 0.5 x 0.5 = 0.25.
    EXPECT_EQ(ReadFloat(kIntensities + 4 * i), cases[i].intensity) << i;
  }
  EXPECT_EQ(ReadFloat(kIntensities + 12), 42.0f);
  for (const int16_t count : {int16_t{0}, int16_t{-1}}) {
    PlantFloat(kIntensities, 9.0f);
    helpers::kToneLimitVertexColours(kBuffer, kIntensities, count);
    EXPECT_EQ(ReadFloat(kIntensities), 9.0f) << count;
  }
}

TEST_F(VertexLightsTest, ToneLimitCompressesTheExcessLightnessByTheFactorThenAddsTheThreshold) {
  // k 0.25, T 1.0: (12, 0, 0) has L = 3, is scaled by 1/3 to (4, 0, 0); the lightness becomes
  // (3 - 1) x 0.25 + 1 = 1.5 and the intensity 0.25 x 1.5.
  PlantFloat(0x820056A8, 0.25f);
  const float in[4] = {12, 0, 0, 5};
  for (uint32_t c = 0; c < 4; ++c)
    PlantFloat(kBuffer + 4 * c, in[c]);
  helpers::kToneLimitVertexColours(kBuffer, kIntensities, 1);
  EXPECT_EQ(ReadFloat(kBuffer), 4.0f);
  EXPECT_EQ(ReadFloat(kBuffer + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kBuffer + 12), 5.0f);
  EXPECT_EQ(ReadFloat(kIntensities), 0.375f);
}

}  // namespace
