// The vector family's interpreter services: table handlers, flags and counts (bounded by their
// tables), field reads and writes by value kind with their conversions, value conversions, slot
// kinds, variable value types, word readers, empty routines and the candidate key ordering.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/vectors/vectors_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vec = tavo::script::vectors;

// Rows are 12 bytes: the conversion's index, the reader's address at +4 and the writer's at +8.
// PlantKind fills them in this order.
constexpr uint32_t kKinds = 0x8283CC40;
// Also 12-byte rows: a value type, the routine run after a read at +4 and the one run before a
// write at +8.
constexpr uint32_t kConversions = 0x8283CD30;
constexpr uint32_t kRecord = 0x82980000;

// Guest memory is planted and compared as 32-bit words, so a float is given by its bit pattern.
constexpr uint32_t F(float f) {
  return std::bit_cast<uint32_t>(f);
}

using TableServicesTest = ScriptInterpreterTest;

TEST_F(TableServicesTest, HandlersFlagsAndCountsOfTheTables) {
  // Each index planted here is the last its table holds, one less than the count expected below:
  // 177 of 178 conditions, 36 of 37, 28 of 29 and 12 of 13. A bound that is one too tight fails
  // here.
  PlantU32(kConditionTable + 8 * 177, 0x82400010);
  PlantU8(kConditionTable + 8 * 177 + 4, 0x5A);
  PlantU32(kTableA + 4 * 36, 0x82400020);
  PlantU32(kTableB + 4 * 28, 0x82400030);
  // One 20-byte row serves two getters: the statement handler is its first word and the external
  // call address the word at +4.
  PlantU32(kActionTable + 20 * 12, 0x82400040);
  PlantU32(kActionTable + 20 * 12 + 4, 0x82400050);
  EXPECT_EQ(vec::kGetConditionHandler(177), 0x82400010u);
  EXPECT_EQ(vec::kGetConditionFlags(177), 0x5Au);
  EXPECT_EQ(vec::kGetOperatorHandlerA(36), 0x82400020u);
  EXPECT_EQ(vec::kGetOperatorHandlerB(28), 0x82400030u);
  EXPECT_EQ(vec::kGetStatementHandler(12), 0x82400040u);
  EXPECT_EQ(vec::kGetExternalCallAddress(12), 0x82400050u);
  EXPECT_EQ(vec::kGetExternalCallSignature(2), 0x8283CB10u);
  EXPECT_EQ(vec::kGetConditionCount(), 178u);
  EXPECT_EQ(vec::kGetOperatorCountA(), 37u);
  EXPECT_EQ(vec::kGetPlainFunctionCount(), 29u);
  EXPECT_EQ(vec::kGetExternalCallCount(), 13u);
}

// An index taken from a compiled script never reads past its table.
TEST_F(TableServicesTest, IndexesPastTheTablesAnswerZero) {
  // Nonzero words just past the end make a missing bound visible: an unchecked read would answer
  // the planted address instead of 0.
  PlantU32(kConditionTable + 8 * 178, 0x82400010);  // the next table's first words
  PlantU32(kTableA + 4 * 37, 0x82400020);
  EXPECT_EQ(vec::kGetConditionHandler(178), 0u);
  EXPECT_EQ(vec::kGetConditionFlags(178), 0u);
  EXPECT_EQ(vec::kGetOperatorHandlerA(37), 0u);
  EXPECT_EQ(vec::kGetOperatorHandlerB(29), 0u);
  EXPECT_EQ(vec::kGetStatementHandler(13), 0u);
  // In 32-bit arithmetic 20 * 0xFFFFFFFF wraps to 20 bytes before the table, so the index itself
  // has to be checked, not the computed address.
  EXPECT_EQ(vec::kGetExternalCallAddress(0xFFFFFFFF), 0u);
  EXPECT_EQ(vec::kGetExternalCallSignature(13), 0u);
}

// Plants rows of the kind and conversion tables in guest memory, with doubles as readers and
// writers. The doubles log what they were called with, so a test can tell whether a call happened
// and what the value held at that moment.
class ValueKindTest : public ScriptInterpreterTest {
 protected:
  // Kind k reads through a double that stores (word, type) and answers result; conversion c.
  void PlantKind(uint32_t kind, uint32_t conversion, uint32_t result) {
    // A new address for each double lets one test plant several kinds side by side.
    const uint32_t reader = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        reader, [this, result](uint32_t source, uint32_t value) {
          sources_.push_back(source);
          EXPECT_EQ(ReadU32(value + 12), 0u);  // cleared before the read
          EXPECT_EQ(ReadU32(value + 4), 0u);
          PlantU32(value, 7);
          PlantU32(value + 12, 6);
          return result;
        });
    const uint32_t writer = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        writer, [this, result](uint32_t destination, uint32_t value) {
          // The word is copied during the call, so written_ shows whether the conversion had
          // already run.
          sources_.push_back(destination);
          written_.push_back(ReadU32(value));
          return result;
        });
    PlantU32(kKinds + 12 * kind, conversion);
    PlantU32(kKinds + 12 * kind + 4, reader);
    PlantU32(kKinds + 12 * kind + 8, writer);
  }

  void PlantConversion(uint32_t index, uint32_t value_type, uint32_t after, uint32_t before) {
    PlantU32(kConversions + 12 * index, value_type);
    PlantU32(kConversions + 12 * index + 4, after);
    PlantU32(kConversions + 12 * index + 8, before);
  }

  // Holds the sources of reads and the destinations of writes alike; if it is empty, neither
  // double has run.
  std::vector<uint32_t> sources_;
  std::vector<uint32_t> written_;
};

TEST_F(ValueKindTest, ReadsClearTheValueAndConvertAfterASuccessfulRead) {
  PlantConversion(1, 8, 0x8226D7E0, 0x8226D8D0);  // to float, to integer
  PlantKind(4, 1, 1);
  // All four words start nonzero, otherwise the reader's checks for cleared words would prove
  // nothing.
  PlantValue(kValue, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD);
  EXPECT_EQ(vec::kReadValueOfKind(4, kOwner, kValue), 1u);
  // The reader stored 7 with type 6; the routine after the read turned that into 7.0f with type 8.
  EXPECT_EQ(ValueFloat(0), 7.0f);  // converted after the read
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(sources_, std::vector<uint32_t>{kOwner});
  // Kind 5 shares conversion 1 with kind 4, so only the result 2 can explain why the value stays 7
  // with type 6.
  PlantKind(5, 1, 2);  // a result other than 1: no conversion
  EXPECT_EQ(vec::kReadValueOfKind(5, kOwner, kValue), 2u);
  EXPECT_EQ(ValueWord(0), 7u);
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(ValueKindTest, WritesConvertBeforeTheWrite) {
  PlantConversion(2, 6, 0x8226D7D0, 0x8226D8D0);
  PlantKind(6, 2, 1);
  PlantValue(kValue, F(-2.9f), 8);
  EXPECT_EQ(vec::kWriteValueOfKind(6, kOwner, kValue), 1u);
  // The writer saw -2, not the bits of -2.9f: the conversion truncates toward zero and runs first.
  EXPECT_EQ(written_, std::vector<uint32_t>{static_cast<uint32_t>(-2)});
  // The conversion works in place, so the caller's value is still an integer after the write.
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(ValueKindTest, KindsOrConversionsPastTheTablesCannotBeReadOrWritten) {
  PlantKind(7, 5, 1);  // conversion 5: past the five conversions
  PlantValue(kValue, 0xAAAA, 9);
  EXPECT_EQ(vec::kReadValueOfKind(7, kOwner, kValue), 0u);
  EXPECT_EQ(vec::kWriteValueOfKind(7, kOwner, kValue), 0u);
  EXPECT_EQ(vec::kReadValueOfKind(20, kOwner, kValue), 0u);
  EXPECT_EQ(vec::kWriteValueOfKind(0xFFFF, kOwner, kValue), 0u);
  // Row 9 has a reader and a writer, so the refusal comes from the object address of 0.
  PlantKind(9, 0, 1);
  EXPECT_EQ(vec::kReadValueOfKind(9, 0, kValue), 0u);  // no object
  EXPECT_EQ(vec::kWriteValueOfKind(9, 0, kValue), 0u);
  PlantU32(kKinds + 12 * 8, 0);  // no reader or writer
  PlantU32(kKinds + 12 * 8 + 4, 0);
  PlantU32(kKinds + 12 * 8 + 8, 0);
  EXPECT_EQ(vec::kReadValueOfKind(8, kOwner, kValue), 0u);
  EXPECT_EQ(vec::kWriteValueOfKind(8, kOwner, kValue), 0u);
  // Each refusal comes before the reader or writer is called, not after a call whose result is
  // dropped.
  EXPECT_TRUE(sources_.empty());
}

TEST_F(TableServicesTest, ConversionsOfAValue) {
  struct Case {
    uint32_t entry;
    uint32_t word, type;
    uint32_t want_word, want_type;
  };
  // To integer, values truncate toward zero and saturate: 3.0e9 is above 2147483647 and gives
  // 0x7FFFFFFF, while a NaN gives 0x80000000. A value already of the wanted type stays as it is,
  // and the last two entries leave any value unchanged.
  const Case cases[] = {
      {0x8226D7E0, static_cast<uint32_t>(-3), 6, F(-3.0f), 8},
      {0x8226D898, 5, 36, F(5.0f), 8},
      {0x8226D7E0, F(2.5f), 8, F(2.5f), 8},
      {0x8226D8D0, F(2.9f), 8, 2, 6},
      {0x8226D8D0, F(-2.9f), 8, static_cast<uint32_t>(-2), 6},
      {0x8226D8D0, F(3.0e9f), 8, 0x7FFFFFFF, 6},
      {0x8226D8D0, F(-3.0e9f), 8, 0x80000000, 6},
      {0x8226D8D0, 0x7FC00000, 8, 0x80000000, 6},
      {0x8226D8D0, 77, 6, 77, 6},
      {0x8226D7D0, F(2.5f), 8, F(2.5f), 8},
      {0x8226D888, 9, 6, 9, 6},
  };
  for (const Case& c : cases) {
    PlantValue(kValue, c.word, c.type, 0x1111, 0x2222);
    vdk::guest::Call<void(uint32_t)>(c.entry, kValue);
    EXPECT_EQ(ValueWord(0), c.want_word) << std::hex << c.entry;
    EXPECT_EQ(ValueType(), c.want_type) << std::hex << c.entry;
    // Only the first word and the type may change; the second word keeps its planted mark.
    EXPECT_EQ(ValueWord(1), 0x1111u);
  }
}

TEST_F(TableServicesTest, ClampedConversionUsesTheInterpretersRule) {
  PlantFloat(0x82015158, -1000.0f);
  PlantFloat(0x8201515C, 1000.0f);
  PlantValue(kValue, F(2.75f), 8);
  vec::kConvertToIntegerClamped(kValue);
  EXPECT_EQ(ValueWord(0), 2u);
  // 5000 would fit an integer, but it lies above the planted limit of 1000 and answers the largest
  // integer, not 1000.
  PlantValue(kValue, F(5000.0f), 8);
  vec::kConvertToIntegerClamped(kValue);
  EXPECT_EQ(ValueWord(0), 0x7FFFFFFFu);
  EXPECT_EQ(ValueType(), 6u);
}

TEST_F(TableServicesTest, SlotKindsAndVariableValueTypes) {
  // Codes are two bytes apart: code 0 is at 0x8283C424 and code 2 at 0x8283C428, so index 4 would
  // land on 0x8283C42C.
  PlantU16(0x8283C424, 0x1111);
  PlantU16(0x8283C428, 0x3333);
  PlantU16(0x8283C42C, 0x4444);  // the slot type table's first bytes: past the four codes
  PlantU32(0x8283C42C + 8, 0x0000002A);
  // Row 34 is the last of these 12-byte rows; 35 answers 0.
  PlantU32(0x8283C280 + 12 * 34, 42);
  EXPECT_EQ(vec::kGetSlotKind0(), 0u);
  EXPECT_EQ(vec::kGetSlotKind4(), 4u);
  EXPECT_EQ(vec::kGetSlotKindCode(0), 0x1111u);
  // 0x102 & 0xFF is 2, hence the third code.
  EXPECT_EQ(vec::kGetSlotKindCode(0x102), 0x3333u);  // the kind's low byte
  EXPECT_EQ(vec::kGetSlotKindCode(4), 0u);
  EXPECT_EQ(vec::GetSlotKindWord(vec::GetDefaultSlotKind()), 0x2Au);
  EXPECT_EQ(vec::GetSlotKindWord(5), 0u);
  EXPECT_EQ(vec::GetKindThree(), 3u);
  EXPECT_EQ(vec::kGetVariableValueType(34), 42u);
  EXPECT_EQ(vec::kGetVariableValueType(35), 0u);
}

TEST_F(TableServicesTest, WordReadersAtEachEntry) {
  // Word k holds 0xA0 + k, so a result names the offset it was read from: 0xA9 is word 9, at +36.
  for (uint32_t k = 0; k < 16; ++k)
    PlantU32(kRecord + 4 * k, 0xA0 + k);
  // The link points into the same record, at word 8, which is why the linked word 0 is 0xA8.
  PlantU32(kRecord + 4, kRecord + 0x20);  // the linked record
  struct Case {
    uint32_t entry, word;
  };
  const Case cases[] = {{0x8226B640, 0xA0},           {0x8226B648, 0xA0},
                        {0x82269118, kRecord + 0x20}, {0x8226B638, kRecord + 0x20},
                        {0x8226B678, kRecord + 0x20}, {0x8226B630, 0xA4}};
  for (const Case& c : cases) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(c.entry, kRecord), c.word)
        << std::hex << c.entry;
  }
  // These lie at +80 and +88 of the record, past the 64 bytes filled above, so they need planting.
  PlantU32(kRecord + 0x20 + 48, 0x48);
  PlantU32(kRecord + 0x20 + 56, 0x56);
  EXPECT_EQ(vec::GetWordAt36(kRecord), 0xA9u);
  EXPECT_EQ(vec::GetLinkedWord0(kRecord), 0xA8u);
  EXPECT_EQ(vec::GetLinkedWord48(kRecord), 0x48u);
  EXPECT_EQ(vec::GetLinkedWord56(kRecord), 0x56u);
  EXPECT_EQ(vec::ReturnSecondArgument(kOwner, kNodes + 8), kNodes + 8);
}

TEST_F(TableServicesTest, EmptyRoutinesChangeNoRegister) {
  // The last two entries also serve as conversions that leave a value alone.
  for (const uint32_t entry : {0x8226DC80u, 0x822690CCu, 0x8226D7D0u, 0x8226D888u}) {
    // r3 carries the first argument and the result, so a routine that returned anything would
    // disturb it.
    ctx().r3.u64 = 0x1234;
    ctx().r4.u64 = 0x5678;
    CallRaw(entry);
    EXPECT_EQ(ctx().r3.u64, 0x1234u) << std::hex << entry;
    EXPECT_EQ(ctx().r4.u64, 0x5678u) << std::hex << entry;
  }
}

TEST_F(TableServicesTest, CandidateKeysSortAscendingWithNaNsLast) {
  const float nan = std::nanf("");
  struct Case {
    float a, b;
    int32_t order;
  };
  // A NaN on either side answers 1, and the two zeros compare equal despite their different bits.
  const Case cases[] = {{1, 2, -1},  {2, 1, 1},     {2, 2, 0},       {nan, 1, 1},
                        {1, nan, 1}, {nan, nan, 1}, {-0.0f, 0.0f, 0}};
  for (const Case& c : cases) {
    // The key is the float at +12 of each record.
    PlantFloat(kRecord + 12, c.a);
    PlantFloat(kRecord + 0x40 + 12, c.b);
    EXPECT_EQ(vec::kCompareCandidateKeys(kRecord, kRecord + 0x40), c.order) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace tavo::test::script
