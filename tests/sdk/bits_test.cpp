// Bit fields of words numbered from the least significant bit, read and written in plain values
// and in big-endian record fields.
#include <cstdint>
#include <vector>

#include "support/guest_test.h"

namespace {

using vdk::be_s32;
using vdk::be_u16;
using vdk::be_u32;
using vdk::be_u8;
using vdk::Lsb0Bit;
using vdk::Lsb0Bits;
using vdk::guest::At;

// Masks as the fields' bit numbers give them (bit 0 = value 1).
static_assert(Lsb0Bits<uint32_t, 8, 11>::kMask == 0x00000F00u);
static_assert(Lsb0Bits<uint32_t, 13, 24>::kMask == 0x01FFE000u);
static_assert(Lsb0Bits<uint32_t, 0, 31>::kMask == 0xFFFFFFFFu);
static_assert(Lsb0Bits<uint32_t, 31, 31>::kMask == 0x80000000u);
static_assert(Lsb0Bits<uint16_t, 10, 14>::kMask == 0x7C00u);
static_assert(Lsb0Bits<uint8_t, 3, 7>::kMask == 0xF8u);
static_assert(Lsb0Bits<uint64_t, 0, 63>::kMask == 0xFFFFFFFFFFFFFFFFull);
static_assert(Lsb0Bits<uint64_t, 32, 47>::kMask == 0x0000FFFF00000000ull);
static_assert(Lsb0Bit<uint8_t, 2>::kMask == 0x04u);
static_assert(Lsb0Bits<uint32_t, 8, 11>::kWidth == 4);
// Usable at compile time on plain values.
static_assert(Lsb0Bits<uint32_t, 8, 11>::Get(0x12345678u) == 0x6u);
static_assert(Lsb0Bits<uint32_t, 8, 11>::With(0x12345678u, 0xA) == 0x12345A78u);

enum class Shape : uint8_t { kNone = 0, kBox = 5, kSphere = 7 };

struct GetCase {
  uint32_t word;
  uint32_t bits_8_to_11;
  uint32_t bits_0_to_7;
  uint32_t bits_24_to_31;
  int32_t bits_4_to_6_signed;
  int32_t bits_24_to_31_signed;
  bool bit_31;
};

TEST(BitFieldTest, GetReadsTheNumberedBitsOfPlainValues) {
  const std::vector<GetCase> cases = {
      {0x00000000, 0x0, 0x00, 0x00, 0, 0, false},   {0xFFFFFFFF, 0xF, 0xFF, 0xFF, -1, -1, true},
      {0x12345678, 0x6, 0x78, 0x12, -1, 18, false},  // bits 4..6 of 0x78 = 0b111
      {0x00000F00, 0xF, 0x00, 0x00, 0, 0, false},   {0x00000030, 0x0, 0x30, 0x00, 3, 0, false},
      {0x00000040, 0x0, 0x40, 0x00, -4, 0, false},  // only the field's top bit: its minimum
      {0xFE000000, 0x0, 0x00, 0xFE, 0, -2, true},   {0x80000000, 0x0, 0x00, 0x80, 0, -128, true},
  };
  for (const GetCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << c.word);
    EXPECT_EQ((Lsb0Bits<uint32_t, 8, 11>::Get(c.word)), c.bits_8_to_11);
    EXPECT_EQ((Lsb0Bits<uint32_t, 0, 7>::Get(c.word)), c.bits_0_to_7);
    EXPECT_EQ((Lsb0Bits<uint32_t, 24, 31>::Get(c.word)), c.bits_24_to_31);
    EXPECT_EQ((Lsb0Bits<uint32_t, 4, 6, int32_t>::Get(c.word)), c.bits_4_to_6_signed);
    EXPECT_EQ((Lsb0Bits<uint32_t, 24, 31, int8_t>::Get(c.word)), c.bits_24_to_31_signed);
    EXPECT_EQ((Lsb0Bit<uint32_t, 31>::Get(c.word)), c.bit_31);
  }
}

struct WithCase {
  uint32_t word;
  uint32_t value;
  uint32_t expected;
};

TEST(BitFieldTest, WithReplacesOnlyTheFieldAndKeepsTheValuesLowBits) {
  const std::vector<WithCase> cases = {
      {0x00000000, 0x3, 0x00000300},
      {0xFFFFFFFF, 0x0, 0xFFFFF0FF},
      {0x12345678, 0xA, 0x12345A78},
      {0x12345678, 0x1F, 0x12345F78},        // 5 bits into a 4-bit field: the low 4 are written
      {0x12345678, 0xFFFFFFF0, 0x12345078},  // high bits of the value never reach the word
  };
  for (const WithCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "word 0x" << c.word << " value 0x" << c.value);
    EXPECT_EQ((Lsb0Bits<uint32_t, 8, 11>::With(c.word, c.value)), c.expected);
  }
  // The extreme bits and whole-word fields.
  EXPECT_EQ((Lsb0Bit<uint32_t, 31>::With(0x00000001, true)), 0x80000001u);
  EXPECT_EQ((Lsb0Bit<uint32_t, 0>::With(0xFFFFFFFF, false)), 0xFFFFFFFEu);
  EXPECT_EQ((Lsb0Bits<uint32_t, 0, 31>::With(0x12345678, 0xCAFEF00D)), 0xCAFEF00Du);
  EXPECT_EQ((Lsb0Bits<uint64_t, 60, 63>::With(0, 0x9)), 0x9000000000000000ull);
  // A negative value into a signed field writes its two's-complement low bits.
  EXPECT_EQ((Lsb0Bits<uint32_t, 4, 6, int32_t>::With(0xFFFFFF0F, -1)), 0xFFFFFF7Fu);
  EXPECT_EQ((Lsb0Bits<uint32_t, 4, 6, int32_t>::With(0x00000000, -4)), 0x00000040u);
  // Signed words: the field's bits, not the word's sign.
  EXPECT_EQ((Lsb0Bits<int32_t, 28, 31>::Get(-1)), -1);
  EXPECT_EQ((Lsb0Bits<int32_t, 28, 31, uint32_t>::Get(-1)), 0xFu);
  EXPECT_EQ((Lsb0Bits<int16_t, 0, 3>::With(-1, 0)), int16_t{-16});
}

TEST(BitFieldTest, SetOnAPlainWordAndEnumValues) {
  uint16_t word = 0xA5A5;
  Lsb0Bits<uint16_t, 4, 7>::Set(word, 0x3);
  EXPECT_EQ(word, 0xA535);

  using ShapeField = Lsb0Bits<uint16_t, 12, 14, Shape>;
  EXPECT_EQ(ShapeField::Get(0x7000), Shape::kSphere);
  EXPECT_EQ(ShapeField::Get(0xD000), Shape::kBox);  // bit 15 lies outside the field
  EXPECT_EQ(ShapeField::With(0x8FFF, Shape::kBox), 0xDFFF);
}

// A record with a flag word, a kind halfword and a flag byte, at an odd guest address.
struct Flagged {
  be_u32 flags;
  be_u16 kind;
  be_u8 state;
  be_s32 packed;
};
VDK_RECORD_SIZE(Flagged, 11);

using BitFieldRecordTest = GuestTest;

constexpr uint32_t kRecord = 0x82400101;

TEST_F(BitFieldRecordTest, GetReadsTheFieldsOfBigEndianWordsInGuestMemory) {
  PlantU32(kRecord + 0, 0x12345678);
  PlantU16(kRecord + 4, 0xBEEF);
  PlantU8(kRecord + 6, 0x84);
  PlantU32(kRecord + 7, 0xFFFFFF7F);

  const Flagged& r = At<Flagged>(kRecord);
  EXPECT_EQ((Lsb0Bits<uint32_t, 8, 15>::Get(r.flags)), 0x56u);
  EXPECT_EQ((Lsb0Bits<uint32_t, 28, 31>::Get(r.flags)), 0x1u);
  EXPECT_EQ((Lsb0Bits<uint16_t, 12, 15>::Get(r.kind)), 0xBu);
  EXPECT_EQ((Lsb0Bits<uint16_t, 0, 3>::Get(r.kind)), 0xFu);
  EXPECT_TRUE((Lsb0Bit<uint8_t, 2>::Get(r.state)));
  EXPECT_FALSE((Lsb0Bit<uint8_t, 3>::Get(r.state)));
  EXPECT_TRUE((Lsb0Bit<uint8_t, 7>::Get(r.state)));
  EXPECT_EQ((Lsb0Bits<int32_t, 4, 7>::Get(r.packed)), 7);
  EXPECT_EQ((Lsb0Bits<int32_t, 8, 11>::Get(r.packed)), -1);
}

TEST_F(BitFieldRecordTest, SetRewritesTheWordInGuestByteOrderKeepingTheOtherBits) {
  PlantU32(kRecord + 0, 0xAABBCCDD);
  PlantU16(kRecord + 4, 0x1234);
  PlantU8(kRecord + 6, 0x81);
  PlantU32(kRecord + 7, 0x00000000);
  PlantU8(kRecord + 11, 0x5A);  // the byte after the record

  Flagged& r = At<Flagged>(kRecord);
  Lsb0Bits<uint32_t, 8, 15>::Set(r.flags, 0x12);
  Lsb0Bits<uint16_t, 4, 7>::Set(r.kind, 0xF);
  Lsb0Bit<uint8_t, 0>::Set(r.state, false);
  Lsb0Bit<uint8_t, 6>::Set(r.state, true);
  Lsb0Bits<int32_t, 28, 31>::Set(r.packed, -2);

  EXPECT_EQ(ReadBytes(kRecord, 12), (std::vector<uint8_t>{0xAA, 0xBB, 0x12, 0xDD,  // flags
                                                          0x12, 0xF4,              // kind
                                                          0xC0,                    // state
                                                          0xE0, 0x00, 0x00, 0x00,  // packed
                                                          0x5A}));
}

}  // namespace
