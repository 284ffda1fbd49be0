// The named record and front-end query built-ins run from assembled nodes through the image's
// function table, over planted script variables (list head, tail, count at 0x82BF7680; a
// variable +0 next, +0xC name, +0x10 flags with 0x10 kept, +0x11 count, +0x14 value) and the
// progress table (ten 8-byte entries, count then score, at 0x82BF7A00).

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kValue;
using tavo::test::script::TextArg;

constexpr uint32_t kNamedRecord = 0x82258AB8;
constexpr uint32_t kFrontEndQuery = 0x82257280;
constexpr uint32_t kList = 0x82BF7680;
constexpr uint32_t kNode = 0x82F00000;
constexpr uint32_t kElements = 0x82F00100;  // three words
constexpr uint32_t kName = 0x82F00200;
constexpr uint32_t kAsked = 0x82F00300;
constexpr uint32_t kTable = 0x82BF7A00;

class NamedRecordTest : public BuiltinCallTest {
 protected:
  // One variable "Key" of 32-bit words, count elements, on the list.
  void PlantRecord(uint8_t flags, uint8_t count) {
    PlantString(kName, "Key");
    // The tests ask with this spelling, so a hit also shows that the name is matched without
    // regard to case.
    PlantString(kAsked, "KEY");
    PlantU32(kNode, 0);
    PlantU32(kNode + 4, 0);
    PlantU32(kNode + 8, kList);
    PlantU32(kNode + 12, kName);
    PlantU8(kNode + 16, flags);
    PlantU8(kNode + 17, count);
    // A single element sits in the value word itself; with more, that word holds the address of
    // the elements.
    PlantU32(kNode + 20, count == 1 ? 41 : kElements);
    PlantU32(kElements, 40);
    PlantU32(kElements + 4, 41);
    PlantU32(kElements + 8, 42);
    PlantU32(kList, kNode);
    PlantU32(kList + 4, kNode);
    PlantU32(kList + 8, 1);
  }
  // A stale answer that no case expects as a result: finding 0xDEAD and type 99 after a call means
  // nothing was written.
  void Preset() {
    PlantU32(kValue, 0xDEAD);
    PlantU32(kValue + 12, 99);
  }
};

TEST_F(NamedRecordTest, ReadOnceReleasesTheRecordUnlessItIsKept) {
  // 3 and 0x13 differ only in the 0x10 bit, so that bit alone decides whether the second read
  // still finds the record.
  for (const uint8_t flags : {uint8_t{3}, uint8_t{3 | 0x10}}) {
    SCOPED_TRACE(int{flags});
    PlantRecord(flags, 1);
    Preset();
    EXPECT_EQ(CallFunction(128, kNamedRecord, {TextArg(kAsked)}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), 41u);
    EXPECT_EQ(ValueType(), 6u);
    Preset();
    // A miss consumes the name argument just as a hit does.
    EXPECT_EQ(CallFunction(128, kNamedRecord, {TextArg(kAsked)}), AfterArgs(1));
    const bool kept = (flags & 0x10) != 0;
    EXPECT_EQ(ValueWord(0), kept ? 41u : 0xDEADu);
    EXPECT_EQ(ValueType(), kept ? 6u : 99u);
    EXPECT_EQ(ReadU32(kList), kept ? kNode : 0u);
  }
}

TEST_F(NamedRecordTest, ElementNIsReadAndKeptAndAFloatNTruncates) {
  PlantRecord(3, 3);
  struct Case {
    tavo::test::script::ArgNode n;
    uint32_t word;
    uint32_t type;
  };
  // Truncation is toward zero: 1.9 picks element 1 (41) and -0.5 element 0 (40), where rounding
  // down would give -1 and no answer. 3 equals the count and -1 is negative, so both write
  // nothing.
  const Case cases[] = {
      {FloatArg(1.9f), 41, 6}, {IntArg(2), 42, 6},      {FloatArg(0.0f), 40, 6},
      {IntArg(3), 0xDEAD, 99}, {IntArg(-1), 0xDEAD, 99}, {FloatArg(-0.5f), 40, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n.payload);
    Preset();
    EXPECT_EQ(CallFunction(129, kNamedRecord, {TextArg(kAsked), c.n}), AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.word);
    EXPECT_EQ(ValueType(), c.type);
  }
  EXPECT_EQ(ReadU32(kList), kNode);  // never released
}

TEST_F(NamedRecordTest, StorageStateTakesNoArgumentAndOtherIndicesWriteNothing) {
  PlantRecord(3, 1);
  Preset();
  // The name is passed but not consumed, and the answer is a written zero of type 6.
  EXPECT_EQ(CallFunction(130, kNamedRecord, {TextArg(kAsked)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  Preset();
  EXPECT_EQ(CallFunction(131, kNamedRecord, {TextArg(kAsked), IntArg(0)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
  EXPECT_EQ(ValueType(), 99u);
  EXPECT_EQ(ReadU32(kList), kNode);
}

TEST_F(NamedRecordTest, AForgedNameIsNoRecord) {
  PlantRecord(3, 1);
  PlantU32(kNode + 12, 0x9F000000);  // the record's name outside guest memory
  Preset();
  EXPECT_EQ(CallFunction(128, kNamedRecord, {TextArg(kAsked)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
  EXPECT_EQ(ReadU32(kList), kNode);
  Preset();
  // The record's name is still bad here, and now the asked name is too; both arguments are
  // consumed all the same.
  EXPECT_EQ(CallFunction(129, kNamedRecord, {TextArg(0x9F000000), IntArg(0)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
}

TEST_F(NamedRecordTest, ALoopingListEndsTheSearch) {
  PlantRecord(3, 1);
  // No name matches and the chain never reaches 0, so the search has to stop on its own for this
  // call to return.
  PlantU32(kNode, kNode);  // the record is its own successor
  PlantString(0x82F00400, "other");
  Preset();
  EXPECT_EQ(CallFunction(128, kNamedRecord, {TextArg(0x82F00400)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0xDEADu);
  EXPECT_EQ(ReadU32(kList), kNode);
}

TEST_F(NamedRecordTest, FrontEndQueryAnswersAScoreACountOrZero) {
  for (uint32_t i = 0; i < 10; ++i) {
    PlantU32(kTable + 8 * i, 200 + i);
    PlantU32(kTable + 8 * i + 4, 10 * i);  // scores 10..90 sum to 450
  }
  // The word just past the ten entries: index 439 with 10 would answer 0xBAD if it read on.
  PlantU32(kTable + 80, 0xBAD);
  struct Case {
    uint32_t index;
    tavo::test::script::ArgNode v;
    uint32_t answer;
  };
  // 438 with 0 answers the sum of the scores; entry 0's own score is 0, so 450 cannot be that. The
  // float 1.0 counts as its bits, 0x3F800000, far past ten entries, and so answers 0.
  const Case cases[] = {
      {438, IntArg(0), 450}, {438, IntArg(7), 70},  {438, IntArg(10), 0},
      {439, IntArg(2), 202}, {439, IntArg(10), 0},  {439, FloatArg(1.0f), 0},  // word 0 is used
      {437, IntArg(2), 0},   {440, IntArg(2), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.v.payload);
    Preset();
    EXPECT_EQ(CallFunction(c.index, kFrontEndQuery, {c.v}), AfterArgs(1));
    EXPECT_EQ(ValueWord(0), c.answer);
    EXPECT_EQ(ValueType(), 6u);
  }
}

}  // namespace
