// The script variables through their entries: the declaration letters, the value-type map, the
// list's links, set and get of every type, the bounds, the pool running out, and the clearing
// routines, the blocks' zero fill, and the pool's span with the text lengths measured in it.
// Layouts in frontend_menus_variable_fixture.h.
#include <bit>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/script_variables_api.h"
#include "game/frontend_menus_variable_fixture.h"

namespace {

namespace menus = tavo::frontend::menus;

using ScriptVariablesTest = VariableFixture;

constexpr uint32_t kOut = 0x82F21000;  // the three output cells of a declaration's letters

TEST_F(ScriptVariablesTest, DeclarationLettersGiveTypeAndFlags) {
  struct Case {
    const char* letters;
    uint32_t type;
    uint8_t kept, saved;
  };
  const Case cases[] = {{"sof", 4, 1, 1}, {"DNT", 6, 0, 0}, {"", 1, 0, 0},  {"Lo", 3, 0, 1},
                        {"vS", 5, 1, 0},  {"wc", 1, 0, 0},  {"xyz", 1, 0, 0}, {"tW", 2, 0, 0}};
  for (const Case& c : cases) {
    PlantU32(kOut, 0xFFFFFFFF);
    PlantU8(kOut + 4, 9);
    PlantU8(kOut + 5, 9);
    menus::kParseVariableDeclaration(Text(0, c.letters), kOut, kOut + 4, kOut + 5);
    EXPECT_EQ(ReadU32(kOut), c.type) << c.letters;
    EXPECT_EQ(ReadU8(kOut + 4), c.kept) << c.letters;
    EXPECT_EQ(ReadU8(kOut + 5), c.saved) << c.letters;
  }
}

TEST_F(ScriptVariablesTest, ValueTypesMapToVariableTypes) {
  const std::pair<uint32_t, uint32_t> map[] = {{1, 1},  {2, 1},  {3, 1},  {4, 2},  {5, 2},
                                               {6, 3},  {7, 3},  {8, 4},  {21, 5}, {9, 6},
                                               {36, 6}, {0, 0},  {10, 0}, {20, 0}, {22, 0}};
  for (const auto& [value_type, var_type] : map)
    EXPECT_EQ(menus::kVarTypeForValueType(value_type), var_type) << value_type;
}

TEST_F(ScriptVariablesTest, DeclarationsAppendAndDeletionKeepsTheLinks) {
  Declare("a", 3, 1, false, false);
  Declare("b", 1, 1, true, false);
  Declare("c", 6, 1, true, true);
  const uint32_t a = Find("a"), b = Find("B"), c = Find("c");
  ASSERT_NE(a, 0u);
  EXPECT_EQ(ReadU32(kList), a);
  EXPECT_EQ(ReadU32(kList + 4), c);
  EXPECT_EQ(ReadU32(kList + 8), 3u);
  EXPECT_EQ(ReadU32(b + 4), a);
  EXPECT_EQ(ReadU32(b + 8), kList);
  EXPECT_EQ(ReadU8(a + 0x10), 0x03);
  EXPECT_EQ(ReadU8(b + 0x10), 0x11);
  EXPECT_EQ(ReadU8(c + 0x10), 0x36);
  EXPECT_EQ(ReadU8(c + 0x11), 1);

  menus::kDeleteScriptVariableByName(Text(1, "B"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ReadU32(a), c);
  EXPECT_EQ(ReadU32(c + 4), a);
  EXPECT_EQ(ReadU32(kList + 8), 2u);
  menus::kDeleteScriptVariableByName(Text(1, "c"));
  EXPECT_EQ(ReadU32(kList + 4), a);
  menus::kDeleteScriptVariableByName(Text(1, "a"));
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
}

TEST_F(ScriptVariablesTest, ARedeclarationReplacesTheVariable) {
  Declare("x", 3, 1, false, false);
  Set("x", 0, Value(6, 5));
  Declare("X", 1, 4, false, false);
  EXPECT_EQ(ReadU32(kList + 8), 1u);
  const uint32_t x = Find("x");
  EXPECT_EQ(ReadU8(x + 0x10), 1);
  EXPECT_EQ(ReadU8(x + 0x11), 4);
  EXPECT_NE(ReadU32(x + 0x14), 0u);  // four bytes of storage
}

TEST_F(ScriptVariablesTest, EveryTypeSetsAndGetsItsValue) {
  struct Case {
    uint32_t var_type, value_type, word, expected, got_type;
  };
  const Case cases[] = {{1, 3, 0x1FF, 0xFF, 3},
                        {2, 5, 0x1FFFF, 0xFFFF, 5},
                        {3, 6, 0xFFFFFFFE, 0xFFFFFFFE, 6},
                        {4, 8, std::bit_cast<uint32_t>(2.5f), std::bit_cast<uint32_t>(2.5f), 8}};
  for (const Case& c : cases) {
    for (uint32_t count : {1u, 3u}) {
      Declare("v", c.var_type, count, false, false);
      Set("v", count - 1, Value(c.value_type, c.word));
      Value(99, 0xDEAD);
      menus::GetScriptVariableElement(Text(1, "v"), count - 1, kValue);
      EXPECT_EQ(ReadU32(kValue), c.expected) << c.var_type << " " << count;
      EXPECT_EQ(ReadU32(kValue + 12), c.got_type) << c.var_type << " " << count;
    }
  }
  Declare("p", 5, 1, false, false);
  Set("p", 0, Value(21, 1, 2, 3));
  Value(0, 0, 0, 0);
  menus::GetScriptVariable(Text(1, "p"), kValue);
  EXPECT_EQ(ReadU32(kValue + 4), 2u);
  EXPECT_EQ(ReadU32(kValue + 8), 3u);
  EXPECT_EQ(ReadU32(kValue + 12), 21u);
  Declare("t", 6, 2, false, false);
  Set("t", 1, Value(9, Text(2, "hello")));
  PlantString(kLocalized, "12345678");
  Value(36, 7);
  menus::GetScriptVariableElement(Text(1, "t"), 1, kValue);
  EXPECT_EQ(ReadString(kLocalized), "hello");
  EXPECT_EQ(ReadU32(kValue + 12), 36u);
}

TEST_F(ScriptVariablesTest, WrongTypesAndIndexesPastTheCountAreIgnored) {
  Declare("b", 1, 1, false, false);
  Set("b", 0, Value(6, 7));  // an integer into a byte variable
  Value(0, 0xAA);
  menus::GetScriptVariable(Text(1, "b"), kValue);
  EXPECT_EQ(ReadU32(kValue), 0u);
  Declare("w", 3, 3, false, false);
  Set("w", 3, Value(6, 7));
  Value(0, 0xAA);
  menus::GetScriptVariableElement(Text(1, "w"), 3, kValue);
  EXPECT_EQ(ReadU32(kValue), 0xAAu);
  EXPECT_EQ(ReadU32(kValue + 12), 0u);
}

// A localized text has no room beyond what it holds: a longer variable text is cut there.
TEST_F(ScriptVariablesTest, ATextGetStaysInsideTheLocalizedText) {
  Declare("t", 6, 1, false, false);
  Set("t", 0, Value(9, Text(2, "a much longer text")));
  PlantString(kLocalized, "abc");
  PlantU8(kLocalized + 4, 0x5A);
  Value(36, 1);
  menus::GetScriptVariable(Text(1, "t"), kValue);
  EXPECT_EQ(ReadString(kLocalized), "a m");
  EXPECT_EQ(ReadU8(kLocalized + 4), 0x5A);
}

TEST_F(ScriptVariablesTest, TextsOfNameVariablesAreCutAtTheirBackslash) {
  for (const auto& [name, kept] : {std::pair{"PlayerName", "ab"}, std::pair{"other", "ab\\cd"}}) {
    Declare(name, 6, 1, false, false);
    Set(name, 0, Value(9, Text(2, "ab\\cd")));
    EXPECT_EQ(ReadString(ReadU32(Find(name) + 0x14)), kept) << name;
  }
}

// When the pool runs out, a declaration leaves no variable and the list stays whole.
TEST_F(ScriptVariablesTest, AnExhaustedPoolRefusesTheDeclaration) {
  int made = 0;
  for (int i = 0; i < 400; ++i) {
    Declare("big" + std::to_string(i), 3, 200, false, false);  // 800 bytes of storage each
    if (Find("big" + std::to_string(i)) != 0) ++made;
  }
  EXPECT_GT(made, 100);
  EXPECT_LT(made, 400);
  EXPECT_EQ(ReadU32(kList + 8), static_cast<uint32_t>(made));
  EXPECT_EQ(Names().size(), static_cast<size_t>(made));
  Declare("small", 3, 1, false, false);
  EXPECT_EQ(Names().size(), ReadU32(kList + 8));
}

TEST_F(ScriptVariablesTest, ClearingKeepsWhatEachRoutineKeeps) {
  Declare("plain", 3, 1, false, false);
  Declare("kept", 3, 1, true, false);
  Declare("saved", 6, 2, true, true);
  Set("saved", 1, Value(9, Text(2, "s")));
  menus::DeleteUnkeptVariables();
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "saved"}));
  menus::DeleteSavedVariables();
  EXPECT_EQ(Names(), (std::vector<std::string>{"kept"}));
  PlantU32(kProgress, 0x11111111);
  PlantU32(kProgress + 220, 0x22222222);
  menus::ClearProgressAndVariables();
  EXPECT_EQ(ReadU32(kProgress), 0u);
  EXPECT_EQ(ReadU32(kProgress + 220), 0u);
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
}

// A link back to a node already walked ends the clearing walk there, also on a list longer than
// the walk's first table of passed nodes (it grows), and every node is taken once.
TEST_F(ScriptVariablesTest, ClearingStopsAtALinkBackOnALongList) {
  for (const uint32_t length : {3u, 300u}) {
    std::vector<uint32_t> nodes;
    for (uint32_t i = 0; i < length; ++i) {
      const std::string name = "v" + std::to_string(i);
      Declare(name.c_str(), 3, 1, false, false);
      nodes.push_back(Find(name.c_str()));
      ASSERT_NE(nodes.back(), 0u);
    }
    PlantU32(nodes.back(), nodes[length / 2]);  // the tail's next links back into the list
    menus::DeleteUnkeptVariables();
    EXPECT_EQ(ReadU32(kList), 0u) << length;
    EXPECT_EQ(ReadU32(kList + 8), 0u) << length;
    EXPECT_TRUE(Names().empty()) << length;
  }
}

TEST_F(ScriptVariablesTest, KeptAndSavedDeclarationsTakeTheValuesType) {
  menus::DeclareKeptVariable(Text(1, "k"), Value(8, std::bit_cast<uint32_t>(1.5f)));
  menus::DeclareSavedVariable(Text(1, "s"), Value(21, 4, 5, 6));
  EXPECT_EQ(ReadU8(Find("k") + 0x10), 0x14);
  EXPECT_EQ(ReadU32(Find("k") + 0x14), std::bit_cast<uint32_t>(1.5f));
  EXPECT_EQ(ReadU8(Find("s") + 0x10), 0x35);
  EXPECT_EQ(ReadU32(ReadU32(Find("s") + 0x14) + 8), 6u);
  EXPECT_EQ(menus::ScriptVariableExists(Text(1, "K")), 1u);
  menus::kDeleteUnkeptVariable(Text(1, "k"));
  EXPECT_EQ(menus::ScriptVariableExists(Text(1, "k")), 1u);
}

TEST_F(ScriptVariablesTest, ReleasingThePoolEmptiesTheList) {
  Declare("a", 3, 1, false, false);
  menus::kReleaseScriptVariablePool();
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 0u);
  EXPECT_EQ(menus::kFindScriptVariable(Text(1, "a")), 0u);
  // Started again (twice), the pool serves declarations anew.
  menus::kInitScriptVariables();
  menus::kInitScriptVariables();
  Declare("b", 3, 4, false, false);
  EXPECT_NE(Find("b"), 0u);
  EXPECT_EQ(ReadU32(kList + 8), 1u);
}

// A declaration's blocks are zero-filled, also where the blocks of a deleted variable were.
TEST_F(ScriptVariablesTest, DeclaredBlocksAreZeroFilledWhereFreedBlocksWere) {
  Declare("w", 3, 8, false, false);
  for (uint32_t i = 0; i < 8; ++i) Set("w", i, Value(6, 0xFFFFFFFF));
  menus::kDeleteScriptVariableByName(Text(1, "w"));
  ASSERT_EQ(Find("w"), 0u);
  Declare("W", 3, 8, false, false);
  for (uint32_t i = 0; i < 8; ++i) {
    Value(99, 0xDEAD);
    menus::GetScriptVariableElement(Text(1, "W"), i, kValue);
    EXPECT_EQ(ReadU32(kValue), 0u) << i;
  }
}

// The pool's span holds a range only whole inside it; a text that starts in it is measured there
// and, when it runs past the span's end, on through committed memory, never past it.
TEST_F(ScriptVariablesTest, ThePoolSpanHoldsWholeRangesAndMeasuresTextsPastItsEnd) {
  constexpr uint32_t kSpan = 0x82F18000;  // a 16-byte span of scratch memory
  ASSERT_TRUE(vdk::guest::HoldsBytes(kSpan - 0x100, 0x200));
  const menus::VariablePoolSpan span{kSpan, kSpan + 15};
  struct Range {
    uint32_t address, bytes;
    bool held;
  };
  const Range ranges[] = {{kSpan, 16, true},       {kSpan, 17, false},     {kSpan + 15, 1, true},
                          {kSpan + 15, 2, false},  {kSpan + 8, 8, true},   {kSpan + 9, 8, false},
                          {kSpan - 1, 1, false},   {kSpan + 16, 1, false}, {0xFFFFFFFF, 1, false}};
  for (const Range& r : ranges) {
    EXPECT_EQ(span.Holds(r.address, r.bytes), r.held) << std::hex << r.address << " " << r.bytes;
  }
  EXPECT_FALSE(menus::VariablePoolSpan{}.Holds(kSpan, 1));

  struct Text {
    uint32_t offset;  // from the span's start
    const char* bytes;
    uint32_t bound;
    int32_t length;
  };
  const Text texts[] = {
      {0, "abc", 255, 3},
      {0, "abc", 4, 3},
      {0, "abc", 3, -1},
      {12, "abcdef", 255, 6},                 // the zero lies past the span's end
      {0, "0123456789abcdefghij", 255, 20},   // so do sixteen of its bytes
      {0, "0123456789abcdefghij", 16, -1},
      {0, "0123456789abcdefghij", 21, 20},
      {0x40, "xy", 255, 2},                   // outside the span
  };
  for (const Text& t : texts) {
    PlantString(kSpan + t.offset, t.bytes);
    EXPECT_EQ(menus::PooledTextLength(span, kSpan + t.offset, t.bound), t.length)
        << t.offset << " " << t.bytes << " " << t.bound;
  }

  // A span that ends where committed memory ends, holding a text with no zero: -1, and nothing
  // is read past the end.
  uint32_t edge = kSpan;
  while (vdk::guest::HoldsBytes(edge, 0x1000)) edge += 0x1000;
  ASSERT_TRUE(vdk::guest::HoldsBytes(edge - 16, 16));
  ASSERT_FALSE(vdk::guest::HoldsBytes(edge - 16, 17));
  for (uint32_t i = 16; i > 0; --i) PlantU8(edge - i, 'e');
  const menus::VariablePoolSpan at_edge{edge - 16, edge - 1};
  EXPECT_EQ(menus::PooledTextLength(at_edge, edge - 4, 255), -1);
  EXPECT_EQ(menus::PooledTextLength(at_edge, edge - 4, 4), -1);
}

}  // namespace
