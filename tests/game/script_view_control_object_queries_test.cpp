// The object query functions through the image's function table: the owner's object, the
// distinguished object, view slot objects, the render flag byte, the state record's flag bytes
// and the linked vector.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "script/view_control/view_control_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;

// Runs single function calls through the evaluator and checks the value, its type word and the
// node address where evaluation stopped. The fixture binds the view slot and state byte handlers
// to their table slots and plants a second game object beside the owner's; the other functions are
// planted by the test that uses them. The result is filled with a marker before each call, which
// separates a function that answers 0 from one that writes nothing.
constexpr uint32_t kViewSlotHandler = 0x8280D000;
constexpr uint32_t kStateByteHandler = 0x8280D010;
constexpr uint32_t kGetViewSlotObject = 0x8211D7F8;
constexpr uint32_t kDistinguished = 0x82C06820;
constexpr uint32_t kStateRecord = 0x82964000;  // object +16
constexpr uint32_t kOtherHandle = 0x82965000;
constexpr uint32_t kOtherObject = 0x82965100;
// Fills all four result words, the type word included, before a call; finding it afterwards means
// that the function left the result alone.
constexpr uint32_t kUnset = 0xDEADBEEF;

class ObjectQueryTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantSlot(kFunctionTable, 8, 404, kViewSlotHandler);
    PlantSlot(kFunctionTable, 8, 405, kViewSlotHandler);
    PlantSlot(kFunctionTable, 8, 411, kStateByteHandler);
    PlantSlot(kFunctionTable, 8, 412, kStateByteHandler);
    BindRegisteredSlots();
    PlantU32(kOwner, 2);
    PlantU32(kObject + 16, kStateRecord);
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    // Slot 0 shows the owner, slot 2 the other game object and slot 3 a scratch record whose kind
    // the test sets. Any other slot shows nothing.
    RegisterDouble<uint32_t(uint32_t)>(kGetViewSlotObject, [](uint32_t slot) {
      return slot == 0 ? kOwner : slot == 2 ? kOtherHandle : slot == 3 ? kScratch : 0u;
    });
  }
  // Builds a call node, its operands and a closing node, then returns the first result word. next_
  // is replaced on each call: kNodes + 8 means no operand was consumed, kNodes + 16 means one was.
  uint32_t Function(uint32_t k, const std::vector<std::pair<uint8_t, uint32_t>>& args = {}) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, k, 1);
    for (const auto& [type, payload] : args)
      nodes.Add(type, payload, 2);
    nodes.Add(kTypeEmpty, 0, 1);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, kUnset, kUnset, kUnset, kUnset);
    next_ = Evaluate(kNodes);
    return ValueWord(0);
  }
  // Plants a routine directly at index k, for functions that SetUp gives no slot.
  void PlantHandler(uint32_t k, uint32_t (*handler)(uint32_t, uint32_t, uint32_t)) {
    PlantFunction(k, [handler](uint32_t o, uint32_t f, uint32_t r) { return handler(o, f, r); });
  }
  uint32_t next_ = 0;
};

TEST_F(ObjectQueryTest, SelfAndDistinguishedObjects) {
  PlantHandler(300, vc::FuncGetSelfObject);
  EXPECT_EQ(Function(300), kObject);
  EXPECT_EQ(ValueType(), 11u);
  EXPECT_EQ(next_, kNodes + 8);
  // The function still writes a result here: object 0 with the object type 11, not an untouched
  // value.
  PlantU32(kOwner, 3);  // an owner record of another kind
  EXPECT_EQ(Function(300), 0u);
  EXPECT_EQ(ValueType(), 11u);

  PlantHandler(301, vc::FuncGetDistinguishedObject);
  // The path is the global word, the handle at +4 of that record, and then the object at +4 of the
  // handle, provided the handle's kind is 2.
  PlantU32(kDistinguished, kScratch + 0x40);
  PlantU32(kScratch + 0x44, kOtherHandle);
  EXPECT_EQ(Function(301), kOtherObject);
  EXPECT_EQ(ValueType(), 11u);
  PlantU32(kOtherHandle, 1);
  EXPECT_EQ(Function(301), 0u);
  PlantU32(kDistinguished, 0);  // no distinguished record at all
  EXPECT_EQ(Function(301), 0u);
}

TEST_F(ObjectQueryTest, ViewSlotObjects) {
  PlantU32(kScratch, 4);  // slot 3 shows an owner record that is no game object's
  struct Case {
    uint32_t slot;
    uint32_t object;
  };
  // Slot 3 has a handle of the wrong kind, while 1 and 5 have none; both situations give object 0.
  const Case cases[] = {{0, kObject}, {2, kOtherObject}, {3, 0}, {1, 0}, {5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Function(404, {{kTypeInteger, c.slot}}), c.object) << c.slot;
    EXPECT_EQ(ValueType(), 11u) << c.slot;
    EXPECT_EQ(next_, kNodes + 16);
  }
  EXPECT_EQ(Function(405), kObject);
  EXPECT_EQ(next_, kNodes + 8);
  // The view slot handler knows 404 and 405. Under 406 it reports error 39 and leaves both the
  // result and the operand untouched, so evaluation stops at kNodes + 8.
  PlantSlot(kFunctionTable, 8, 406, kViewSlotHandler);
  EXPECT_EQ(Function(406, {{kTypeInteger, 2}}), kUnset);  // nothing written
  EXPECT_EQ(errors(), std::vector<uint16_t>{39});
  EXPECT_EQ(next_, kNodes + 8);
}

TEST_F(ObjectQueryTest, StateRecordBytes) {
  PlantU8(kStateRecord + 596, 0x5A);
  PlantU8(kStateRecord + 597, 0x11);
  PlantHandler(302, vc::FuncGetStateByteA);
  EXPECT_EQ(Function(302), 0x5Au);
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(Function(412), 0x11u);
  EXPECT_EQ(ValueType(), 6u);
  // 300 is 0x12C, and its low byte 0x2C is 44. The neighbouring byte at +596 must keep its 0x5A.
  EXPECT_EQ(Function(411, {{kTypeInteger, 300}}), 44u);  // the low byte stored and answered
  EXPECT_EQ(ValueType(), 6u);
  EXPECT_EQ(ReadU8(kStateRecord + 597), 44);
  EXPECT_EQ(ReadU8(kStateRecord + 596), 0x5A);
  EXPECT_EQ(next_, kNodes + 16);
  PlantSlot(kFunctionTable, 8, 413, kStateByteHandler);
  EXPECT_EQ(Function(413, {{kTypeInteger, 7}}), kUnset);
  EXPECT_EQ(next_, kNodes + 8);
  EXPECT_EQ(ReadU8(kStateRecord + 597), 44);
  PlantU32(kObject + 16, 0);  // no state record: 0, nothing written
  EXPECT_EQ(Function(412), 0u);
  // Without a record to store into, the setter still answers the low byte of its argument.
  EXPECT_EQ(Function(411, {{kTypeInteger, 9}}), 9u);
  EXPECT_EQ(Function(302), 0u);
}

TEST_F(ObjectQueryTest, RenderFlagAndLinkedVector) {
  PlantHandler(303, vc::FuncGetObjectRenderFlag);
  // The byte lies behind three links: object +32, word 0 of that record, then +4 of the next. 0x93
  // has its top bit set, so the expected 0x93 also shows that the byte is not sign-extended.
  PlantU32(kObject + 32, kScratch + 0x100);
  PlantU32(kScratch + 0x100, kScratch + 0x200);
  PlantU32(kScratch + 0x204, kScratch + 0x300);
  PlantU8(kScratch + 0x300 + 125, 0x93);
  EXPECT_EQ(Function(303), 0x93u);
  EXPECT_EQ(ValueType(), 6u);
  PlantU32(kScratch + 0x204, 0);
  EXPECT_EQ(Function(303), 0u);

  PlantHandler(304, vc::FuncGetLinkedVector);
  // Object +8 leads to a record whose +4 names the holder of the vector, which starts at +16
  // there: 1, -2 and 3 as raw floats.
  PlantU32(kObject + 8, kScratch + 0x400);
  PlantU32(kScratch + 0x404, kScratch + 0x500);
  PlantU32(kScratch + 0x510, 0x3F800000);
  PlantU32(kScratch + 0x514, 0xC0000000);
  PlantU32(kScratch + 0x518, 0x40400000);
  EXPECT_EQ(Function(304), 0x3F800000u);
  EXPECT_EQ(ValueWord(1), 0xC0000000u);
  EXPECT_EQ(ValueWord(2), 0x40400000u);
  EXPECT_EQ(ValueType(), 21u);
  PlantU32(kScratch + 0x404, 0);  // no second link: the result stays as it was
  EXPECT_EQ(Function(304), kUnset);
  EXPECT_EQ(ValueType(), kUnset);
  // Cleared last, because a zero first link would keep the check of the second from being reached.
  PlantU32(kObject + 8, 0);
  EXPECT_EQ(Function(304), kUnset);
}

}  // namespace
}  // namespace tavo::test::script
