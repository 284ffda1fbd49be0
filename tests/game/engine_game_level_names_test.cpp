// The level names of the engine state block, through their guest entries.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine_game_level_names_fixture.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
// The first 29 characters of k40: what is left of it in a 30-byte field once the terminator has
// its place.
const std::string k29 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";

using EngineStateLevelNamesTest = EngineLevelNamesFixture;

// The first number after a `$` goes to the high half of the entry word and the second to the low
// half, each cut to 16 bits: "$12$65537" gives 0x000C0001. The high half is filled only if the
// word was nonzero before the call, so "$3$7" over 0 gives 0x00000007. A missing or empty number
// counts as 0. The cut to 29 characters comes before the split, so "$7$8" at the end of a
// 30-character name loses its 8.
TEST_F(EngineStateLevelNamesTest, CurrentNameSplitsItsEntryPart) {
  const struct {
    std::string name;
    uint32_t word_before;
    std::string bare;
    uint32_t word_after;
  } cases[] = {
      {"CASTLE$3$7", 1, "CASTLE", 0x00030007},
      {"CASTLE$3$7", 0, "CASTLE", 0x00000007},
      {"CASTLE$3", 0x00FF00FF, "CASTLE", 0x00030000},
      {"CASTLE$3", 0, "CASTLE", 0x00000000},
      {"CASTLE", 0x00030007, "CASTLE", 0x00000000},
      {"CASTLE$12$65537", 5, "CASTLE", 0x000C0001},
      {"CASTLE$$2", 5, "CASTLE", 0x00000002},
      {"", 5, "", 0x00000000},
      // A name of 40 characters is cut to the 29 the field holds.
      {k40, 5, k29, 0x00000000},
      // The cut keeps the first `$` but nothing after it.
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ01$5", 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01", 0x00000000},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ$7$8", 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0x00070000},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY$7$8", 5, "ABCDEFGHIJKLMNOPQRSTUVWXY", 0x00070008},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + std::to_string(c.word_before));
    // The 0xEE fill leaves no zero byte in either field, so the name can read back correctly only
    // if the setter writes its own terminator.
    PlantBytes(kCurrent, std::vector<uint8_t>(30, 0xEE));
    PlantBytes(kMirror, std::vector<uint8_t>(30, 0xEE));
    PlantString(kName, c.name);
    // Planted for every case because the word is both input and output: its old value decides
    // whether the first number is kept, and the setter then overwrites it.
    PlantU32(kEntryWord, c.word_before);
    game::kSetCurrentLevelName(kName);
    EXPECT_EQ(ReadString(kCurrent, 30), c.bare);
    EXPECT_EQ(ReadString(kMirror, 30), c.bare);
    EXPECT_EQ(ReadU32(kEntryWord), c.word_after);
    EXPECT_EQ(game::kGetCurrentLevelName(), kCurrent);
    EXPECT_EQ(static_cast<uint32_t>(game::kGetCurrentEntryNumber()), c.word_after);
    ExpectNeighboursKept();
  }
}

// The current name given its own field: the copy reads the whole name before it writes.
TEST_F(EngineStateLevelNamesTest, CurrentNameFromItsOwnField) {
  // Source and destination are the same address. Ending the name at the first `$` before the
  // numbers are read would lose them, and the word would not become 0x00020003.
  PlantString(kCurrent, "FOREST$2$3");
  PlantU32(kEntryWord, 1);
  game::kSetCurrentLevelName(kCurrent);
  EXPECT_EQ(ReadString(kCurrent, 30), "FOREST");
  EXPECT_EQ(ReadU32(kEntryWord), 0x00020003u);
  ExpectNeighboursKept();
}

// Setting the next name stores "$3" as part of the text and leaves the entry word alone. The split
// happens only when a name is made current.
TEST_F(EngineStateLevelNamesTest, NextNameKeepsItsEntryPart) {
  EXPECT_EQ(game::kGetNextLevelName(), kNext);
  PlantString(kName, "CASTLE$3");
  PlantU32(kEntryWord, 0x00050006);
  game::kSetNextLevelName(kName);
  EXPECT_EQ(ReadString(kNext, 30), "CASTLE$3");
  EXPECT_EQ(ReadU32(kEntryWord), 0x00050006u);
  EXPECT_EQ(game::kHasNextLevelName(), 1u);
  game::kClearNextLevelName();
  // A zero first byte is enough for the name to count as absent, so the old tail may stay in the
  // field.
  EXPECT_EQ(ReadU8(kNext), 0u);
  EXPECT_EQ(ReadString(kNext + 1, 30), "ASTLE$3");  // only the first byte is cleared
  EXPECT_EQ(game::kHasNextLevelName(), 0u);
  EXPECT_EQ(ReadString(kStart, 30), "START");
}

TEST_F(EngineStateLevelNamesTest, LongNextNameIsCut) {
  PlantString(kName, k40);
  game::kSetNextLevelName(kName);
  EXPECT_EQ(ReadString(kNext, 30), k29);
  // The last byte of the field must be the terminator. The start name follows directly, and a read
  // without it would run on into "START".
  EXPECT_EQ(ReadU8(kNext + 29), 0u);
  EXPECT_EQ(ReadString(kStart, 30), "START");
  EXPECT_EQ(ReadU8(kHold), 0x44u);
}

// The lengths 0, 1, 29, 30 and 40 lie on both sides of the limit: 29 characters fit whole, 30 and
// 40 are cut to 29. The target lies 256 bytes after the source, so the two do not overlap.
TEST_F(EngineStateLevelNamesTest, CopyLevelNameWritesAtMostThirtyBytes) {
  constexpr uint32_t kField = 0x82A00100;
  const std::string cases[] = {"", "A", k29, k29 + "Z", k40};
  for (const auto& name : cases) {
    SCOPED_TRACE(name);
    // One byte more than the field holds, so that byte 30 shows any write past the end.
    PlantBytes(kField, std::vector<uint8_t>(31, 0xEE));
    PlantString(kName, name);
    game::CopyLevelName(kField, kName);
    const std::string kept = name.substr(0, 29);
    EXPECT_EQ(ReadString(kField, 30), kept);
    // The terminator follows the kept text directly: at offset 1 for "A", at offset 29 for each of
    // the three longest names.
    EXPECT_EQ(ReadU8(kField + static_cast<uint32_t>(kept.size())), 0u);
    EXPECT_EQ(ReadU8(kField + 30), 0xEEu);
  }
}

}  // namespace
