// The save body: the bytes written for a planted progress record, options record and saved
// variables of every type and count, read back field by field; a full body that stops its list
// before a record that would not fit; bodies the reader refuses whole.
//   Body: 224 bytes of the progress record (0x82BF75A0), the 36-byte options record
//   (0x82BF73E0), then per saved variable: name length with its 0, the name and its 0, flags,
//   count, the value bytes (texts: a length byte with the 0, then the text and its 0), then 0.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"
#include "game/frontend_menus_variable_fixture.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kOptions = 0x82BF73E0;
constexpr uint32_t kBody = 0x82F40000;

class SaveBodyTest : public VariableFixture {
 protected:
  void PlantRecords() {
    for (uint32_t i = 0; i < 224; ++i) PlantU8(kProgress + i, static_cast<uint8_t>(i * 7 + 1));
    for (uint32_t i = 0; i < 36; ++i) PlantU8(kOptions + i, static_cast<uint8_t>(200 - i));
  }
  std::vector<uint8_t> RecordBytes() const {
    std::vector<uint8_t> bytes = ReadBytes(kProgress, 224);
    const std::vector<uint8_t> options = ReadBytes(kOptions, 36);
    bytes.insert(bytes.end(), options.begin(), options.end());
    return bytes;
  }
  // Plants every type with counts 0, 1 and n; returns the bytes the body must hold after the
  // records.
  std::vector<uint8_t> PlantVariables() {
    Declare("b", 1, 1, true, true);
    Set("b", 0, Value(3, 0x7F));
    Declare("h", 2, 2, true, true);
    Set("h", 0, Value(5, 0x1234));
    Set("h", 1, Value(5, 0xABCD));
    Declare("plain", 3, 1, false, false);
    Set("plain", 0, Value(6, 1));
    Declare("w", 3, 0, true, true);
    Declare("f", 4, 1, true, true);
    Set("f", 0, Value(8, std::bit_cast<uint32_t>(1.0f)));
    Declare("kept", 4, 1, true, false);
    Declare("v", 5, 3, true, true);
    Set("v", 0, Value(21, 0x3F800000, 0x40000000, 0x40400000));
    Set("v", 2, Value(21, 1, 2, 3));
    Declare("t", 6, 1, true, true);
    Set("t", 0, Value(9, Text(3, "hi")));
    Declare("u", 6, 2, true, true);
    Set("u", 0, Value(9, Text(3, "a")));
    return {2, 'b', 0, 0x31, 1, 0x7F,
            2, 'h', 0, 0x32, 2, 0x12, 0x34, 0xAB, 0xCD,
            2, 'w', 0, 0x33, 0,
            2, 'f', 0, 0x34, 1, 0x3F, 0x80, 0, 0,
            2, 'v', 0, 0x35, 3, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0x40, 0x40, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,
            2, 't', 0, 0x36, 1, 3, 'h', 'i', 0,
            2, 'u', 0, 0x36, 2, 2, 'a', 0, 1, 0,
            0};
  }
  uint32_t Build() {
    for (uint32_t i = 0; i < 4100; i += 4) PlantU32(kBody + i, 0xEEEEEEEE);
    return menus::BuildSaveBody(kBody);
  }
};

TEST_F(SaveBodyTest, AnEmptyListWritesTheRecordsAndTheEndMarker) {
  PlantRecords();
  ASSERT_EQ(Build(), 261u);
  std::vector<uint8_t> expected = RecordBytes();
  expected.push_back(0);
  EXPECT_EQ(ReadBytes(kBody, 261), expected);
}

TEST_F(SaveBodyTest, EveryTypeAndCountWritesItsBytes) {
  PlantRecords();
  const std::vector<uint8_t> variables = PlantVariables();
  std::vector<uint8_t> expected = RecordBytes();
  expected.insert(expected.end(), variables.begin(), variables.end());
  ASSERT_EQ(Build(), expected.size());
  EXPECT_EQ(ReadBytes(kBody, expected.size()), expected);
}

TEST_F(SaveBodyTest, TheBodyReadsBackIntoACleanListFieldByField) {
  PlantRecords();
  PlantVariables();
  const uint32_t size = Build();
  ASSERT_TRUE(menus::CheckSaveBody(kBody, size));
  menus::ClearProgressAndVariables();
  menus::TakeSavedVariables(kBody, size);
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "h", "w", "f", "v", "t", "u"}));
  // Every loaded variable is kept and saved.
  for (const char* name : {"b", "h", "w", "f", "v", "t", "u"}) {
    EXPECT_EQ(ReadU8(Find(name) + 0x10) & 0xF0, 0x30) << name;
  }
  EXPECT_EQ(ReadU8(Find("b") + 0x14), 0x7F);
  EXPECT_EQ(ReadU16(ReadU32(Find("h") + 0x14) + 2), 0xABCD);
  EXPECT_EQ(ReadU8(Find("w") + 0x11), 0);
  EXPECT_EQ(ReadFloat(Find("f") + 0x14), 1.0f);
  const uint32_t v = ReadU32(Find("v") + 0x14);
  EXPECT_EQ(ReadU8(Find("v") + 0x11), 3);
  // Each element its own 12-byte vector.
  EXPECT_NE(ReadU32(v), ReadU32(v + 4));
  EXPECT_EQ(ReadFloat(ReadU32(v) + 8), 3.0f);
  EXPECT_EQ(ReadU32(ReadU32(v + 4)), 0u);
  EXPECT_EQ(ReadU32(ReadU32(v + 8) + 8), 3u);
  EXPECT_EQ(ReadString(ReadU32(Find("t") + 0x14)), "hi");
  const uint32_t u = ReadU32(Find("u") + 0x14);
  EXPECT_EQ(ReadString(ReadU32(u)), "a");
  EXPECT_EQ(ReadString(ReadU32(u + 4)), "");
  // Written again, the loaded list gives the same bytes.
  const std::vector<uint8_t> first = ReadBytes(kBody, size);
  ASSERT_EQ(Build(), size);
  EXPECT_EQ(ReadBytes(kBody + 260, size - 260), std::vector<uint8_t>(first.begin() + 260, first.end()));
}

// A record that would run past the 4,096 bytes is not begun: the list stops before it and the
// end marker closes the body.
TEST_F(SaveBodyTest, AFullBodyStopsItsListBeforeARecordThatDoesNotFit) {
  PlantRecords();
  std::string long_text(200, 'x');
  for (int i = 0; i < 20; ++i) {
    const std::string name = "n" + std::to_string(i);
    Declare(name, 6, 1, true, true);
    Set(name, 0, Value(9, Text(3, long_text)));
  }
  const uint32_t size = Build();
  EXPECT_LE(size, 4096u);
  EXPECT_EQ(ReadU8(kBody + size - 1), 0);
  EXPECT_EQ(ReadU32(kBody + 4096), 0xEEEEEEEEu);  // nothing past the body
  // Each record is 1 + 3 or 4 name bytes + 2 + 1 + 201 text bytes.
  EXPECT_GT(size, 4096u - 210);
  ASSERT_TRUE(menus::CheckSaveBody(kBody, size));
  menus::DeleteSavedVariables();
  menus::TakeSavedVariables(kBody, size);
  EXPECT_EQ(Names().size(), 18u);
}

// A saved text whose bytes cannot all be read is stored empty, never copied; one longer than a
// length byte can say is cut to 254 characters.
TEST_F(SaveBodyTest, AnUnreadableTextIsStoredEmptyAndALongOneCut) {
  constexpr uint32_t kPageEnd = 0x70001000;
  Commit(kPageEnd - 0x1000, 0x1000);
  for (uint32_t i = 0; i < 10; ++i) PlantU8(kPageEnd - 10 + i, 'x');  // no zero before the end
  struct Case {
    const char* what;
    uint32_t text;  // 0: a readable text of 300 characters
    std::vector<uint8_t> stored;
  };
  std::vector<uint8_t> cut{255};
  cut.insert(cut.end(), 254, 'y');
  cut.push_back(0);
  const std::vector<Case> cases = {
      {"a text in no memory", 0x00001000, {1, 0}},
      {"a text running off the end of memory", kPageEnd - 10, {1, 0}},
      {"a text of 300 characters", 0, cut},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    menus::ClearProgressAndVariables();
    PlantRecords();
    Declare("t", 6, 1, true, true);
    Set("t", 0, Value(9, Text(3, std::string(300, 'y'))));
    if (c.text != 0) PlantU32(Find("t") + 0x14, c.text);
    const uint32_t size = Build();
    std::vector<uint8_t> expected = {2, 't', 0, 0x36, 1};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    expected.push_back(0);
    ASSERT_EQ(size, 260u + expected.size());
    EXPECT_EQ(ReadBytes(kBody + 260, expected.size()), expected);
    EXPECT_TRUE(menus::CheckSaveBody(kBody, size));
  }
}

TEST_F(SaveBodyTest, MalformedBodiesAreRefusedWhole) {
  PlantRecords();
  Build();  // 261 bytes: the records and the end marker
  auto body_with = [&](std::vector<uint8_t> tail) {
    for (size_t i = 0; i < tail.size(); ++i) PlantU8(kBody + 260 + static_cast<uint32_t>(i), tail[i]);
    return static_cast<uint32_t>(260 + tail.size());
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
  };
  const Case cases[] = {
      {"no end marker", {2, 'a', 0, 0x33, 1, 0, 0, 0, 5}},
      {"an unknown type", {2, 'a', 0, 0x37, 1, 0}},
      {"a type of 0", {2, 'a', 0, 0x30, 1, 0}},
      {"a name without its zero", {2, 'a', 'b', 0x33, 1, 0, 0, 0, 5, 0}},
      {"a name with an early zero", {3, 'a', 0, 0, 0x31, 1, 5, 0}},
      {"a count past the body", {2, 'a', 0, 0x33, 200, 0, 0, 0, 5, 0}},
      {"a text length past the body", {2, 't', 0, 0x36, 1, 40, 'x', 0, 0}},
      {"a text without its zero", {2, 't', 0, 0x36, 1, 2, 'x', 'y', 0}},
      {"a name length past the body", {250, 'a', 0}},
  };
  for (const Case& c : cases) EXPECT_FALSE(menus::CheckSaveBody(kBody, body_with(c.tail))) << c.what;
  EXPECT_FALSE(menus::CheckSaveBody(kBody, 259)) << "shorter than the two records";
  EXPECT_FALSE(menus::CheckSaveBody(kBody, 260)) << "no end marker";
  EXPECT_FALSE(menus::CheckSaveBody(kBody, 4097)) << "longer than the body";
  EXPECT_TRUE(menus::CheckSaveBody(kBody, body_with({2, 'a', 0, 0x33, 1, 0, 0, 0, 5, 0})));
}

// A record replaces a variable of the same name, letter case aside: one listed before the load
// and one an earlier record of the same body declared.
TEST_F(SaveBodyTest, ARecordReplacesTheVariableOfItsNameWhereverItCameFrom) {
  PlantRecords();
  Declare("KEEP", 1, 1, false, false);
  Declare("other", 1, 1, false, false);
  const std::vector<uint8_t> tail = {3, 'A', 'b', 0, 0x31, 1, 5,                 //
                                     3, 'a', 'B', 0, 0x31, 1, 6,                 //
                                     5, 'k', 'E', 'e', 'P', 0, 0x31, 1, 7, 0};   //
  for (size_t i = 0; i < tail.size(); ++i) PlantU8(kBody + 260 + static_cast<uint32_t>(i), tail[i]);
  const uint32_t size = static_cast<uint32_t>(260 + tail.size());
  ASSERT_TRUE(menus::CheckSaveBody(kBody, size));
  menus::TakeSavedVariables(kBody, size);
  EXPECT_EQ(Names(), (std::vector<std::string>{"other", "aB", "kEeP"}));
  EXPECT_EQ(ReadU8(Find("ab") + 0x14), 6);
  EXPECT_EQ(ReadU8(Find("keep") + 0x14), 7);
}

}  // namespace
