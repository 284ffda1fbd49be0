// The object, contact, spatial, input and relation conditions and the object query functions on
// hostile data: every handler, under each of its indices, with argument words a script can forge
// (wild addresses, the unset pattern, huge and negative numbers) on an owner whose records are
// missing or link back to themselves. None may fault, hang or write outside the records.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

constexpr uint32_t kHandlerBase = 0x8280F000;
constexpr uint32_t kRecords = 0x82970000;  // every record the owner reaches
constexpr uint32_t kRecordsSize = 0x1000;
constexpr uint32_t kGuard = 0x100;  // bytes on either side that nothing may write
constexpr uint32_t kIslandCondition = 150;
constexpr uint32_t kIslandFunction = 450;

// Handlers bound by slot: the indices of each.
const std::vector<std::vector<uint32_t>> kBoundConditions = {
    {27, 28, 29, 30, 31, 32},
    {34, 35, 36, 37},
    {73, 74, 75, 76},
    {42, 43, 44},
    {45, 46, 47, 48, 145, 146, 147, 148},
    {58},
    {62, 63, 64},
    {65},
    {68, 69},
    {70},
    {77, 78, 79, 80, 81, 83, 84, 85},
    {82, 89, 118},
    {119},
    {87, 90},
    {91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102,
     103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114},
    {120, 121, 122, 123, 124, 125},
    {127, 128, 129, 130, 131},
    {132, 133},
    {149},
    {151},
    {152},
};
const std::vector<std::vector<uint32_t>> kBoundFunctions = {{404, 405}, {411, 412}};

using Handler = uint32_t (*)(uint32_t, uint32_t, uint32_t);
const Handler kIslandConditions[] = {
    vc::CondFlagByteBit1,   vc::CondFlagByteBit7,        vc::CondInCurrentArea,
    vc::CondWithinRadius,   vc::CondVectorBelowLimit,    vc::CondIsAttachedTo,
    vc::CondStandsOnObject, vc::CondAnyControllerActive, vc::CondEngineByte,
    vc::CondFrontEndByte,
};
const Handler kIslandFunctions[] = {
    vc::FuncGetSelfObject, vc::FuncGetDistinguishedObject, vc::FuncGetObjectRenderFlag,
    vc::FuncGetStateByteA, vc::FuncGetLinkedVector,
};

const uint32_t kForgedWords[] = {
    0,  1,  0xCDCDCDCD, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF,   31,     32,
    63, 64, 300,        0x00001000, kRecords,   kRecords + 2, kOwner, kRecords + kRecordsSize - 2};

class ConditionReviewTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    for (const auto& indices : kBoundConditions) {
      for (uint32_t k : indices)
        PlantSlot(kConditionTable, 8, k, kHandlerBase + 16 * indices[0]);
    }
    for (const auto& indices : kBoundFunctions) {
      for (uint32_t k : indices)
        PlantSlot(kFunctionTable, 8, k, kHandlerBase + 16 * indices[0]);
    }
    BindRegisteredSlots();
    // The services of other layers the handlers call, as permissive doubles.
    RegisterDouble<uint32_t(uint32_t)>(0x82125120, [](uint32_t) { return ~0u; });
    RegisterDouble<uint32_t(uint32_t)>(0x8223B6B8, [](uint32_t e) { return e; });
    RegisterDouble<uint32_t(uint32_t)>(0x8223B7E8, [](uint32_t) { return 0xFFFFu; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822FAAF8, [](uint32_t, uint32_t, uint32_t) { return 0u; });
    RegisterDouble<uint8_t(uint32_t)>(0x82131FE0, [](uint32_t) { return uint8_t{1}; });
    RegisterDouble<uint32_t(uint32_t)>(0x8211A3F0, [](uint32_t) { return 1u; });
    RegisterDouble<uint32_t(uint32_t)>(0x8211D7F8,
                                       [](uint32_t slot) { return slot < 5 ? kOwner : 0u; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822687A0, [](uint32_t, uint32_t, uint32_t, uint32_t) { return 1u; });
  }

  // The owner's records: all zero (every link missing) or every word naming the block itself
  // (every link loops back); the owner's handle and object link into the block the same way.
  void PlantRecords(bool looping) {
    const uint32_t word = looping ? kRecords : 0;
    std::vector<uint8_t> bytes(kRecordsSize + 2 * kGuard, 0xA5);
    for (uint32_t i = 0; i < kRecordsSize; i += 4) {
      for (uint32_t b = 0; b < 4; ++b)
        bytes[kGuard + i + b] = static_cast<uint8_t>(word >> (24 - 8 * b));
    }
    PlantBytes(kRecords - kGuard, bytes);
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 4, kObject);
    for (uint32_t offset = 8; offset < 128; offset += 4)
      PlantU32(kOwner + offset, word);
    for (uint32_t offset = 0; offset < 44; offset += 4)
      PlantU32(kObject + offset, word);
  }
  bool GuardsIntact() const {
    const std::vector<uint8_t> below = ReadBytes(kRecords - kGuard, kGuard);
    const std::vector<uint8_t> above = ReadBytes(kRecords + kRecordsSize, kGuard);
    for (uint8_t b : below)
      if (b != 0xA5) return false;
    for (uint8_t b : above)
      if (b != 0xA5) return false;
    return true;
  }

  // Calls built-in k of the node type with three integer arguments of forged words.
  void Call(uint8_t type, uint32_t k, uint32_t a, uint32_t b, uint32_t c) {
    ScriptNodes nodes;
    nodes.Add(type, k, 1);
    nodes.Add(kTypeInteger, a, 2);
    nodes.Add(kTypeInteger, b, 2);
    nodes.Add(kTypeInteger, c, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    const uint32_t next = Evaluate(kNodes);
    EXPECT_GE(next, kNodes) << k;
    EXPECT_LE(next, kNodes + 40) << k;
  }

  void Sweep(uint8_t type, uint32_t k) {
    const size_t n = sizeof(kForgedWords) / sizeof(kForgedWords[0]);
    for (bool looping : {false, true}) {
      for (size_t i = 0; i < n; ++i) {
        PlantRecords(looping);
        Call(type, k, kForgedWords[i], kForgedWords[(i * 7 + 3) % n],
             kForgedWords[(i * 5 + 1) % n]);
        ASSERT_TRUE(GuardsIntact()) << "index " << k << " looping " << looping << " word " << i;
      }
    }
  }
};

TEST_F(ConditionReviewTest, BoundConditionsOnForgedArgumentsAndRecords) {
  for (const auto& indices : kBoundConditions) {
    for (uint32_t k : indices)
      Sweep(kTypeCallCondition, k);
  }
  // An index no handler of these serves, entered through each handler's word.
  for (const auto& indices : kBoundConditions) {
    PlantSlot(kConditionTable, 8, 177, kHandlerBase + 16 * indices[0]);
    Sweep(kTypeCallCondition, 177);
  }
}

TEST_F(ConditionReviewTest, BoundFunctionsOnForgedArgumentsAndRecords) {
  for (const auto& indices : kBoundFunctions) {
    for (uint32_t k : indices)
      Sweep(kTypeCallFunction, k);
    PlantSlot(kFunctionTable, 8, 413, kHandlerBase + 16 * indices[0]);
    Sweep(kTypeCallFunction, 413);
  }
}

TEST_F(ConditionReviewTest, UnboundHandlersOnForgedArgumentsAndRecords) {
  for (Handler h : kIslandConditions) {
    PlantCondition(kIslandCondition,
                   [h](uint32_t o, uint32_t f, uint32_t t) { return h(o, f, t); });
    Sweep(kTypeCallCondition, kIslandCondition);
  }
  for (Handler h : kIslandFunctions) {
    PlantFunction(kIslandFunction, [h](uint32_t o, uint32_t f, uint32_t r) { return h(o, f, r); });
    Sweep(kTypeCallFunction, kIslandFunction);
  }
}

}  // namespace
}  // namespace tavo::test::script
