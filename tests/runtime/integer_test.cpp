/*
 * Checks the PowerPC integer helpers against tables of operands and expected results, chosen
 * mostly at the edges: carries, shift amounts past the width, wrapping masks, and divisions that
 * C++ leaves undefined. The helpers that involve a carry work on an XER register passed in by the
 * caller; the extended forms read its ca bit and then replace it, so the order of calls on one
 * register matters. The others depend on their arguments alone.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/integer.h>

namespace {

using vdk::PPCXERRegister;
namespace ppc = vdk::ppc;

// The lowest values have no positive counterpart, so dividing them by -1 overflows; the division
// tests rely on that.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kLongMin = std::numeric_limits<int64_t>::min();

// ---- Carries ----

enum class CarryOp { kAddc, kAdde, kAddze, kAddme, kSubfc, kSubfe, kSubfze, kSubfme };

// Lets one table drive the eight carry operations. The forms that add to or subtract from zero or
// minus one take a single operand and ignore b, which is why their rows have 0 there.
uint32_t Apply(CarryOp op, PPCXERRegister& xer, uint32_t a, uint32_t b) {
  switch (op) {
    case CarryOp::kAddc:
      return ppc::AddCarrying32(xer, a, b);
    case CarryOp::kAdde:
      return ppc::AddExtended32(xer, a, b);
    case CarryOp::kAddze:
      return ppc::AddToZeroExtended32(xer, a);
    case CarryOp::kAddme:
      return ppc::AddToMinusOneExtended32(xer, a);
    case CarryOp::kSubfc:
      return ppc::SubtractFromCarrying32(xer, a, b);
    case CarryOp::kSubfe:
      return ppc::SubtractFromExtended32(xer, a, b);
    case CarryOp::kSubfze:
      return ppc::SubtractFromZeroExtended32(xer, a);
    case CarryOp::kSubfme:
      return ppc::SubtractFromMinusOneExtended32(xer, a);
  }
  // Reached just for a value outside the enumeration; the cases above return for the eight named
  // ones.
  return 0;
}

TEST(IntegerCarry, WordFormsCarryOutOfBit31) {
  struct Case {
    CarryOp op;
    uint32_t a, b;
    // Carry before the call. Plain addc and subfc must ignore it: 0xFFFFFFFF + 1 with a carry of 1
    // gives 0, not 1. The extended subtraction computes ~a + b + ca, so for a = 5, b = 3 and ca =
    // 0 it is 0xFFFFFFFA + 3 = 0xFFFFFFFD without a carry.
    uint8_t ca_in;
    uint32_t result;
    uint8_t ca_out;
  } cases[] = {
      {CarryOp::kAddc, 0xFFFFFFFF, 1, 1, 0, 1},
      {CarryOp::kAddc, 0x7FFFFFFF, 1, 1, 0x80000000, 0},  // signed overflow is no carry
      {CarryOp::kAddc, 0x80000000, 0x80000000, 0, 0, 1},
      {CarryOp::kAdde, 0xFFFFFFFF, 0, 1, 0, 1},
      {CarryOp::kAdde, 0xFFFFFFFE, 0, 1, 0xFFFFFFFF, 0},
      {CarryOp::kAdde, 2, 3, 0, 5, 0},
      {CarryOp::kAddze, 0xFFFFFFFF, 0, 1, 0, 1},
      {CarryOp::kAddze, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0},
      {CarryOp::kAddme, 0, 0, 0, 0xFFFFFFFF, 0},
      {CarryOp::kAddme, 0, 0, 1, 0, 1},
      {CarryOp::kAddme, 5, 0, 0, 4, 1},
      // subfc: b - a; the carry is "no borrow".
      {CarryOp::kSubfc, 3, 5, 0, 2, 1},
      {CarryOp::kSubfc, 5, 5, 0, 0, 1},
      {CarryOp::kSubfc, 5, 3, 1, 0xFFFFFFFE, 0},
      {CarryOp::kSubfc, 0, 0, 0, 0, 1},
      {CarryOp::kSubfe, 5, 3, 1, 0xFFFFFFFE, 0},
      {CarryOp::kSubfe, 5, 3, 0, 0xFFFFFFFD, 0},
      {CarryOp::kSubfe, 3, 5, 0, 1, 1},
      {CarryOp::kSubfze, 0, 0, 1, 0, 1},  // negation of 0 carries
      {CarryOp::kSubfze, 1, 0, 1, 0xFFFFFFFF, 0},
      {CarryOp::kSubfme, 0, 0, 1, 0xFFFFFFFF, 1},
      {CarryOp::kSubfme, 0xFFFFFFFF, 0, 0, 0xFFFFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << " a " << std::hex << c.a
                                    << " b " << c.b << " ca " << int{c.ca_in});
    // The order is so, ov, ca. The first two start at 1 so that a helper that clears them is
    // caught.
    PPCXERRegister xer{1, 1, c.ca_in};
    EXPECT_EQ(Apply(c.op, xer, c.a, c.b), c.result);
    EXPECT_EQ(xer.ca, c.ca_out);
    EXPECT_EQ(xer.so, 1) << "so is not touched";
    EXPECT_EQ(xer.ov, 1) << "ov is not touched";
  }
}

TEST(IntegerCarry, SubtractExtendedChainsAMultiWordSubtraction) {
  // 0x1'00000000 - 1 computed as low words with subfc, then high words with subfe.
  PPCXERRegister xer{};
  // 0 - 1 borrows, which leaves ca at 0 for the next line. This must run first, because the high
  // words take their borrow from ca.
  const uint32_t low = ppc::SubtractFromCarrying32(xer, 1, 0x00000000);
  // ~0 + 1 + 0 is 0xFFFFFFFF + 1, which wraps to 0: the borrow has used up the high word's 1.
  const uint32_t high = ppc::SubtractFromExtended32(xer, 0, 0x00000001);
  EXPECT_EQ(low, 0xFFFFFFFFu);
  EXPECT_EQ(high, 0u);
}

TEST(IntegerCarry, DoublewordFormsCarryOutOfBit63) {
  PPCXERRegister xer{};
  EXPECT_EQ(ppc::AddCarrying64(xer, ~uint64_t{0}, 1), 0u);
  EXPECT_EQ(xer.ca, 1);
  // A carry out of bit 31 alone does not count here; the sum simply continues into the high word.
  EXPECT_EQ(ppc::AddCarrying64(xer, 0xFFFFFFFF, 1), 0x1'00000000u);
  EXPECT_EQ(xer.ca, 0);
  // The call before left ca at 0, so the carry into the extended addition is set by hand.
  xer.ca = 1;
  EXPECT_EQ(ppc::AddExtended64(xer, ~uint64_t{0}, 0), 0u);
  EXPECT_EQ(xer.ca, 1);
  EXPECT_EQ(ppc::SubtractFromCarrying64(xer, 1, 0), ~uint64_t{0});
  EXPECT_EQ(xer.ca, 0);
  // Relies on the ca of 0 left by the subtraction above: ~0 + 1 + 0 wraps to 0 and carries. With
  // ca at 1 the result would be 1.
  EXPECT_EQ(ppc::SubtractFromExtended64(xer, 0, 1), 0u);
  EXPECT_EQ(xer.ca, 1);
}

// ---- Shifts ----

TEST(IntegerShift, WordShiftsOf32OrMoreGiveZero) {
  struct Case {
    uint32_t value;
    // A whole 64-bit register, of which the low six bits are used. 32 to 63 therefore clear the
    // word, while 64 acts as 0. In the last row the low six bits of 0x21 are 33, so the result is
    // 0 despite the set high word.
    uint64_t amount;
    uint32_t left, right;
  } cases[] = {
      {0x80000001, 0, 0x80000001, 0x80000001},
      {0x80000001, 1, 0x00000002, 0x40000000},
      {0x80000001, 31, 0x80000000, 0x00000001},
      {0x80000001, 32, 0, 0},
      {0x80000001, 63, 0, 0},
      {0x80000001, 64, 0x80000001, 0x80000001},  // only six bits of the amount count
      {0x80000001, 0xFFFFFFFF'00000021, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "amount " << c.amount);
    EXPECT_EQ(ppc::ShiftLeftWord(c.value, c.amount), c.left);
    EXPECT_EQ(ppc::ShiftRightWord(c.value, c.amount), c.right);
  }
}

// The carry marks an inexact result for a negative value. -7 >> 1 is -4 and drops a one, so ca is
// 1; -8 >> 2 is -2 and drops zeros, so ca is 0. From 32 on the result is the sign alone: -5 gives
// -1 with a carry, 5 gives 0 without one.
TEST(IntegerShift, AlgebraicWordShiftSetsCarryOnlyForNegativeLosingOnes) {
  struct Case {
    int32_t value;
    uint64_t amount;
    int32_t result;
    uint8_t ca;
  } cases[] = {
      {-8, 2, -2, 0},  // only zeros shifted out
      {-7, 1, -4, 1},  // a one shifted out of a negative value
      {7, 1, 3, 0},    // positive values never carry
      {-1, 0, -1, 0},  {kIntMin, 31, -1, 0}, {kIntMin + 1, 31, -1, 1},
      {-5, 32, -1, 1}, {5, 40, 0, 0},        {-1, 63, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " >> " << c.amount);
    // Starts ca at the opposite of the expected value, so a helper that forgets to write it fails
    // in both directions.
    PPCXERRegister xer{0, 0, static_cast<uint8_t>(1 - c.ca)};
    EXPECT_EQ(ppc::ShiftRightAlgebraicWord(xer, c.value, c.amount), c.result);
    EXPECT_EQ(xer.ca, c.ca);
  }
}

TEST(IntegerShift, DoublewordShiftsUseSevenBitAmounts) {
  EXPECT_EQ(ppc::ShiftLeftDoubleword(1, 63), 0x80000000'00000000u);
  EXPECT_EQ(ppc::ShiftLeftDoubleword(1, 64), 0u);
  // 127 still fits in seven bits and is past the width, so nothing remains. 128 has its low seven
  // bits clear and shifts by 0.
  EXPECT_EQ(ppc::ShiftRightDoubleword(~uint64_t{0}, 127), 0u);
  EXPECT_EQ(ppc::ShiftRightDoubleword(~uint64_t{0}, 128), ~uint64_t{0});
  PPCXERRegister xer{};
  EXPECT_EQ(ppc::ShiftRightAlgebraicDoubleword(xer, -3, 1), -2);
  EXPECT_EQ(xer.ca, 1);
  EXPECT_EQ(ppc::ShiftRightAlgebraicDoubleword(xer, kLongMin, 64), -1);
  EXPECT_EQ(xer.ca, 1);
  // A positive value must also clear the carry that the line before left at 1.
  EXPECT_EQ(ppc::ShiftRightAlgebraicDoubleword(xer, 1, 100), 0);
  EXPECT_EQ(xer.ca, 0);
}

// ---- Rotate and mask ----

TEST(IntegerRotate, RotateMaskNumbersBitsFromTheTop) {
  struct Case {
    unsigned mb, me;
    uint64_t mask;
  } cases[] = {
      {0, 31, 0x00000000'FFFFFFFF},
      {0, 0, 0x00000000'80000000},
      {31, 31, 0x00000000'00000001},
      {16, 23, 0x00000000'0000FF00},
      {24, 31, 0x00000000'000000FF},
      // mb > me wraps through the high word.
      {31, 0, 0xFFFFFFFF'80000001},
      {28, 3, 0xFFFFFFFF'F000000F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mb " << c.mb << " me " << c.me);
    EXPECT_EQ(ppc::RotateWordMask(c.mb, c.me), c.mask);
  }
  EXPECT_EQ(ppc::Mask64(0, 63), ~uint64_t{0});
  // Mask64 counts over 64 bits, so this wrapping mask holds just the lowest bit, 63, and the
  // highest, 0.
  EXPECT_EQ(ppc::Mask64(63, 0), 0x80000000'00000001u);
}

// The low word is rotated, repeated in both halves and then masked. For srwi by 8, rotating
// 0x12345678 left by 24 gives 0x78123456, and the mask 0x00FFFFFF leaves 0x00123456. In the
// wrapping row the mask 0xFFFFFFFF'80000001 keeps the high copy whole, while the two bits it
// selects in the low copy are zero.
TEST(IntegerRotate, RotateLeftWordAndMaskFormsCommonIdioms) {
  struct Case {
    uint64_t source;
    unsigned sh, mb, me;
    uint64_t result;
  } cases[] = {
      // slwi r, 4 = rlwinm r, 4, 0, 27; high word of the source never leaks in.
      {0xAAAAAAAA'12345678, 4, 0, 27, 0x23456780},
      // srwi r, 8 = rlwinm r, 24, 8, 31
      {0x12345678, 24, 8, 31, 0x00123456},
      // extract bits 16..23 (clrlwi / extrwi idioms)
      {0x12345678, 0, 16, 23, 0x5600},
      // rotlwi by 8
      {0x12345678, 8, 0, 31, 0x34567812},
      // wrapping mask keeps the rotated word in both halves
      {0x12345678, 0, 31, 0, 0x12345678'00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.source << " sh " << std::dec << c.sh);
    EXPECT_EQ(ppc::RotateLeftWordAndMask(c.source, c.sh, c.mb, c.me), c.result);
  }
  // rlwnm takes the amount modulo 32 from a register.
  EXPECT_EQ(ppc::RotateLeftWordAndMask(0x12345678, 40, 0, 31), 0x34567812u);
}

TEST(IntegerRotate, InsertReplacesOnlyTheMaskedBits) {
  // inslwi target, source, 8, 16: rlwimi target, source, 8, 16, 23
  EXPECT_EQ(ppc::RotateLeftWordAndInsert(0xFFFFFFFF, 0x000000AB, 8, 16, 23), 0xFFFFABFFu);
  // A mask over the whole word leaves nothing of the target's low word.
  EXPECT_EQ(ppc::RotateLeftWordAndInsert(0x11111111, 0x12345678, 0, 0, 31), 0x12345678u);
}

// ---- Counting and products ----

TEST(IntegerCount, LeadingZerosOfZeroIsTheWidth) {
  // Zero has no set bit to find, so it needs a defined answer of its own: the full width.
  EXPECT_EQ(ppc::CountLeadingZerosWord(0), 32u);
  EXPECT_EQ(ppc::CountLeadingZerosWord(1), 31u);
  EXPECT_EQ(ppc::CountLeadingZerosWord(0x80000000), 0u);
  EXPECT_EQ(ppc::CountLeadingZerosDoubleword(0), 64u);
  EXPECT_EQ(ppc::CountLeadingZerosDoubleword(0xFFFFFFFF), 32u);
}

// Signedness changes the high half even for equal bits. 0xFFFFFFFF * 2 is -2 when signed, with a
// high word of -1, but 0x1'FFFFFFFE when unsigned, with a high word of 1.
TEST(IntegerMultiply, HighWordsOfSignedAndUnsignedProducts) {
  struct Case {
    uint32_t a, b;
    int32_t high_signed;
    uint32_t high_unsigned;
  } cases[] = {
      {0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFE},  // (-1)(-1) = 1
      {0xFFFFFFFF, 2, -1, 1},
      {0x80000000, 0x80000000, 0x40000000, 0x40000000},
      {0x10000, 0x10000, 1, 1},
      {3, 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " * " << c.b);
    EXPECT_EQ(ppc::MultiplyHighWord(static_cast<int32_t>(c.a), static_cast<int32_t>(c.b)),
              c.high_signed);
    EXPECT_EQ(ppc::MultiplyHighWordUnsigned(c.a, c.b), c.high_unsigned);
  }
  EXPECT_EQ(ppc::MultiplyHighDoubleword(-1, -1), 0);
  // The product is -2^64: the low half is zero and the high half is -1.
  EXPECT_EQ(ppc::MultiplyHighDoubleword(kLongMin, 2), -1);
  EXPECT_EQ(ppc::MultiplyHighDoublewordUnsigned(~uint64_t{0}, ~uint64_t{0}), ~uint64_t{0} - 1);
}

// ---- Division ----

TEST(IntegerDivide, WordDivisionNeverTraps) {
  struct Case {
    int32_t a, b, quotient;
  } cases[] = {
      {7, 2, 3},
      {-7, 2, -3},
      {7, -2, -3},
      {kIntMin, -1, kIntMin},
      {kIntMin, 1, kIntMin},
      {5, 0, 0},
      {kIntMin, 0, 0},
      {0, 0, 0},
      {-9, -1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    EXPECT_EQ(ppc::DivideWord(c.a, c.b), c.quotient);
  }
}

// 0x80000000 / 0xFFFFFFFF tells the two forms apart: unsigned, the divisor is the larger number
// and the quotient is 0, while the same bits read as signed are the overflow case of DivideWord.
TEST(IntegerDivide, UnsignedWordDivisionByZeroGivesZero) {
  struct Case {
    uint32_t a, b, quotient;
  } cases[] = {
      {0xFFFFFFFF, 2, 0x7FFFFFFF},
      {0x80000000, 0xFFFFFFFF, 0},
      {75000, 50000, 1},
      {9, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ppc::DivideWordUnsigned(c.a, c.b), c.quotient);
}

TEST(IntegerDivide, DoublewordDivisionNeverTraps) {
  EXPECT_EQ(ppc::DivideDoubleword(kLongMin, -1), kLongMin);
  EXPECT_EQ(ppc::DivideDoubleword(-10, 3), -3);
  EXPECT_EQ(ppc::DivideDoubleword(10, 0), 0);
  EXPECT_EQ(ppc::DivideDoublewordUnsigned(~uint64_t{0}, 0), 0u);
  EXPECT_EQ(ppc::DivideDoublewordUnsigned(~uint64_t{0}, 2), ~uint64_t{0} >> 1);
}

}  // namespace
