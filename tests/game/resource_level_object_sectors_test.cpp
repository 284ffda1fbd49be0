// Releasing the objects' sectors: first the sound banks the world's game objects brought (their
// descriptor's flag bit 1, their sound set marked), then the loaded sector of every listed object
// that came with it; both walks end on a looping list. And their loading: the bank lists of the
// level root's objects (flag bit 0) and the sector files the listed objects' numbers name.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;

constexpr uint32_t kWorldRootCell = 0x82C07D80;
constexpr uint32_t kLevelSceneRootCell = 0x82C060A4;
constexpr uint32_t kObjectListHead = 0x82C06808;  // the engine state block's +0x5E8
constexpr uint32_t kBankName = 0x8283E2F8;
constexpr uint32_t kArrayOfElement0 = 0x82BD04E0;  // element j's array at this - 416 j
constexpr uint32_t kEntries = 0x82BD0680;

constexpr uint32_t kRoot = 0x82A10000;
constexpr uint32_t kNodes = 0x82A10100;        // node i at + 0x40 i
constexpr uint32_t kObjects = 0x82A11000;      // object i at + 0x40 i
constexpr uint32_t kDescriptors = 0x82A12000;  // descriptor i at + 0x80 i
constexpr uint32_t kItems = 0x82A14000;        // list item i at + 0x80 i

uint32_t ArrayWord(uint32_t j, uint32_t n) { return kArrayOfElement0 - 416 * j + 4 * n; }

class ResourceLevelObjectSectorsTest : public LevelDataTest {
 protected:
  void SetUp() override {
    LevelDataTest::SetUp();
    PlantBytes(kBankName, std::vector<uint8_t>{'S', 0, 0, 0, 0, 0, 0, 0});
    RegisterDouble<void(uint32_t)>(0x82142878, [this](uint32_t name) {
      unloaded_.push_back(ReadString(name));
      sector7_loaded_at_unload_ = ReadU32(ArrayWord(0, 7)) != 0;
    });
    // The level-object list's kind bytes by position, and the marked kinds.
    RegisterDouble<uint8_t(uint32_t)>(0x8212F6C8, [this](uint32_t position) {
      const auto it = kinds_.find(position);
      return it == kinds_.end() ? uint8_t{0} : it->second;
    });
    RegisterDouble<uint32_t(uint8_t)>(0x82126E18, [](uint8_t kind) {
      return kind == 5 || kind == 201 ? 1u : 0u;
    });
    PlantU32(kWorldRootCell, kRoot);
    PlantU32(kObjectListHead, 0);
  }

  // Node i under the world root (linked after the previous one): owner kind, and an object with
  // a descriptor of that instance id and flag byte +57.
  void AddNode(uint32_t i, uint32_t kind, uint32_t instance, uint8_t flags, bool object = true) {
    const uint32_t node = kNodes + 0x40 * i;
    PlantU32(node + 0, kind);
    PlantU32(node + 4, object ? kObjects + 0x40 * i : 0);
    PlantU32(node + 20, 0);
    PlantU32(kObjects + 0x40 * i + 4, kDescriptors + 0x80 * i);
    PlantU32(kDescriptors + 0x80 * i + 8, instance);
    PlantU8(kDescriptors + 0x80 * i + 57, flags);
    PlantU32(last_node_ == 0 ? kRoot + 8 : last_node_ + 20, node);
    last_node_ = node;
  }

  // List item i of the engine state's object list (after the previous one): sector byte +78,
  // flag byte +79.
  void AddItem(uint32_t i, uint8_t sector, uint8_t flags) {
    const uint32_t item = kItems + 0x80 * i;
    PlantU32(item, 0);
    PlantU8(item + 78, sector);
    PlantU8(item + 79, flags);
    PlantU32(last_item_ == 0 ? kObjectListHead : last_item_, item);
    last_item_ = item;
  }

  std::vector<std::string> unloaded_;
  std::map<uint32_t, uint8_t> kinds_;
  bool sector7_loaded_at_unload_ = false;
  uint32_t last_node_ = 0;
  uint32_t last_item_ = 0;
};

TEST_F(ResourceLevelObjectSectorsTest, BanksOfObjectsThatBroughtThemAndAreMarkedAreUnloaded) {
  kinds_ = {{10, 5}, {11, 9}, {12, 201}, {13, 5}, {14, 5}};
  AddNode(0, 2, 10, 0x02);         // brought banks, kind 5 marked: unloaded
  AddNode(1, 2, 11, 0x02);         // kind 9 not marked
  AddNode(2, 2, 14, 0xFD);         // bit 1 clear
  AddNode(3, 3, 14, 0x02);         // not a game object
  AddNode(4, 2, 14, 0x02, false);  // no object
  AddNode(5, 2, 12, 0x03);         // kind 201: unloaded
  level::UnloadObjectSoundBanks();
  EXPECT_EQ(unloaded_, (std::vector<std::string>{"S5", "S201"}));
}

TEST_F(ResourceLevelObjectSectorsTest, TheWalksEndOnLoopingLists) {
  AddNode(0, 3, 0, 0x02);
  AddNode(1, 3, 0, 0x02);
  PlantU32(kNodes + 0x40 + 20, kNodes);  // node 1 links back to node 0
  AddItem(0, 7, 0x00);
  AddItem(1, 8, 0x00);
  PlantU32(kItems + 0x80, kItems);  // item 1 links back to item 0
  level::UnloadObjectSectors();
  EXPECT_TRUE(unloaded_.empty());
}

TEST_F(ResourceLevelObjectSectorsTest, SectorsOfObjectsThatCameWithThemAreUnloadedAfterTheBanks) {
  kinds_ = {{10, 5}};
  AddNode(0, 2, 10, 0x02);
  for (uint32_t n : {7u, 8u, 9u}) {
    PlantU32(ArrayWord(4, n), 0x44);
    PlantU32(kEntries + 260 * n + 20 * 4 + 8, 1);
  }
  PlantU32(ArrayWord(0, 7), 0x70);
  PlantU32(ArrayWord(0, 8), 0x80);
  AddItem(0, 7, 0x01);    // came with loaded sector 7: unloaded
  AddItem(1, 8, 0xFE);    // bit 0 clear: sector 8 stays
  AddItem(2, 9, 0xFF);    // sector 9 not loaded (its element 0 word is 0): stays
  AddItem(3, 200, 0x01);  // past the tables: nothing
  level::UnloadObjectSectors();
  EXPECT_EQ(unloaded_, (std::vector<std::string>{"S5"}));
  EXPECT_TRUE(sector7_loaded_at_unload_);
  EXPECT_EQ(ReadU32(ArrayWord(0, 7)), 0u);
  EXPECT_EQ(ReadU32(ArrayWord(4, 7)), 0u);
  EXPECT_EQ(ReadU32(kEntries + 260 * 7 + 20 * 4 + 8), 0u);
  EXPECT_EQ(ReadU32(ArrayWord(0, 8)), 0x80u);
  EXPECT_EQ(ReadU32(ArrayWord(4, 8)), 0x44u);
  EXPECT_EQ(ReadU32(ArrayWord(4, 9)), 0x44u);
  EXPECT_EQ(ReadU32(kEntries + 260 * 9 + 20 * 4 + 8), 1u);
}

TEST_F(ResourceLevelObjectSectorsTest, AnUnloadedSectorGivesBackItsFileBlock) {
  std::string stream(260, '\0');
  stream[8 + 3] = 1;  // element 0 in use
  stream += std::string("\0\0\0\x2A", 4);
  tree_.Write("game/data/sec12.snp", std::string(44, 'h') + stream);
  level::LoadSectorFile(Name("sec12"), 12);
  ASSERT_EQ(ReadU32(ArrayWord(0, 12)), 0x2Au);
  ASSERT_NE(ReadU32(kBases + 4 * (102 + 12)), 0u);
  AddItem(0, 12, 0x01);
  level::UnloadObjectSectors();
  EXPECT_EQ(ReadU32(ArrayWord(0, 12)), 0u);
  EXPECT_EQ(ReadU32(kBases + 4 * (102 + 12)), 0u);
}

// The level's unload step reaches the walk through its guest entry.
TEST_F(ResourceLevelObjectSectorsTest, TheUnloadStepsEntryRunsTheWalk) {
  kinds_ = {{10, 5}};
  AddNode(0, 2, 10, 0x02);
  PlantU32(ArrayWord(0, 7), 0x70);
  PlantU32(kEntries + 260 * 7 + 8, 1);
  AddItem(0, 7, 0x01);
  level::kUnloadLevelData();
  EXPECT_EQ(unloaded_, (std::vector<std::string>{"S5"}));
  EXPECT_TRUE(sector7_loaded_at_unload_);
  EXPECT_EQ(ReadU32(ArrayWord(0, 7)), 0u);
  EXPECT_EQ(ReadU32(kEntries + 260 * 7 + 8), 0u);
}

// The level root's game objects whose descriptor's bit 0 is set load the bank list of their
// sound set when it is marked; the world root is not walked.
TEST_F(ResourceLevelObjectSectorsTest, TheLevelRootsObjectsLoadTheBankListsOfTheirMarkedSets) {
  std::vector<std::string> loaded;
  RegisterDouble<void(uint32_t)>(0x82142CE0,
                                 [&](uint32_t name) { loaded.push_back(ReadString(name)); });
  PlantU32(kLevelSceneRootCell, kRoot);
  kinds_ = {{10, 5}, {11, 9}, {12, 201}, {14, 5}};
  AddNode(0, 2, 10, 0x01);         // kind 5 marked: loaded
  AddNode(1, 2, 11, 0x01);         // kind 9 not marked
  AddNode(2, 2, 14, 0x02);         // only the unload bit
  AddNode(3, 3, 14, 0x01);         // not a game object
  AddNode(4, 2, 14, 0x01, false);  // no object
  AddNode(5, 2, 12, 0x03);         // kind 201: loaded
  level::LoadObjectSoundBanks();
  EXPECT_EQ(loaded, (std::vector<std::string>{"S5", "S201"}));
  EXPECT_TRUE(unloaded_.empty());

  // A looping sibling list ends; a root or a node that cannot be read ends the walk.
  loaded.clear();
  PlantU32(kNodes + 0x40 * 5 + 20, kNodes);
  level::LoadObjectSoundBanks();
  EXPECT_GT(loaded.size(), 2u);
  EXPECT_LE(loaded.size(), 0x100000u);
  for (const uint32_t root : {0x00000010u, 0x7FFFFFF0u}) {
    loaded.clear();
    PlantU32(kLevelSceneRootCell, root);
    level::LoadObjectSoundBanks();
    EXPECT_TRUE(loaded.empty());
  }
  PlantU32(kLevelSceneRootCell, kRoot);
  PlantU32(kRoot + 8, 0x7FFFFFF0);
  loaded.clear();
  level::LoadObjectSoundBanks();
  EXPECT_TRUE(loaded.empty());
}

// The object list's items that come with their sector (bit 0 of +79) give their number (the
// model kind of their +12) to the model kind set, which is cleared first; then each such item
// whose slot (+78) is not loaded loads the file the number names into that slot and the bank
// list of the number.
TEST_F(ResourceLevelObjectSectorsTest, ListedObjectsLoadTheSectorFilesTheirNumbersName) {
  std::vector<std::string> events;
  std::vector<uint8_t> set;
  const std::map<int32_t, uint8_t> model_kinds = {{3, 7}, {4, 9}, {5, 11}};
  const auto kind_of = [model_kinds](int32_t n) {
    const auto it = model_kinds.find(n);
    return it == model_kinds.end() ? uint8_t{0} : it->second;
  };
  RegisterDouble<void()>(0x82126D78, [&] {
    events.push_back("clear");
    set.clear();
  });
  RegisterDouble<uint32_t(uint32_t)>(0x82126D88, [&](uint32_t record) {
    const uint8_t kind = kind_of(static_cast<int32_t>(ReadU32(record + 12)));
    events.push_back("add " + std::to_string(kind));
    if (std::find(set.begin(), set.end(), kind) == set.end()) set.push_back(kind);
    return static_cast<uint32_t>(set.size());
  });
  RegisterDouble<uint32_t(int32_t)>(0x8212F5D0, [&](int32_t n) { return uint32_t{kind_of(n)}; });
  RegisterDouble<uint32_t(uint8_t)>(0x82126DC0, [&](uint8_t kind) {
    return std::find(set.begin(), set.end(), kind) != set.end() ? 1u : 0u;
  });
  RegisterDouble<void(uint32_t)>(0x82142CE0, [&](uint32_t name) {
    events.push_back("list " + ReadString(name));
    events.push_back(ReadU32(kBases + 4 * (102 + 5)) != 0 ? "slot 5 loaded" : "slot 5 empty");
  });
  // Sector 7's file: no element in use.
  tree_.Write("game/data/sector7.snp", std::string(44 + 260, '\0'));
  const auto item = [&](uint32_t i, uint8_t slot, uint8_t flags, uint32_t model) {
    AddItem(i, slot, flags);
    PlantU32(kItems + 0x80 * i + 12, model);
  };
  item(0, 5, 0x01, 3);    // number 7 into slot 5
  item(1, 6, 0xFE, 5);    // bit 0 clear: neither added nor loaded
  item(2, 8, 0x01, 4);    // slot 8 already loaded: number 9 added only
  item(3, 150, 0x01, 5);  // a slot past the tables: number 11 added only
  PlantU32(ArrayWord(0, 8), 0x88);
  level::LoadObjectSectorFiles();
  EXPECT_EQ(events, (std::vector<std::string>{"clear", "add 7", "add 9", "add 11", "list 7",
                                              "slot 5 loaded"}));
  EXPECT_EQ(ReadU32(kBases + 4 * (102 + 8)), 0u);

  // A looping list ends; a head that cannot be read loads nothing.
  events.clear();
  PlantU8(kItems + 79, 0x00);
  PlantU32(kItems + 0x80 * 3, kItems);
  level::LoadObjectSectorFiles();
  EXPECT_EQ(events.front(), "clear");
  events.clear();
  PlantU32(kObjectListHead, 0x7FFFFFF0);
  level::LoadObjectSectorFiles();
  EXPECT_EQ(events, std::vector<std::string>{"clear"});
}

}  // namespace
