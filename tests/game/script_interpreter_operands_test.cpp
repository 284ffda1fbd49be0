// Object and vector operands: the object handle an operand names, object field reads and writes
// with their error report, and vector components selected, set and made into axis vectors.
#include <bit>
#include <cstdint>
#include <vector>

#include <vdk/guest/call.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = ::tavo::script::interpreter;

// The operand tests plant a small object graph at these guest addresses: the object holds its
// state record at +4, the record holds the handle at +12, and the handle names the object again at
// +4. The blocks sit 0x100 bytes apart and nothing here is planted beyond +12, so they cannot
// overlap. Tests overwrite single links to break the chain at a chosen point.
inline constexpr uint32_t kGameObject = 0x82960000;
inline constexpr uint32_t kStateRecord = 0x82960100;
inline constexpr uint32_t kHandle = 0x82960200;
inline constexpr uint32_t kHandleWord = 0x82960300;
inline constexpr uint32_t kVectorData = 0x82960400;
inline constexpr uint32_t kOtherValue = 0x82960500;
// Guest addresses of the two field functions, which the field access test replaces with doubles.
inline constexpr uint32_t kReadField = 0x8226D920;
inline constexpr uint32_t kWriteField = 0x8226D828;

class ObjectOperandsTest : public ScriptInterpreterTest {
 protected:
  // Results are read back as raw guest words, so expected floats are turned into their bit
  // patterns before comparing.
  static uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }
};

TEST_F(ObjectOperandsTest, AnOperandNamesTheHandleOfItsGameObject) {
  PlantU32(kGameObject + 4, kStateRecord);
  PlantU32(kStateRecord + 12, kHandle);
  PlantU32(kHandle + 4, kGameObject);  // the handle names its object again
  LiveObject(kHandle, kGameObject);
  // Only the first row has a complete chain. A null object or a null state record ends the walk
  // early and answers handle 0.
  const struct {
    uint32_t object;
    uint32_t state;
    uint32_t expected;
  } cases[] = {{kGameObject, kStateRecord, kHandle}, {0, kStateRecord, 0}, {kGameObject, 0, 0}};
  for (const auto& c : cases) {
    PlantU32(kGameObject + 4, c.state);
    ScriptNodes nodes;
    nodes.Add(kTypeObject, c.object, 1);
    nodes.Add(kTypeEnd, 0, 0);
    const uint32_t first = PlantScript(kNodes, nodes);
    // A filler that no row expects: reading 0 afterwards proves that the evaluator stored 0, not
    // that it left the word alone.
    PlantU32(kHandleWord, 0xEEEEEEEE);
    // A node takes 8 bytes, so first + 8 is the end node: the operand is consumed even when it
    // names nothing.
    EXPECT_EQ(interp::kEvaluateObjectOperand(kOwner, first, kHandleWord), first + 8);
    EXPECT_EQ(ReadU32(kHandleWord), c.expected);
  }
  // Null links are silent, unlike the unmapped and mismatched ones in the next two tests, which
  // report 76.
  EXPECT_TRUE(errors().empty());
}

// An object value from a script that leads into memory nothing is mapped at (the object, its
// state record or its handle) names no object and is a script error; nothing is read there.
TEST_F(ObjectOperandsTest, AnOperandLeadingOutsideGuestMemoryNamesNoObject) {
  constexpr uint32_t kUnmapped = 0x10000000;
  // Each row breaks exactly one link, in the order the chain is followed: the object, its state
  // record, then the handle.
  const struct {
    uint32_t object;
    uint32_t state;
    uint32_t handle;
  } cases[] = {{kUnmapped, kStateRecord, kHandle},
               {kGameObject, kUnmapped, kHandle},
               {kGameObject, kStateRecord, kUnmapped}};
  size_t reported = 0;
  for (const auto& c : cases) {
    // Both links are planted again on every pass, since the row before may have left a broken one
    // behind.
    PlantU32(kGameObject + 4, c.state);
    PlantU32(kStateRecord + 12, c.handle);
    ScriptNodes nodes;
    nodes.Add(kTypeObject, c.object, 1);
    nodes.Add(kTypeEnd, 0, 0);
    const uint32_t first = PlantScript(kNodes, nodes);
    PlantU32(kHandleWord, 0xEEEEEEEE);
    EXPECT_EQ(interp::kEvaluateObjectOperand(kOwner, first, kHandleWord), first + 8);
    EXPECT_EQ(ReadU32(kHandleWord), 0u);
    // The error list keeps growing across the rows, so the expected size rises by one per row.
    // That catches both a missing report and a double one.
    ++reported;
    // This has to be an ASSERT: calling back() on an empty vector would be undefined behaviour.
    ASSERT_EQ(errors().size(), reported);
    EXPECT_EQ(errors().back(), 76);
  }
}

// A handle that does not name the object again at +4 is no handle of that object: reported, no
// object.
TEST_F(ObjectOperandsTest, AHandleThatNamesAnotherObjectNamesNoObject) {
  PlantU32(kGameObject + 4, kStateRecord);
  PlantU32(kStateRecord + 12, kHandle);
  // The whole chain is mapped and non-null here; only the link back differs from the object the
  // operand started at.
  PlantU32(kHandle + 4, kOtherValue);
  ScriptNodes nodes;
  nodes.Add(kTypeObject, kGameObject, 1);
  nodes.Add(kTypeEnd, 0, 0);
  const uint32_t first = PlantScript(kNodes, nodes);
  PlantU32(kHandleWord, 0xEEEEEEEE);
  EXPECT_EQ(interp::kEvaluateObjectOperand(kOwner, first, kHandleWord), first + 8);
  EXPECT_EQ(ReadU32(kHandleWord), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
}

TEST_F(ObjectOperandsTest, FieldAccessesThatFailAreScriptErrorThirtyFour) {
  std::vector<std::vector<uint32_t>> calls;
  // Both doubles capture this by reference, so setting it to 0 further down makes the same doubles
  // report failure.
  uint32_t answer = 1;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kReadField, [&](uint32_t field, uint32_t handle, uint32_t value) {
        // The leading 0 marks a read and the 1 in the other double a write, so one list records
        // the order across both functions.
        calls.push_back({0, field, handle, value});
        return answer;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kWriteField, [&](uint32_t field, uint32_t handle, uint32_t value) {
        calls.push_back({1, field, handle, value});
        return answer;
      });
  interp::kReadObjectFieldChecked(5, kHandle, kValue);
  interp::kWriteObjectFieldChecked(6, kHandle, kValue);
  EXPECT_TRUE(errors().empty());
  answer = 0;
  interp::kReadObjectFieldChecked(7, kHandle, kValue);
  interp::kWriteObjectFieldChecked(8, kHandle, kValue);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{34, 34}));
  // Field, handle and value address arrive unchanged and in order, and a failing access is made
  // once, with no retry.
  EXPECT_EQ(calls, (std::vector<std::vector<uint32_t>>{{0, 5, kHandle, kValue},
                                                       {1, 6, kHandle, kValue},
                                                       {0, 7, kHandle, kValue},
                                                       {1, 8, kHandle, kValue}}));
}

TEST_F(ObjectOperandsTest, ComponentSelectionByOwnIndex) {
  PlantU32(kVectorData + 0, Bits(1.0f));
  PlantU32(kVectorData + 4, Bits(2.0f));
  PlantU32(kVectorData + 8, Bits(3.0f));
  // Indexes 14, 15 and 16 pick the float at +0, +4 and +8, so 16 gives 3.0 with type 8. Index 17
  // leaves the whole vector, type 21. In the last row the operand is an integer that happens to
  // equal the vector's address: it must come back as that integer, type 6, and not be followed to
  // 2.0.
  const struct {
    uint32_t index;
    uint8_t operand_type;
    uint32_t word0;
    uint32_t type;
  } cases[] = {{14, kTypeVectorConstant, Bits(1.0f), 8},
               {15, kTypeVectorConstant, Bits(2.0f), 8},
               {16, kTypeVectorConstant, Bits(3.0f), 8},
               {17, kTypeVectorConstant, Bits(1.0f), 21},
               {15, kTypeInteger, kVectorData, 6}};
  for (const auto& c : cases) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, c.index, 0);
    nodes.Add(c.operand_type, kVectorData, 1);
    nodes.Add(kTypeEnd, 0, 0);
    const uint32_t call = PlantScript(kNodes, nodes);
    // The selector is handed the operand at call + 8, not its own index; that stands in the call
    // node just before. It answers call + 16, the end node.
    EXPECT_EQ(interp::kSelectVectorComponent(kOwner, call + 8, kValue), call + 16);
    EXPECT_EQ(ValueWord(0), c.word0) << c.index;
    EXPECT_EQ(ValueType(), c.type) << c.index;
  }
}

TEST_F(ObjectOperandsTest, SettingComponentsAndAxisVectors) {
  // Components count from 1, so 0, 4 and 255 are all out of range and must leave the four words as
  // planted.
  for (const uint8_t component : {0, 4, 255}) {
    // The arguments after the address are word 0, the type, then words 1 and 2; in memory the type
    // comes last, at +12.
    PlantValue(kOtherValue, 1, 21, 2, 3);
    interp::kSetVectorComponent(component, kOtherValue, 9.0f);
    EXPECT_EQ(ReadU32(kOtherValue), 1u);
    EXPECT_EQ(ReadU32(kOtherValue + 4), 2u);
    EXPECT_EQ(ReadU32(kOtherValue + 8), 3u);
    EXPECT_EQ(ReadU32(kOtherValue + 12), 21u);  // component 4 would be the type word
  }
  PlantValue(kOtherValue, 1, 6, 2, 3);
  // Component 3 lands at (3 - 1) * 4 = +8.
  interp::kSetVectorComponent(3, kOtherValue, 9.0f);
  EXPECT_EQ(ReadU32(kOtherValue + 8), Bits(9.0f));
  EXPECT_EQ(ReadU32(kOtherValue + 12), 6u);  // the type is not touched

  // Planting -7.0 instead of a real zero shows that the other two components are loaded from the
  // image and not written as a literal 0.
  PlantFloat(kImageZero, -7.0f);  // c, the image's constant
  PlantValue(kOtherValue, 1, 6, 2, 3);
  // Axis 2 puts 5.0 at +4 and the filler at +0 and +8. Unlike setting a component, this also
  // changes the type, from 6 to 21.
  interp::kMakeAxisVector(2, kOtherValue, 5.0f);
  EXPECT_EQ(ReadU32(kOtherValue), Bits(-7.0f));
  EXPECT_EQ(ReadU32(kOtherValue + 4), Bits(5.0f));
  EXPECT_EQ(ReadU32(kOtherValue + 8), Bits(-7.0f));
  EXPECT_EQ(ReadU32(kOtherValue + 12), 21u);
}

TEST_F(ObjectOperandsTest, TheRecordWordReadersAnswerTheWordAtFour) {
  PlantU32(kHandle + 4, kGameObject);
  // Three separate guest functions must give the same answer for the same record.
  for (const uint32_t reader : {0x822642E8u, 0x822654D8u, 0x822662F0u}) {
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t)>(reader, kHandle), kGameObject) << reader;
  }
}

}  // namespace
}  // namespace tavo::test::script
