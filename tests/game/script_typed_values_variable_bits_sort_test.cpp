// The variable bit, record byte and array sort procedures, run from assembled nodes through the
// procedure table: the bit setter against doubles of the variable read and write, the byte
// setters on a planted target's record (+4 of its game object), and the sort on a planted array
// variable of the owner through the interpreter's own variable lookup and the runtime's qsort.

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::kTypeVariable;

// These are guest addresses of the procedures; each is passed to CallProcedure with a procedure
// index, and one address can serve several indices that behave differently, as 385 and 386 do for
// the bit setter.
constexpr uint32_t kSetVariableBit = 0x8224C090;
constexpr uint32_t kSetByte28 = 0x8224CDD0;
constexpr uint32_t kSetByte55 = 0x8224D288;
constexpr uint32_t kSetBytes42 = 0x8224D300;
constexpr uint32_t kSort = 0x8224D1A0;

// Plants two game objects, the owner and another, each with its own record to write into, and
// gives the owner one array variable. The setter tests tell by which record changed whether the
// owner or the pending target was acted on.
class VariableBitsAndSortTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kDescriptor = 0x82958000;
  static constexpr uint32_t kOtherHandle = 0x82959000;
  static constexpr uint32_t kOtherObject = 0x82959100;
  static constexpr uint32_t kOtherDescriptor = 0x82959200;
  static constexpr uint32_t kBlock = 0x82970000;
  static constexpr uint32_t kModelCell = 0x82970010;
  static constexpr uint32_t kModel = 0x82970020;
  static constexpr uint32_t kDescriptors = 0x82970040;
  static constexpr uint32_t kStorage = 0x82970100;
  // The array header sits 0x10 into the storage, so its elements start at storage +0x18. This must
  // agree with the offset planted in the descriptor for variable 2.
  static constexpr uint32_t kArray = kStorage + 0x10;  // variable 2

  void SetUp() override {
    BuiltinCallTest::SetUp();
    // A first word of 2 marks a game object. The pending target test plants 1 here to get an owner
    // whose record must not be written.
    PlantU32(kOwner, 2);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherDescriptor);
    LiveObject(kOtherHandle, kOtherObject);
    // The owner's variables: variable 2 an array (type 24) at +0x10 of a 0x100-byte block.
    PlantU32(kHolder + 12, kBlock);
    // The model is reached through two pointers: the block names a cell, and the cell names the
    // model.
    PlantU32(kBlock, kModelCell);
    PlantU32(kBlock + 4, 0);
    PlantU32(kBlock + 8, kStorage);
    PlantU32(kModelCell, kModel);
    PlantU32(kModel, 0x82970300);
    PlantU32(kModel + 4, kDescriptors);
    // The storage size bounds the arrays: 0x18 + 4 x 58 is exactly 0x100, so 58 elements are the
    // most that fit.
    PlantU32(kModel + 8, 0x100);
    // Three variables, numbered 0 to 2, which makes 7 an unknown number in the tests below.
    PlantU8(kModel + 12, 3);
    // Descriptors are 16 bytes each, so variable 2 is at +32: first its offset in the storage,
    // then its type.
    PlantU32(kDescriptors + 32, 0x10);
    PlantU32(kDescriptors + 36, 24);
  }

  // Writes the element type at +0, the count as a byte at +4 and the elements from +8. The count
  // is cut to eight bits, so words must hold at most 255 entries. The marker after the last
  // element shows whether a sort wrote beyond the array.
  void PlantArray(uint32_t element_type, const std::vector<uint32_t>& words) {
    PlantU32(kArray, element_type);
    PlantU8(kArray + 4, static_cast<uint8_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
      PlantU32(kArray + 8 + 4 * static_cast<uint32_t>(i), words[i]);
    PlantU32(kArray + 8 + 4 * static_cast<uint32_t>(words.size()), 0xA5A5A5A5);  // past it
  }
  std::vector<uint32_t> ArrayWords(size_t n) const {
    std::vector<uint32_t> words;
    for (size_t i = 0; i < n; ++i) words.push_back(ReadU32(kArray + 8 + 4 * static_cast<uint32_t>(i)));
    return words;
  }
  // Gives the two's complement word of a signed value, so W(-1) is 0xFFFFFFFF. Sorting it before 2
  // therefore needs a signed comparison.
  static uint32_t W(int32_t v) { return static_cast<uint32_t>(v); }
  // Keeps the float's bit pattern instead of converting its value, because array elements are
  // planted and compared as raw words.
  static uint32_t Fw(float f) { return std::bit_cast<uint32_t>(f); }
};

TEST_F(VariableBitsAndSortTest, SetVariableBitChangesOneBitOfTheElementItNames) {
  struct Case {
    const char* name;
    int32_t bit_number;
    int32_t value;
    uint32_t before;
    uint32_t element;
    uint32_t after;
  };
  // Bit numbers count from 1. With n - 1, the low five bits pick the bit and the rest picks the
  // element: 33 gives 32, which is bit 0 of element 1. Number 0 gives -1, whose low five bits are
  // 31 and whose element, kept to a byte, is 255.
  const Case cases[] = {{"bit number 1: bit value 1 of element 0", 1, 1, 0, 0, 0x1},
                        {"bit number 33: bit value 1 of element 1", 33, 1, 0, 1, 0x1},
                        {"bit number 32: the top bit of element 0", 32, 1, 0, 0, 0x80000000},
                        {"bit number 0: bit 31 of element 255", 0, 1, 0, 255, 0x80000000},
                        {"a value of 2 sets", 5, 2, 0x1, 0, 0x11},
                        {"a value of 0 clears", 1, 0, 0xFF, 0, 0xFE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    // Registered again for each case because the lambda refers to this iteration's log and case.
    // It stands for the variable read and hands the element's old word back through the value
    // pointer.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822682C8, [&](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
          log.push_back("load " + std::to_string(number) + " " + std::to_string(element) + " " +
                        std::to_string(holder));
          PlantU32(value, c.before);
          return 1u;
        });
    // Logs the word to be stored and the word at +12 of the value, which the expected entry
    // requires to be 6.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [&](uint32_t number, uint32_t element, uint32_t, uint32_t value) {
          log.push_back("store " + std::to_string(number) + " " + std::to_string(element) + " " +
                        std::to_string(ReadU32(value)) + " " + std::to_string(ReadU32(value + 12)));
          return 1u;
        });
    // The variable word is 0x209 but both accessors must receive 9, so the higher bits must not
    // reach them.
    EXPECT_EQ(CallProcedure(385, kSetVariableBit,
                            {{kTypeVariable, 0x209}, IntArg(c.bit_number), IntArg(c.value)}),
              AfterArgs(3));
    const std::string e = std::to_string(c.element);
    // Comparing the whole log also fixes the order and the number of calls: one load, then one
    // store to the same element.
    EXPECT_EQ(log, (std::vector<std::string>{"load 9 " + e + " " + std::to_string(kHolder),
                                             "store 9 " + e + " " + std::to_string(c.after) + " 6"}));
  }
}

// The same procedure under index 386 must still step over its three arguments, or the script would
// go on from the wrong node.
TEST_F(VariableBitsAndSortTest, SetVariableBitAtAnotherIndexReportsFortyAfterItsArguments) {
  int calls = 0;
  // The comma expression counts the call and then returns 1. The count must stay 0, since the
  // index is refused before the variable is read.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x822682C8, [&](uint32_t, uint32_t, uint32_t, uint32_t) { return ++calls, 1u; });
  EXPECT_EQ(CallProcedure(386, kSetVariableBit, {{kTypeVariable, 1}, IntArg(1), IntArg(1)}),
            AfterArgs(3));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{40}));
  EXPECT_EQ(calls, 0);
}

TEST_F(VariableBitsAndSortTest, ByteSettersWriteTheTargetRecord) {
  PlantBytes(kDescriptor, std::vector<uint8_t>(100, 0));
  // Only the low byte is kept: 0x1AB is stored as 0xAB.
  EXPECT_EQ(CallProcedure(526, kSetByte28, {IntArg(0x1AB)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kDescriptor + 28), 0xAB);
  EXPECT_EQ(CallProcedure(527, kSetByte28, {IntArg(7)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kDescriptor + 28), 0xAB);  // only index 526 writes
  EXPECT_EQ(CallProcedure(600, kSetByte55, {IntArg(0x133)}), AfterArgs(1));
  EXPECT_EQ(ReadU8(kDescriptor + 55), 0x33);
  // The two arguments go to neighbouring bytes, and 0x1FF must not carry into +43, which gets its
  // own value 2.
  EXPECT_EQ(CallProcedure(601, kSetBytes42, {IntArg(0x1FF), IntArg(2)}), AfterArgs(2));
  EXPECT_EQ(ReadU8(kDescriptor + 42), 0xFF);
  EXPECT_EQ(ReadU8(kDescriptor + 43), 0x02);
}

TEST_F(VariableBitsAndSortTest, ByteSettersTakeAPendingTargetWhenTheirFlagAllows) {
  PlantBytes(kDescriptor, std::vector<uint8_t>(100, 0));
  PlantBytes(kOtherDescriptor, std::vector<uint8_t>(100, 0));
  // Flag 1: the pending target is taken and consumed.
  PlantU32(kPendingTargetWord, kOtherHandle);
  // The last argument is the flag that lets the procedure use the pending target.
  CallProcedure(600, kSetByte55, {IntArg(9)}, 1);
  EXPECT_EQ(ReadU8(kOtherDescriptor + 55), 9);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
  // Flag 0: the target stays pending and the owner is acted on.
  PlantU32(kPendingTargetWord, kOtherHandle);
  CallProcedure(600, kSetByte55, {IntArg(4)}, 0);
  EXPECT_EQ(ReadU8(kDescriptor + 55), 4);
  // Still the 9 from the first call, which shows that the second call wrote to the owner's record
  // alone.
  EXPECT_EQ(ReadU8(kOtherDescriptor + 55), 9);
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOtherHandle);
  // A target that is no game object is not written.
  PlantU32(kPendingTargetWord, 0);
  PlantU32(kOwner, 1);
  CallProcedure(526, kSetByte28, {IntArg(5)});
  EXPECT_EQ(ReadU8(kDescriptor + 28), 0);
}

TEST_F(VariableBitsAndSortTest, SortOrdersTheLeadingElementsOfAnIntegerOrFloatArray) {
  struct Case {
    const char* name;
    uint32_t type;
    std::vector<uint32_t> before;
    int32_t count;
    int32_t direction;
    std::vector<uint32_t> after;
  };
  // Type 5 is compared as integers and type 7 as floats, while type 6 must be left alone. A
  // direction of 1 sorts upwards and 0 downwards. The count is limited to the array's own: 200 on
  // three elements sorts three, while 0 and -4 sort none.
  const Case cases[] = {
      {"ascending", 5, {W(3), W(-1), W(2)}, 3, 1, {W(-1), W(2), W(3)}},
      {"descending", 5, {W(3), W(-1), W(2)}, 3, 0, {W(3), W(2), W(-1)}},
      {"a count beyond the array sorts the whole array", 5, {W(3), W(-1), W(2)}, 200, 1,
       {W(-1), W(2), W(3)}},
      {"the first two only", 5, {W(3), W(-1), W(2)}, 2, 1, {W(-1), W(3), W(2)}},
      {"a count of 0", 5, {W(3), W(-1), W(2)}, 0, 1, {W(3), W(-1), W(2)}},
      {"a negative count", 5, {W(3), W(-1), W(2)}, -4, 1, {W(3), W(-1), W(2)}},
      {"floats ascending", 7, {Fw(2.5f), Fw(-1.0f), Fw(0.5f)}, 3, 1,
       {Fw(-1.0f), Fw(0.5f), Fw(2.5f)}},
      {"another element type is left", 6, {W(3), W(-1), W(2)}, 3, 1, {W(3), W(-1), W(2)}},
      {"an empty array", 5, {}, 3, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantArray(c.type, c.before);
    EXPECT_EQ(CallProcedure(700, kSort, {{kTypeVariable, 2}, IntArg(c.count), IntArg(c.direction)}),
              AfterArgs(3));
    EXPECT_EQ(ArrayWords(c.after.size()), c.after);
    // The marker's place follows from the number of planted elements, so it is checked for the
    // empty array too, where it sits directly at +8.
    EXPECT_EQ(ReadU32(kArray + 8 + 4 * static_cast<uint32_t>(c.before.size())), 0xA5A5A5A5u);
  }
  EXPECT_TRUE(errors().empty());
}

// NaN compares false with everything, so the comparison gives qsort no consistent order. The
// resulting order is therefore not checked, only that the sort ends and keeps the elements.
TEST_F(VariableBitsAndSortTest, SortWithNaNsEndsInsideTheArrayKeepingEveryElement) {
  const uint32_t nan = 0x7FC00001;
  std::vector<uint32_t> words;
  // Every third word is a NaN, 14 of the 40, spread among 26 distinct floats.
  for (int i = 0; i < 40; ++i) words.push_back(i % 3 == 0 ? nan : Fw(static_cast<float>(40 - i)));
  for (int direction : {0, 1}) {
    SCOPED_TRACE(direction);
    // The sort works in place, so the second direction needs the unsorted words planted again.
    PlantArray(7, words);
    EXPECT_EQ(CallProcedure(700, kSort, {{kTypeVariable, 2}, IntArg(40), IntArg(direction)}),
              AfterArgs(3));
    std::vector<uint32_t> got = ArrayWords(words.size());
    std::vector<uint32_t> want = words;
    // Both lists are sorted as unsigned words, where a NaN pattern equals itself; compared as
    // floats, the NaNs would never match.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);  // a permutation: nothing lost, nothing written from outside
    EXPECT_EQ(ReadU32(kArray + 8 + 4 * 40), 0xA5A5A5A5u);
  }
}

TEST_F(VariableBitsAndSortTest, SortOfAVariableTheModelDoesNotDescribeAsAnArrayChangesNothing) {
  PlantArray(5, {W(3), W(-1), W(2)});
  // Variable 7 is past the model's three variables; variable 0 is a plain integer.
  PlantU32(kDescriptors + 0, 0x10);
  // Variable 0 gets the array's own offset but type 5. If the type were not checked, the sort
  // would reach the planted array and the word comparison would show it.
  PlantU32(kDescriptors + 4, 5);
  for (uint32_t variable : {7u, 0u}) {
    EXPECT_EQ(CallProcedure(700, kSort, {{kTypeVariable, variable}, IntArg(3), IntArg(1)}),
              AfterArgs(3));
    EXPECT_EQ(ArrayWords(3), (std::vector<uint32_t>{W(3), W(-1), W(2)}));
  }
  // One error 78 for each of the two calls.
  EXPECT_EQ(errors(), (std::vector<uint16_t>{78, 78}));
}

TEST_F(VariableBitsAndSortTest, AnArrayCountReachingPastTheObjectsStorageSortsNothing) {
  // 60 elements from +0x18 end past the 0x100 bytes of storage the model gives the object.
  std::vector<uint32_t> words;
  // The values fall from 60 to 1, so an ascending sort of even the first two elements would show.
  for (int i = 0; i < 60; ++i) words.push_back(W(60 - i));
  PlantArray(5, words);
  EXPECT_EQ(CallProcedure(700, kSort, {{kTypeVariable, 2}, IntArg(60), IntArg(1)}), AfterArgs(3));
  // The array ends at 0x18 + 240 = 0x108, beyond 0x100. It must be refused whole, not sorted up to
  // the 58 elements that fit.
  EXPECT_EQ(ArrayWords(60), words);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{78}));
}

}  // namespace
