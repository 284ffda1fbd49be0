// Half-precision transforms, byte deltas and the compact transforms of the event track's stream.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_event_track_fixture.h"

namespace {

namespace animation = tavo::motion::animation;
using vdk::GuestPtr;

// Checks three encodings of animation data: half-precision transform images, three-byte position
// deltas and compact stream records that expand into a full image. Tests plant floats, halves or
// bytes in guest memory, call a conversion and compare the output, mostly bit for bit. For compact
// records, U16 appends big-endian halves to bytes_, LoadStream makes them the current stream, and
// the reader advances a shared cursor whose movement gives the record's length. Some routines take
// their constants from guest memory, so the fixtures plant those in SetUp before any conversion
// runs.
constexpr uint32_t kOut = 0x82610000;
constexpr uint32_t kTransform = 0x82610100;

// Builds floats from exact bits, which the cases need for subnormals, rounding ties and particular
// NaN patterns.
float Bits(uint32_t bits) { return std::bit_cast<float>(bits); }

class HalfTransformTest : public EventTrackTest {
 protected:
  void SetUp() override {
    EventTrackTest::SetUp();
    PlantFloat(0x82005388, 1.0f);  // the rotation matrix's constants
    PlantFloat(0x8200538C, 2.0f);
  }
  GuestPtr<animation::HalfTransform> Out() const { return GuestPtr<animation::HalfTransform>(kOut); }
  // An image is a 16-bit kind followed by 20 halves, 42 bytes in all. Half 19 lies at offset 40
  // and ends with the image's last byte.
  uint16_t HalfAt(int k) const { return ReadU16(kOut + 2 + 2 * k); }
  // Reads one compact transform from the assembled stream; the bytes it consumed.
  uint32_t ReadCompact(uint32_t cut = 0) {
    // A nonzero cut ends the stream that many bytes early, so a record can stop in the middle of a
    // half.
    LoadStream(cut);
    // The whole image is filled with 0xAA first, so a half that the reader fails to write shows up
    // as 0xAAAA and not as a leftover from an earlier read.
    for (uint32_t i = 0; i < 42; ++i) PlantU8(kOut + i, 0xAA);
    animation::kReadCompactHalfTransform(Out());
    return ReadU32(kCursor) - kStream;
  }
  void ExpectHalves(const std::vector<uint16_t>& expected) {
    for (int k = 0; k < 20; ++k) EXPECT_EQ(HalfAt(k), expected[k]) << "half " << k;
  }
};

TEST_F(HalfTransformTest, FloatToHalfTruncatesRebiasesAndSignExtends) {
  struct Case {
    float value;
    // This is 32 bits wide because the sign bit is extended: -2.0 is 0xC000 as a half and comes
    // back as 0xFFFFC000.
    uint32_t half;
  };
  // The exponent field is lowered by 112 and the mantissa shifted right by 13. For 1.0 the
  // exponent 127 becomes 15, giving 0x3C00. Results at or below 0 get exponent 0, so 1.0e-6 turns
  // into a signed zero, yet the mantissa of a float subnormal survives: 0x00100000 shifted by 13
  // is 0x0080. Exponent 31 is used for ordinary values, so 65536 and infinity share 0x7C00.
  const Case cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xFFFFC000},
      {65504.0f, 0x7BFF},
      {1.0e-6f, 0x0000},
      {-1.0e-6f, 0xFFFF8000},
      {1.0e6f, 0x7C00},
      {-0.0f, 0xFFFF8000},
      {0.0f, 0x0000},
      {65536.0f, 0x7C00},              // exponent field 31 (2^16)
      {131071.0f, 0x7FFF},             // just below 2^17: exponent 31, mantissa truncated
      {131072.0f, 0x7C00},             // 2^17 and above: 0x7C00, the mantissa dropped
      {std::ldexp(1.0f, -15), 0x0000},  // exponent 112 gives exponent field 0
      {std::ldexp(1.0f, -14), 0x0400},
      {Bits(0x00100000), 0x0080},        // a float subnormal keeps its top mantissa bits
      {Bits(0x80002000), 0xFFFF8001},
      {Bits(0x3F801000), 0x3C00},        // a tie is truncated
      {Bits(0x3F803000), 0x3C01},
      {std::numeric_limits<float>::infinity(), 0x7C00},
      {-std::numeric_limits<float>::infinity(), 0xFFFFFC00},
      {Bits(0x7FC00000), 0x7C00},        // NaN: the mantissa is dropped
      {Bits(0xFFC00001), 0xFFFFFC00},
  };
  // Failures print the input's bits, because NaNs and signed zeros can't be told apart as
  // decimals.
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(animation::kFloatToHalf(c.value)), c.half)
        << std::bit_cast<uint32_t>(c.value);
}

TEST_F(HalfTransformTest, ExpandWidensEveryHalfByRebiasing) {
  struct Case {
    uint16_t half;
    uint32_t bits;
  };
  // Widening adds 112 to a nonzero exponent and shifts the mantissa left by 13. Exponent 31 gets
  // no special treatment: 0x7C00 becomes exponent 143, which is 65536 and not infinity. Exponent 0
  // stays 0, so 0x0001 becomes the float subnormal 0x00002000 and not the value an IEEE half would
  // have.
  const Case cases[] = {{0x3C00, 0x3F800000}, {0x7C00, 0x47800000}, {0x7FFF, 0x47FFE000},
                        {0x0001, 0x00002000}, {0x8000, 0x80000000}, {0xC000, 0xC0000000},
                        {0x0400, 0x38800000}, {0x0000, 0x00000000}};
  // The kind is widened as well, from 16 bits in the image to 32 bits in the transform.
  PlantU16(kOut, 8);
  for (int k = 0; k < 20; ++k) PlantU16(kOut + 2 + 2 * k, cases[k % 8].half);
  animation::kExpandHalfTransform(GuestPtr<tavo::engine::transform::Transform>(kTransform), Out());
  EXPECT_EQ(ReadU32(kTransform), 8u);
  for (int k = 0; k < 20; ++k)
    EXPECT_EQ(ReadU32(kTransform + 4 + 4 * k), cases[k % 8].bits) << "float " << k;
}

TEST_F(HalfTransformTest, ExpandOfTheIdentityImageIsTheIdentity) {
  PlantU16(kOut, 1);
  // Elements 0, 5, 10 and 15 are the matrix diagonal. The four values after the matrix are ones
  // too.
  for (int k = 0; k < 20; ++k) PlantU16(kOut + 2 + 2 * k, (k < 16 && k % 5 == 0) || k >= 16 ? 0x3C00 : 0);
  animation::kExpandHalfTransform(GuestPtr<tavo::engine::transform::Transform>(kTransform), Out());
  EXPECT_EQ(ReadU32(kTransform), 1u);
  for (int k = 0; k < 20; ++k) {
    const float expected = (k < 16 && k % 5 == 0) || k >= 16 ? 1.0f : 0.0f;
    EXPECT_EQ(ReadFloat(kTransform + 4 + 4 * k), expected) << k;
  }
}

// ---- Byte deltas, with the image's constants planted as a scale of 64, an offset of one half
// and the step 1/64.
class ByteDeltaTest : public HalfTransformTest {
 protected:
  // The vectors take 12 bytes each and lie 16 apart, so no input or output overlaps another.
  static constexpr uint32_t kA = 0x82611000;
  static constexpr uint32_t kB = 0x82611010;
  static constexpr uint32_t kBytes = 0x82611020;
  static constexpr uint32_t kDecoded = 0x82611030;
  void SetUp() override {
    HalfTransformTest::SetUp();
    PlantDouble(0x82009270, 64.0);
    PlantDouble(0x82009278, 0.5);
    // The step is the reciprocal of the scale, so decoding undoes encoding: a difference of 1.0
    // becomes byte 64, and 64 steps are 1.0 again.
    PlantFloat(0x82009280, 1.0f / 64);
    PlantFloat(0x82005390, 0.0f);
  }
  void Vector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
};

TEST_F(ByteDeltaTest, EncodeRoundsHalfAwayFromZeroAndKeepsTheLowByte) {
  struct Case {
    float a;
    float b;
    uint8_t byte;
  };
  // The difference a - b is scaled by 64, moved half a unit away from zero and truncated. Only the
  // low byte is stored, with no clamping to the byte's range: a difference of 2.0 gives 0x80,
  // which decodes as -128 steps, or -2.0. Differences therefore have to round to between -128 and
  // 127 steps to survive a round trip.
  const Case cases[] = {
      {1.0f, 0.0f, 64},        // 64.5 truncated
      {0.0f, 0.5f, 0xE0},      // -32.5 truncated to -32
      {0.03f, 0.0f, 2},        // 1.92 + 0.5
      {2.0f, 0.0f, 0x80},      // 128.5: the low byte of 128
      {1.0e30f, 0.0f, 0xFF},   // saturates at 0x7FFFFFFF
      {-1.0e30f, 0.0f, 0x00},  // saturates at 0x80000000
      {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0x00},
  };
  for (const Case& c : cases) {
    // All three components get the same value, so each is shown to follow the same rule.
    Vector(kA, c.a, c.a, c.a);
    Vector(kB, c.b, c.b, c.b);
    animation::kEncodeByteDelta(kBytes, kA, kB);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU8(kBytes + k), c.byte) << c.a << " " << k;
  }
}

TEST_F(ByteDeltaTest, DecodeAddsTheStepsToTheBaseAndRoundTrips) {
  PlantU8(kBytes, 64);
  // Bytes are signed when decoded: 0xE0 is -32 steps, or -0.5, which takes the base of -1.0 to
  // -1.5.
  PlantU8(kBytes + 1, 0xE0);
  PlantU8(kBytes + 2, 0x7F);
  Vector(kB, 10.0f, -1.0f, 0.25f);
  animation::kDecodeByteDelta(kDecoded, kBytes, kB);
  EXPECT_EQ(ReadFloat(kDecoded), 11.0f);
  EXPECT_EQ(ReadFloat(kDecoded + 4), -1.5f);
  EXPECT_EQ(ReadFloat(kDecoded + 8), 0.25f + 127.0f / 64);
  // These differences aren't whole steps. For x, 0.3 * 64 is 19.2, stored as 19 and decoded as
  // 10.296875, so the result is close to the input but not equal.
  Vector(kA, 10.3f, -1.7f, 0.9f);
  animation::kEncodeByteDelta(kBytes, kA, kB);
  animation::kDecodePackedPosition(kDecoded, kBytes, kB);
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_NEAR(ReadFloat(kDecoded + 4 * k), ReadFloat(kA + 4 * k), 1.0 / 64) << k;
}

TEST_F(ByteDeltaTest, DecodeFusesInDoubleAndRoundsToSingle) {
  // 65 steps of 16519105 * 2^-54 on a base of 1 are 1 + 2^-24 + 2^-54 exactly: rounded to double
  // that is the midpoint 1 + 2^-24, which rounds to even (1); one rounding to single would give
  // the next float up.
  PlantFloat(0x82009280, std::ldexp(16519105.0f, -54));
  // 65 * 16519105 is 2^30 + 1, so the product is exactly 2^-24 + 2^-54. The factor is below 2^24
  // and fits a float without rounding.
  PlantU8(kBytes, 65);
  PlantU8(kBytes + 1, 0xBF);  // -65 on -1: the same tie, negated
  PlantU8(kBytes + 2, 0);
  Vector(kB, 1.0f, -1.0f, 0.5f);
  animation::kDecodeByteDelta(kDecoded, kBytes, kB);
  // The comparison is on bits because the other outcome, 0x3F800001, is only one float away from
  // 1.0.
  EXPECT_EQ(ReadU32(kDecoded), 0x3F800000u);
  EXPECT_EQ(ReadU32(kDecoded + 4), 0xBF800000u);
  EXPECT_EQ(ReadFloat(kDecoded + 8), 0.5f);
}

// ---- Compact transforms

constexpr uint16_t kOne = 0x3C00;
constexpr uint16_t kTwo = 0x4000;

TEST_F(HalfTransformTest, IdentityAndTranslationKinds) {
  U16(1);
  EXPECT_EQ(ReadCompact(), 2u);
  EXPECT_EQ(ReadU16(kOut), 1u);
  ExpectHalves({kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, kOne, kOne, kOne, kOne});
  // U16 appends to bytes_, so without this the first record would be read again.
  bytes_.clear();
  // The three translation halves go to elements 12 to 14. The 0xFFFF behind them belongs to no
  // field, and the length of 8 shows that it isn't consumed.
  U16(2).U16(0x4200).U16(0x4400).U16(0xC000).U16(0xFFFF);
  EXPECT_EQ(ReadCompact(), 8u);
  ExpectHalves({kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0x4200, 0x4400, 0xC000, kOne, kOne, kOne,
                kOne, kOne});
}

TEST_F(HalfTransformTest, ScaleKinds) {
  // Translation comes before scale in the record. The small values 1, 2 and 3 are raw bit
  // patterns, which shows that the halves are copied unconverted. The single scale fills the whole
  // diagonal, element 15 included, and all four trailing halves.
  U16(3).U16(1).U16(2).U16(3).U16(kTwo);
  EXPECT_EQ(ReadCompact(), 10u);
  ExpectHalves({kTwo, 0, 0, 0, 0, kTwo, 0, 0, 0, 0, kTwo, 0, 1, 2, 3, kTwo, kTwo, kTwo, kTwo, kTwo});
  bytes_.clear();
  // With one scale per axis, here 3, 4 and 5, element 15 stays at one and the last trailing half
  // is 0, unlike the single-scale kind above.
  U16(4).U16(1).U16(2).U16(3).U16(0x4200).U16(0x4400).U16(0x4500);
  EXPECT_EQ(ReadCompact(), 14u);
  ExpectHalves({0x4200, 0, 0, 0, 0, 0x4400, 0, 0, 0, 0, 0x4500, 0, 1, 2, 3, kOne, 0x4200, 0x4400, 0x4500, 0});
}

TEST_F(HalfTransformTest, RotationKinds) {
  // Rotation halves in the order y, z, w, x: (0, 0, 1, 0) is no rotation.
  U16(5).U16(1).U16(2).U16(3).U16(0).U16(0).U16(kOne).U16(0);
  // Kind, translation and four rotation halves make 16 bytes. This kind carries no scale, and the
  // four trailing halves come out as 0, not one.
  EXPECT_EQ(ReadCompact(), 16u);
  EXPECT_EQ(ReadU16(kOut), 5u);
  ExpectHalves({kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 1, 2, 3, kOne, 0, 0, 0, 0});
  // A half turn about Z (z = 1): the X and Y rows negated.
  bytes_.clear();
  // The scale of 2 stands between translation and rotation. With z = 1 the first two diagonal
  // elements are 1 - 2 * 1 = -1, times 2 gives -2, or 0xC000. The third stays at 2, and the scale
  // is also kept in half 16.
  U16(6).U16(1).U16(2).U16(3).U16(kTwo).U16(0).U16(kOne).U16(0).U16(0);
  EXPECT_EQ(ReadCompact(), 18u);
  ExpectHalves({0xC000, 0, 0, 0, 0, 0xC000, 0, 0, 0, 0, kTwo, 0, 1, 2, 3, kOne, kTwo, 0, 0, 0});
}

TEST_F(HalfTransformTest, WholeImageKindsCopyTheirOwnKind) {
  for (const uint16_t kind : {uint16_t{7}, uint16_t{8}}) {
    bytes_.clear();
    // The record's kind is followed by a complete 42-byte image that has its own kind, here 3.
    // That inner value is the one stored, and the record takes 2 + 42 = 44 bytes.
    U16(kind).U16(3);
    for (int k = 0; k < 20; ++k) U16(static_cast<uint16_t>(0x100 + k));
    U16(0x8001);  // the next record
    EXPECT_EQ(ReadCompact(), 44u) << kind;
    EXPECT_EQ(ReadU16(kOut), 3u);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(HalfAt(k), 0x100 + k);
  }
}

TEST_F(HalfTransformTest, BadKindsAndCutTransformsEndTheStream) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t cut;
  };
  // An unknown kind gives no record length, so the reader can't skip to the next record and moves
  // the cursor to the end instead. A record that is cut short ends the same way. The output is
  // then the identity in full, with no part of the cut record left in it: kind 5 here has 12 of
  // its 16 bytes.
  const Case cases[] = {
      {{0x00, 0x00, 0x12, 0x34}, 0},                    // kind 0
      {{0x00, 0x09, 0x12, 0x34}, 0},                    // kind 9
      {{0xFF, 0xFF}, 0},                                 // kind 65535
      {{0x00, 0x05, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0}, 0},  // kind 5 cut inside its rotation
      {{0x00, 0x07, 0, 0}, 0},                          // kind 7 without its image
      {{0x00, 0x02, 0, 1, 0, 2, 0, 3}, 1},              // the stream ends one byte early
      {{0x00}, 0},                                      // a cut kind
  };
  for (const Case& c : cases) {
    // The bytes are assigned directly because U16 adds them in pairs and couldn't build the
    // one-byte case.
    bytes_ = c.bytes;
    const uint32_t consumed = ReadCompact(c.cut);
    EXPECT_EQ(consumed, c.bytes.size() - c.cut) << "the cursor is at the stream's end";
    EXPECT_EQ(ReadU16(kOut), 1u);
    ExpectHalves({kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, 0, 0, 0, 0, kOne, kOne, kOne, kOne, kOne});
  }
  // The last case has left the cursor at the end of the stream. This form reports that by
  // returning false.
  EXPECT_FALSE(animation::ReadCompactHalfTransformAtCursor(Out())) << "nothing left";
}

TEST_F(HalfTransformTest, EncodeAndCompareImages) {
  PlantU32(kTransform, 6);
  // Element k holds k - 2, so half 0 is -2.0, half 2 is zero and half 3 is 1.0. A shifted element
  // would be noticed.
  for (int k = 0; k < 20; ++k) PlantFloat(kTransform + 4 + 4 * k, static_cast<float>(k) - 2.0f);
  animation::EncodeHalfTransform(Out(), GuestPtr<tavo::engine::transform::Transform>(kTransform));
  EXPECT_EQ(ReadU16(kOut), 6u);
  EXPECT_EQ(HalfAt(0), 0xC000);
  EXPECT_EQ(HalfAt(3), kOne);
  EXPECT_EQ(HalfAt(2), 0);
  const GuestPtr<animation::HalfTransform> copy(kOut + 64);
  PlantBytes(kOut + 64, ReadBytes(kOut, 42));
  EXPECT_EQ(animation::HalfTransformsEqual(Out(), copy), 1u);
  // Flips the lowest bit of the image's last byte. The comparison has to cover all 42 bytes and be
  // exact to the bit to see it.
  PlantU8(kOut + 64 + 41, ReadU8(kOut + 41) ^ 1);
  EXPECT_EQ(animation::HalfTransformsEqual(Out(), copy), 0u);
}

// Each routine reached by its address and by the other name its callers use.
TEST_F(HalfTransformTest, AliasesAreTheSameEntries) {
  EXPECT_EQ(&animation::kHalfTransformToTransform, &animation::kExpandHalfTransform);
  EXPECT_EQ(&animation::kDecodeCompactTransform, &animation::kReadCompactHalfTransform);
  EXPECT_EQ(&animation::kDecodePackedPosition, &animation::kDecodeByteDelta);
  U16(2).U16(1).U16(2).U16(3);
  LoadStream();
  animation::kDecodeCompactTransform(Out());
  const auto first = ReadBytes(kOut, 42);
  // The first read has moved the cursor past the only record. Without this reset the second read
  // would find nothing and produce the identity image.
  PlantU32(kCursor, kStream);
  animation::kReadCompactHalfTransform(Out());
  EXPECT_EQ(ReadBytes(kOut, 42), first);
}

}  // namespace
