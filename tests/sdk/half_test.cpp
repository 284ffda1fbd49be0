// Half-precision values: the IEEE 754 binary16 conversions (checked against literal bit patterns
// and, where the host has them, the processor's own conversion instructions) and the game's
// rebiasing conversions.
#include <bit>
#include <cstdint>
#include <ios>
#include <vector>

#include <gtest/gtest.h>
#include <immintrin.h>

#include <vdk/guest/half.h>

namespace {

using vdk::half::IeeeFromFloat;
using vdk::half::IeeeToFloat;
using vdk::half::RebiasFromFloat;
using vdk::half::RebiasToFloat;

static_assert(std::bit_cast<uint32_t>(IeeeToFloat(0x3C00)) == 0x3F800000);  // usable constexpr
static_assert(IeeeFromFloat(1.0f) == 0x3C00);
static_assert(std::bit_cast<uint32_t>(RebiasToFloat(0x7C00)) == 0x47800000);
static_assert(RebiasFromFloat(1.0f) == 0x3C00);

struct BitsCase {
  uint32_t from;
  uint32_t to;
};

TEST(IeeeHalfTest, WideningIsExactForEveryKindOfHalf) {
  const std::vector<BitsCase> cases = {
      {0x0000, 0x00000000},  // +0
      {0x8000, 0x80000000},  // -0
      {0x3C00, 0x3F800000},  // 1.0
      {0xBC00, 0xBF800000},  // -1.0
      {0xC000, 0xC0000000},  // -2.0
      {0x3555, 0x3EAAA000},  // 0.333251953125
      {0x7BFF, 0x477FE000},  // 65504, the largest finite half
      {0x0400, 0x38800000},  // 2^-14, the smallest normal half
      {0x0001, 0x33800000},  // 2^-24, the smallest subnormal
      {0x8001, 0xB3800000},  // -2^-24
      {0x0002, 0x34000000},  // 2^-23
      {0x0003, 0x34400000},  // 3 x 2^-24
      {0x0200, 0x38000000},  // 2^-15
      {0x03FF, 0x387FC000},  // the largest subnormal, 1023 x 2^-24
      {0x7C00, 0x7F800000},  // +infinity
      {0xFC00, 0xFF800000},  // -infinity
      {0x7E00, 0x7FC00000},  // quiet NaN
      {0x7C01, 0x7F802000},  // signalling NaN: payload kept, still signalling
      {0xFE01, 0xFFC02000},  // negative quiet NaN with a payload
      {0x7FFF, 0x7FFFE000},  // every payload bit
  };
  for (const BitsCase& c : cases) {
    EXPECT_EQ(std::bit_cast<uint32_t>(IeeeToFloat(static_cast<uint16_t>(c.from))), c.to)
        << "half 0x" << std::hex << c.from;
  }
}

TEST(IeeeHalfTest, NarrowingRoundsToNearestEven) {
  const std::vector<BitsCase> cases = {
      {0x00000000, 0x0000},  // +0
      {0x80000000, 0x8000},  // -0
      {0x3F800000, 0x3C00},  // 1.0
      {0xC0000000, 0xC000},  // -2.0
      {0x477FE000, 0x7BFF},  // 65504
      {0x477FEFFF, 0x7BFF},  // just below 65520, the midpoint to the next (infinite) step
      {0x477FF000, 0x7C00},  // 65520: a tie, rounds to the even pattern, which is infinity
      {0x47800000, 0x7C00},  // 65536
      {0x49742400, 0x7C00},  // 1.0e6
      {0x7F7FFFFF, 0x7C00},  // the largest float
      {0x3F801000, 0x3C00},  // 1 + 2^-11: a tie between 0x3C00 and 0x3C01, to even
      {0x3F801001, 0x3C01},  // just above the tie
      {0x3F803000, 0x3C02},  // 1 + 3 x 2^-11: a tie between 0x3C01 and 0x3C02, to even
      {0x3F807FFF, 0x3C04},  // the carry through the rounded mantissa bits
      {0x3FFFF000, 0x4000},  // a carry out of the mantissa into the exponent
      {0x38800000, 0x0400},  // 2^-14, the smallest normal
      {0x387FC000, 0x03FF},  // the largest subnormal
      {0x387FE000, 0x0400},  // 1023.5 x 2^-24: a tie, to the even smallest normal
      {0x33800000, 0x0001},  // 2^-24
      {0x34400000, 0x0003},  // 3 x 2^-24
      {0x33C00000, 0x0002},  // 1.5 x 2^-24: a tie, to even
      {0x33000000, 0x0000},  // 2^-25: a tie between 0 and the smallest subnormal, to even
      {0x33000001, 0x0001},  // just above 2^-25
      {0xB3000001, 0x8001},
      {0x32FFFFFF, 0x0000},  // just below 2^-25
      {0x358637BD, 0x0011},  // 1.0e-6: 16.78 x 2^-24
      {0x00000001, 0x0000},  // float subnormals are far below the smallest half
      {0x807FFFFF, 0x8000},
      {0x7F800000, 0x7C00},  // +infinity
      {0xFF800000, 0xFC00},  // -infinity
      {0x7FC00000, 0x7E00},  // quiet NaN
      {0x7FC02000, 0x7E01},  // payload's top ten bits kept
      {0xFFFFFFFF, 0xFFFF},
      {0x7F800001, 0x7E00},  // signalling NaN with only low payload bits: still a (quiet) NaN
      {0x7F802000, 0x7E01},  // signalling NaN: quietened, payload kept
  };
  for (const BitsCase& c : cases) {
    EXPECT_EQ(IeeeFromFloat(std::bit_cast<float>(c.from)), c.to)
        << "float 0x" << std::hex << c.from;
  }
}

TEST(IeeeHalfTest, EveryHalfExceptNaNWidensAndNarrowsBackToItself) {
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const auto half = static_cast<uint16_t>(h);
    const bool nan = (h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0;
    const uint16_t expected = nan ? static_cast<uint16_t>(h | 0x200) : half;  // NaN: quietened
    ASSERT_EQ(IeeeFromFloat(IeeeToFloat(half)), expected) << "half 0x" << std::hex << h;
  }
}

// The processor's conversion instructions (F16C) as an independent reference.
[[gnu::target("f16c")]] uint32_t HardwareWiden(uint16_t half) {
  return static_cast<uint32_t>(
      _mm_cvtsi128_si32(_mm_castps_si128(_mm_cvtph_ps(_mm_cvtsi32_si128(half)))));
}
[[gnu::target("f16c")]] uint16_t HardwareNarrow(uint32_t bits) {
  const __m128 value = _mm_castsi128_ps(_mm_cvtsi32_si128(static_cast<int>(bits)));
  return static_cast<uint16_t>(_mm_cvtsi128_si32(_mm_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT)));
}

TEST(IeeeHalfTest, AgreesWithTheProcessorsConversionInstructions) {
  if (!__builtin_cpu_supports("f16c")) GTEST_SKIP() << "the host has no F16C instructions";
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    const bool signalling = (h & 0x7E00) == 0x7C00 && (h & 0x1FF) != 0;
    if (signalling) continue;  // the instruction quietens them; the widening keeps them as they are
    ASSERT_EQ(std::bit_cast<uint32_t>(IeeeToFloat(static_cast<uint16_t>(h))),
              HardwareWiden(static_cast<uint16_t>(h)))
        << "half 0x" << std::hex << h;
  }
  // Every float near each half's rounding boundaries, and a spread over the whole range.
  for (uint32_t h = 0; h < 0x7C00; ++h) {
    const uint32_t centre = std::bit_cast<uint32_t>(IeeeToFloat(static_cast<uint16_t>(h)));
    for (uint32_t bits : {centre, centre + 0xFFF, centre + 0x1000, centre + 0x1001, centre - 1}) {
      for (uint32_t sign : {0u, 0x80000000u}) {
        ASSERT_EQ(IeeeFromFloat(std::bit_cast<float>(bits | sign)), HardwareNarrow(bits | sign))
            << "float 0x" << std::hex << (bits | sign);
      }
    }
  }
  for (uint64_t bits = 0; bits <= 0xFFFFFFFF; bits += 997) {
    const auto b = static_cast<uint32_t>(bits);
    ASSERT_EQ(IeeeFromFloat(std::bit_cast<float>(b)), HardwareNarrow(b))
        << "float 0x" << std::hex << b;
  }
}

TEST(RebiasHalfTest, WideningMovesTheFieldsWithoutSpecialValues) {
  const std::vector<BitsCase> cases = {
      {0x0000, 0x00000000},  // +0
      {0x8000, 0x80000000},  // -0
      {0x3C00, 0x3F800000},  // 1.0
      {0xC000, 0xC0000000},  // -2.0
      {0x7BFF, 0x477FE000},  // 65504
      {0x0400, 0x38800000},  // 2^-14
      {0x7C00, 0x47800000},  // exponent 31 is finite: 65536, not infinity
      {0x7E00, 0x47C00000},  // 98304, not a NaN
      {0xFFFF, 0xC7FFE000},
      {0x0001, 0x00002000},  // exponent 0 keeps its mantissa under float exponent 0
      {0x03FF, 0x007FE000},
      {0x8200, 0x80400000},
  };
  for (const BitsCase& c : cases) {
    EXPECT_EQ(std::bit_cast<uint32_t>(RebiasToFloat(static_cast<uint16_t>(c.from))), c.to)
        << "half 0x" << std::hex << c.from;
  }
}

TEST(RebiasHalfTest, NarrowingTruncatesAndSaturatesAtExponent31) {
  const std::vector<BitsCase> cases = {
      {0x3F800000, 0x3C00},                        // 1.0
      {0xC0000000, 0xC000},                        // -2.0
      {0x477FE000, 0x7BFF},                        // 65504
      {0x3F801FFF, 0x3C00},                        // truncated, never rounded up
      {0x477FFFFF, 0x7BFF}, {0x47800000, 0x7C00},  // 65536: exponent 31, the largest value it
                                                   // encodes
      {0x47FFFFFF, 0x7FFF},                        // just below 2^17
      {0x48000000, 0x7C00},                        // 2^17 and up: 0x7C00, the mantissa dropped
      {0x49742400, 0x7C00},                        // 1.0e6
      {0xC9742400, 0xFC00}, {0x7F800000, 0x7C00},  // infinity
      {0x7FC00000, 0x7C00},                        // NaN
      {0x38000000, 0x0000},  // 2^-15: float exponent 112 becomes exponent 0, mantissa copied
      {0x38400000, 0x0200}, {0x37FFFFFF, 0x0000},  // below 2^-15: a signed zero
      {0xB7FFFFFF, 0x8000}, {0x358637BD, 0x0000},  // 1.0e-6
      {0xB58637BD, 0x8000}, {0x00000000, 0x0000}, {0x80000000, 0x8000},
      {0x00400000, 0x0200},  // float exponent 0: the mantissa's top bits under exponent 0
      {0x007FFFFF, 0x03FF},
  };
  for (const BitsCase& c : cases) {
    EXPECT_EQ(RebiasFromFloat(std::bit_cast<float>(c.from)), c.to)
        << "float 0x" << std::hex << c.from;
  }
}

TEST(RebiasHalfTest, EveryHalfWidensAndNarrowsBackToItself) {
  for (uint32_t h = 0; h <= 0xFFFF; ++h) {
    ASSERT_EQ(RebiasFromFloat(RebiasToFloat(static_cast<uint16_t>(h))), h)
        << "half 0x" << std::hex << h;
  }
}

}  // namespace
