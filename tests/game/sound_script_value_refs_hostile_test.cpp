// Value references and bound places against the width of the value moved through them: a
// reference carries no width, so a place at the end of its area takes the values that fit there
// and nothing wider (an 8-byte id through a reference to the last 4-byte cell stores nothing past
// the area).
#include <string>

#include <gtest/gtest.h>

#include "sound/script/argument_readers_api.h"
#include "sound/script/result_slots_api.h"
#include "sound/script/result_writers_api.h"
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

}  // namespace
}  // namespace sound_script_test
