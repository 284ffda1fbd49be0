// Value references and bound places against the width of the value moved through them: a
// reference carries no width, so a place at the end of its area takes the values that fit there
// and nothing wider (an 8-byte id through a reference to the last 4-byte cell stores nothing past
// the area).
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/script/cursor/argument_readers_api.h"
#include "sound/script/cursor/result_slots_api.h"
#include "sound/script/cursor/result_writers_api.h"
#include "sound_script_argument_fixture.h"

namespace sound_script_test {
namespace {

using namespace tavo::sound::script;

constexpr uint32_t kGuard = 0xA5A5A5A5;
constexpr uint64_t kNoId = 0x00000000FFFFFFFFull;

class ScriptValueRefWidthTest : public ScriptArgumentTest {
 protected:
  static constexpr uint32_t kLastCell = kData + kDataSize - 4;
  static constexpr uint32_t kPastData = kData + kDataSize;

  void SetUp() override {
    ScriptArgumentTest::SetUp();
    PlantScene();
    PlantU32(kPastData, kGuard);
    PlantU32(kPastData + 4, kGuard);
    // A script-written locals area holding a reference to the data area's last 4-byte cell,
    // handed out with the 4 bytes its place holds.
    cursor()->locals_from_script = 1;
    PlantU32(kLocals + 0, kScriptRefPlace);
    PlantU32(kLocals + 4, kLastCell);
    PlantU32(kLastCell, 0x01020304);
    NoteIssuedScriptRef(kScriptRefPlace, kLastCell, 4);
  }
  void ExpectAreaEndUntouched() {
    EXPECT_EQ(ReadU32(kPastData), kGuard);
    EXPECT_EQ(ReadU32(kPastData + 4), kGuard);
  }
  ResultSlot Place(uint32_t place, uint32_t room) {
    return ResultSlot{0, cursor(), 0, place, room};
  }
};

TEST_F(ScriptValueRefWidthTest, AReferenceToTheLastCellServesFourByteValuesOnly) {
  ResultSlot slot{0, cursor(), 0, 0};
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(BindId64Result(slot));
  EXPECT_EQ(slot.kind, 0);
  EXPECT_EQ(slot.place, 0u);
  EXPECT_EQ(Position(), 8u);
  WriteId64Result(slot, 0x11111111'22222222ull);
  EXPECT_EQ(ReadU32(kLastCell), 0x01020304u);
  ExpectAreaEndUntouched();

  slot = ResultSlot{0, cursor(), 0, 0};
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  ASSERT_TRUE(BindIntResult(slot));
  EXPECT_EQ(slot.place, kLastCell);
  WriteIntResult(slot, 0x0BADF00D);
  EXPECT_EQ(ReadU32(kLastCell), 0x0BADF00Du);
  // A slot bound for 4 bytes does not take an 8-byte store either.
  WriteId64Result(slot, 0x11111111'22222222ull);
  EXPECT_EQ(ReadU32(kLastCell), 0x0BADF00Du);
  ExpectAreaEndUntouched();

  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgId64(cursor()), kNoId);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0x0BADF00D);
  Load(ScriptCode().Arg(kArgLocalRefConst, 0));
  EXPECT_EQ(ReadArgShort(cursor()), 0x0BAD);
}

TEST_F(ScriptValueRefWidthTest, AReferenceWithTwoBytesLeftTakesWord16AndBytes) {
  ClearIssuedScriptRefs();
  PlantU32(kLocals + 4, kLastCell + 2);
  NoteIssuedScriptRef(kScriptRefPlace, kLastCell + 2, 2);
  ResultSlot slot{0, cursor(), 0, 0};
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_FALSE(BindIntResult(slot));
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  ASSERT_TRUE(BindShortResult(slot));
  WriteShortResult(slot, 0xBEEF);
  EXPECT_EQ(ReadU32(kLastCell), 0x0102BEEFu);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  ASSERT_TRUE(BindByteResult(slot));
  WriteByteResult(slot, 0x77);
  EXPECT_EQ(ReadU32(kLastCell), 0x010277EFu);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  ExpectAreaEndUntouched();
}

// Every writer checks the width it stores against the room the binding found.
TEST_F(ScriptValueRefWidthTest, WritersStoreOnlyWhatFitsTheRoom) {
  const struct {
    const char* name;
    uint32_t width;
    void (*write)(const ResultSlot&);
  } writers[] = {
      {"id", 8, [](const ResultSlot& s) { WriteId64Result(s, 0x11111111'22222222ull); }},
      {"int", 4, [](const ResultSlot& s) { WriteIntResult(s, 7); }},
      {"float", 4, [](const ResultSlot& s) { WriteFloatResult(s, 2.0f); }},
      {"short", 2, [](const ResultSlot& s) { WriteShortResult(s, 0x0707); }},
      {"byte", 1, [](const ResultSlot& s) { WriteByteResult(s, 7); }},
      {"truth", 1, [](const ResultSlot& s) { WriteBoolResult(s, 1); }},
  };
  constexpr uint64_t kBefore = 0x5A5A5A5A'5A5A5A5Aull;
  for (const auto& w : writers) {
    for (const uint32_t room : {0u, 1u, 2u, 4u, 7u, 8u}) {
      SCOPED_TRACE(std::string(w.name) + " room " + std::to_string(room));
      PlantU64(kData, kBefore);
      w.write(Place(kData, room));
      EXPECT_EQ(ReadU64(kData) != kBefore, w.width <= room);
    }
  }
}

// A data or stack place bound for a 4-byte value at the end of its area takes no 8-byte store.
TEST_F(ScriptValueRefWidthTest, PlacesBoundAtTheEndOfTheirAreasTakeNoWiderStore) {
  ResultSlot slot{0, cursor(), 0, 0};
  Load(ScriptCode().Arg(kArgDataVar, kDataSize - 4));
  ASSERT_TRUE(BindIntResult(slot));
  WriteId64Result(slot, 0x11111111'22222222ull);
  EXPECT_EQ(ReadU32(kLastCell), 0x01020304u);
  ExpectAreaEndUntouched();

  const uint32_t past_stack = kStack + kStackSize;
  PlantU32(past_stack, kGuard);
  cursor()->stack_top = kStackSize;
  Load(ScriptCode().Arg(kArgStackVar, 4));
  ASSERT_TRUE(BindFloatResult(slot));
  EXPECT_EQ(slot.place, past_stack - 4);
  WriteId64Result(slot, 0x11111111'22222222ull);
  EXPECT_EQ(ReadU32(past_stack), kGuard);
  WriteFloatResult(slot, 1.0f);
  EXPECT_EQ(ReadU32(past_stack - 4), 0x3F800000u);
}

// A reference handed out without its room was checked by its issuer for the widest value.
TEST_F(ScriptValueRefWidthTest, AReferenceHandedOutForTheWidestValueTakesAnId) {
  ClearIssuedScriptRefs();
  PlantU32(kLocals + 4, kData);
  NoteIssuedScriptRef(kScriptRefPlace, kData);
  ResultSlot slot{0, cursor(), 0, 0};
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  ASSERT_TRUE(BindId64Result(slot));
  WriteId64Result(slot, 0x11111111'22222222ull);
  EXPECT_EQ(ReadU64(kData), 0x11111111'22222222ull);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgId64(cursor()), 0x11111111'22222222ull);
}

// A block whose end lies at the top of the 32-bit range: stepping over an argument or ending the
// run never wraps the read position back to the start of the block (the loop would run it again).
TEST_F(ScriptArgumentTest, TheReadPositionNeverWrapsPastTheTopOfTheRange) {
  cursor()->code_buffer = kCode + 0x100;
  cursor()->end_position = 0xFFFFFFFE;
  const struct {
    const char* name;
    uint32_t position;
    void (*step)(CursorPtr);
  } cases[] = {
      {"int", 0xFFFFFFF8, [](CursorPtr c) { ReadArgInt(c); }},
      {"byte", 0xFFFFFFF8, [](CursorPtr c) { ReadArgByte(c); }},
      {"id", 0xFFFFFFF4, [](CursorPtr c) { ReadArgId64(c); }},
      {"binder", 0xFFFFFFF8,
       [](CursorPtr c) {
         ResultSlot slot{0, c, 0, 0};
         BindStringResult(slot);
       }},
      {"end", 0, [](CursorPtr c) { ScriptOpEnd(c); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cursor()->read_position = c.position;
    c.step(cursor());
    EXPECT_EQ(Position(), 0xFFFFFFFCu);
  }
}

class ScriptReadersRandomTest : public ScriptArgumentTest {
 protected:
  void SetUp() override {
    ScriptArgumentTest::SetUp();
    PlantScene();
    PlantU32(kLocals + 8, kScriptRefPlace);
    PlantU32(kLocals + 12, kData + kDataSize - 4);
  }
  // One reader, or one binder and its writer.
  void Step(uint32_t which) {
    ResultSlot slot{0, cursor(), 0, 0};
    HandleResultSlot handle{0, cursor(), 0, 0, 0};
    uint32_t current = 0;
    int32_t current_int = 0;
    uint8_t current_byte = 0;
    switch (which) {
      case 0:
        ReadArgFloatBits(cursor());
        break;
      case 1:
        ReadArgString(cursor());
        break;
      case 2:
        ReadArgHandle(cursor());
        break;
      case 3:
        ReadArgByte(cursor());
        break;
      case 4:
        ReadArgBool(cursor());
        break;
      case 5:
        ReadArgShort(cursor());
        break;
      case 6:
        ReadArgId64(cursor());
        break;
      case 7:
        if (BindIntResultAndRead(slot, current_int)) WriteIntResult(slot, -1);
        break;
      case 8:
        if (BindFloatResultAndRead(slot, current)) WriteFloatResult(slot, 2.0f);
        break;
      case 9:
        if (BindBoolResult(slot)) WriteBoolResult(slot, 1);
        break;
      case 10:
        if (BindStringResultAndRead(slot, current)) WriteStringResult(slot, kPool);
        break;
      case 11:
        BindHandleResult(handle);
        break;
      case 12:
        if (BindShortResult(slot)) WriteShortResult(slot, 0xEEEE);
        break;
      case 13:
        if (BindId64Result(slot)) WriteId64Result(slot, ~0ull);
        break;
      case 14:
        if (BindByteResultAndRead(slot, current_byte)) WriteByteResult(slot, 0xEE);
        break;
      case 15: {
        uint32_t offset = 0;
        ReadArgPlace(cursor(), offset);
        break;
      }
      default:
        ReadArgWordRef(cursor());
        break;
    }
  }
  std::vector<uint8_t> Snapshot() const {
    std::vector<uint8_t> bytes(kSpan);
    for (uint32_t i = 0; i < kSpan; ++i)
      bytes[i] = ReadU8(kArea + i);
    return bytes;
  }
  void ExpectOnlyAreasChanged(const std::vector<uint8_t>& before) const {
    const struct {
      uint32_t base, size;
    } writable[] = {{kCursor, 116},
                    {kData, kDataSize},
                    {kStack, kStackSize},
                    {kParameters, 0x40 * 8},
                    {kStringObj, 16}};
    for (uint32_t i = 0; i < kSpan; ++i) {
      const uint32_t at = kArea + i;
      bool inside = false;
      for (const auto& area : writable)
        inside = inside || (at >= area.base && at - area.base < area.size);
      if (!inside) { ASSERT_EQ(ReadU8(at), before[i]) << std::hex << at; }
    }
  }
  static constexpr uint32_t kSpan = 0x8000;
};

// Random stored arguments (every type code and a few beyond, operands at and past the areas'
// edges and near the top of the range) through every reader and every binder with its writer:
// nothing outside the data area, the stack, the parameters, the string object and the cursor
// changes, and every step moves the read position forward.
TEST_F(ScriptReadersRandomTest, RandomArgumentsWriteOnlyInsideTheirAreas) {
  std::mt19937 random(61);
  // Every code 0 to 20, the destinations more often.
  const uint32_t kTypeCodes[] = {7, 7, 7, 13, 13, 13, 15, 15, 9,  11, 0,  1,  2,
                             3, 4, 5, 6,  8,  10, 12, 14, 16, 17, 18, 19, 20};
  const uint32_t operands[] = {0,
                               4,
                               8,
                               12,
                               kDataSize - 4,
                               kDataSize,
                               kStackTop,
                               kStackSize,
                               0xFFFFFFFC,
                               0xFFFFFFF8,
                               0x80000000,
                               kPoolSize,
                               16,
                               6,
                               kLocalsSize - 8,
                               kDataSize - 3,
                               kDataSize - 1,
                               0xFFFFFFFB,
                               0xFFFFFFF9,
                               15};
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    ScriptCode code;
    for (int i = 0; i < 24; ++i) {
      const uint32_t type = kTypeCodes[random() % std::size(kTypeCodes)];
      code.Arg(type, operands[random() % std::size(operands)]);
    }
    Load(code);
    // Script-written locals (a caller's stack) may hold a reference to the data area's last cell,
    // handed out with its 4 bytes or never; an engine-built block holds only the scene's
    // references, which the engine made for whole values.
    const bool from_script = random() % 2 != 0;
    cursor()->locals_from_script = from_script ? 1 : 0;
    PlantU32(kLocals + 8, from_script ? kScriptRefPlace : 0);
    ClearIssuedScriptRefs();
    if (random() % 2) NoteIssuedScriptRef(kScriptRefPlace, kData + kDataSize - 4, 4);
    const std::vector<uint8_t> before = Snapshot();
    for (int step = 0; step < 200 && Position() < cursor()->end_position; ++step) {
      const uint32_t from = Position();
      Step(random() % 17);
      ReadArgInt(cursor());  // a handler reads an operand after binding its result
      ASSERT_GT(Position(), from);
    }
    ExpectOnlyAreasChanged(before);
  }
}

}  // namespace
}  // namespace sound_script_test
