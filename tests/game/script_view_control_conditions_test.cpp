// Logical, comparison and value-test conditions through the image's condition table, and the
// typed empty values, accessor-table lookups and word readers.
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// Each of these addresses is planted in several table slots, so a handler has to tell its
// operations apart by the call's index, not by its slot word.
constexpr uint32_t kLogicHandler = 0x8280A000;
constexpr uint32_t kCompareHandler = 0x8280A010;
constexpr uint32_t kIsSetHandler = 0x8280A020;
constexpr uint32_t kConstantHandler = 0x8280A030;
constexpr uint32_t kCountingFunction = 401;  // yields its payload-free integer 7, counts calls
constexpr uint32_t kEngineClock = 0x82C0628C;

// Operand payloads are raw 32-bit words, so a float has to go in as its bit pattern. A numeric
// cast would turn 2.5 into the integer 2.
uint32_t Bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Builds small scripts around one condition call and checks three results: the truth value, where
// evaluation stopped, and whether an operand was run at all.
class ConditionTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    // Indices 0 to 3 are and, or, not, and same first word.
    for (uint32_t k = 0; k < 4; ++k)
      PlantSlot(kConditionTable, 8, k, kLogicHandler);
    // Indices 4 to 9 are =, !=, <, >, <= and >=, in that order.
    for (uint32_t k = 4; k < 10; ++k)
      PlantSlot(kConditionTable, 8, k, kCompareHandler);
    for (uint32_t k = 50; k < 58; ++k)
      PlantSlot(kConditionTable, 8, k, kIsSetHandler);
    PlantSlot(kConditionTable, 8, 71, kConstantHandler);
    PlantSlot(kConditionTable, 8, 72, kConstantHandler);
    BindRegisteredSlots();
    // Returning `first` unchanged consumes no nodes, so the call takes no arguments. Its count is
    // how a test sees that an operand was skipped, which the truth value alone cannot show.
    PlantFunction(kCountingFunction, [this](uint32_t, uint32_t first, uint32_t result) {
      ++calls_;
      PlantValue(result, 7, 6);
      return first;
    });
  }

  // A condition call of index k with the operands (type, word 0 [, words 1 and 2]) in turn, then
  // a node at the call's depth; evaluates it and answers the integer it yields.
  struct Operand {
    uint8_t type;
    uint32_t payload;
  };
  // The call sits at depth 1 and its operands at depth 2, so the closing depth 1 node marks where
  // the operands end. Every result must carry type 6, whatever the operand types were.
  uint32_t Condition(uint32_t k, const std::vector<Operand>& operands) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, k, 1);
    for (const Operand& o : operands)
      nodes.Add(o.type, o.payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    next_ = Evaluate(kNodes);
    EXPECT_EQ(ValueType(), 6u);
    return ValueWord(0);
  }

  // Address that the last evaluation returned, at 8 bytes per node. A call with two operands
  // should leave it at kNodes + 24.
  uint32_t next_ = 0;
  // Runs of the counting function so far. Condition() does not clear it, so a test that loops over
  // cases has to.
  int calls_ = 0;
};

TEST_F(ConditionTest, LogicOperators) {
  struct Case {
    uint32_t k;
    uint32_t a;
    uint32_t b;
    uint32_t truth;
    int second_evaluated;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0}, {0, 3, 0, 0, 1}, {0, 3, 7, 1, 1},  // and (7 from the function)
      {1, 5, 0, 1, 0}, {1, 0, 0, 1, 1},                   // or: 5 decides; else the function's 7
      {2, 0, 0, 1, 0}, {2, 4, 0, 0, 0},                   // not
      {3, 7, 0, 1, 1}, {3, 8, 0, 0, 1},                   // same first word as the function's 7
  };
  for (const Case& c : cases) {
    calls_ = 0;
    // The function can only yield 7, so the case "3 and 0" needs a literal 0 as its second
    // operand. A literal is not counted, which is why that row expects no calls although its last
    // column says 1.
    const bool uses_function = !(c.k == 0 && c.b == 0 && c.a != 0);
    const std::vector<Operand> operands =
        c.k == 2
            ? std::vector<Operand>{{kTypeInteger, c.a}}
            : std::vector<Operand>{{kTypeInteger, c.a},
                                   uses_function ? Operand{kTypeCallFunction, kCountingFunction}
                                                 : Operand{kTypeInteger, c.b}};
    EXPECT_EQ(Condition(c.k, operands), c.truth) << c.k << " " << c.a;
    EXPECT_EQ(calls_, uses_function ? c.second_evaluated : 0) << c.k << " " << c.a;
    // The returned address lies past both operands even when the first one decides, so a skipped
    // operand is still stepped over.
    EXPECT_EQ(next_, kNodes + 8 * (1 + operands.size())) << c.k << " " << c.a;
  }
}

TEST_F(ConditionTest, AndSkipIsCachedInTheSecondOperand) {
  Condition(0, {{kTypeInteger, 0}, {kTypeCallFunction, kCountingFunction}});
  // The call is at kNodes and its operands at +8 and +16, so this reads the halfword at +4 of the
  // second operand. The distance is in nodes, not bytes: 1 means 8 bytes on.
  EXPECT_EQ(ReadU16(kNodes + 16 + 4), 1);  // from the second operand to the node after it
  EXPECT_EQ(calls_, 0);
}

TEST_F(ConditionTest, Comparisons) {
  const uint32_t nan = 0x7FC00000;
  struct Case {
    uint32_t k;
    Operand a;
    Operand b;
    uint32_t truth;
  };
  // With a NaN, <= and >= hold while <, > and = do not. They therefore act as "not greater" and
  // "not less", and rewriting them as direct float comparisons would flip those rows.
  const Case cases[] = {
      {6, {kTypeInteger, 3}, {kTypeFloat, Bits(2.5f)}, 0},  // 3.0 < 2.5
      {4, {kTypeInteger, 2}, {kTypeFloat, Bits(2.0f)}, 1},  // 2 = 2.0
      {4, {kTypeFloat, Bits(2.0f)}, {kTypeInteger, 2}, 1},
      {7, {kTypeInteger, static_cast<uint32_t>(-1)}, {kTypeInteger, 1}, 0},  // signed
      {6, {kTypeInteger, static_cast<uint32_t>(-1)}, {kTypeInteger, 1}, 1},
      {8, {kTypeInteger, 4}, {kTypeInteger, 4}, 1},
      {9, {kTypeInteger, 3}, {kTypeInteger, 4}, 0},
      {5, {kTypeObject, 10}, {kTypeObject, 11}, 1},         // same type: signed words
      {5, {kTypeObject, 10}, {kTypeInteger, 10}, 0},        // mixed: both as floats
      {8, {kTypeFloat, nan}, {kTypeFloat, Bits(1.0f)}, 1},  // a NaN: <= true
      {9, {kTypeFloat, nan}, {kTypeFloat, Bits(1.0f)}, 1},
      {5, {kTypeFloat, nan}, {kTypeFloat, nan}, 1},
      {4, {kTypeFloat, nan}, {kTypeFloat, nan}, 0},
      {6, {kTypeFloat, nan}, {kTypeFloat, Bits(1.0f)}, 0},
      {7, {kTypeFloat, nan}, {kTypeFloat, Bits(1.0f)}, 0},
      {4, {kTypeFloat, Bits(-0.0f)}, {kTypeFloat, Bits(0.0f)}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Condition(c.k, {c.a, c.b}), c.truth)
        << c.k << " " << c.a.payload << " " << c.b.payload;
  }
}

// The operand payload is the address of a 16-byte value whose second word is its type, so the
// components 1, 2, 3 are words 0, 2 and 3. The third value differs only in its last component, a
// NaN, which is enough to make = false and != true.
TEST_F(ConditionTest, VectorComparisons) {
  PlantValue(kScratch, Bits(1.0f), 0, Bits(2.0f), Bits(3.0f));
  PlantValue(kScratch + 16, Bits(1.0f), 0, Bits(2.0f), Bits(3.0f));
  PlantValue(kScratch + 32, Bits(1.0f), 0, Bits(2.0f), 0x7FC00000);
  EXPECT_EQ(Condition(4, {{kTypeVectorConstant, kScratch}, {kTypeVectorConstant, kScratch + 16}}),
            1u);
  EXPECT_EQ(Condition(5, {{kTypeVectorConstant, kScratch}, {kTypeVectorConstant, kScratch + 16}}),
            0u);
  EXPECT_EQ(Condition(6, {{kTypeVectorConstant, kScratch}, {kTypeVectorConstant, kScratch + 16}}),
            0u);
  EXPECT_EQ(Condition(4, {{kTypeVectorConstant, kScratch}, {kTypeVectorConstant, kScratch + 32}}),
            0u);
  EXPECT_EQ(Condition(5, {{kTypeVectorConstant, kScratch}, {kTypeVectorConstant, kScratch + 32}}),
            1u);
}

// Index 50 holds for a live handle whose object has a first word other than 0xFFFFFFFF and a zero
// byte at +41. Each failing case breaks one of these and the fields are restored in between, so a
// 0 has a single cause.
TEST_F(ConditionTest, ValueTests) {
  constexpr uint32_t kRef = kScratch + 0x100;
  constexpr uint32_t kObj = kScratch + 0x200;
  PlantU32(kRef + 4, kObj);
  PlantU32(kObj, 5);
  LiveObject(kRef, kObj);
  PlantU8(kObj + 41, 0);
  EXPECT_EQ(Condition(50, {{kTypeObject, kRef}}), 1u);
  PlantU8(kObj + 41, 1);
  EXPECT_EQ(Condition(50, {{kTypeObject, kRef}}), 0u);
  PlantU8(kObj + 41, 0);
  PlantU32(kObj, 0xFFFFFFFF);
  EXPECT_EQ(Condition(50, {{kTypeObject, kRef}}), 0u);
  EXPECT_EQ(Condition(50, {{kTypeObject, 0}}), 0u);
  EXPECT_EQ(Condition(50, {{kTypeObject, 0x10000000}}), 0u);  // names no memory
  PlantU32(kObj, 5);
  // This record links to the same object but was never passed to LiveObject, so a correct link
  // alone does not make a handle valid.
  PlantU32(kScratch + 0x300 + 4, kObj);  // a forged handle of a live object
  EXPECT_EQ(Condition(50, {{kTypeObject, kScratch + 0x300}}), 0u);
  // Index 55 treats 0xFFFFFFFF as unset and 0 as a set value, whereas the indices in the loop
  // below treat 0 as unset.
  EXPECT_EQ(Condition(55, {{kTypeInteger, 0xFFFFFFFF}}), 0u);
  EXPECT_EQ(Condition(55, {{kTypeInteger, 0}}), 1u);
  for (uint32_t k : {51u, 52u, 53u, 54u, 56u, 57u}) {
    EXPECT_EQ(Condition(k, {{kTypeInteger, 0}}), 0u);
    EXPECT_EQ(Condition(k, {{kTypeInteger, 9}}), 1u);
  }
  EXPECT_EQ(Condition(71, {}), 0u);
  EXPECT_EQ(Condition(72, {}), 1u);
  EXPECT_EQ(next_, kNodes + 8);
}

// Calls the handlers directly, without the table. The returned address shows how many operands
// each one read: one for the nonzero test, two for the word comparison, none for the constant.
TEST_F(ConditionTest, UnboundConditions) {
  ScriptNodes nodes;
  nodes.Add(kTypeCallCondition, 100, 1);
  nodes.Add(kTypeInteger, 10, 2);
  nodes.Add(kTypeInteger, 4, 2);
  nodes.Add(kTypeEmpty, 0, 1);
  PlantScript(kNodes, nodes);
  const uint32_t first = kNodes + 8;
  EXPECT_EQ(vc::CondIsNonzero(kOwner, first, kScratch), kNodes + 16);
  EXPECT_EQ(ReadU32(kScratch), 1u);
  EXPECT_EQ(vc::CondSameWord(kOwner, first, kScratch), kNodes + 24);
  EXPECT_EQ(ReadU32(kScratch), 0u);
  EXPECT_EQ(vc::CondTrue(kOwner, first, kScratch), first);
  EXPECT_EQ(ReadU32(kScratch), 1u);
  struct Case {
    uint32_t clock;
    uint32_t truth;
  };
  // start 10, duration 4: the distance either way
  for (const Case& c : {Case{14, 1}, Case{13, 0}, Case{6, 1}, Case{7, 0}}) {
    // Clock 14 and clock 6 are both 4 away from the start and pass, while 13 and 7 are 3 away and
    // fail. Clock 7 also rules out a plain unsigned difference, since 7 - 10 would wrap to a huge
    // value and pass.
    PlantU32(kEngineClock, c.clock);
    EXPECT_EQ(vc::CondTimeElapsed(kOwner, first, kScratch), kNodes + 24);
    EXPECT_EQ(ReadU32(kScratch), c.truth) << c.clock;
  }
}

TEST_F(ConditionTest, TypedEmptyValuesAndTableLookups) {
  for (uint32_t type : {10u, 11u, 24u, 25u, 30u, 33u, 36u, 38u, 39u, 44u, 45u, 46u}) {
    // Stale contents are planted first, so the checks show that word 0 and the type are
    // overwritten while word 1 keeps its 0x11.
    PlantValue(kValue, 0x99, 0, 0x11, 0x22);
    EXPECT_EQ(vc::NullValue(kNodes, kValue, type), kNodes);
    EXPECT_EQ(ValueWord(0), type == 36 ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(ValueType(), type);
    EXPECT_EQ(ValueWord(1), 0x11u);
  }
  PlantValue(kValue, 0x99, 0);
  EXPECT_EQ(vc::FuncNullValue<36>(kOwner, kNodes, kValue), kNodes);
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(ValueType(), 36u);
  EXPECT_EQ(vc::FuncNullValue<11>(kOwner, kNodes, kValue), kNodes);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 11u);
  constexpr uint32_t kAccessors = 0x8283CC40;
  constexpr uint32_t kKinds = 0x8283CD30;
  // Accessor entries are 12 bytes: kind, read handler, write handler. Entry 19 names kind 4, so
  // its kind word comes from entry 4 of the second table.
  PlantU32(kAccessors + 12 * 19, 4);
  PlantU32(kAccessors + 12 * 19 + 4, 0x82400000);
  PlantU32(kAccessors + 12 * 19 + 8, 0x82400010);
  PlantU32(kKinds + 12 * 4, 0xABCD);
  PlantU32(kKinds + 12 * 4 + 4, 0x82400020);
  PlantU32(kKinds + 12 * 4 + 8, 0x82400030);
  EXPECT_EQ(vc::GetAccessorCount(), 20u);
  EXPECT_EQ(vc::GetAccessorKind(19), 4u);
  EXPECT_EQ(vc::GetAccessorReadHandler(19), 0x82400000u);
  EXPECT_EQ(vc::GetAccessorWriteHandler(19), 0x82400010u);
  EXPECT_EQ(vc::GetKindPostReadConversion(4), 0x82400020u);
  EXPECT_EQ(vc::GetKindPreWriteConversion(4), 0x82400030u);
  EXPECT_EQ(vc::GetAccessorKindWord(19), 0xABCDu);
  // Twenty entries of 12 bytes end exactly where the kinds table begins, so without a bounds check
  // index 20 would read a word of kind 0 as a handler.
  EXPECT_EQ(vc::GetAccessorReadHandler(20), 0u);  // past the table
  PlantU32(kAccessors + 12 * 18, 5);              // a kind past the kinds
  EXPECT_EQ(vc::GetAccessorKindWord(18), 0u);
  // Word readers.
  PlantU32(kScratch, 1);
  PlantU32(kScratch + 4, kScratch + 0x40);
  PlantU32(kScratch + 8, 3);
  PlantU32(kScratch + 0x40 + 36, 36);
  PlantU32(kScratch + 0x40 + 44, 44);
  EXPECT_EQ(vc::GetWordAt(kScratch, 0), 1u);
  EXPECT_EQ(vc::GetWordAt(kScratch, 8), 3u);
  EXPECT_EQ(vc::GetLinkedWord(kScratch, 36), 36u);
  EXPECT_EQ(vc::GetLinkedWord(kScratch, 44), 44u);
  // The linked block holds 36 at this same offset, so the different value here shows that the
  // transform is read from the owner itself and not through its link.
  PlantU32(kScratch + 36, 0x82980000);
  EXPECT_EQ(vc::OwnerObjectAccessor(kScratch), kScratch + 0x40);
  EXPECT_EQ(vc::OwnerTransformAccessor(kScratch), 0x82980000u);
}

// record +4 -> o; o +12 -> a; a -> b; b +4 -> c; c -> d, c +8 = e; d -> f; f -> g; element n is
// current when g + 268 n = e.
TEST_F(ConditionTest, CurrentListElement) {
  constexpr uint32_t r = kScratch, o = kScratch + 0x20, a = kScratch + 0x40, b = kScratch + 0x60,
                     c = kScratch + 0x80, d = kScratch + 0xA0, f = kScratch + 0xC0;
  constexpr uint32_t g = 0x82970000;
  PlantU32(r + 4, o);
  PlantU32(o + 12, a);
  PlantU32(a, b);
  PlantU32(b + 4, c);
  PlantU32(c, d);
  // Element 3 lies at g + 804, the address stored here, while element 2 lies at g + 536 and so is
  // not current.
  PlantU32(c + 8, g + 268 * 3);
  PlantU32(d, f);
  PlantU32(f, g);
  EXPECT_EQ(vc::IsCurrentListElement(r, 3), 1u);
  EXPECT_EQ(vc::IsCurrentListElement(r, 2), 0u);
}

}  // namespace
}  // namespace tavo::test::script
