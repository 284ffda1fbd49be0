// The typed argument readers: every type code against every reader (values, defaults and read
// positions), the read notifications, realignment, and places outside their areas.
#include <gtest/gtest.h>

#include "sound/script/cursor/argument_readers_api.h"
#include "sound_script_argument_fixture.h"

namespace sound_script_test {
namespace {

using namespace tavo::sound::script;

// These values count the reader loop and label its switch cases. kReaders is the end marker, so a
// new reader goes before it and needs a case of its own; without one, just the read position would
// be checked for it.
enum Reader { kRInt, kRFloat, kRByte, kRBool, kRShort, kRHandle, kRId, kRString, kReaders };

// What each reader gives for one argument; `own` is the reader whose inline code it is (it
// advances by own_advance, every other reader by 8).
struct Row {
  const char* name;
  uint32_t code;
  // Holds the operand as a left-aligned big-endian word. A byte argument uses its top 8 bits and a
  // short its top 16, so 0x7F000000 stands for the byte 0x7F and 0x12340000 for the short 0x1234.
  uint32_t operand;
  uint32_t second;  // the second word of an id
  int32_t int_value;
  uint32_t float_bits;
  // The default here is 32, not 0. A word in a data, stack or locals area gives its first byte
  // instead: 0x41200000 gives 0x41, while the stack word 5 gives 0.
  uint8_t byte_value;
  // An inline truth or an area word counts as a whole: 256 gives 1 although its first byte is 0. A
  // truth parameter hands back its stored byte unchanged, which is why the LocalRefConst row
  // expects 5.
  uint8_t bool_value;
  uint16_t short_value;
  uint32_t handle;
  // Area rows join two consecutive words, the first in the high half. StackVar therefore expects 5
  // and then 0x99, its neighbour at the next higher address.
  uint64_t id;
  const char* text;
  Reader own;
  uint32_t own_advance;
};

// Equals the fixture's kInvalidId, which SetUp plants at kInvalidIdAddress.
constexpr uint64_t kNoId = 0x00000000FFFFFFFFull;
// Marks rows that are inline for no reader. The loop index stays below kReaders, so it can't equal
// this value and such rows expect an advance of 8 from all readers.
constexpr Reader kNone = kReaders;

// Planted: pool "abc"@0 "i"@4 "f"@6 "h"@8 "d"@10; data {0x41200000, string "hello", 1, 2};
// stack (top 8) {string "hello", 5, 0x99, 0}; locals {ref 1 -> data, 0x3F800000, 0, ref 2 ->
// truth parameter holding 5}; scope 1: i (integer 77), f (float 0x40490FDB); scope 2: h
// (named kind, 0x82AB0000), d (sound id 7:8).
const Row kRows[] = {
    {"Int", 1, 1234, 0, 1234, 0, 32, 0, 0, 0, kNoId, "", kRInt, 8},
    {"Float", 2, 0x3FC00000, 0, 0, 0x3FC00000, 32, 0, 0, 0, kNoId, "", kRFloat, 8},
    {"Byte", 3, 0x7F000000, 0, 0, 0, 0x7F, 0, 0, 0, kNoId, "", kRByte, 5},
    {"Bool256", 4, 256, 0, 0, 0, 32, 1, 0, 0, kNoId, "", kRBool, 5},
    {"Short", 5, 0x12340000, 0, 0, 0, 32, 0, 0x1234, 0, kNoId, "", kRShort, 6},
    {"String", 6, 0, 0, 0, 0, 32, 0, 0, 0, kNoId, "abc", kRString, 8},
    {"DataVar", 7, 0, 0, 0x41200000, 0x41200000, 0x41, 1, 0x4120, 0x41200000,
     0x41200000'00000000ull | kStringObj, "", kNone, 0},
    {"DataConst", 8, 4, 0, static_cast<int32_t>(kStringObj), kStringObj, kStringObj >> 24, 1,
     kStringObj >> 16, kStringObj, uint64_t{kStringObj} << 32 | 1, "hello", kNone, 0},
    {"Named1", 9, 4, 0, 77, 0, 32, 0, 0, 0, kNoId, "", kNone, 0},
    {"Named1Const", 10, 6, 0, 0, 0x40490FDB, 32, 0, 0, 0, kNoId, "", kNone, 0},
    {"Named2", 11, 8, 0, 0, 0, 32, 0, 0, kHandleValue, kNoId, "", kNone, 0},
    {"Named2Const", 12, 10, 0, 0, 0, 32, 0, 0, 0, 0x00000007'00000008ull, "", kNone, 0},
    {"StackVar", 13, 4, 0, 5, 5, 0, 1, 0, 5, 0x00000005'00000099ull, "", kNone, 0},
    {"StackConst", 14, 8, 0, static_cast<int32_t>(kStringObj), kStringObj, kStringObj >> 24, 1,
     kStringObj >> 16, kStringObj, uint64_t{kStringObj} << 32 | 5, "hello", kNone, 0},
    {"LocalRef", 15, 0, 0, 0x41200000, 0x41200000, 0x41, 1, 0x4120, 0x41200000,
     0x41200000'00000000ull | kStringObj, "", kNone, 0},
    {"LocalValue", 16, 8, 0, 0x3F800000, 0x3F800000, 0x3F, 1, 0x3F80, 0x3F800000,
     0x3F800000'00000000ull, "", kNone, 0},
    {"VarName", 17, 0, 0, 0, 0, 32, 0, 0, 0, kNoId, "", kNone, 0},
    {"LocalRefConst", 18, 16, 0, 0, 0, 32, 5, 0, 0x05000000, kNoId, "", kNone, 0},
    {"Id64", 19, 7, 9, 0, 0, 32, 0, 0, 0, 0x00000007'00000009ull, "", kRId, 12},
    {"Unknown", 99, 0, 0, 0, 0, 32, 0, 0, 0, kNoId, "", kNone, 0},
    {"Zero", 0, 0, 0, 0, 0, 32, 0, 0, 0, kNoId, "", kNone, 0},
};

// Adds the planted scene to the fixture, since the expected values in kRows hold for that scene
// alone.
class ScriptReadersTest : public ScriptArgumentTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: it commits the memory the scene is written to, and it
    // clears the registered string objects, which would drop "hello" if the scene were already
    // planted.
    ScriptArgumentTest::SetUp();
    PlantScene();
  }

  // Encodes a row in the layout its type code needs and rewinds the cursor through Load. Byte,
  // short and id arguments have their own element sizes; the remaining codes share the form of a
  // code and one 32-bit operand.
  void LoadRow(const Row& row) {
    ScriptCode code;
    if (row.code == 3) {
      code.Byte(static_cast<uint8_t>(row.operand >> 24));
    } else if (row.code == 5) {
      code.Short(static_cast<uint16_t>(row.operand >> 16));
    } else if (row.code == 19) {
      code.Id64(row.operand, row.second);
    } else {
      // Truth arguments come this way too, so the full field is stored. Bool256 needs that,
      // because its only set bit lies outside the first byte.
      code.Arg(row.code, row.operand);
    }
    Load(code);
  }
};

TEST_F(ScriptReadersTest, EveryTypeCodeThroughEveryReader) {
  for (const Row& row : kRows) {
    for (int r = 0; r < kReaders; ++r) {
      SCOPED_TRACE(std::string(row.name) + " reader " + std::to_string(r));
      // Reloaded for each reader, because the previous one has moved the read position.
      LoadRow(row);
      auto c = cursor();
      switch (r) {
        case kRInt:
          EXPECT_EQ(ReadArgInt(c), row.int_value);
          break;
        case kRFloat:
          EXPECT_EQ(ReadArgFloatBits(c), row.float_bits);
          break;
        case kRByte:
          EXPECT_EQ(ReadArgByte(c), row.byte_value);
          break;
        case kRBool:
          EXPECT_EQ(ReadArgBool(c), row.bool_value);
          break;
        case kRShort:
          EXPECT_EQ(ReadArgShort(c), row.short_value);
          break;
        case kRHandle:
          EXPECT_EQ(ReadArgHandle(c), row.handle);
          break;
        case kRId:
          EXPECT_EQ(ReadArgId64(c), row.id);
          break;
        case kRString:
          // The string reader yields a guest address, so the text is fetched through it; rows
          // without a string must give one that reads as "".
          EXPECT_EQ(ReadString(ReadArgString(c)), row.text);
          break;
      }
      // The advance depends on the reader as well as the type code. The Byte row moves the byte
      // reader to 5 but the others to 8, and the Id64 row moves the id reader to 12 but the others
      // to 8.
      EXPECT_EQ(Position(), row.own == r ? row.own_advance : 8u);
    }
  }
}

TEST_F(ScriptReadersTest, ElementsStartAtMultiplesOfFour) {
  ScriptCode code;
  // The five words fill offsets 0 to 19, so the byte argument starts at 20: its code takes 20 to
  // 23 and its value sits at 24. Padding then puts the next element at 28.
  code.Word(0).Word(0).Word(0).Word(0).Word(0).Byte(9).Int(-3).Short(0xBEEF).Id64(1, 2).Int(4);
  Load(code);
  cursor()->read_position = 20;
  EXPECT_EQ(ReadArgByte(cursor()), 9);
  EXPECT_EQ(Position(), 25u);
  EXPECT_EQ(ReadArgInt(cursor()), -3);  // from 28
  EXPECT_EQ(Position(), 36u);
  EXPECT_EQ(ReadArgShort(cursor()), 0xBEEF);
  EXPECT_EQ(Position(), 42u);
  EXPECT_EQ(ReadArgId64(cursor()), 0x00000001'00000002ull);  // from 44
  EXPECT_EQ(Position(), 56u);
  EXPECT_EQ(ReadArgInt(cursor()), 4);
}

TEST_F(ScriptReadersTest, AnIdTakenByAnotherReaderCountsAsEightBytes) {
  ScriptCode code;
  code.Id64(kArgInt, 55);  // its second word then reads as the next element's type code
  Load(code);
  // The operand 1 must not come back as the integer, since the type code is an id's. The position
  // stops at 8, on the word 55.
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  EXPECT_EQ(Position(), 8u);
}

TEST_F(ScriptReadersTest, ParametersAreReadAfterTheReadNotification) {
  Load(ScriptCode().Arg(kArgNamed1, 4));
  EXPECT_EQ(ReadArgInt(cursor()), 77);
  // Exactly one notice is expected, carrying the parameter found under the name "i" at pool offset
  // 4.
  EXPECT_EQ(notices_, (std::vector<Notice>{{'r', integer_, 77}}));

  // Cleared so that the earlier integer read can't hide a notification sent by the float reader.
  notices_.clear();
  Load(ScriptCode().Arg(kArgNamed1, 4));
  EXPECT_EQ(ReadArgFloatBits(cursor()), 0u);  // an integer parameter is refused unread
  EXPECT_TRUE(notices_.empty());

  Load(ScriptCode().Arg(kArgNamed1, 4));
  lookups_ = 0;
  EXPECT_EQ(ReadArgShort(cursor()), 0);  // no lookup at all
  EXPECT_EQ(lookups_, 0);
  EXPECT_EQ(Position(), 8u);
}

TEST_F(ScriptReadersTest, NamesWithoutScopeOrUnknownGiveDefaults) {
  Load(ScriptCode().Arg(kArgNamed1, 12));  // "x": unknown
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  // The name "i" is in scope 1's table, so this time the default can come only from the absent
  // scope.
  cursor()->first_scope = 0;
  Load(ScriptCode().Arg(kArgNamed1, 4));
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  EXPECT_EQ(Position(), 8u);
}

TEST_F(ScriptReadersTest, ReferencesOfOtherKindsAndNullParametersGiveDefaults) {
  // Changes just the kind word and leaves the data address beside it valid, so the default must
  // follow from the unknown kind 7.
  PlantU32(kLocals + 0, 7);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  // Kind 2 refers to a parameter, here a null one, so there is no value to fetch.
  PlantU32(kLocals + 0, 2);
  PlantU32(kLocals + 4, 0);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgHandle(cursor()), 0u);
  EXPECT_EQ(Position(), 8u);
}

TEST_F(ScriptReadersTest, PlacesAreAddressedAsTheirAreasSay) {
  // Starts at a value that none of the places has, so a missing write to the offset would show.
  uint32_t offset = 77;
  Load(ScriptCode().Arg(kArgStackVar, 8));
  // A stack operand counts down from the top: 24 - 8 gives offset 16. Load leaves the stack fields
  // alone, so they can be changed after it.
  cursor()->stack_top = 24;
  cursor()->stack_size = 32;
  EXPECT_EQ(ReadArgPlace(cursor(), offset), kStack);
  EXPECT_EQ(offset, 16u);
  Load(ScriptCode().Arg(kArgDataVar, 12));
  EXPECT_EQ(ReadArgPlace(cursor(), offset), kData);
  EXPECT_EQ(offset, 12u);
  Load(ScriptCode().Arg(kArgDataConst, 4));
  EXPECT_EQ(ReadArgPlace(cursor(), offset), 0u);
  // DataConst is refused as a place, and the offset keeps the 12 left by the DataVar call before
  // it, while the read position still moves past the argument.
  EXPECT_EQ(offset, 12u);
  EXPECT_EQ(Position(), 8u);

  // The operands below assume a top of 8: distance 4 reaches the word 5 and distance 8 the string
  // object.
  cursor()->stack_top = kStackTop;
  cursor()->stack_size = kStackSize;
  // Data, stack and local value operands give the word stored there. A local reference, a name and
  // an inline integer give 0, even though the first two lead to values for ReadArgInt.
  struct WordRef {
    uint32_t code, operand, word;
  } refs[] = {{7, 0, 0x41200000},  {8, 4, kStringObj}, {13, 4, 5}, {14, 8, kStringObj},
              {16, 8, 0x3F800000}, {15, 0, 0},         {9, 4, 0},  {1, 5, 0}};
  for (const auto& ref : refs) {
    Load(ScriptCode().Arg(ref.code, ref.operand));
    EXPECT_EQ(ReadArgWordRef(cursor()), ref.word) << ref.code;
    EXPECT_EQ(Position(), 8u);
  }
}

// Places a hostile script names outside its areas give the defaults and touch nothing.
TEST_F(ScriptReadersTest, PlacesOutsideTheirAreasGiveDefaults) {
  // The bounds cover the whole access, not just its start. Data offset 14 plus 4 bytes passes 16,
  // 0xFFFFFFFE plus 4 wraps to 2, stack operand -8 lands on 16, and operand 12 lands on -4. A
  // reference takes two words, so one at 20 would end at 28 in a 24-byte area.
  struct Case {
    const char* name;
    uint32_t code, operand;
  } cases[] = {
      {"data past the end", kArgDataVar, kDataSize - 2},
      {"data offset wrapping", kArgDataConst, 0xFFFFFFFE},
      {"stack at the top of the block", kArgStackVar, kStackTop - kStackSize},
      {"stack below the base", kArgStackConst, kStackTop + 4},
      {"locals past the end", kArgLocalValue, kLocalsSize},
      {"reference past the locals", kArgLocalRef, kLocalsSize - 4},
      {"text outside the pool", kArgString, kPoolSize + 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Load(ScriptCode().Arg(c.code, c.operand));
    EXPECT_EQ(ReadArgInt(cursor()), 0);
    Load(ScriptCode().Arg(c.code, c.operand));
    EXPECT_EQ(ReadString(ReadArgString(cursor())), "");
    EXPECT_EQ(Position(), 8u);
    Load(ScriptCode().Arg(c.code, c.operand));
    EXPECT_EQ(ReadArgId64(cursor()), kNoId);
  }
  // The area's size stays at 16, so the offset is still in range and the null base alone must give
  // the default.
  cursor()->data_area = 0;  // no data area at all
  Load(ScriptCode().Arg(kArgDataVar, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0);
}

TEST_F(ScriptReadersTest, ATextMustEndInsideThePool) {
  // Fills the last eight pool bytes without a terminator. Once the final byte becomes zero, the
  // same offset gives the seven letters before it.
  for (uint32_t i = 0; i < 8; ++i)
    PlantU8(kPool + kPoolSize - 8 + i, 'z');
  Load(ScriptCode().Arg(kArgString, kPoolSize - 8));
  EXPECT_EQ(ReadString(ReadArgString(cursor())), "");
  PlantU8(kPool + kPoolSize - 1, 0);
  Load(ScriptCode().Arg(kArgString, kPoolSize - 8));
  EXPECT_EQ(ReadString(ReadArgString(cursor())), "zzzzzzz");
}

TEST_F(ScriptReadersTest, AStringPlaceCountsOnlyForALiveStringObject) {
  PlantU32(kData + 8, kArea + 0x6000);  // a word that only looks like a string object
  // The first word points at "abc", so the object is readable in both halves of the test;
  // registering its address is what changes the result.
  PlantU32(kArea + 0x6000, kPool);
  Load(ScriptCode().Arg(kArgDataVar, 8));
  EXPECT_EQ(ReadString(ReadArgString(cursor())), "");
  AddScriptStringObject(kArea + 0x6000);
  Load(ScriptCode().Arg(kArgDataVar, 8));
  EXPECT_EQ(ReadString(ReadArgString(cursor())), "abc");
}

TEST_F(ScriptReadersTest, ScriptWrittenLocalsFollowOnlyIssuedReferences) {
  // With this flag set, a reference in the locals is followed only if its kind and target have
  // been noted as issued. The same locals work without that in the kRows test, where the flag is
  // left alone.
  cursor()->locals_from_script = 1;
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0);  // {1, data} was never handed out
  Load(ScriptCode().Arg(kArgLocalRefConst, 16));
  EXPECT_EQ(ReadArgBool(cursor()), 0);
  NoteIssuedScriptRef(kScriptRefPlace, kData);
  NoteIssuedScriptRef(kScriptRefParameter, truth_);
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0x41200000);
  Load(ScriptCode().Arg(kArgLocalRefConst, 16));
  EXPECT_EQ(ReadArgBool(cursor()), 5);
  // Clearing withdraws references already handed out: the same argument that just gave 0x41200000
  // falls back to 0.
  ClearIssuedScriptRefs();
  Load(ScriptCode().Arg(kArgLocalRef, 0));
  EXPECT_EQ(ReadArgInt(cursor()), 0);
}

TEST_F(ScriptReadersTest, AnArgumentCutByTheEndOfTheBlockReadsNothingPastIt) {
  PlantU32(kCode + 4, 77);  // beyond the end: must not be read
  PlantU32(kCode, kArgInt);
  // The block ends right after the type code, so the operand 77 lies in readable memory but
  // outside the code.
  cursor()->end_position = 4;
  cursor()->read_position = 0;
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  cursor()->end_position = 2;  // not even the code fits
  cursor()->read_position = 0;
  EXPECT_EQ(ReadArgInt(cursor()), 0);
  // The position moves by the full eight bytes although the block holds two, so it can end up
  // beyond end_position.
  EXPECT_EQ(Position(), 8u);
}

}  // namespace
}  // namespace sound_script_test
