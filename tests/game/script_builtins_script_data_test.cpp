// Script data built-ins, the sort comparators and the argument-consuming placeholders, run from
// assembled nodes through the procedure table. Flag list entries at literal offsets: +0 next,
// +12 key, +16 flags, +20 initial flags, +24 sub-list.

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script/builtins/builtins_api.h"
#include "script_builtins_call_fixture.h"

namespace {

namespace builtins = tavo::script::builtins;
using tavo::test::ScriptNodes;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeCallProcedure;
using tavo::test::script::kTypeEnd;
using Log = tavo::test::script::CallLog;
using tavo::test::script::F;
using tavo::test::script::N;

constexpr uint16_t kErrorUnservedIndex = 39;
constexpr uint16_t kErrorBadAddress = 76;

class ScriptDataTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kModify = 0x8223F108;
  static constexpr uint32_t kHead = 0x82968000;
  static constexpr uint32_t kEntries = 0x82968100;

  // A list of entries (key, flags); answers the head cell.
  uint32_t PlantFlagList(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    PlantU32(kHead, entries.empty() ? 0 : kEntries);
    for (size_t i = 0; i < entries.size(); ++i) {
      const uint32_t e = kEntries + 32 * static_cast<uint32_t>(i);
      PlantU32(e, i + 1 < entries.size() ? e + 32 : 0);
      PlantU32(e + 12, entries[i].first);
      PlantU32(e + 16, entries[i].second);
    }
    return kHead;
  }
  std::vector<uint32_t> Flags(size_t n) const {
    std::vector<uint32_t> flags;
    for (size_t i = 0; i < n; ++i)
      flags.push_back(ReadU32(kEntries + 32 * static_cast<uint32_t>(i) + 16));
    return flags;
  }
};

TEST_F(ScriptDataTest, FlagListOperations) {
  const struct {
    int32_t key;
    int32_t bits;
    int32_t op;
    std::vector<uint32_t> expected;
  } cases[] = {
      {2, 0x4, 0, {0x5, 0x6, 0x4}},      // found: OR
      {2, 0x9, 1, {0x5, 0x9, 0x4}},      // set to the bits
      {2, 0x4, 2, {0x1, 0x6, 0x0}},      // cleared everywhere, kept on the found one
      {9, 0x4, 3, {0x0, 0x0, 0x0}},      // no entry: every flag cleared, none set
      {3, 0x4, 4, {0x5, 0x2, 0x0}},      // AND NOT
      {1, 0x4, 5, {0x0, 0x2, 0x4}},      // 0
      {1, 0x4, 7, {0x5, 0x2, 0x4}},      // nothing
      {1, 0x4, 0x103, {0x4, 0x0, 0x0}},  // only the low byte of the operation counts: 3
  };
  for (const auto& c : cases) {
    PlantFlagList({{1, 0x5}, {2, 0x2}, {3, 0x4}});
    EXPECT_EQ(
        CallProcedure(1, kModify, {IntArg(kHead), IntArg(c.key), IntArg(c.bits), IntArg(c.op)}),
        AfterArgs(4));
    EXPECT_EQ(Flags(3), c.expected) << c.op;
  }
}

TEST_F(ScriptDataTest, HostileFlagListsEnd) {
  // A list linked into a loop, and a list head of 0: both end.
  PlantFlagList({{1, 0x5}, {2, 0x2}});
  PlantU32(kEntries + 32, kEntries);
  EXPECT_EQ(CallProcedure(1, kModify, {IntArg(kHead), IntArg(2), IntArg(1), IntArg(0)}),
            AfterArgs(4));
  EXPECT_EQ(Flags(2), (std::vector<uint32_t>{0x5, 0x3}));
  EXPECT_EQ(CallProcedure(1, kModify, {IntArg(0), IntArg(2), IntArg(1), IntArg(3)}), AfterArgs(4));
}

TEST_F(ScriptDataTest, SettersPassTheirFloats) {
  RegisterDouble<void(uint32_t)>(0x822516A0,
                                 [this](uint32_t h) { Add("restore " + std::to_string(h)); });
  RegisterDouble<void(float)>(0x822549C8, [this](float f) { Add("pairA " + std::to_string(f)); });
  RegisterDouble<void(float)>(0x822549D8, [this](float f) { Add("pairB " + std::to_string(f)); });
  RegisterDouble<void(float, float, float)>(0x8212A4E8, [this](float a, float b, float c) {
    Add("fill " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  });
  // The pair's first setter runs before the second argument is evaluated.
  PlantProcedure(700, [this](uint32_t, uint32_t first, uint32_t) {
    Add("second argument");
    return first;
  });
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, 5, 0);
  nodes.Add(tavo::test::script::kTypeFloat, std::bit_cast<uint32_t>(1.5f), 1);
  nodes.Add(kTypeCallProcedure, 700, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantSlot(tavo::test::script::kProcedureTable, 8, 5, 0x8223F038);
  PlantScript(kCallNode, nodes);
  Evaluate(kCallNode);
  // The graph restored is one the game made: a word where none lives is reported and restores
  // none.
  tavo::engine::objects::AddLiveRecord(tavo::engine::objects::LiveKind::kList, kHead, 12);
  CallProcedure(1, 0x8223ED38, {IntArg(static_cast<int32_t>(kHead))});
  CallProcedure(1, 0x8223ED38, {IntArg(0x1234)});
  CallProcedure(1, 0x8223DF20, {FloatArg(1), FloatArg(2), IntArg(0x40400000)});
  EXPECT_EQ(log_, (Log{"pairA 1.500000", "second argument", "pairB 0.000000",
                       "restore " + std::to_string(kHead), "restore 0",
                       "fill 1.000000 2.000000 3.000000"}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorBadAddress}));
  // The script parameters and the position float go to the interpreter's setters.
  CallProcedure(1, 0x8223F0A0, {FloatArg(0.5f), FloatArg(0.75f)});
  EXPECT_EQ(ReadFloat(0x82B3CB1C), 0.5f);
  EXPECT_EQ(ReadFloat(0x82B3CB20), 0.75f);
  CallProcedure(1, 0x8223EFE0, {IntArg(0x82969000), FloatArg(6.0f)});
  EXPECT_EQ(ReadFloat(0x82969000 + 12), 6.0f);
}

TEST_F(ScriptDataTest, Comparators) {
  const auto compare = [this](auto entry, uint32_t a, uint32_t b) {
    PlantU32(kConstants, a);
    PlantU32(kConstants + 4, b);
    return entry(kConstants, kConstants + 4);
  };
  const auto i = [](int32_t v) { return static_cast<uint32_t>(v); };
  const auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
  const uint32_t nan = f(std::nanf(""));
  EXPECT_EQ(compare(builtins::kCompareIntsDescending, i(-1), i(5)), 1);
  EXPECT_EQ(compare(builtins::kCompareIntsDescending, i(5), i(-1)), -1);
  EXPECT_EQ(compare(builtins::kCompareIntsDescending, i(5), i(5)), 0);
  EXPECT_EQ(compare(builtins::kCompareIntsAscending, i(-1), i(5)), -1);
  EXPECT_EQ(compare(builtins::kCompareIntsAscending, i(5), i(-1)), 1);
  EXPECT_EQ(compare(builtins::kCompareFloatsAscending, f(1), f(2)), -1);
  EXPECT_EQ(compare(builtins::kCompareFloatsAscending, f(-0.0f), f(0)), 0);
  EXPECT_EQ(compare(builtins::kCompareFloatsAscending, f(1), nan), 1);
  EXPECT_EQ(compare(builtins::kCompareFloatsAscending, nan, f(1)), 1);
  EXPECT_EQ(compare(builtins::kCompareFloatsDescending, f(2), f(1)), -1);
  EXPECT_EQ(compare(builtins::kCompareFloatsDescending, f(1), f(2)), 1);
  EXPECT_EQ(compare(builtins::kCompareFloatsDescending, nan, nan), 1);
}

TEST_F(ScriptDataTest, PlaceholdersEvaluateTheirArgumentsOnly) {
  int calls = 0;
  PlantProcedure(701, [&](uint32_t, uint32_t first, uint32_t) {
    ++calls;
    return first;
  });
  // Three nested calls as the arguments of index 410.
  ScriptNodes nodes;
  nodes.Add(kTypeCallProcedure, 410, 0);
  for (int k = 0; k < 3; ++k)
    nodes.Add(kTypeCallProcedure, 701, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantSlot(tavo::test::script::kProcedureTable, 8, 410, 0x8223E070);
  PlantScript(kCallNode, nodes);
  EXPECT_EQ(Evaluate(kCallNode), AfterArgs(3));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(CallProcedure(408, 0x8223E070, {IntArg(1), IntArg(2)}), AfterArgs(1));
  EXPECT_EQ(CallProcedure(409, 0x8223E070, {IntArg(1), IntArg(2)}), AfterArgs(2));
  for (uint32_t entry : {0x8223DFA0u, 0x8223E048u, 0x8223E200u}) {
    EXPECT_EQ(CallProcedure(1, entry, {IntArg(1), IntArg(2)}), AfterArgs(1)) << entry;
  }
  EXPECT_EQ(CallProcedure(561, 0x8223FD48, {IntArg(1), IntArg(2)}), AfterArgs(1));
  EXPECT_TRUE(errors().empty());
  EXPECT_EQ(CallProcedure(411, 0x8223E070, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(CallProcedure(562, 0x8223FD48, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorUnservedIndex, kErrorUnservedIndex}));
  EXPECT_EQ(ValueType(), 20u);  // the call yields a status; the placeholder wrote no result
}

}  // namespace
