// Hostile scripts against the object flag, animation, point-list, facing, routine and gauge
// built-ins: calls under any index with argument nodes of any type and value (forged object
// addresses, huge indices, NaNs, prefixes), from a fixed seed, on an owner with and without its
// records. Each call must return a node of the call (or the one after its end) and leave the
// guest memory outside the planted scene and the built-ins' globals as it was.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::kFunctionTable;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kProcedureTable;

struct Handler {
  uint32_t address;
  bool function;
  std::vector<uint32_t> indices;  // served indices; neighbours and random ones are added
};

const std::vector<Handler> kHandlers = {
    {0x8224EC80, false, {558, 559, 560}},      {0x8224ED80, false, {459}},
    {0x8224F770, false, {131}},                {0x8224F7D0, false, {14, 15}},
    {0x8224FAB0, false, {1}},                  {0x8224FB60, false, {1}},
    {0x8224FDF0, false, {707, 708}},           {0x822504A8, false, {1}},
    {0x82250438, false, {1}},                  {0x8224F898, false, {11, 12, 16, 17, 18, 19}},
    {0x8224F6D8, false, {1}},                  {0x8224F4E0, false, {78, 80, 85, 868, 870}},
    {0x8224F208, false, {843, 844}},           {0x8224F190, true, {1}},
    {0x8224F2F0, false, {148, 149}},           {0x8224EEE8, false, {564, 565}},
    {0x8224EDF8, false, {1}},                  {0x8224FC30, false, {1}},
    {0x82254B90, true, {142, 144, 147}},       {0x82254A08, true, {148, 150, 153}},
};

constexpr uint32_t kModel = 0x82960000;
constexpr uint32_t kParts = 0x82961000;
// A guarded region no built-in may write: the scene lies below it, the scripts above.
constexpr uint32_t kGuard = 0x82A00000;
constexpr uint32_t kGuardSize = 0x10000;

class HostileProceduresTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DB8, 2.0f);
    PlantFloat(0x8200F3B0, 1.0e6f);
    PlantU32(kObject + 0, kModel);
    PlantU32(kModel + 0x94, kParts);
    PlantU32(kModel + 0x98, 2);
    PlantU32(kParts, kOwner);
    // Unbuilt callees: doubles that answer "started" and change nothing.
    RegisterDouble<void(uint32_t)>(0x821193B0, [](uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(0x821ADBC0, [](uint32_t, uint32_t) {});
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t, float)>(0x8211CDD0, [](auto...) { return 1u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8211D2F0, [](uint32_t, uint32_t) { return 1u; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821AE3D0, [](uint32_t, uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82225B48, [](auto...) {});
    RegisterDouble<uint32_t(uint32_t)>(0x82240170, [](uint32_t) { return 0u; });
    Commit(kGuard, kGuardSize);
    PlantBytes(kGuard, std::vector<uint8_t>(kGuardSize, 0xA5));
  }
};

TEST_F(HostileProceduresTest, AnyIndexAndAnyArgumentsStayInsideTheScene) {
  std::mt19937 random(37);
  auto word = [&] { return static_cast<uint32_t>(random()); };
  const std::vector<uint32_t> objects = {0,          kObject,    kOwner,     kGuard,
                                         kGuard + 4, 0x82950004, 0xFFFFFFFC, 0x00000010};
  for (int call = 0; call < 3000; ++call) {
    const Handler& h = kHandlers[random() % kHandlers.size()];
    uint32_t index = h.indices[random() % h.indices.size()];
    switch (random() % 4) {
      case 0: index += 1; break;
      case 1: index = random() % 900; break;
      default: break;
    }
    std::vector<ArgNode> args;
    const uint32_t count = random() % 6;
    for (uint32_t i = 0; i < count; ++i) {
      switch (random() % 7) {
        case 0: args.push_back(tavo::test::script::IntArg(static_cast<int32_t>(word()))); break;
        case 1: args.push_back(tavo::test::script::IntArg(static_cast<int32_t>(random() % 64))); break;
        case 2: args.push_back({tavo::test::script::kTypeFloat, word()}); break;
        case 3: args.push_back(tavo::test::script::ObjectArg(objects[random() % objects.size()])); break;
        case 4: args.push_back({tavo::test::script::kTypeVariable, word()}); break;
        case 5: args.push_back({tavo::test::script::kTypeOperator, 0}); break;
        default: args.push_back({tavo::test::script::kTypeVectorConstant, kGuard}); break;
      }
    }
    if (random() % 8 == 0) PlantU32(kObject, 0);  // no model record
    else PlantU32(kObject, kModel);
    if (random() % 8 == 0) PlantU32(kObject + 8, 0);  // no motion cell
    const uint32_t table = h.function ? kFunctionTable : kProcedureTable;
    PlantSlot(table, 8, index, h.address, static_cast<uint8_t>(random() % 2));
    tavo::test::ScriptNodes nodes;
    nodes.Add(h.function ? tavo::test::script::kTypeCallFunction
                         : tavo::test::script::kTypeCallProcedure,
              index, 0);
    for (const ArgNode& arg : args) nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(tavo::test::script::kTypeEnd, 0, 0);
    PlantScript(kCallNode, nodes);
    const uint32_t next = Evaluate(kCallNode);
    EXPECT_GE(next, kCallNode) << call;
    // At most one node past the call's end node (a skip of a missing node); the routine page
    // reads its four references (each with a prefix and its operand) wherever the arguments
    // end. The evaluation refuses a node outside every node array.
    const uint32_t past = h.address == 0x8224FC30 ? 12 : 2;
    EXPECT_LE(next, AfterArgs(static_cast<uint32_t>(args.size()) + past)) << std::hex << h.address;
  }
  EXPECT_EQ(ReadBytes(kGuard, kGuardSize), std::vector<uint8_t>(kGuardSize, 0xA5));
}

}  // namespace

namespace {

using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kTypeOperator;
using tavo::test::script::kTypeVariable;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;

// Hostile scripts aimed at the bounds: record and point indices past the point-list table and a
// record's room, NaN and zero vectors, huge part indices, routine storage past the guest space
// and references to no object. Each writes only inside its record or not at all.
TEST_F(HostileProceduresTest, IndicesPastTheirTablesAndForgedReferencesWriteNothingOutside) {
  constexpr uint32_t kTable = 0x82C7FBE0;
  constexpr uint32_t kRecordSize = 0x554;
  const uint32_t past_table = kTable + kRecordSize * 10;
  Commit(past_table, kRecordSize);
  PlantBytes(past_table, std::vector<uint8_t>(kRecordSize, 0x5A));
  const uint32_t v = PlantVector(kConstants, 0.0f, 0.0f, 0.0f);
  const uint32_t nan = PlantVector(kConstants + 16, std::nanf(""), 1.0f, 2.0f);
  PlantU32(kTable + 0x504, 41);  // record 0: a count past its 40 points
  const std::vector<uint8_t> tail = ReadBytes(kTable + 0x504, 0x50);
  for (const int32_t record : {10, -1, 0x7FFFFFFF, 0}) {
    for (const int32_t point : {40, 41, -1}) {
      for (const uint32_t index : {843u, 844u}) {
        CallProcedure(index, 0x8224F208, {IntArg(record), IntArg(point), VectorArg(v)});
        CallProcedure(index, 0x8224F208, {IntArg(record), IntArg(point), VectorArg(nan)});
      }
    }
  }
  // A zero vector's direction is NaN, stored inside point 0 as the record allows.
  CallProcedure(844, 0x8224F208, {IntArg(0), IntArg(0), VectorArg(v)});
  EXPECT_TRUE(std::isnan(ReadFloat(kTable + 4 + 12)));
  // The test function on records past the table answers 0 and type 6.
  for (const int32_t record : {10, -1}) {
    EXPECT_EQ(CallFunction(1, 0x8224F190, {IntArg(record), ObjectArg(kObject)}), AfterArgs(2));
    EXPECT_EQ(ValueWord(0), 0u);
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_EQ(ReadBytes(kTable + 0x504, 0x50), tail);
  EXPECT_EQ(ReadBytes(past_table, kRecordSize), std::vector<uint8_t>(kRecordSize, 0x5A));

  // Part indices up to 65535 past a table of two, with a NaN level, change no part.
  PlantU32(kParts + 140, 0);
  for (const int32_t part : {2, 0xFFFF, -1}) {
    CallProcedure(18, 0x8224F898, {IntArg(part), FloatArg(std::nanf(""))});
    CallProcedure(17, 0x8224F898, {IntArg(part), IntArg(0)});
  }
  EXPECT_EQ(ReadBytes(kGuard, kGuardSize), std::vector<uint8_t>(kGuardSize, 0xA5));

  // Four prefixes that name no live object: each reported, no routine handed over.
  std::vector<uint32_t> page;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      0x82225B48, [&](uint32_t, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        page = {a, b, c, d};
      });
  const size_t reported = errors().size();
  CallProcedure(1, 0x8224FC30,
                {IntArg(0), {kTypeOperator, 0},
                 ObjectArg(kGuard), {kTypeVariable, 0},
                 {kTypeOperator, 0},
                 ObjectArg(0xFFFFFFFC), {kTypeVariable, 255},
                 {kTypeOperator, 0},
                 ObjectArg(0x00000010), {kTypeVariable, 1},
                 {kTypeOperator, 0},
                 ObjectArg(kGuard + 4), {kTypeVariable, 2}});
  EXPECT_EQ(page, (std::vector<uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(errors().size(), reported + 4);

  // An animation address at the top of the guest space: its motion word would wrap; started,
  // nothing handed over.
  CallProcedure(81, 0x8224F4E0, {IntArg(-16), IntArg(1)});
  CallProcedure(1, 0x8224F6D8, {IntArg(-4)});
  EXPECT_EQ(ReadBytes(kGuard, kGuardSize), std::vector<uint8_t>(kGuardSize, 0xA5));
}

}  // namespace
