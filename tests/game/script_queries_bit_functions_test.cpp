// The bit, list, record-bit and time-base function built-ins run from assembled nodes. The
// variable reads go to a double of the interpreter's variable read (0x822682C8) that answers the
// elements of one array variable.
//   Bit n (from 1) of an array variable: element (n - 1) >> 5, bit (n - 1) & 31.
//   List: +0 count byte, +1 capacity, +4 items; items are object handles (+0 kind 2, +4 object).
//   Record bit: the word at +44 of the record; -1 for no record or a bit outside 0..31.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/objects/live_records.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;

constexpr uint32_t kBitArray = 0x8225F330;
constexpr uint32_t kListValue = 0x822613A8;
constexpr uint32_t kRecordBit = 0x82261760;
constexpr uint32_t kTimeBase = 0x8225CDD8;
constexpr uint32_t kLoadVariable = 0x822682C8;
constexpr uint8_t kVariable = 5;

class BitFunctionsTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kLoadVariable, [this](uint32_t number, uint32_t element, uint32_t holder, uint32_t value) {
          ++reads_;
          if (number != kVariable || holder != kHolder || element >= elements_.size()) return 0u;
          PlantValue(value, elements_[element], 6);
          return 1u;
        });
  }
  // The variable node (its payload's low byte the variable number), then the bit numbers.
  uint32_t Bits(uint32_t index, std::vector<int32_t> bits) {
    if (bits.size() == 1) return CallFunction(index, kBitArray, {IntArg(kVariable), IntArg(bits[0])});
    return CallFunction(index, kBitArray, {IntArg(kVariable), IntArg(bits[0]), IntArg(bits[1])});
  }
  std::vector<uint32_t> elements_;
  uint32_t reads_ = 0;
};

TEST_F(BitFunctionsTest, TestsAndCountsBitsOfAnArrayVariable) {
  elements_ = {0x80000011, 0x0000000E, 0xFFFFFFFF};
  const struct {
    uint32_t index;
    std::vector<int32_t> bits;
    uint32_t answer;
  } cases[] = {
      {340, {1}, 1},    {340, {2}, 0},        {340, {5}, 1},       {340, {32}, 1},
      {340, {33}, 0},   {340, {34}, 1},       {340, {97}, 0},      {340, {0}, 0},
      {341, {1, 32}, 3},                      // element 0 whole
      {341, {5, 36}, 2 + 3},                  // bits 4..31 of element 0, bits 0..3 of element 1
      {341, {5, 4}, 0},                       // last below first in one element
      {341, {40, 5}, 0},                      // last in an earlier element
      {341, {33, 96}, 3 + 32},                // elements 1 and 2
      {341, {1, 200}, 3 + 3 + 32},            // elements past the variable read nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(c.index, c.bits), AfterArgs(1 + c.bits.size()));
    EXPECT_EQ(ValueWord(0), c.answer) << c.index << " " << c.bits[0];
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(Bits(342, {1}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{39});
}

TEST_F(BitFunctionsTest, AWholeRangeOfElementNumbersEndsAndCountsEachWrappedElement) {
  // Last bit number 0 ends at element 0x7FFFFFF: each element number's low byte is read, so each
  // of the 256 elements counts 0x80000 times.
  elements_.assign(256, 0);
  elements_[0] = 0x3;
  elements_[7] = 0x80000000;
  elements_[255] = 0xF0;
  EXPECT_EQ(Bits(341, {1, 0}), AfterArgs(3));
  EXPECT_EQ(ValueWord(0), 0x80000u * (2 + 1 + 4));
  EXPECT_LT(reads_, 1000u);
}

TEST_F(BitFunctionsTest, ASpanOfMoreThan256ElementsCountsEachElementNumberItReads) {
  // Elements 0..255 of differing weights; each element number w of the span reads element
  // w & 255, so in a span of a few hundred elements some low bytes are read twice, others once.
  elements_.resize(256);
  uint32_t seed = 0x12345678;
  for (uint32_t& word : elements_) {
    seed = seed * 1664525u + 1013904223u;
    word = seed;
  }
  const auto reference = [&](uint32_t first, uint32_t last) {
    const uint32_t s = (first - 1) >> 5, b = (first - 1) & 31;
    const uint32_t e = (last - 1) >> 5, c = (last - 1) & 31;
    uint32_t count = 0;
    for (uint32_t w = s; w <= e; ++w) {
      const uint32_t low = w == s ? b : 0, high = w == e ? c : 31;
      for (uint32_t bit = low; bit <= high; ++bit)
        count += (elements_[w & 255] >> bit) & 1;
    }
    return count;
  };
  const struct {
    uint32_t first, last;
  } spans[] = {{1, 32 * 300},
               {40, 32 * 600 + 5},
               {32 * 255 + 3, 32 * 513 + 31},
               {32 * 100 + 1, 32 * 357},  // 255 elements between the first and the last
               {32 * 100 + 1, 32 * 359},  // 257
               {32 * 7 + 9, 32 * 263 + 2}};
  for (const auto& span : spans) {
    EXPECT_EQ(Bits(341, {static_cast<int32_t>(span.first), static_cast<int32_t>(span.last)}),
              AfterArgs(3));
    EXPECT_EQ(ValueWord(0), reference(span.first, span.last)) << span.first << " " << span.last;
  }
}

TEST_F(BitFunctionsTest, ListCountAndObjectItems) {
  using tavo::engine::objects::AddLiveRecord;
  using tavo::engine::objects::LiveKind;
  constexpr uint32_t kList = 0x82970000, kGame = 0x82970100, kHandle = 0x82970200,
                     kOther = 0x82970300;
  PlantU8(kList, 3);
  PlantU8(kList + 1, 4);
  PlantU32(kList + 4, kList + 8);
  PlantU32(kList + 8, kHandle);
  PlantU32(kList + 12, kOther);
  PlantU32(kList + 16, 0x82970400);  // a word that is no handle
  AddLiveRecord(LiveKind::kList, kList, 24);
  PlantU32(kHandle, 2);
  PlantU32(kHandle + 4, kGame);
  PlantU32(kOther, 3);
  PlantU32(kOther + 4, kGame);
  LiveObject(kHandle, kGame);
  LiveObject(kOther, kGame);
  PlantValue(0x82970500, kList, 12);
  const auto list = tavo::test::script::ArgNode{tavo::test::script::kTypeInteger, kList};
  EXPECT_EQ(CallFunction(52, kListValue, {list}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 3u);
  EXPECT_EQ(ValueType(), 6u);
  const struct {
    int32_t i;
    uint32_t object;
  } items[] = {{0, kGame}, {1, 0}, {2, 0}, {3, 0}, {256, kGame}};
  for (const auto& c : items) {
    EXPECT_EQ(CallFunction(53, kListValue, {list, IntArg(c.i)}), AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.object) << c.i;
    EXPECT_EQ(ValueType(), 11u);
  }
  EXPECT_TRUE(errors().empty());
  // A list no record of the game holds is not read.
  const auto forged = tavo::test::script::ArgNode{tavo::test::script::kTypeInteger, kList + 8};
  EXPECT_EQ(CallFunction(52, kListValue, {forged}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});
}

TEST_F(BitFunctionsTest, RecordBits) {
  constexpr uint32_t kRecord = 0x82971000;
  PlantU32(kRecord + 44, 0x80000005);
  const struct {
    uint32_t record;
    int32_t bit;
    uint32_t answer;
  } cases[] = {{kRecord, 0, 1},  {kRecord, 1, 0},  {kRecord, 2, 1},          {kRecord, 31, 1},
               {kRecord, 32, 0xFFFFFFFF}, {kRecord, -1, 0xFFFFFFFF}, {0, 0, 0xFFFFFFFF}};
  for (const auto& c : cases) {
    EXPECT_EQ(CallFunction(400, kRecordBit,
                           {IntArg(static_cast<int32_t>(c.record)), IntArg(c.bit)}),
              AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.answer) << c.bit;
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_TRUE(errors().empty());
  // A record at the end of the address space or across the physical view's edge is not read.
  for (const uint32_t record : {0xFFFFFFF0u, 0xDFFFFFF0u}) {
    EXPECT_EQ(CallFunction(400, kRecordBit, {IntArg(static_cast<int32_t>(record)), IntArg(0)}),
              AfterArgs(2));
    EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu) << record;
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(BitFunctionsTest, TheTimeBaseLowWord) {
  EXPECT_EQ(CallFunction(401, kTimeBase, {}), AfterArgs(0));
  EXPECT_EQ(ValueType(), 6u);
}

}  // namespace
