// The saved-games list and the save-slot ring read from save contents on a temporary user data
// folder: which contents each list takes, the order of the saved-games entries, the two body
// words (or -1 for a body that does not read), the ring's cap and its steps.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>

#include "frontend/menus/menus_api.h"
#include "game/frontend_heap_allocator_fixture.h"
#include "platform/files_temp_tree.h"

namespace {

namespace menus = tavo::frontend::menus;
namespace sys = vdk::system;

// The storage state: the chosen device.
constexpr uint32_t kDeviceId = 0x82B69000 + 16;
// The image's content root name and content path format (root, file name).
constexpr uint32_t kContentRootName = 0x82B63560;
constexpr uint32_t kContentPathFormat = 0x82B63570;
// The page records: the saved-games page (slot 12) and the save-slots page (slot 22).
constexpr uint32_t kPages = 0x82B8A000;
constexpr uint32_t kPageBytes = 592;
constexpr uint32_t kSlotWords = 0x82B66000 + 76;
constexpr uint32_t kSaveListSlotWord = kSlotWords + 12;
constexpr uint32_t kSaveSlotsSlotWord = kSlotWords + 56;
constexpr uint32_t kVisibleRows = 580;
constexpr uint32_t kItemCount = 584;
// The saved-games list: 52-byte entries, the name at +8, the date at +16, score +44, word +48.
constexpr uint32_t kSaveList = 0x82B6D000;
constexpr uint32_t kEntryBytes = 52;
// The save-slot ring's words: buffer, count, last, current, base.
constexpr uint32_t kSlotList = 0x82B67000 + 0x30;
constexpr uint32_t kOut = 0x82CC0000;

uint32_t Page(uint32_t slot, uint32_t offset) { return kPages + slot * kPageBytes + offset; }
uint32_t Entry(uint32_t i, uint32_t offset) { return kSaveList + i * kEntryBytes + offset; }

std::string Be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

class SavedGameListsTest : public tavo::test::HeapAllocatorTest {
 protected:
  void SetUp() override {
    HeapAllocatorTest::SetUp();
    RegisterDouble(menus::kStartStorageDeviceSelection, [](uint32_t) { return uint32_t{0}; });
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    PlantU32(kDeviceId, sys::kSaveDeviceId);
    PlantString(kContentRootName, "save");
    PlantString(kContentPathFormat, "%s:\\%s");
    PlantU32(kSaveListSlotWord, 12);
    PlantU32(kSaveSlotsSlotWord, 22);
  }
  void TearDown() override {
    menus::FreeSaveSlotList();
    sys::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    HeapAllocatorTest::TearDown();
  }
  // A save content of that file name holding the file ("AAAA", the size, the body).
  void PlantSave(const std::string& name, const std::string& body, const char* magic = "AAAA") {
    tree_.Write("user/content/saves/" + name + "/" + name,
                std::string(magic) + Be32(static_cast<uint32_t>(body.size())) + body);
  }
  // The file names as the device lists them.
  std::vector<std::string> Listed() {
    constexpr uint32_t kCells = 0x82CC1000;
    constexpr uint32_t kRecords = 0x82CD0000;
    Commit(kRecords, 0x10000);
    EXPECT_EQ(sys::XamContentCreateEnumerator(0, sys::kSaveDeviceId, 1, 0, 100,
                                              vdk::GuestPtr<vdk::be_u32>{kCells},
                                              vdk::GuestPtr<vdk::be_u32>{kCells + 4}),
              0u);
    EXPECT_EQ(sys::XamEnumerate(ReadU32(kCells + 4), 0, kRecords, 100 * 308,
                                vdk::GuestPtr<vdk::be_u32>{kCells + 8},
                                vdk::GuestPtr<vdk::files::XOverlapped>{0}),
              0u);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ReadU32(kCells + 8); ++i) {
      names.push_back(ReadString(kRecords + i * 308 + 264, 42));
    }
    return names;
  }

  tavo::test::TempTree tree_;
};

TEST_F(SavedGameListsTest, TheSavedGamesListTakesShortNamesLastFirst) {
  PlantSave("AAA", Be32(7) + Be32(700));
  PlantSave("BBB", Be32(8) + Be32(800));
  PlantSave("CCC", Be32(9) + Be32(900));
  PlantSave("SIXSIX", Be32(1) + Be32(1));  // six characters: not listed
  PlantSave(" SLOT1", Be32(1) + Be32(1));  // a slot content: not listed
  std::vector<std::string> order;
  for (const std::string& name : Listed()) {
    if (name.size() < 6 && name[0] != ' ') order.push_back(name);
  }
  ASSERT_EQ(order.size(), 3u);
  menus::RefreshSaveList();
  EXPECT_EQ(ReadU32(Page(12, kVisibleRows)), 3u);
  EXPECT_EQ(ReadU32(Page(12, kItemCount)), 3u);
  for (uint32_t k = 0; k < 3; ++k) {
    // The first enumerated lands in entry 2, the last in entry 0.
    const uint32_t i = 2 - k;
    const std::string& name = order[k];
    EXPECT_EQ(ReadString(Entry(i, 8), 8), name);
    const uint32_t word = name == "AAA" ? 7 : name == "BBB" ? 8 : 9;
    EXPECT_EQ(ReadU32(Entry(i, 48)), word);
    EXPECT_EQ(ReadU32(Entry(i, 44)), word * 100);
    EXPECT_EQ(ReadString(Entry(i, 16), 28).size(), 16u);  // dd/mm/yyyy hh:mm
  }
}

TEST_F(SavedGameListsTest, ABodyThatDoesNotReadGivesMinusOne) {
  PlantSave("BAD", Be32(1) + Be32(2), "ZZZZ");
  menus::RefreshSaveList();
  ASSERT_EQ(ReadU32(Page(12, kItemCount)), 1u);
  EXPECT_EQ(ReadString(Entry(0, 8), 8), "BAD");
  EXPECT_EQ(ReadU32(Entry(0, 44)), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(Entry(0, 48)), 0xFFFFFFFFu);
}

TEST_F(SavedGameListsTest, WithoutADeviceTheListIsEmpty) {
  PlantSave("AAA", Be32(7) + Be32(700));
  PlantU32(kDeviceId, 0);
  menus::RefreshSaveList();
  EXPECT_EQ(ReadU32(Page(12, kVisibleRows)), 0u);
  EXPECT_EQ(ReadU32(Page(12, kItemCount)), 0u);
}

// On a fresh start no save path has been formatted yet, so the image's content names are still
// unset when the title's saved-games page first counts and lists the device's saves: the count
// and the list must still find them.
TEST_F(SavedGameListsTest, TheFirstListOfAStartFindsTheSavesBeforeAnyPathWasFormatted) {
  PlantSave("G", Be32(5) + Be32(50));
  for (uint32_t i = 0; i < 16; ++i) {
    PlantU8(kContentRootName + i, 0);
    PlantU8(kContentPathFormat + i, 0);
  }
  EXPECT_EQ(menus::CountSaveContents(), 1u);
  menus::RefreshSaveList();
  EXPECT_EQ(ReadU32(Page(12, kVisibleRows)), 1u);
  ASSERT_EQ(ReadU32(Page(12, kItemCount)), 1u);
  EXPECT_EQ(ReadString(Entry(0, 8), 8), "G");
  EXPECT_EQ(ReadU32(Entry(0, 48)), 5u);
  EXPECT_EQ(ReadU32(Entry(0, 44)), 50u);
}

TEST_F(SavedGameListsTest, TheSlotRingTakesTheSpaceNamesAndSteps) {
  PlantSave("AAA", Be32(7) + Be32(700));
  PlantSave(" SLOTNAME01", "x");
  PlantSave(" SLOTNAME02", "x");
  menus::BuildSaveSlotList();
  EXPECT_EQ(ReadU32(kSlotList + 4), 2u);   // count
  EXPECT_EQ(ReadU32(kSlotList + 8), 1u);   // last
  EXPECT_EQ(ReadU32(kSlotList + 16), 0u);  // base
  EXPECT_EQ(ReadU32(Page(22, kItemCount)), 2u);
  const uint32_t buffer = ReadU32(kSlotList);
  ASSERT_NE(buffer, 0u);
  const std::string label = ReadString(buffer, 10);
  EXPECT_TRUE(label == "OTNAME01" || label == "OTNAME02") << label;
  const int32_t shown = menus::StepSaveSlotBack(-1, kOut);  // keeps the current entry
  EXPECT_EQ(ReadString(kOut, 260).substr(0, 6), "save:\\");
  const int32_t back = menus::StepSaveSlotBack(shown, kOut);
  const int32_t forth = menus::StepSaveSlotForward(back, kOut);
  EXPECT_EQ(forth, shown);
  EXPECT_EQ(menus::StepSaveSlotForward(forth, kOut), back);  // two entries: wraps
  EXPECT_EQ(menus::GetSaveSlotNumber(), back);
}

TEST_F(SavedGameListsTest, AnEmptyRingAnswersMinusOne) {
  menus::BuildSaveSlotList();
  EXPECT_EQ(ReadU32(Page(22, kItemCount)), 0xFFFFFFFFu);
  EXPECT_EQ(menus::StepSaveSlotBack(-1, kOut), -1);
  EXPECT_EQ(menus::StepSaveSlotForward(3, kOut), -1);
  EXPECT_EQ(menus::GetSaveSlotEntry(), 0x82B67000u + 0xD0);  // the no-slot text
}

TEST_F(SavedGameListsTest, TheRingKeepsAHundred) {
  for (int i = 0; i < 101; ++i) PlantSave(" SL" + std::to_string(1000 + i), "x");
  menus::BuildSaveSlotList();
  EXPECT_EQ(ReadU32(kSlotList + 4), 100u);
  EXPECT_EQ(ReadU32(kSlotList + 8), 99u);
  EXPECT_LE(menus::GetSaveSlotNumber(), 99);
  EXPECT_GE(menus::GetSaveSlotNumber(), 0);
}

}  // namespace
