/*
 * Checks the vdk::ppc helpers that model the PowerPC condition register and XER. The compare tests
 * fill a field with stale flags, run one compare and check all four flags, so a flag that is not
 * written shows up. The tests on a whole PPCContext then cover the record forms, which take the
 * summary overflow from the context's XER and write CR0, and the packing of the eight fields into
 * one 32-bit word.
 */
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <vdk/ppc/condition.h>

namespace {

using vdk::PPCContext;
using vdk::PPCCRRegister;
using vdk::PPCXERRegister;

// The order is that of the bits in a condition field from the top, worth 8, 4, 2 and 1. The brace
// lists below depend on it.
struct Flags {
  int lt, gt, eq, so;
};

void ExpectFlags(const PPCCRRegister& cr, Flags want) {
  EXPECT_EQ(cr.lt, want.lt);
  EXPECT_EQ(cr.gt, want.gt);
  EXPECT_EQ(cr.eq, want.eq);
  EXPECT_EQ(cr.so, want.so);
}

// Stale flags must never survive a compare.
PPCCRRegister DirtyField() {
  return PPCCRRegister{1, 1, 1, 1};
}

// The same bits order differently: 0xFFFFFFFF is 4294967295 and above 1 when unsigned, but -1 and
// below 1 when signed.
TEST(ConditionCompare, WordFormsDifferInSignedness) {
  struct Case {
    uint32_t a, b;
    Flags unsigned_flags, signed_flags;
  } cases[] = {
      {0xFFFFFFFF, 1, {0, 1, 0, 0}, {1, 0, 0, 0}},
      {1, 0xFFFFFFFF, {1, 0, 0, 0}, {0, 1, 0, 0}},
      {0x80000000, 0x7FFFFFFF, {0, 1, 0, 0}, {1, 0, 0, 0}},
      {7, 7, {0, 0, 1, 0}, {0, 0, 1, 0}},
      {0, 0, {0, 0, 1, 0}, {0, 0, 1, 0}},
  };
  // With XER clear, every compare must also turn the stale so flag off.
  const PPCXERRegister xer{};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " vs " << c.b);
    PPCCRRegister cr = DirtyField();
    vdk::ppc::CompareUnsigned32(cr, c.a, c.b, xer);
    ExpectFlags(cr, c.unsigned_flags);
    cr = DirtyField();
    vdk::ppc::CompareSigned32(cr, static_cast<int32_t>(c.a), static_cast<int32_t>(c.b), xer);
    ExpectFlags(cr, c.signed_flags);
  }
}

// In the three unequal rows both operands have the same low word, so a compare of 32 bits would
// call them equal.
TEST(ConditionCompare, DoublewordFormUsesAllSixtyFourBits) {
  struct Case {
    int64_t a, b;
    Flags want;
  } cases[] = {
      // Equal low words, different high words.
      {0x1'00000005, 0x5, {0, 1, 0, 0}},
      {std::numeric_limits<int64_t>::min(), 0, {1, 0, 0, 0}},
      {-1, std::numeric_limits<int64_t>::max(), {1, 0, 0, 0}},
      {0x7FFFFFFF'00000000, 0x7FFFFFFF'00000000, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    PPCCRRegister cr = DirtyField();
    vdk::ppc::CompareSigned64(cr, c.a, c.b, PPCXERRegister{});
    ExpectFlags(cr, c.want);
  }
}

TEST(ConditionCompare, SummaryOverflowIsCopiedFromXer) {
  // The stale so flag is 1, so the round with 0 shows that the copy clears as well as sets.
  for (uint8_t so : {0, 1}) {
    const PPCXERRegister xer{so, 0, 0};
    PPCCRRegister u = DirtyField(), s = DirtyField(), d = DirtyField();
    vdk::ppc::CompareUnsigned32(u, 1, 2, xer);
    vdk::ppc::CompareSigned32(s, 1, 2, xer);
    vdk::ppc::CompareSigned64(d, 1, 2, xer);
    EXPECT_EQ(u.so, so);
    EXPECT_EQ(s.so, so);
    EXPECT_EQ(d.so, so);
  }
}

TEST(ConditionRecord, ComparesResultWithZeroIntoCr0) {
  PPCContext ctx{};
  ctx.xer.so = 1;
  // CR1 serves as a sentinel: the record forms may change only CR0, and the last check finds all
  // four flags still set.
  ctx.cr1 = DirtyField();
  vdk::ppc::RecordCompare32(ctx, -5);
  ExpectFlags(ctx.cr0, {1, 0, 0, 1});
  vdk::ppc::RecordCompare32(ctx, 0);
  ExpectFlags(ctx.cr0, {0, 0, 1, 1});
  // A doubleword whose low word is negative is positive as a whole.
  vdk::ppc::RecordCompare64(ctx, 0x1'80000000);
  // As 32 bits the value would be 0x80000000 and negative, which would set lt instead of gt.
  ExpectFlags(ctx.cr0, {0, 1, 0, 1});
  ExpectFlags(ctx.cr1, {1, 1, 1, 1});
}

// The float compare takes no XER, because so here means unordered. A NaN on either side sets so
// alone, and ordered pairs must clear it. Negative and positive zero are equal.
TEST(ConditionCompare, FloatCompareMarksUnorderedInSo) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double a, b;
    Flags want;
  } cases[] = {
      {1.0, 2.0, {1, 0, 0, 0}},  {2.0, 1.0, {0, 1, 0, 0}}, {-0.0, 0.0, {0, 0, 1, 0}},
      {-inf, inf, {1, 0, 0, 0}}, {nan, 1.0, {0, 0, 0, 1}}, {1.0, nan, {0, 0, 0, 1}},
      {nan, nan, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    PPCCRRegister cr = DirtyField();
    vdk::ppc::CompareFloat(cr, c.a, c.b);
    ExpectFlags(cr, c.want);
  }
}

TEST(ConditionXer, MoveToXerTakesBits31To29AndReadComposesThem) {
  struct Case {
    uint32_t source;
    PPCXERRegister want;
    uint32_t read_back;
  } cases[] = {
      {0x80000000, {1, 0, 0}, 0x80000000}, {0x40000000, {0, 1, 0}, 0x40000000},
      {0x20000000, {0, 0, 1}, 0x20000000}, {0xFFFFFFFF, {1, 1, 1}, 0xE0000000},
      {0x1FFFFFFF, {0, 0, 0}, 0x00000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.source);
    // Starts with all three set, so a source bit of 0 has to clear its flag. The other 29 bits are
    // not kept: 0xFFFFFFFF reads back as 0xE0000000.
    PPCXERRegister xer{1, 1, 1};
    vdk::ppc::MoveToXer(xer, c.source);
    EXPECT_EQ(xer.so, c.want.so);
    EXPECT_EQ(xer.ov, c.want.ov);
    EXPECT_EQ(xer.ca, c.want.ca);
    EXPECT_EQ(vdk::ppc::ReadXer(xer), c.read_back);
  }
}

TEST(ConditionRegister, WholeRegisterRoundTripsThroughTheFields) {
  PPCContext ctx{};
  // CR0 is the top hex digit and CR7 the lowest, so 8, 6 and 1 in fields 0, 3 and 7 read as
  // 0x80060001.
  ctx.cr0 = {1, 0, 0, 0};  // 8
  ctx.cr3 = {0, 1, 1, 0};  // 6
  ctx.cr7 = {0, 0, 0, 1};  // 1
  EXPECT_EQ(vdk::ppc::ReadConditionRegister(ctx), 0x80060001u);

  // Only the fields the mask names change: 0x24 selects CR2 and CR5.
  vdk::ppc::MoveToConditionFields(ctx, 0x24, 0x12345678);
  // The mask's top bit stands for CR0, so 0x20 is CR2 and 0x04 is CR5. They take the digits 3 and
  // 6 from 0x12345678, and the other six fields keep theirs.
  EXPECT_EQ(vdk::ppc::ReadConditionRegister(ctx), 0x80360601u);
  vdk::ppc::MoveToConditionFields(ctx, 0xFF, 0xDEADBEEF);
  EXPECT_EQ(vdk::ppc::ReadConditionRegister(ctx), 0xDEADBEEFu);
}

}  // namespace
