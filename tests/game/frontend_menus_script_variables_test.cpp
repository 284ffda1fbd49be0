// The script variables' look-ups and the progress table's answers, through their entries.
//   Variable list: head, tail, count at 0x82BF7680; a variable is +0 next, +4 prev, +8 list,
//   +0xC name, +0x10 flags (type in bits 0..3, 0x10 kept), +0x11 count, +0x14 value.
//   Progress table: ten 8-byte entries (count, score) at 0x82BF7A00; revisit words 0x82876108
//   (active), 0x82876110 (world score), 0x82876118 (total).
#include <bit>
#include <cstdint>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kList = 0x82BF7680;
constexpr uint32_t kNodes = 0x82F00000;  // 0x40 bytes a node
constexpr uint32_t kTexts = 0x82F10000;
constexpr uint32_t kValue = 0x82F20000;  // a script value: words 0..2, type at +12
constexpr uint32_t kUncommitted = 0x9F000000;
constexpr uint32_t kTable = 0x82BF7A00;

class ScriptVariablesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  static uint32_t Node(int i) { return kNodes + 0x40 * i; }
  uint32_t Text(int i, std::string_view text) {
    PlantString(kTexts + 0x40 * i, text);
    return kTexts + 0x40 * i;
  }
  // Plants node i named name of the type, count and value, linked after node i - 1.
  void PlantVariable(int i, uint32_t name, uint8_t flags, uint8_t count, uint32_t value) {
    PlantU32(Node(i) + 0x0, 0);
    PlantU32(Node(i) + 0x4, i == 0 ? 0 : Node(i - 1));
    PlantU32(Node(i) + 0x8, kList);
    PlantU32(Node(i) + 0xC, name);
    PlantU8(Node(i) + 0x10, flags);
    PlantU8(Node(i) + 0x11, count);
    PlantU32(Node(i) + 0x14, value);
    if (i == 0)
      PlantU32(kList, Node(0));
    else
      PlantU32(Node(i - 1), Node(i));
    PlantU32(kList + 4, Node(i));
    PlantU32(kList + 8, i + 1);
  }
  void PresetValue(uint32_t type) {
    for (uint32_t k = 0; k < 3; ++k) PlantU32(kValue + 4 * k, 0xDEAD0000 + k);
    PlantU32(kValue + 12, type);
  }
};

TEST_F(ScriptVariablesTest, FindsByNameWithoutRegardToCase) {
  PlantVariable(0, Text(0, "alpha"), 3, 1, 7);
  PlantVariable(1, Text(1, "Beta"), 3, 1, 8);
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "BETA")), Node(1));
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "Alpha")), Node(0));
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "alph")), 0u);
  EXPECT_EQ(menus::kFindScriptVariable(0), 0u);
}

TEST_F(ScriptVariablesTest, ALoopingListEndsItsWalk) {
  PlantVariable(0, Text(0, "a"), 3, 1, 7);
  PlantVariable(1, Text(1, "b"), 3, 1, 8);
  PlantU32(Node(1), Node(0));  // b links back to a
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "missing")), 0u);
  menus::kDeleteUnkeptVariable(Text(5, "missing"));
  EXPECT_EQ(ReadU32(kList), Node(0));
}

TEST_F(ScriptVariablesTest, ANameOrNodeOutsideGuestMemoryIsPassedOrEndsTheWalk) {
  PlantVariable(0, kUncommitted, 3, 1, 7);  // a forged name address
  PlantVariable(1, Text(1, "b"), 3, 1, 8);
  PlantVariable(2, Text(2, "c"), 3, 1, 9);
  PlantU32(Node(2), kUncommitted);  // and a forged next node
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "b")), Node(1));
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "c")), Node(2));
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "d")), 0u);
  EXPECT_EQ(menus::kFindScriptVariable(kUncommitted), 0u);  // a forged name to look for
}

TEST_F(ScriptVariablesTest, FinishTakesAnUnkeptVariableOffTheListAndKeepsAKeptOne) {
  PlantVariable(0, Text(0, "a"), 3, 1, 7);
  PlantVariable(1, Text(1, "b"), 3 | 0x10, 1, 8);
  PlantVariable(2, Text(2, "c"), 3, 1, 9);
  menus::kDeleteUnkeptVariable(Text(5, "B"));
  EXPECT_EQ(ReadU32(kList + 8), 3u);
  menus::kDeleteUnkeptVariable(Text(5, "b"));  // middle one kept
  EXPECT_EQ(ReadU32(Node(0)), Node(1));

  menus::kDeleteUnkeptVariable(Text(5, "C"));  // the tail
  EXPECT_EQ(ReadU32(Node(1)), 0u);
  EXPECT_EQ(ReadU32(kList + 4), Node(1));
  EXPECT_EQ(ReadU32(kList + 8), 2u);
  EXPECT_EQ(ReadU32(Node(2) + 8), 0u);  // unlinked

  menus::kDeleteUnkeptVariable(Text(5, "a"));  // the head
  EXPECT_EQ(ReadU32(kList), Node(1));
  EXPECT_EQ(ReadU32(Node(1) + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 1u);
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "a")), 0u);
  EXPECT_EQ(menus::kFindScriptVariable(Text(5, "b")), Node(1));
}

TEST_F(ScriptVariablesTest, AForgedNextLinkIsNotWrittenThroughWhenTheVariableIsReleased) {
  constexpr uint32_t kElsewhere = 0x82F50000;  // guest memory that holds no variable
  for (uint32_t k = 0; k < 6; ++k) PlantU32(kElsewhere + 4 * k, 0x11110000 + k);
  PlantVariable(0, Text(0, "a"), 3, 1, 7);
  PlantVariable(1, Text(1, "b"), 3, 1, 8);
  PlantU32(Node(1), kElsewhere);  // b's next names it
  menus::kDeleteUnkeptVariable(Text(5, "b"));
  EXPECT_EQ(ReadU32(Node(0)), kElsewhere);  // the list goes on where b's link said
  EXPECT_EQ(ReadU32(kList + 4), Node(0));
  for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(ReadU32(kElsewhere + 4 * k), 0x11110000 + k);
  // A true successor's back link still moves to the variable before.
  PlantVariable(0, Text(0, "a"), 3, 1, 7);
  PlantVariable(1, Text(1, "b"), 3, 1, 8);
  PlantVariable(2, Text(2, "c"), 3, 1, 9);
  menus::kDeleteUnkeptVariable(Text(5, "b"));
  EXPECT_EQ(ReadU32(Node(0)), Node(2));
  EXPECT_EQ(ReadU32(Node(2) + 4), Node(0));
}

TEST_F(ScriptVariablesTest, ElementsComeBackWithTheirValueTypes) {
  constexpr uint32_t kVector = 0x82F30000;
  constexpr uint32_t kArray = 0x82F30100;
  PlantU32(kVector, 0x3F800000);
  PlantU32(kVector + 4, 0x7FC00001);  // a NaN's bits survive
  PlantU32(kVector + 8, 0xC0000000);
  PlantU32(0x82F30200, 0xABCDEF12);
  PlantU8(kArray, 0x11);
  PlantU8(kArray + 1, 0xF2);
  constexpr uint32_t kHalves = 0x82F30300, kVectors = 0x82F30400, kFloats = 0x82F30500;
  PlantU32(kHalves, 0x11112222);
  PlantU32(kHalves + 4, 0xBEEF3333);
  PlantU32(kVectors, 0);
  PlantU32(kVectors + 4, kVector);
  PlantU32(kFloats, 0x3F800000);
  PlantU32(kFloats + 4, 0x40490FDB);
  struct Case {
    uint8_t type;
    uint8_t count;
    uint32_t value;
    uint32_t index;
    uint32_t word0;
    uint32_t out_type;
  };
  const Case cases[] = {
      {1, 1, 0x9A000000, 0, 0x9A, 3},      // the byte in the value's first byte
      {2, 1, 0xF00D0000, 0, 0xF00D, 5},    // the 16-bit value in its first two bytes
      {3, 1, 0xFFFFFFF9, 0, 0xFFFFFFF9, 6},
      {4, 1, 0x3FC00000, 0, 0x3FC00000, 8},
      {5, 1, kVector, 0, 0x3F800000, 21},
      {1, 2, kArray, 1, 0xF2, 3},          // element 1 of two bytes
      {3, 4, 0x82F301F8, 2, 0xABCDEF12, 6},  // element 2 of four words
      {2, 4, kHalves, 2, 0xBEEF, 5},         // 16-bit elements two bytes apart
      {4, 2, kFloats, 1, 0x40490FDB, 8},
      {5, 2, kVectors, 1, 0x3F800000, 21},   // element 1's vector address
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int{c.type} << " count " << int{c.count});
    PlantVariable(0, Text(0, "v"), c.type, c.count, c.value);
    PresetValue(9);
    menus::LoadSaveEntryElement(Text(5, "V"), c.index, kValue);
    EXPECT_EQ(ReadU32(kValue), c.word0);
    EXPECT_EQ(ReadU32(kValue + 12), c.out_type);
    if (c.type == 5) {
      EXPECT_EQ(ReadU32(kValue + 4), 0x7FC00001u);
      EXPECT_EQ(ReadU32(kValue + 8), 0xC0000000u);
    }
  }
}

TEST_F(ScriptVariablesTest, NoElementIsWrittenPastTheCountOrFromMemoryThatIsNotThere) {
  struct Case {
    uint8_t flags;
    uint8_t count;
    uint32_t value;
    uint32_t index;
  };
  const Case cases[] = {
      {3, 1, 5, 1},                  // index 1 of a single value
      {3, 2, 0x82F30000, 2},         // index == count
      {3, 2, 0x82F30000, 0xFFFFFFFF},
      {3, 0, 0x82F30000, 0},         // no elements
      {3, 2, kUncommitted, 1},       // elements outside guest memory
      {5, 1, kUncommitted, 0},       // a vector outside guest memory
      {0, 1, 5, 0},                  // no type
      {7, 1, 5, 0},                  // a type past text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << int{c.flags} << " index " << c.index);
    PlantVariable(0, Text(0, "v"), c.flags, c.count, c.value);
    PresetValue(9);
    menus::LoadSaveEntryElement(Text(5, "v"), c.index, kValue);
    EXPECT_EQ(ReadU32(kValue), 0xDEAD0000u);
    EXPECT_EQ(ReadU32(kValue + 12), 9u);
  }
  PresetValue(9);
  menus::LoadSaveEntryElement(Text(5, "w"), 0, kValue);  // no such variable
  EXPECT_EQ(ReadU32(kValue), 0xDEAD0000u);
}

TEST_F(ScriptVariablesTest, ATextGoesOnlyIntoALocalizedTextAndNoFurtherThanItReaches) {
  constexpr uint32_t kLocalized = 0x82F40000;
  RegisterDouble<uint32_t(uint32_t)>(0x822621C8, [this](uint32_t value) {
    return ReadU32(value + 12) == 36 ? kLocalized : 0u;
  });
  PlantVariable(0, Text(0, "t"), 6, 1, Text(1, "a longer text"));
  PlantString(kLocalized, "short");  // five characters of room
  PlantU8(kLocalized + 6, 0x77);
  PresetValue(9);
  menus::LoadSaveEntryElement(Text(5, "t"), 0, kValue);  // a text value is left alone
  EXPECT_EQ(ReadString(kLocalized, 16), "short");
  PresetValue(36);
  menus::LoadSaveEntryElement(Text(5, "t"), 0, kValue);
  EXPECT_EQ(ReadString(kLocalized, 16), "a lon");
  EXPECT_EQ(ReadU8(kLocalized + 6), 0x77u);
  EXPECT_EQ(ReadU32(kValue + 12), 36u);
  PlantVariable(0, Text(0, "t"), 6, 1, Text(1, "ab"));
  menus::LoadSaveEntryElement(Text(5, "t"), 0, kValue);
  EXPECT_EQ(ReadString(kLocalized, 16), "ab");
}

class ProgressQueriesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 10; ++i) {
      PlantU32(kTable + 8 * i, 100 + i);
      PlantU32(kTable + 8 * i + 4, i);  // scores 1..9 sum to 45
    }
    PlantU32(kTable + 80, 0xBAD);  // the word after the table
  }
};

TEST_F(ProgressQueriesTest, ScoresAreTheTableOrTheRevisitsOwn) {
  EXPECT_EQ(menus::GetScoreForScript(0), 45u);
  EXPECT_EQ(menus::GetScoreForScript(3), 3u);
  EXPECT_EQ(menus::GetScoreForScript(10), 0u);
  EXPECT_EQ(ReadU32(0x82876118), 45u);  // the total is recomputed into the revisit's too
  PlantU32(0x82876108, 1);
  PlantU32(0x82876110, 77);
  EXPECT_EQ(menus::GetScoreForScript(0), 45u);
  EXPECT_EQ(menus::GetScoreForScript(4), 77u);
  EXPECT_EQ(menus::GetScoreForScript(12), 77u);
}

TEST_F(ProgressQueriesTest, CountsAreOfTheTenEntriesOnly) {
  EXPECT_EQ(menus::GetProgressCount(0), 100u);
  EXPECT_EQ(menus::GetProgressCount(9), 109u);
  EXPECT_EQ(menus::GetProgressCount(10), 0u);  // never past the table
  EXPECT_EQ(menus::GetProgressCount(0x20000000), 0u);
}

}  // namespace
