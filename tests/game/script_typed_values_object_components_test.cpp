// The indexed object-component procedures, run from assembled nodes through the image's
// procedure table on the owner's records: each handler's table of index, argument and the record
// bytes it leaves, with the status (error 40) of the unserved indices around its run.
//   game object: +0 animation component (+342/+343 and +362/+363 limit and counter bytes,
//   +364..+372 vector, +376 float), +4 descriptor (+32 behaviour flags), +20 slot record
//   (+48, +52, +56, +60 two-bit state words, +64 byte, +66 flag byte); motion record +328 the
//   linked record (+4 word).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_typed_values_motion_fixture.h"

namespace {

using namespace tavo::test::script;

constexpr uint32_t kClearMotionLinkedRecord = 0x8224A298;
constexpr uint32_t kSetObjectRecordFields = 0x8224A490;
constexpr uint32_t kSetTwoBitField = 0x8224A5A0;
constexpr uint32_t kSetComponentFlag = 0x8224A7E0;
constexpr uint32_t kSetComponentLimit = 0x8224A8F0;
constexpr uint32_t kSetMotionCarrier = 0x82132DC0;

constexpr uint32_t kAnimation = 0x82980000;  // 436 bytes
constexpr uint32_t kDescriptor = 0x82980400;
constexpr uint32_t kSlotRecord = 0x82980600;
constexpr uint32_t kLinked = 0x82980800;

// Sets up one object with an animation component, a descriptor, a slot record and a linked motion
// record, and runs each handler against them. A test compares the returned node with AfterArgs(n)
// to see how many arguments were consumed, reads the record bytes back, and checks the errors
// raised. The last of these matters because the handlers differ: some pass over an index they do
// not serve in silence, others consume the argument and raise error 40.
class ObjectComponentProceduresTest : public MotionProcedureTest {
 protected:
  void SetUp() override {
    MotionProcedureTest::SetUp();
    PlantU32(kObject, kAnimation);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 20, kSlotRecord);
    PlantU32(kMotion + 328, kLinked);
    // The double only records the node and value it is given, so no linked record changes through
    // it.
    RegisterDouble<void(uint32_t, uint32_t)>(kSetMotionCarrier, [this](uint32_t node, uint32_t v) {
      Add("carrier " + N(node) + " " + N(v));
    });
  }
  // The error list grows over the whole test, so a table-driven test notes its size before a case
  // and compares only what was added after that.
  std::vector<uint16_t> NewErrors(size_t before) const {
    return {errors().begin() + static_cast<ptrdiff_t>(before), errors().end()};
  }
};

TEST_F(ObjectComponentProceduresTest, LinkedRecordIndices) {
  PlantU32(kLinked + 4, 0x10001);
  // The argument is supplied but not consumed: these indices take none and return AfterArgs(0).
  EXPECT_EQ(Call(260, kClearMotionLinkedRecord, {IntArg(1)}), AfterArgs(0));
  // Index 260 works through the carrier function with value 0 and leaves the linked word alone;
  // index 261 clears that word itself.
  EXPECT_EQ(log_, (CallLog{"carrier " + N(kOwner) + " 0"}));
  EXPECT_EQ(ReadU32(kLinked + 4), 0x10001u);
  EXPECT_EQ(Call(261, kClearMotionLinkedRecord, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kLinked + 4), 0u);
  PlantU32(kLinked + 4, 5);
  log_.clear();
  // The neighbours of the run do nothing and, unlike in the two-bit, flag and limit handlers
  // below, raise no error.
  for (const uint32_t index : {259u, 262u})
    EXPECT_EQ(Call(index, kClearMotionLinkedRecord, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kLinked + 4), 5u);
  PlantU32(kObject + 4, 0);  // no descriptor: 260 does nothing
  Call(260, kClearMotionLinkedRecord, {});
  PlantU32(kMotionCell, 0);  // no motion record: 261 finds no linked record
  Call(261, kClearMotionLinkedRecord, {});
  EXPECT_EQ(ReadU32(kLinked + 4), 5u);
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(errors().empty());
}

TEST_F(ObjectComponentProceduresTest, RecordFieldIndices) {
  PlantU32(kDescriptor + 32, 0x0A0A);
  // A nonzero argument sets only bit 0x100, so 0x0A0A becomes 0x0B0A. Zero clears that bit alone,
  // so 0xFFFF becomes 0xFEFF.
  EXPECT_EQ(Call(350, kSetObjectRecordFields, {IntArg(3)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kDescriptor + 32), 0x0B0Au);
  PlantU32(kDescriptor + 32, 0xFFFF);
  Call(350, kSetObjectRecordFields, {IntArg(0)});
  EXPECT_EQ(ReadU32(kDescriptor + 32), 0xFEFFu);
  EXPECT_EQ(Call(351, kSetObjectRecordFields, {FloatArg(2.5f)}), AfterArgs(1));
  EXPECT_EQ(ReadFloat(kAnimation + 376), 2.5f);
  const uint32_t vector = PlantVector(kConstants, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(Call(352, kSetObjectRecordFields, {VectorArg(vector)}), AfterArgs(1));
  EXPECT_EQ(ReadFloat(kAnimation + 364), 1.0f);
  EXPECT_EQ(ReadFloat(kAnimation + 368), 2.0f);
  EXPECT_EQ(ReadFloat(kAnimation + 372), 3.0f);
  // The indices on either side of the run neither consume the argument nor raise an error, and the
  // float written before stays.
  for (const uint32_t index : {349u, 353u})
    EXPECT_EQ(Call(index, kSetObjectRecordFields, {FloatArg(9.0f)}), AfterArgs(0));
  EXPECT_EQ(ReadFloat(kAnimation + 376), 2.5f);
  EXPECT_TRUE(errors().empty());
  // An object without the records consumes the argument and writes nothing.
  PlantU32(kObject, 0);
  PlantU32(kObject + 4, 0);
  for (const uint32_t index : {350u, 351u, 352u})
    EXPECT_EQ(Call(index, kSetObjectRecordFields, {VectorArg(vector)}), AfterArgs(1));
}

// Index 350 reads the flag word before its argument is evaluated: a change the argument's
// evaluation makes is overwritten.
TEST_F(ObjectComponentProceduresTest, FlagWordIsReadBeforeTheArgument) {
  constexpr uint32_t kRewriting = 40;
  // This script function changes the flag word while the argument is being evaluated. It returns
  // first unchanged, as it takes no argument nodes of its own.
  PlantFunction(kRewriting, [this](uint32_t, uint32_t first, uint32_t result) {
    PlantU32(kDescriptor + 32, 0xF0F0);
    PlantValue(result, 1, 6);
    return first;
  });
  PlantU32(kDescriptor + 32, 0x0A0A);
  EXPECT_EQ(Call(350, kSetObjectRecordFields, {{kTypeCallFunction, kRewriting}}), AfterArgs(1));
  // The result comes from the old 0x0A0A. Reading the word after the argument would give 0xF1F0
  // instead.
  EXPECT_EQ(ReadU32(kDescriptor + 32), 0x0B0Au);
}

TEST_F(ObjectComponentProceduresTest, TwoBitFieldTable) {
  struct Case {
    uint32_t index;
    int32_t field;
    uint32_t offset;  // the state word that changes
    uint32_t before;
    uint32_t after;
    std::vector<uint16_t> errors;
  };
  // Field n covers the two bits from 2 * (n - 1). Indices 353 to 356 store 1 there, 357 to 360
  // store 2 and 361 to 364 store 0; within each four the words are +48, +56, +52, +60. Index 359
  // with field 3 gives 2 << 4 = 0x20 in +52. The shift wraps at 64 and only the low 32 bits reach
  // the word, so field 33 acts as field 1: 0x6 loses its low two bits and becomes 0x4 | 1 = 0x5.
  const std::vector<Case> cases = {
      {353, 1, 48, 0, 0x1, {}},
      {353, 1, 48, 0x2, 0x1, {}},
      {361, 1, 48, 0x3, 0x0, {}},
      {357, 1, 48, 0x1, 0x2, {}},
      {354, 2, 56, 0, 0x4, {}},
      {358, 16, 56, 0, 0x80000000, {}},
      {362, 16, 56, 0xFFFFFFFF, 0x3FFFFFFF, {}},
      {355, 1, 52, 0, 0x1, {}},
      {359, 3, 52, 0, 0x20, {}},
      {363, 3, 52, 0x30, 0, {}},
      {356, 4, 60, 0, 0x40, {}},
      {360, 4, 60, 0, 0x80, {}},
      {364, 1, 60, 0x3, 0, {}},
      {353, 0, 48, 0x5, 0x5, {}},   // the field lands on bit 62: nothing
      {353, 17, 48, 0x5, 0x5, {}},  // bit 32: nothing
      {353, 33, 48, 0x6, 0x5, {}},  // bit 64 wraps to bit 0: as field 1
      {357, 49, 48, 0x0, 0x0, {}},  // bit 96 wraps to bit 32: nothing
      {352, 1, 48, 0x5, 0x5, {40}},
      {365, 1, 48, 0x5, 0x5, {40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " field " + std::to_string(c.field));
    // The three words that should not change hold a pattern, so a write to the wrong word shows
    // up.
    for (const uint32_t offset : {48u, 52u, 56u, 60u})
      PlantU32(kSlotRecord + offset, offset == c.offset ? c.before : 0xA5A5A5A5u);
    const size_t before = errors().size();
    EXPECT_EQ(Call(c.index, kSetTwoBitField, {IntArg(c.field)}), AfterArgs(1));
    for (const uint32_t offset : {48u, 52u, 56u, 60u})
      EXPECT_EQ(ReadU32(kSlotRecord + offset), offset == c.offset ? c.after : 0xA5A5A5A5u)
          << "+" << offset;
    EXPECT_EQ(NewErrors(before), c.errors);
  }
}

TEST_F(ObjectComponentProceduresTest, ComponentFlagTable) {
  struct Case {
    uint32_t index;
    uint32_t bit;  // 0: unserved
  };
  // The bits follow the index except that 0x10 is skipped: 369 is 0x08 and 370 is 0x20. A bit of 0
  // marks an unserved index, for which both expected values below reduce to the byte as planted.
  const std::vector<Case> cases = {{366, 0x01}, {367, 0x02}, {368, 0x04}, {369, 0x08},
                                   {370, 0x20}, {371, 0x40}, {365, 0},    {372, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    const size_t before = errors().size();
    PlantU8(kSlotRecord + 66, 0x10);
    // Only the low byte of the argument counts: 0x101 sets the bit, while 0x100 clears it although
    // the integer is not zero. Starting from 0x10 and then from 0xFF shows that the other bits are
    // kept both ways.
    EXPECT_EQ(Call(c.index, kSetComponentFlag, {IntArg(0x101)}), AfterArgs(1));
    EXPECT_EQ(ReadU8(kSlotRecord + 66), 0x10u | c.bit);
    PlantU8(kSlotRecord + 66, 0xFF);
    EXPECT_EQ(Call(c.index, kSetComponentFlag, {IntArg(0x100)}), AfterArgs(1));  // low byte 0
    EXPECT_EQ(ReadU8(kSlotRecord + 66), 0xFFu & ~c.bit);
    const std::vector<uint16_t> expected =
        c.bit == 0 ? std::vector<uint16_t>{40, 40} : std::vector<uint16_t>{};
    EXPECT_EQ(NewErrors(before), expected);
  }
}

TEST_F(ObjectComponentProceduresTest, ComponentLimitTable) {
  struct Case {
    uint32_t index;
    uint32_t value;
    uint32_t limit_offset;  // in the animation component; 0: the slot record's +64
    uint8_t counter_before;
    uint8_t counter_after;
  };
  // Setting a limit also resets the counter in the next byte once it has reached that limit: with
  // limit 5, counters 7 and 5 become 0 and 4 stays. The counter compares as a signed byte, so 0x80
  // is -128 and is kept. Index 372 has no counter and stores the low byte of 0x109, which is 9.
  const std::vector<Case> cases = {
      {372, 0x109, 0, 0, 0},       {373, 5, 342, 7, 0},   {373, 5, 342, 5, 0},
      {373, 5, 342, 4, 4},         {373, 5, 342, 0x80, 0x80}, {374, 5, 362, 7, 0},
      {374, 5, 362, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("index " + std::to_string(c.index) + " counter " +
                 std::to_string(c.counter_before));
    if (c.limit_offset != 0) PlantU8(kAnimation + c.limit_offset + 1, c.counter_before);
    EXPECT_EQ(Call(c.index, kSetComponentLimit, {IntArg(static_cast<int32_t>(c.value))}),
              AfterArgs(1));
    if (c.limit_offset == 0) {
      EXPECT_EQ(ReadU8(kSlotRecord + 64), c.value & 0xFF);
    } else {
      EXPECT_EQ(ReadU8(kAnimation + c.limit_offset), c.value & 0xFF);
      EXPECT_EQ(ReadU8(kAnimation + c.limit_offset + 1), c.counter_after);
    }
  }
  EXPECT_TRUE(errors().empty());
  // Indices 371 and 375 lie just outside the run: they consume the argument, raise error 40 and
  // leave the planted 1 in place.
  for (const uint32_t index : {371u, 375u}) {
    PlantU8(kSlotRecord + 64, 1);
    EXPECT_EQ(Call(index, kSetComponentLimit, {IntArg(9)}), AfterArgs(1));
    EXPECT_EQ(ReadU8(kSlotRecord + 64), 1u);
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{40, 40}));
}

}  // namespace
