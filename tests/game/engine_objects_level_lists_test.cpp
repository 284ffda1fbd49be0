// The level-data lists: clearing, the look-ups by position and the name search of list A.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_pool_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Plants three singly linked lists in guest memory and checks the functions that clear, search and
// index them. The three anchors lie side by side from kBlock, 12 bytes each; a walk starts at an
// anchor's first word and follows each entry's +0 word until it is zero. PlantList writes the
// entries first, then a test calls the function, through Find for the name search.
constexpr uint32_t kBlock = 0x82C061E0;
constexpr uint32_t kArea = 0x82620000;
constexpr uint32_t kAsked = 0x8262F000;

struct Item {
  std::string name;  // list A: the entry's name ("" for an entry without one)
  uint32_t value;    // lists B and C: the value word
  uint8_t attribute;
};

class LevelListsTest : public ObjectPoolTest {
 protected:
  // Plants list `list` with the items (entries 0x40 bytes apart), its anchor's other two words
  // scribbled.
  void PlantList(uint32_t list, const std::vector<Item>& items) {
    const uint32_t base = kArea + 0x1000 * list;
    // Built from the back, so each entry's successor is already known. At the end next is the
    // first entry's address, or 0 for no items, and goes into the anchor.
    uint32_t next = 0;
    for (size_t i = items.size(); i-- > 0;) {
      const uint32_t entry = base + 0x40 * static_cast<uint32_t>(i);
      PlantU32(entry + 0, next);
      uint32_t value = items[i].value;
      if (list == 0) {
        // An entry without a name gets a zero word, not the address of an empty string, so the
        // search has to pass over a null name.
        value = items[i].name.empty() ? 0 : entry + 0x20;
        if (value != 0) PlantString(entry + 0x20, items[i].name);
      }
      PlantU32(entry + 12, value);
      PlantU8(entry + 17, items[i].attribute);
      next = entry;
    }
    PlantU32(kBlock + 12 * list, next);
    // Nonzero values here show that a clear writes the whole anchor and that look-ups do not
    // depend on these two words.
    PlantU32(kBlock + 12 * list + 4, 0xF00D);
    PlantU32(kBlock + 12 * list + 8, 0xF00D);
  }
  int32_t Find(const std::string& name) {
    PlantString(kAsked, name);
    return kFindLevelListAIndex(kAsked);
  }
};

TEST_F(LevelListsTest, ClearLevelListsEmptiesAllNineWords) {
  PlantList(0, {{"door", 0, 1}});
  PlantList(1, {{"", 5, 2}});
  PlantList(2, {{"", 6, 3}});
  // Guard words on both sides of the 36 bytes (three anchors of 12) catch a clear that starts
  // early or runs on.
  PlantU32(kBlock - 4, 0xAAAA);
  PlantU32(kBlock + 36, 0xBBBB);
  kClearLevelLists();
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(ReadU32(kBlock + 4 * i), 0u) << i;
  EXPECT_EQ(ReadU32(kBlock - 4), 0xAAAAu);
  EXPECT_EQ(ReadU32(kBlock + 36), 0xBBBBu);
  EXPECT_EQ(Find("door"), -1);
  for (uint32_t position : {0u, 1u, 7u}) {
    EXPECT_EQ(kGetLevelListAValue(position), 0u);
    EXPECT_EQ(kGetLevelListBValue(position), 0u);
    EXPECT_EQ(kGetLevelListCAttribute(position), 0);
  }
}

TEST_F(LevelListsTest, FindLevelListAIndexAnswersTheLastMatchLetterCaseAside) {
  struct Case {
    std::vector<std::string> names;
    std::string asked;
    int32_t expected;
  };
  const Case cases[] = {
      {{"Gate_01", "GATE_01", "gate_01"}, "gAtE_01", 2},
      {{"gate_01", "gate_02", "gate_03"}, "GATE_01", 0},
      {{"gate", "gates", "gat"}, "gate", 0},  // a prefix is no match
      {{"a", "", "b"}, "", -1},               // an entry without a name matches nothing
      {{"x[", "X{"}, "x{", 1},                // only A..Z fold; [ and { stay apart
      {{"one", "two"}, "three", -1},
  };
  for (const Case& c : cases) {
    std::vector<Item> items;
    for (const std::string& n : c.names)
      items.push_back({n, 0, 0});
    PlantList(0, items);
    EXPECT_EQ(Find(c.asked), c.expected) << c.asked;
  }
  // Only the first word is zeroed; the other two still hold 0xF00D, so the first word alone has to
  // mean an empty list.
  PlantU32(kBlock, 0);
  EXPECT_EQ(Find("one"), -1);
}

TEST_F(LevelListsTest, PositionLookupsWalkTheirOwnListAndGiveZeroPastTheEnd) {
  // The lengths 2, 3 and 4 differ so that a walk of the wrong list shows: position 2 is past the
  // end of A but gives 0xB2 in B.
  PlantList(0, {{"n0", 0, 0x10}, {"n1", 0, 0x11}});
  PlantList(1, {{"", 0xB0, 0x20}, {"", 0xB1, 0x21}, {"", 0xB2, 0x22}});
  PlantList(2, {{"", 0xC0, 0xF0}, {"", 0xC1, 0xF1}, {"", 0xC2, 0xF2}, {"", 0xC3, 0xF3}});
  EXPECT_EQ(kGetLevelListAValue(0), kArea + 0x20);
  EXPECT_EQ(kGetLevelListAValue(1), kArea + 0x40 + 0x20);
  EXPECT_EQ(kGetLevelListAValue(2), 0u);
  EXPECT_EQ(kGetLevelListBValue(0), 0xB0u);
  EXPECT_EQ(kGetLevelListBValue(2), 0xB2u);
  EXPECT_EQ(kGetLevelListBValue(3), 0u);
  EXPECT_EQ(kGetLevelListBValue(0xFFFFFFFF), 0u);
  EXPECT_EQ(kGetLevelListCAttribute(0), 0xF0);
  EXPECT_EQ(kGetLevelListCAttribute(3), 0xF3);
  EXPECT_EQ(kGetLevelListCAttribute(4), 0);
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
