// Packed date-times, the framework's 64-bit values and variant values in guest memory.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/numbers/int64_values.h"
#include "online/foundation/numbers/variant_value.h"
#include "online/foundation/time/packed_date_time.h"

namespace {

namespace foundation = tavo::online::foundation;

// The cells are 8 bytes apart, so a 64-bit write to one doesn't reach the next.
constexpr uint32_t kA = 0x82600000;  // u64 cells
constexpr uint32_t kB = 0x82600008;
constexpr uint32_t kOut = 0x82600010;
constexpr uint32_t kBytes = 0x82600021;  // odd: unaligned access
constexpr uint32_t kVariant = 0x82600040;

class DateTimeValuesTest : public OnlineTest {};

// 2007-06-15 13:45:30.
constexpr uint64_t kJune2007 = 0x1F5D9EDB5E;
// The fields fill the low 40 bits, so bit 40 is the first flag above them. It marks a value that
// failed validation.
constexpr uint64_t kOnlyInvalid = uint64_t{1} << 40;

// From the low end the fields are second (6 bits), minute (6), hour (5), day (5), month (4) and
// year (14). In 0x1F5D9EDB5E the low six bits are 0x1E, second 30, the next six 0x2D, minute 45,
// and the value shifted right by 26 is 0x7D7, year 2007.
TEST_F(DateTimeValuesTest, FieldsReadBackFromAPackedValue) {
  EXPECT_EQ(foundation::PackDateTimeValue(2007, 6, 15, 13, 45, 30), kJune2007);
  PlantU64(kA, kJune2007);
  EXPECT_EQ(foundation::DateTimeYear(kA), 2007u);
  EXPECT_EQ(foundation::DateTimeMonth(kA), 6u);
  EXPECT_EQ(foundation::DateTimeDay(kA), 15u);
  EXPECT_EQ(foundation::DateTimeHour(kA), 13u);
  EXPECT_EQ(foundation::DateTimeMinute(kA), 45u);
  EXPECT_EQ(foundation::DateTimeSecond(kA), 30u);
  // The fields are replaced and the flag in the value passed in is carried over.
  EXPECT_EQ(foundation::DateTimeWithFields(uint64_t{1} << 40, 2007, 6, 15, 13, 45, 30),
            kJune2007 | (uint64_t{1} << 40));
}

// There are two kinds of failure. A year below 1900 keeps its fields and adds the flag; any other
// field out of range, or a year above 9999, loses the fields and leaves the flag alone. The
// rejected values, such as month 13 or hour 24, would still fit their bits, so the range test has
// to catch them.
TEST_F(DateTimeValuesTest, PackingValidatesEachField) {
  struct Case {
    uint16_t year;
    uint8_t month, day, hour, minute, second;
    uint64_t expected;
  };
  const Case cases[] = {
      {2009, 6, 15, 12, 34, 56, 0x1F659EC8B8},  // fields only
      {1899, 6, 15, 12, 34, 56, 0x1DAD9EC8B8 | kOnlyInvalid},
      {1900, 1, 1, 0, 0, 0, 0x1DB0420000},
      {9999, 12, 31, 23, 59, 59, 0x9C3F3F7EFB},
      {2009, 2, 31, 0, 0, 0, 0x1F64BE0000},  // no month-dependent day test
      {10000, 6, 15, 12, 34, 56, kOnlyInvalid},
      {2009, 13, 15, 12, 34, 56, kOnlyInvalid},
      {2009, 0, 15, 12, 34, 56, kOnlyInvalid},
      {2009, 6, 0, 12, 34, 56, kOnlyInvalid},
      {2009, 6, 32, 12, 34, 56, kOnlyInvalid},
      {2009, 6, 15, 24, 34, 56, kOnlyInvalid},
      {2009, 6, 15, 12, 60, 56, kOnlyInvalid},
      {2009, 6, 15, 12, 34, 60, kOnlyInvalid},
      {1899, 0, 15, 12, 34, 56, kOnlyInvalid},  // the range test overrides the year flag
  };
  // The unary plus prints the 8-bit fields as numbers; a stream would otherwise write them as
  // characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << +c.month << "-" << +c.day << " " << +c.hour
                                    << ":" << +c.minute << ":" << +c.second);
    // Starting from all ones shows that the whole 64-bit cell is written, flag bits included.
    PlantU64(kOut, 0xFFFFFFFFFFFFFFFF);
    foundation::PackDateTime(kOut, c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(ReadU64(kOut), c.expected);
  }
  // Larger units sit in higher bits, so packed values without flags sort by time as plain
  // integers.
  EXPECT_LT(foundation::PackDateTimeValue(2009, 6, 15, 12, 34, 56),
            foundation::PackDateTimeValue(2009, 6, 15, 12, 34, 57));
}

// The two tests look at separate parts of the value. Bit 40 or bit 41 is enough to fail the first,
// while the second asks whether the 40 field bits are zero and ignores the flags, so a flag by
// itself still counts as the reference.
TEST_F(DateTimeValuesTest, FlagTestsAndTheReferenceValue) {
  struct Case {
    uint64_t value;
    uint32_t no_flags, reference;
  };
  const Case cases[] = {{kJune2007, 1, 0},
                        {0, 1, 1},
                        {kOnlyInvalid, 0, 1},
                        {uint64_t{1} << 41, 0, 1},
                        {kJune2007 | (uint64_t{1} << 41), 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PlantU64(kA, c.value);
    EXPECT_EQ(foundation::DateTimeHasNoFlags(kA), c.no_flags);
    EXPECT_EQ(foundation::DateTimeIsReference(kA), c.reference);
  }
}

TEST_F(DateTimeValuesTest, SetNowReplacesTheFieldsAndKeepsTheFlags) {
  // 0x3F is second 63, which no clock gives, so a seconds field left in place would fail the last
  // check.
  PlantU64(kA, kOnlyInvalid | 0x3F);
  foundation::DateTimeSetNow(kA);
  const uint64_t value = ReadU64(kA);
  // Masking off the low 40 bits leaves the flags, which must be as planted.
  EXPECT_EQ(value & ~uint64_t{0xFFFFFFFFFF}, kOnlyInvalid);
  // The time comes from the running clock, so ranges are checked and not exact fields.
  EXPECT_GE(foundation::DateTimeYear(kA), 2000u);
  EXPECT_GE(foundation::DateTimeMonth(kA), 1u);
  EXPECT_LE(foundation::DateTimeMonth(kA), 12u);
  EXPECT_LE(foundation::DateTimeSecond(kA), 59u);
}

TEST_F(DateTimeValuesTest, ValuesCompareUnsignedOnAllSixtyFourBits) {
  struct Case {
    uint64_t a, b;
    uint32_t eq, ne, lt, gt, le, ge;
  };
  // The first two rows would come out the other way round if the top bit were a sign. In the last
  // row the low halves alone, 0 and 0xFFFFFFFF, would give the wrong order.
  const Case cases[] = {{0x8000000000000000, 1, 0, 1, 0, 1, 0, 1},
                        {1, 0x8000000000000000, 0, 1, 1, 0, 1, 0},
                        {0x100000000, 0x100000000, 1, 0, 0, 0, 1, 1},
                        {0x100000000, 0xFFFFFFFF, 0, 1, 0, 1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " " << c.b);
    PlantU64(kA, c.a);
    PlantU64(kB, c.b);
    EXPECT_EQ(foundation::Int64Equals(kA, kB), c.eq);
    EXPECT_EQ(foundation::Int64Differs(kA, kB), c.ne);
    EXPECT_EQ(foundation::Int64Less(kA, kB), c.lt);
    EXPECT_EQ(foundation::Int64Greater(kA, kB), c.gt);
    EXPECT_EQ(foundation::Int64LessOrEqual(kA, kB), c.le);
    EXPECT_EQ(foundation::Int64GreaterOrEqual(kA, kB), c.ge);
  }
}

TEST_F(DateTimeValuesTest, ZeroCopyLoadAndStore) {
  foundation::StoreInt64(kA, 0x0123456789ABCDEF);
  EXPECT_EQ(ReadU64(kA), 0x0123456789ABCDEFu);
  // The destination comes first and the source second.
  foundation::CopyInt64(kB, kA);
  EXPECT_EQ(foundation::LoadInt64(kB), 0x0123456789ABCDEFu);
  foundation::ZeroInt64(kA);
  EXPECT_EQ(ReadU64(kA), 0u);
}

// Here the source comes first and the destination second, the reverse of CopyInt64. The byte
// address is odd, so none of the widths is aligned on that side.
TEST_F(DateTimeValuesTest, UnalignedAccessIsMostSignificantByteFirst) {
  const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  PlantBytes(kBytes, bytes);
  foundation::LoadBigEndian16(kBytes, kA);
  EXPECT_EQ(ReadU16(kA), 0x1234u);
  foundation::LoadBigEndian32(kBytes, kA);
  EXPECT_EQ(ReadU32(kA), 0x12345678u);
  foundation::LoadBigEndian64(kBytes, kA);
  EXPECT_EQ(ReadU64(kA), 0x123456789ABCDEF0u);

  PlantU16(kA, 0xABCD);
  foundation::StoreBigEndian16(kA, kBytes);
  // One byte more than was stored is read back: 0x56 is from the planted bytes and shows that the
  // store stopped after two. The 0x9A below does the same for four.
  EXPECT_EQ(ReadBytes(kBytes, 3), (std::vector<uint8_t>{0xAB, 0xCD, 0x56}));
  PlantU32(kA, 0xCAFEF00D);
  foundation::StoreBigEndian32(kA, kBytes);
  EXPECT_EQ(ReadBytes(kBytes, 5), (std::vector<uint8_t>{0xCA, 0xFE, 0xF0, 0x0D, 0x9A}));
  PlantU64(kA, 0x0102030405060708);
  foundation::StoreBigEndian64(kA, kBytes);
  EXPECT_EQ(ReadBytes(kBytes, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// The calls on kA form a chain in which each starts from the value the last one left, so they
// can't be reordered.
TEST_F(DateTimeValuesTest, ArithmeticWrapsAndSignExtendsThirtyTwoBitAmounts) {
  PlantU64(kA, 5);
  PlantU64(kB, 7);
  EXPECT_EQ(foundation::SubtractInt64(kA, kB), 0xFFFFFFFFFFFFFFFEu);

  PlantU64(kA, 0);
  // The amount is widened with its sign: 0 + (-1) sets all 64 bits, where a zero-extended amount
  // would give 0xFFFFFFFF.
  EXPECT_EQ(foundation::Int64AddInPlace32(kA, -1), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(ReadU64(kA), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(foundation::Int64AddInPlace(kA, 2), 1u);
  // kA holds 1 here, and taking away -0x7FFFFFFF adds it: 1 + 0x7FFFFFFF = 0x80000000.
  EXPECT_EQ(foundation::Int64SubtractInPlace32(kA, -0x7FFFFFFF), 0x80000000u);
  EXPECT_EQ(foundation::Int64SubtractInPlace(kA, 0x80000001), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(ReadU64(kA), 0xFFFFFFFFFFFFFFFFu);

  PlantU64(kB, 0x100000000);
  EXPECT_EQ(foundation::Int64AddInto32(kOut, kB, -1), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU64(kOut), 0xFFFFFFFFu);
  EXPECT_EQ(foundation::Int64SubtractInto32(kOut, kB, 1), 0xFFFFFFFFu);
  // The sum is exactly 2^64, which wraps to 0.
  EXPECT_EQ(foundation::Int64AddInto(kOut, kB, 0xFFFFFFFF00000000), 0u);
  EXPECT_EQ(foundation::Int64SubtractInto(kOut, kB, 0x100000001), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(ReadU64(kB), 0x100000000u);  // the source is not changed
}

TEST_F(DateTimeValuesTest, ScalingByAFactor) {
  struct Case {
    uint64_t a;
    double factor;
    uint64_t expected;
  };
  // The second row needs 57 bits, more than the 53 a double holds, so one multiplication in
  // floating point could not return it exactly. The rows with 0x100000000 and 0x100000003 carry
  // values past 32 bits.
  const Case cases[] = {{100, 0.0, 0},
                        {0x123456789ABCDEF, 1.0, 0x123456789ABCDEF},
                        {100, 1.5, 150},
                        {0x100000000, 2.0, 0x200000000},
                        {100, 0.5, 50},
                        {1000, 0.25, 250},
                        // Divisor 2.5: 50 back-scales to 125, the remainder -25 gives -10.
                        {100, 0.4, 40},
                        {0x100000003, 3.0, 0x300000009}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.factor);
    PlantU64(kA, c.a);
    // A non-zero filler, so that the row expecting 0 proves a write.
    PlantU64(kOut, 0xDEAD);
    foundation::Int64Scale(kOut, kA, c.factor);
    EXPECT_EQ(ReadU64(kOut), c.expected);
  }
  PlantU64(kA, 7);
  foundation::Int64ScaleUp(kOut, kA, 3.0);
  EXPECT_EQ(ReadU64(kOut), 21u);
  PlantU64(kA, 21);
  foundation::Int64ScaleDown(kOut, kA, 3.0);
  EXPECT_EQ(ReadU64(kOut), 7u);
}

// Truncation is toward zero: -2.75 gives -2, not -3. Values out of range stop at the nearest limit
// and NaN gives the minimum; a bare C++ cast of these would be undefined.
TEST_F(DateTimeValuesTest, FloatConversionsTruncateAndSaturate) {
  EXPECT_EQ(foundation::ConvertToInt64(-2.75), -2);
  EXPECT_EQ(foundation::ConvertToInt64(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(foundation::ConvertToInt64(-1e30), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(foundation::ConvertToInt64(std::nan("")), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(foundation::ConvertToInt32(3e9), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(foundation::ConvertToInt32(-3e9), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(foundation::ConvertToInt32(std::nan("")), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(foundation::ConvertToInt32(2147483647.5), 2147483647);
}

// A variant holds its value at offset 0 and a type number: 0 empty, 1 signed, 2 real, 3 flag, 5
// eight-byte value, 6 unsigned. A getter of another type answers 0 and doesn't convert. The
// integer getters form one family and read both 1 and 6.
TEST_F(DateTimeValuesTest, VariantGettersReadOnlyTheirOwnType) {
  foundation::VariantInit(kVariant);
  EXPECT_EQ(foundation::VariantType(kVariant), 0u);
  EXPECT_EQ(foundation::VariantGetInt64(kVariant), 0u);
  EXPECT_EQ(foundation::VariantGetInt32(kVariant), 0u);
  EXPECT_EQ(foundation::VariantGetReal(kVariant), 0.0);
  EXPECT_EQ(foundation::VariantGetFlag(kVariant), 0u);
  PlantU64(kOut, 0xDEAD);
  // A mismatch still writes the output: the filler becomes 0.
  foundation::VariantGetValue8(kOut, kVariant);
  EXPECT_EQ(ReadU64(kOut), 0u);

  // Signed 32-bit values are stored sign-extended to 64 bits, so -1 fills the cell. The unsigned
  // setter below zero-extends, and 0xFFFFFFFF stays as it is.
  foundation::VariantSetInt32(kVariant, -1);
  EXPECT_EQ(foundation::VariantType(kVariant), 1u);
  EXPECT_EQ(ReadU64(kVariant), 0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(foundation::VariantGetUInt64(kVariant), 0xFFFFFFFFFFFFFFFFu);
  foundation::VariantSetUInt32(kVariant, 0xFFFFFFFF);
  EXPECT_EQ(foundation::VariantType(kVariant), 6u);
  EXPECT_EQ(foundation::VariantGetInt64(kVariant), 0xFFFFFFFFu);
  foundation::VariantSetInt64(kVariant, -0x123456789);
  // The 32-bit getter keeps the low half: -0x123456789 is 0xFFFFFFFEDCBA9877.
  EXPECT_EQ(foundation::VariantGetUInt32(kVariant), 0xDCBA9877u);
  foundation::VariantSetUInt64(kVariant, 0x8000000000000000);
  EXPECT_EQ(foundation::VariantGetInt64(kVariant), 0x8000000000000000u);

  foundation::VariantSetFlag(kVariant, 1);
  EXPECT_EQ(foundation::VariantType(kVariant), 3u);
  // The flag takes a single byte, the first of the value.
  EXPECT_EQ(ReadU8(kVariant), 1u);
  EXPECT_EQ(foundation::VariantGetFlag(kVariant), 1u);
  EXPECT_EQ(foundation::VariantGetInt64(kVariant), 0u);

  foundation::VariantSetReal(kVariant, -2.5);
  EXPECT_EQ(foundation::VariantType(kVariant), 2u);
  EXPECT_EQ(ReadDouble(kVariant), -2.5);
  EXPECT_EQ(foundation::VariantGetReal(kVariant), -2.5);
  EXPECT_EQ(foundation::VariantGetFlag(kVariant), 0u);

  PlantU64(kA, 0x1F5D9EDB5E);
  // The value goes in and comes out by address. Its eight bytes could pass for an integer, but
  // type 5 is outside the integer family, so VariantGetInt64 gives 0.
  foundation::VariantSetValue8(kVariant, kA);
  EXPECT_EQ(foundation::VariantType(kVariant), 5u);
  EXPECT_EQ(foundation::VariantGetInt64(kVariant), 0u);
  foundation::VariantGetValue8(kOut, kVariant);
  EXPECT_EQ(ReadU64(kOut), 0x1F5D9EDB5Eu);
}

}  // namespace
