// Object counter procedures run from assembled nodes through the image's
// procedure table, on the object layer's byte setters; and the record accessors
// the image's tables reach.
//   Game object +4: its state record, whose bytes +29 counter, +30 maximum, +31
//   ceiling, +52 and +53 the reset values. Scene node: +32 local, +36 global
//   transform, +40 stamp, +44 word, +48 flags, +72 float; global stamp
//   0x82CA6588; shared float 0x82837EE8.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeCallFunction;
using tavo::test::script::ObjectArg;

// Procedures 0 to 5 share this handler and 6 to 10 share the next one. Each handler tells its
// procedures apart by the index in the call node, so a call needs a matching pair of index and
// handler.
constexpr uint32_t kCounterProcedures = 0x8223BDF8;
constexpr uint32_t kMaximumProcedures = 0x8223BEE0;
constexpr uint32_t kGame = 0x82960000;
constexpr uint32_t kStateRecord = 0x82960100;
// An index in the function table, for the planted function that stands as an amount argument. It
// is separate from procedure 5, which the tests call by its literal number.
constexpr uint32_t kCounterIndex = 5;

// One call with the record's bytes before and after it. The ceiling and the reset maximum have no
// "after" field because every case expects them unchanged.
struct CounterCase {
  const char *name;
  uint32_t index;
  bool with_amount;
  // Read when with_amount is true; the other rows fill it with IntArg(0), which is never passed.
  ArgNode amount;
  uint8_t value, maximum, ceiling, reset_value, reset_maximum; // before
  uint8_t value_after, maximum_after, reset_value_after;
};

class CounterFixture : public BuiltinCallTest {
protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kGame + 4, kStateRecord);
    LiveObject(0, kGame);
    // The 64 zeroed bytes reach past +53, the highest byte these tests use.
    PlantBytes(kStateRecord, std::vector<uint8_t>(64, 0));
  }
  void PlantCounter(uint8_t value, uint8_t maximum, uint8_t ceiling,
                    uint8_t reset_value, uint8_t reset_maximum) {
    PlantU8(kStateRecord + 29, value);
    PlantU8(kStateRecord + 30, maximum);
    PlantU8(kStateRecord + 31, ceiling);
    PlantU8(kStateRecord + 52, reset_value);
    PlantU8(kStateRecord + 53, reset_maximum);
  }
};

class ObjectCounterTest : public CounterFixture,
                          public ::testing::WithParamInterface<CounterCase> {};

TEST_P(ObjectCounterTest, ChangesTheCounterBytesAndReturnsAfterItsArguments) {
  const CounterCase &c = GetParam();
  PlantCounter(c.value, c.maximum, c.ceiling, c.reset_value, c.reset_maximum);
  const uint32_t handler =
      c.index <= 5 ? kCounterProcedures : kMaximumProcedures;
  const uint32_t next =
      c.with_amount
          ? CallProcedure(c.index, handler, {ObjectArg(kGame), c.amount})
          : CallProcedure(c.index, handler, {ObjectArg(kGame)});
  // The handler answers the node after the last argument it consumed, so a call with an amount
  // must end one node further on than a call with the object alone.
  EXPECT_EQ(next, AfterArgs(c.with_amount ? 2 : 1));
  EXPECT_EQ(ReadU8(kStateRecord + 29), c.value_after);
  // A new maximum does not always pull the counter down. SetMaximum to 4 and ResetMaximum to 5
  // both leave a counter of 6 above it, while SubtractFromMaximum takes 8 - 5 = 3 and lowers the
  // counter from 6 to 3. AddToMaximumLimited stops 8 + 10 at the ceiling, 12.
  EXPECT_EQ(ReadU8(kStateRecord + 30), c.maximum_after);
  EXPECT_EQ(ReadU8(kStateRecord + 31), c.ceiling);
  EXPECT_EQ(ReadU8(kStateRecord + 52), c.reset_value_after);
  EXPECT_EQ(ReadU8(kStateRecord + 53), c.reset_maximum);
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(ValueWord(0), 0u);
}

// Set procedures keep the low byte of the payload word and ignore the maximum: 300 is 0x12C and
// stores 44, -1 stores 255, and 20 stays above a maximum of 8. The reset value takes raw bits too,
// so 1.0f (0x3F800000) stores 0 and 261 (0x105) stores 5. Adding converts instead, cutting the
// amount toward zero before the sum: 1 plus -0.5 stays 1, where cutting the sum 0.5 would give 0.
// Sums stop at the maximum (5 + 10 gives 8) and differences at 0 (5 - 7 gives 0).
INSTANTIATE_TEST_SUITE_P(
    Counters, ObjectCounterTest,
    ::testing::Values(
        CounterCase{"SetLowByte", 0, true, IntArg(300), 1, 8, 9, 0, 0, 44, 8,
                    0},
        CounterCase{"SetMinusOne", 0, true, IntArg(-1), 1, 8, 9, 0, 0, 255, 8,
                    0},
        CounterCase{"SetPastMaximum", 0, true, IntArg(20), 1, 8, 9, 0, 0, 20, 8,
                    0},
        CounterCase{"ResetValueRawBits", 1, true, FloatArg(1.0f), 1, 8, 9, 6, 0,
                    1, 8, 0},
        CounterCase{"ResetValueInteger", 1, true, IntArg(261), 1, 8, 9, 6, 0, 1,
                    8, 5},
        CounterCase{"Reset", 2, false, IntArg(0), 1, 8, 9, 6, 0, 6, 8, 6},
        CounterCase{"Fill", 3, false, IntArg(0), 1, 8, 9, 0, 0, 8, 8, 0},
        CounterCase{"AddFloatTruncated", 4, true, FloatArg(2.9f), 1, 8, 9, 0, 0,
                    3, 8, 0},
        CounterCase{"AddNegativeHalf", 4, true, FloatArg(-0.5f), 1, 8, 9, 0, 0,
                    1, 8, 0},
        CounterCase{"AddLimited", 4, true, IntArg(10), 5, 8, 9, 0, 0, 8, 8, 0},
        CounterCase{"SubtractToZero", 5, true, IntArg(7), 5, 8, 9, 0, 0, 0, 8,
                    0},
        CounterCase{"SetMaximum", 6, true, IntArg(4), 6, 8, 9, 0, 0, 6, 4, 0},
        CounterCase{"ResetMaximum", 7, false, IntArg(0), 6, 8, 9, 0, 5, 6, 5,
                    0},
        CounterCase{"RaiseMaximum", 8, false, IntArg(0), 6, 8, 12, 0, 0, 6, 12,
                    0},
        CounterCase{"AddToMaximumLimited", 9, true, IntArg(10), 6, 8, 12, 0, 0,
                    6, 12, 0},
        CounterCase{"SubtractFromMaximum", 10, true, IntArg(5), 6, 8, 9, 0, 0,
                    3, 3, 0}),
    [](const ::testing::TestParamInfo<CounterCase> &param) {
      // The name becomes part of the test's name, so gtest needs it unique in the suite and free
      // of spaces and punctuation.
      return std::string(param.param.name);
    });

// Neither 11 under the counter handler nor 5 under the maximum handler matches a procedure of that
// handler. The amount is a function call, so evaluating it would show in calls.
TEST_F(CounterFixture, AHandlerUnderAnotherIndexEvaluatesOnlyTheObject) {
  int calls = 0;
  PlantFunction(kCounterIndex,
                [this, &calls](uint32_t, uint32_t first, uint32_t result) {
                  ++calls;
                  PlantValue(result, 3, 6);
                  return first;
                });
  // The bytes differ so that a branch taken by mistake shows: a fill would make the counter 8, a
  // reset 0, and raising the maximum would make it 9.
  PlantCounter(1, 8, 9, 0, 0);
  const ArgNode amount{kTypeCallFunction, kCounterIndex};
  EXPECT_EQ(CallProcedure(11, kCounterProcedures, {ObjectArg(kGame), amount}),
            AfterArgs(1));
  EXPECT_EQ(CallProcedure(5, kMaximumProcedures, {ObjectArg(kGame), amount}),
            AfterArgs(1));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ReadU8(kStateRecord + 29), 1u);
  EXPECT_EQ(ReadU8(kStateRecord + 30), 8u);
}

TEST_F(CounterFixture, NoObjectConsumesTheArgumentsAndChangesNothing) {
  // Object 0 (an empty object variable): every index consumes its arguments and reaches no
  // record (the counter bytes would be read through guest address 4).
  struct Case {
    uint32_t index;
    uint32_t handler;
    bool amount;
  };
  const Case cases[] = {{0, kCounterProcedures, true},  {1, kCounterProcedures, true},
                        {2, kCounterProcedures, false}, {3, kCounterProcedures, false},
                        {4, kCounterProcedures, true},  {5, kCounterProcedures, true},
                        {6, kMaximumProcedures, true},  {7, kMaximumProcedures, false},
                        {8, kMaximumProcedures, false}, {9, kMaximumProcedures, true},
                        {10, kMaximumProcedures, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const uint32_t next = c.amount
                              ? CallProcedure(c.index, c.handler, {ObjectArg(0), IntArg(3)})
                              : CallProcedure(c.index, c.handler, {ObjectArg(0)});
    // An answer one node short would leave the amount to be taken as the next node of the list.
    EXPECT_EQ(next, AfterArgs(c.amount ? 2 : 1));
  }
}

// ---- Record accessors
// ------------------------------------------------------------------------------

class RecordAccessorTest : public BuiltinCallTest {
protected:
  static constexpr uint32_t kRecord = 0x82962000;
  static constexpr uint32_t kStamp = 0x82CA6588;
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantBytes(kRecord, std::vector<uint8_t>(400, 0));
  }
  uint32_t Read(uint32_t address) {
    return vdk::guest::Call<uint32_t(uint32_t)>(address, kRecord);
  }
  // Passes the full 32-bit value, so narrowing to a byte is left to the accessor under test.
  void Write(uint32_t address, uint32_t value) {
    vdk::guest::Call<void(uint32_t, uint32_t)>(address, kRecord, value);
  }
};

TEST_F(RecordAccessorTest, WordReadersAnswerTheirFields) {
  struct Case {
    uint32_t accessor;
    uint32_t offset;
  };
  for (const Case c :
       {Case{0x82243FE8, 0}, Case{0x82243FF0, 4}, Case{0x82244000, 32},
        Case{0x82243FF8, 36}, Case{0x82244008, 44}, Case{0x82244020, 48}}) {
    // The planted word carries its own offset, for example 0x11000024 at +36, so an accessor that
    // reads a neighbouring field gives a different answer.
    PlantU32(kRecord + c.offset, 0x11000000 + c.offset);
    EXPECT_EQ(Read(c.accessor), 0x11000000 + c.offset)
        << std::hex << c.accessor;
  }
}

TEST_F(RecordAccessorTest, WritersStoreTheirFields) {
  Write(0x82244010, 0xDEADBEEF);
  EXPECT_EQ(ReadU32(kRecord + 44), 0xDEADBEEFu);
  Write(0x82244018, 0x0000000C);
  EXPECT_EQ(ReadU32(kRecord + 48), 0x0000000Cu);
  // Uses the flag word written just above. The answer is the masked bit itself, 4, and not a 0 or
  // 1 truth value.
  EXPECT_EQ(Read(0x82244028), 4u); // the flag word 0x0C AND 4
  // A byte store at +40: of 0x1234 only 0x34 is kept. The stamp test below uses the same offset as
  // a whole word.
  Write(0x82244088, 0x1234);
  EXPECT_EQ(ReadU8(kRecord + 40), 0x34u);
  Write(0x82244090, 0x1277);
  EXPECT_EQ(ReadU8(kRecord + 28), 0x77u);
  Write(0x822440C8, 0x0101);
  EXPECT_EQ(ReadU8(kRecord + 347), 0x01u);
  // Takes no value: the accessor itself stores the 1.
  vdk::guest::Call<void(uint32_t)>(0x822440B8, kRecord);
  EXPECT_EQ(ReadU8(kRecord + 340), 1u);
  vdk::guest::Call<void(uint32_t, float)>(0x82244070, kRecord, 0.1);
  EXPECT_EQ(ReadU32(kRecord + 72), std::bit_cast<uint32_t>(0.1f));
  // The record argument is 0 because this setter writes the shared float at its fixed address, not
  // a field of a record.
  vdk::guest::Call<void(uint32_t, float)>(0x82244078, 0, 2.5);
  EXPECT_EQ(ReadFloat(0x82837EE8), 2.5f);
}

TEST_F(RecordAccessorTest, StampsAreCurrentWhenEqualToTheGlobalOrPinned) {
  PlantU32(kStamp, 41);
  PlantU32(kRecord + 40, 40);
  EXPECT_EQ(Read(0x82244038), 0u);
  // Copies the global stamp into the record, turning the stale 40 into 41.
  vdk::guest::Call<void(uint32_t)>(0x82244060, kRecord);
  EXPECT_EQ(ReadU32(kRecord + 40), 41u);
  EXPECT_EQ(Read(0x82244038), 1u);
  // All bits set is the pinned stamp: it counts as current although the global is still 41.
  PlantU32(kRecord + 40, 0xFFFFFFFF);
  EXPECT_EQ(Read(0x82244038), 1u);
}

TEST_F(RecordAccessorTest, FieldAddressesOfTheFirstRecord) {
  // Two loads lead to the answer: the word at +4 gives the first record, here placed inside the
  // same buffer at +200, and that record's first word gives the base. The accessors add 364 or 376
  // and return the address, 0x8297016C or 0x82970178, without the test planting anything there.
  PlantU32(kRecord + 4, kRecord + 200);
  PlantU32(kRecord + 200, 0x82970000);
  EXPECT_EQ(Read(0x82244098), 0x82970000u + 364);
  EXPECT_EQ(Read(0x822440A8), 0x82970000u + 376);
}

} // namespace
