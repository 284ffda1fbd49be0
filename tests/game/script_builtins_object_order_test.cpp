// The object order, flag-word and light procedures, run from assembled nodes through the image's
// procedure table. Records are planted and read at literal offsets:
//   handle: +0 type word (2: game object), +4 game object; game object: +4 state record, +20
//   order record, +28 light component; state record: +12 the object's handle, +32 first flag
//   word, +36 second flag word; order record: +68/+72 object slots, +76/+88 position slots,
//   +100/+104 number slots, +108 kind byte, +109 priority byte.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::ArgNode;
using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::kTypeValue40;
using tavo::test::script::ObjectArg;
using tavo::test::script::VectorArg;

// Procedure addresses given to CallProcedure with a script index. The tests plant records, run a
// procedure and read the records back; the light tests instead collect the calls that reach their
// doubles. The returned position, compared with AfterArgs(n), tells how many arguments were
// consumed.
constexpr uint32_t kSetObjectOrder = 0x82245B40;
constexpr uint32_t kClearObjectOrder = 0x82245CF0;
constexpr uint32_t kSetObjectFlagBits = 0x822459F0;
constexpr uint32_t kSetObjectLightProperty = 0x82245268;

// The owner's records sit close together, which matters to the test that fills and compares the
// bytes around the order record: its window starts after the state fields in use and ends just
// before kLight.
constexpr uint32_t kState = 0x82960000;  // the owner's state record
constexpr uint32_t kOrder = 0x82960200;  // the owner's order record
constexpr uint32_t kLight = 0x82960400;  // the owner's light component
// A second object, named by object arguments and as a pending target.
constexpr uint32_t kOther = 0x82961000;  // its handle
constexpr uint32_t kOtherObject = 0x82961100;
constexpr uint32_t kOtherState = 0x82961200;
constexpr uint32_t kOtherOrder = 0x82961400;

// The clear procedure reads its float zero from this address, so a test can plant another value
// and see where it was used.
constexpr uint32_t kImageZeroAddress = 0x82005390;

// Gives the owner and a second object complete records. Type word 2 marks both handles as game
// objects, and +12 of each state record leads back to the handle, which is what an order slot
// stores for an object.
class ObjectRecordProcedureTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kOwner, 2);
    PlantU32(kObject + 4, kState);
    PlantU32(kObject + 20, kOrder);
    PlantU32(kObject + 28, kLight);
    PlantU32(kState + 12, kOwner);
    PlantU32(kOther, 2);
    PlantU32(kOther + 4, kOtherObject);
    LiveObject(kOther, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherState);
    PlantU32(kOtherObject + 20, kOtherOrder);
    PlantU32(kOtherState + 12, kOther);
  }
};

// An order is accepted when its priority is at least the current one, and then kind and priority
// are written together; otherwise both stay. The kind keeps only its low byte, so 0x133 is stored
// as 0x33.
TEST_F(ObjectRecordProcedureTest, OrderKindIsWrittenUnderThePriorityRule) {
  struct Case {
    const char* name;
    uint8_t current;
    int32_t priority;
    bool written;
  };
  const Case cases[] = {{"a lower priority is refused", 7, 5, false},
                        {"an equal priority replaces", 7, 7, true},
                        {"a higher priority replaces", 2, 9, true},
                        {"priority 0 over a cleared order", 0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A starting kind different from 0x33 makes a refused order distinguishable from a written
    // one.
    PlantU8(kOrder + 108, 0x11);
    PlantU8(kOrder + 109, c.current);
    EXPECT_EQ(CallProcedure(255, kSetObjectOrder, {IntArg(c.priority), IntArg(0x133)}),
              AfterArgs(2));
    EXPECT_EQ(ReadU8(kOrder + 108), c.written ? 0x33 : 0x11);
    EXPECT_EQ(ReadU8(kOrder + 109), c.written ? c.priority : c.current);
  }
}

TEST_F(ObjectRecordProcedureTest, OrderSlotsTakeObjectsPositionsAndNumbers) {
  // Nonzero starting values prove that the slots are written, above all slot 1, whose expected
  // result is 0.
  PlantU32(kOrder + 68, 0xAAAA0000);
  PlantU32(kOrder + 72, 0xBBBB0000);
  const uint32_t v = PlantVector(kConstants, 1.5f, -2.0f, 4.0f);

  // The calls in this test share priority 1. The first raises the record to 1 and the later ones
  // pass because an equal priority replaces.
  EXPECT_EQ(CallProcedure(256, kSetObjectOrder, {IntArg(1), IntArg(0), ObjectArg(kOtherObject)}),
            AfterArgs(3));
  EXPECT_EQ(ReadU32(kOrder + 68), kOther);  // the handle of the object named
  // Object 0 is a valid value: it empties the slot instead of being refused.
  CallProcedure(256, kSetObjectOrder, {IntArg(1), IntArg(1), ObjectArg(0)});
  EXPECT_EQ(ReadU32(kOrder + 72), 0u);

  // Positions take 12 bytes, so slot 1 starts at 76 + 12 = 88.
  CallProcedure(257, kSetObjectOrder, {IntArg(1), IntArg(1), VectorArg(v)});
  EXPECT_EQ(ReadFloat(kOrder + 88), 1.5f);
  EXPECT_EQ(ReadFloat(kOrder + 92), -2.0f);
  EXPECT_EQ(ReadFloat(kOrder + 96), 4.0f);

  CallProcedure(258, kSetObjectOrder, {IntArg(1), IntArg(0), IntArg(3)});
  EXPECT_EQ(ReadFloat(kOrder + 100), 3.0f);  // an integer number made a float
  CallProcedure(258, kSetObjectOrder, {IntArg(1), FloatArg(1.0f), FloatArg(2.5f)});
  // The slot is the low 16 bits of word 0: the float 1.0 names slot 0 (0x3F800000).
  EXPECT_EQ(ReadFloat(kOrder + 100), 2.5f);
}

// Slots other than 0 and 1 are refused, but only after the priority has been accepted and stored.
// Unchecked, object slot 2 would fall on the first position (68 + 8 = 76), position slot 2 on the
// numbers (76 + 24 = 100) and number slot 2 on the kind and priority bytes (100 + 8 = 108).
TEST_F(ObjectRecordProcedureTest, ABadSlotWritesNoSlotButRaisesThePriority) {
  const uint32_t v = PlantVector(kConstants, 9.0f, 9.0f, 9.0f);
  struct Case {
    const char* name;
    uint32_t index;
    int32_t slot;
    ArgNode value;
  };
  const Case cases[] = {
      {"position slot 2", 257, 2, VectorArg(v)},
      {"object slot 2", 256, 2, ObjectArg(kOtherObject)},
      {"object slot -1", 256, -1, ObjectArg(kOtherObject)},
      {"number slot 2", 258, 2, FloatArg(9.0f)},
      {"number slot 100", 258, 100, FloatArg(9.0f)},
  };
  // The order record and the bytes around it: only the priority byte (+109) may change.
  constexpr uint32_t kAround = kOrder - 0x40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantBytes(kAround, std::vector<uint8_t>(0x240, 0x5A));
    // Priority 3 lets the order with priority 4 through. The fill value 0x5A is 90 and would have
    // refused it before the slot was looked at.
    PlantU8(kOrder + 109, 3);
    // Taken after both plants, so the priority byte set next is the one permitted difference.
    std::vector<uint8_t> expected = ReadBytes(kAround, 0x240);
    expected[0x40 + 109] = 4;
    CallProcedure(c.index, kSetObjectOrder, {IntArg(4), IntArg(c.slot), c.value});
    EXPECT_EQ(ReadBytes(kAround, 0x240), expected);
  }
}

TEST_F(ObjectRecordProcedureTest, OrderWithoutRecordOrIndexEvaluatesItsArgumentsOnly) {
  PlantU8(kOrder + 108, 0x11);
  // Index 254 consumes two of the three arguments and leaves the kind alone.
  EXPECT_EQ(CallProcedure(254, kSetObjectOrder, {IntArg(9), IntArg(0x22), IntArg(5)}),
            AfterArgs(2));
  EXPECT_EQ(ReadU8(kOrder + 108), 0x11);
  // With no order record there is nowhere to write, yet both arguments must still be consumed for
  // the script to continue at the right node.
  PlantU32(kObject + 20, 0);
  EXPECT_EQ(CallProcedure(255, kSetObjectOrder, {IntArg(9), IntArg(0x22)}), AfterArgs(2));
}

TEST_F(ObjectRecordProcedureTest, APendingTargetTakesTheOrderWhenTheTableAllowsIt) {
  PlantU32(kPendingTargetWord, kOther);
  // The last argument lets this call use the pending target. The order then goes to the other
  // object's record in place of the owner's, and the pending word is emptied so that it serves one
  // call.
  CallProcedure(255, kSetObjectOrder, {IntArg(1), IntArg(0x44)}, 1);
  EXPECT_EQ(ReadU8(kOtherOrder + 108), 0x44);
  EXPECT_EQ(ReadU8(kOrder + 108), 0);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);  // consumed
}

TEST_F(ObjectRecordProcedureTest, ClearOrderEmptiesTheRecordWithTheImagesZero) {
  PlantFloat(kImageZeroAddress, 0.25f);  // the record's zero is the image's constant
  // 42 bytes from +68 run through +109, that is from the first object slot to the priority byte.
  PlantBytes(kOrder + 68, std::vector<uint8_t>(42, 0x5A));
  // An argument is supplied but not consumed, hence AfterArgs(0).
  EXPECT_EQ(CallProcedure(600, kClearObjectOrder, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kOrder + 68), 0u);
  EXPECT_EQ(ReadU32(kOrder + 72), 0u);
  // Eight floats from +76: two positions of three and the two numbers. They take the planted 0.25,
  // while the object slots and the two bytes become plain zeros.
  for (uint32_t k = 0; k < 8; ++k)
    EXPECT_EQ(ReadFloat(kOrder + 76 + 4 * k), 0.25f) << k;
  EXPECT_EQ(ReadU8(kOrder + 108), 0);
  EXPECT_EQ(ReadU8(kOrder + 109), 0);
  // Priority 0 is accepted only because the clear also reset the priority; the filler 90 would
  // have refused it.
  CallProcedure(255, kSetObjectOrder, {IntArg(0), IntArg(6)});
  EXPECT_EQ(ReadU8(kOrder + 108), 6);
}

// Flags count from 1. Flags 1 to 32 are bits 0 to 31 of the first word, and 33 to 64 the same bits
// of the second, so 33 gives bit 0. Numbers outside 1 to 64 change neither word, though both
// arguments are consumed.
TEST_F(ObjectRecordProcedureTest, FlagNumbersAddressOneBitOfTheTwoWords) {
  struct Case {
    int32_t flag;
    uint32_t first;
    uint32_t second;
  };
  const Case cases[] = {{1, 0x00000001, 0},  {32, 0x80000000, 0}, {33, 0, 0x00000001},
                        {64, 0, 0x80000000}, {0, 0, 0},           {65, 0, 0},
                        {96, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    // Both words are cleared for each case, so a bit left by an earlier flag cannot hide a missing
    // write.
    PlantU32(kState + 32, 0);
    PlantU32(kState + 36, 0);
    EXPECT_EQ(CallProcedure(189, kSetObjectFlagBits, {IntArg(c.flag), IntArg(1)}), AfterArgs(2));
    EXPECT_EQ(ReadU32(kState + 32), c.first);
    EXPECT_EQ(ReadU32(kState + 36), c.second);
  }
  PlantU32(kState + 36, 0xFFFFFFFF);
  CallProcedure(189, kSetObjectFlagBits, {IntArg(40), IntArg(0)});
  EXPECT_EQ(ReadU32(kState + 36), 0xFFFFFF7Fu);  // flag 40: bit 7 of the second word cleared
}

TEST_F(ObjectRecordProcedureTest, MaskedBitsReplaceOnlyTheMaskedPart) {
  PlantU32(kState + 32, 0xABCDEFFF);
  PlantU32(kState + 36, 0x00000000);
  // The result is the old word outside the mask joined with the value inside it: 0xABCDEFFF loses
  // 0xEF00, keeping 0xABCD00FF, and gains 0x1200. Index 190 works on the first word and 191 on the
  // second.
  CallProcedure(190, kSetObjectFlagBits, {IntArg(0xFF00), IntArg(0x1200)});
  EXPECT_EQ(ReadU32(kState + 32), 0xABCD12FFu);
  // The value has more bits than the mask; only those within 0xF0 may reach the word.
  CallProcedure(191, kSetObjectFlagBits, {IntArg(0x0F0), IntArg(0xFFFF)});
  EXPECT_EQ(ReadU32(kState + 36), 0x000000F0u);
  // Another index evaluates only the first argument.
  EXPECT_EQ(CallProcedure(192, kSetObjectFlagBits, {IntArg(1), IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(ReadU32(kState + 32), 0xABCD12FFu);
}

// ---- Lights

constexpr uint32_t kColorBytesToFloats = 0x822623A8;

// Replaces the light operations with doubles that write a line of text each, so a failure prints
// readable calls. The component address is part of the line and shows that the owner's light was
// used.
class ObjectLightTest : public ObjectRecordProcedureTest {
 protected:
  void SetUp() override {
    ObjectRecordProcedureTest::SetUp();
    // The doubles capture this helper by value because they run after SetUp has returned, when a
    // reference to the local would dangle.
    const auto note = [this](std::string line) { calls_.push_back(std::move(line)); };
    RegisterDouble<void(uint32_t, uint32_t)>(0x82120A68, [note](uint32_t c, uint32_t on) {
      note("enabled " + Hex(c) + " " + std::to_string(on));
    });
    RegisterDouble<void(uint32_t, float, float, float, float)>(
        0x82120BE8, [note](uint32_t c, float r, float g, float b, float a) {
          note("colour " + Hex(c) + " " + Num(r) + " " + Num(g) + " " + Num(b) + " " + Num(a));
        });
    RegisterDouble<void(uint32_t, float, float)>(0x82120A90, [note](uint32_t c, float i, float o) {
      note("range " + Hex(c) + " " + Num(i) + " " + Num(o));
    });
    RegisterDouble<void(uint32_t, float)>(
        0x82120B10, [note](uint32_t c, float f) { note("cone1 " + Hex(c) + " " + Num(f)); });
    RegisterDouble<void(uint32_t, float)>(
        0x82120B68, [note](uint32_t c, float f) { note("cone2 " + Hex(c) + " " + Num(f)); });
    RegisterDouble<void(uint32_t, uint8_t, float)>(
        0x82120478, [note](uint32_t c, uint8_t on, float f) {
          note("settingA " + Hex(c) + " " + std::to_string(on) + " " + Num(f));
        });
    RegisterDouble<void(uint32_t, uint8_t, float, float)>(
        0x82120490, [note](uint32_t c, uint8_t on, float a, float b) {
          note("settingB " + Hex(c) + " " + std::to_string(on) + " " + Num(a) + " " + Num(b));
        });
    RegisterDouble<void(uint32_t, uint16_t)>(0x82120A10, [note](uint32_t c, uint16_t kind) {
      note("kind " + Hex(c) + " " + std::to_string(kind));
    });
    // The colour conversion stands in with floats that name the byte they came from.
    RegisterDouble<void(uint32_t, uint32_t)>(
        kColorBytesToFloats, [this](uint32_t bytes, uint32_t floats) {
          for (uint32_t i = 0; i < 4; ++i)
            PlantFloat(floats + 4 * i, static_cast<float>(ReadU8(bytes + i)) + 0.5f);
        });
  }
  static std::string Hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", v);
    return s;
  }
  // %g drops trailing zeros, so 10.0 prints as "10" and the expected texts use that form.
  static std::string Num(float f) {
    char s[32];
    std::snprintf(s, sizeof s, "%g", f);
    return s;
  }
  std::vector<std::string> calls_;
};

// Integers become floats where the operation takes floats, and an on value is reduced to 0 or 1,
// so 7 arrives as 1. Index 124 makes two calls, one per cone value. The kind is the index less
// 126: 127 gives 1 and 130 gives 4.
TEST_F(ObjectLightTest, EachIndexCallsItsLightOperation) {
  struct Case {
    uint32_t index;
    std::vector<tavo::test::script::ArgNode> args;
    std::vector<std::string> calls;
  };
  const std::string c = Hex(kLight);
  const Case cases[] = {
      {120, {}, {"enabled " + c + " 1"}},
      {121, {}, {"enabled " + c + " 0"}},
      {122, {{kTypeValue40, 0xFF0000FF}}, {"colour " + c + " 255.5 0.5 0.5 255.5"}},
      {123, {IntArg(10), IntArg(20)}, {"range " + c + " 10 20"}},
      {124, {IntArg(30), FloatArg(45.5f)}, {"cone1 " + c + " 30", "cone2 " + c + " 45.5"}},
      {125, {IntArg(7), FloatArg(1.5f)}, {"settingA " + c + " 1 1.5"}},
      {126, {IntArg(0), IntArg(2), FloatArg(3.5f)}, {"settingB " + c + " 0 2 3.5"}},
      {127, {}, {"kind " + c + " 1"}},
      {130, {}, {"kind " + c + " 4"}},
      {119, {IntArg(1)}, {}},
      {131, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    calls_.clear();
    uint32_t next = 0;
    // The argument list is written in braces, whose length is fixed in the source, so each
    // argument count needs its own call.
    switch (k.args.size()) {
      case 0:
        next = CallProcedure(k.index, kSetObjectLightProperty, {});
        break;
      case 1:
        next = CallProcedure(k.index, kSetObjectLightProperty, {k.args[0]});
        break;
      case 2:
        next = CallProcedure(k.index, kSetObjectLightProperty, {k.args[0], k.args[1]});
        break;
      default:
        next = CallProcedure(k.index, kSetObjectLightProperty, {k.args[0], k.args[1], k.args[2]});
        break;
    }
    EXPECT_EQ(calls_, k.calls);
    // Indexes 119 and 131 lie just outside the served range. For 119 an argument is supplied, and
    // the expected position shows that it is not consumed.
    const bool served = k.index >= 120 && k.index <= 130;
    EXPECT_EQ(next, AfterArgs(served ? static_cast<uint32_t>(k.args.size()) : 0));
  }
}

// Without a usable light no operation may be called, but the three arguments of index 126 are
// still stepped over.
TEST_F(ObjectLightTest, ATargetWithoutLightHasItsArgumentsSkipped) {
  struct Case {
    const char* name;
    uint32_t type_word;
    uint32_t light;
  };
  // The second case keeps a real light address, so only the type word 4 can be the reason that
  // nothing is called.
  const Case cases[] = {{"no light component", 2, 0}, {"not a game object", 4, kLight}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    calls_.clear();
    PlantU32(kOwner, k.type_word);
    PlantU32(kObject + 28, k.light);
    EXPECT_EQ(CallProcedure(126, kSetObjectLightProperty, {IntArg(1), IntArg(2), IntArg(3)}),
              AfterArgs(3));
    EXPECT_TRUE(calls_.empty());
  }
}

}  // namespace
