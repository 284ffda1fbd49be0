// The state folder's file services through their entries, over doubles of the file check and
// the listing. The folder is the state folder "game:\state\"; the data root (planted as
// "game:\data\") is not theirs.
//   SaveDataPresent byte 0x8287615C; data file list word 0x82876160; a list is head, tail,
//   count; an entry is next, previous, owner, name. Loading save name: 256 bytes at 0x82875E18.
//   The C library's printf writes to the log's "crt" category.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/menus_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace {

namespace menus = tavo::frontend::menus;

constexpr uint32_t kSaveDataPresent = 0x8287615C;
constexpr uint32_t kListWord = 0x82876160;
constexpr uint32_t kLoadingName = 0x82875E18;
constexpr uint32_t kFolder = 0x82F50000;
constexpr uint32_t kName = 0x82F50100;
constexpr uint32_t kList = 0x82F51000;
constexpr uint32_t kEntries = 0x82F51100;  // 16 bytes an entry
constexpr uint32_t kEntryNames = 0x82F52000;  // 0x40 bytes a name

constexpr uint32_t kCopyDataRootPath = 0x82226A20;
constexpr uint32_t kFileExists = 0x822A7688;
constexpr uint32_t kListFiles = 0x822A74D8;

class DataFilesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantString(kFolder, "game:\\data\\");
    RegisterDouble<uint32_t(uint32_t)>(kCopyDataRootPath,
                                       [](uint32_t buffer) { return buffer == 0 ? kFolder : 0u; });
    RegisterDouble<uint32_t(uint32_t)>(kFileExists, [this](uint32_t path) {
      paths_.push_back(ReadString(path));
      return exists_;
    });
  }
  void TearDown() override {
    PlantU32(kListWord, 0);  // the planted list is not the allocator's to free
    GuestTest::TearDown();
  }

  std::vector<std::string> paths_;
  uint32_t exists_ = 1;
};

TEST_F(DataFilesTest, TheFileCheckSetsAndClearsSaveDataPresent) {
  PlantString(kName, "slot1");
  PlantU8(kSaveDataPresent, 0);
  EXPECT_EQ(menus::kCheckDataFileExists(kName), 1);
  EXPECT_EQ(ReadU8(kSaveDataPresent), 1);
  exists_ = 0;
  EXPECT_EQ(menus::kCheckDataFileExists(kName), 0);
  EXPECT_EQ(ReadU8(kSaveDataPresent), 0);
  EXPECT_EQ(paths_, (std::vector<std::string>{"game:\\state\\slot1", "game:\\state\\slot1"}));
}

TEST_F(DataFilesTest, APathLongerThanItsBufferIsCut) {
  PlantString(kName, std::string(400, 'n'));
  menus::kCheckDataFileExists(kName);
  ASSERT_EQ(paths_.size(), 1u);
  EXPECT_EQ(paths_[0].size(), 259u);
  EXPECT_EQ(paths_[0].substr(0, 12), "game:\\state\\");
}

TEST_F(DataFilesTest, TheListCutsEachNameAtItsLastDot) {
  const char* names[] = {"a.b.c", "plain", ".hidden", "x.txt"};
  const uint32_t count = 4;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = kEntries + 16 * i;
    PlantU32(entry, i + 1 < count ? entry + 16 : 0);
    PlantU32(entry + 4, i == 0 ? 0 : entry - 16);
    PlantU32(entry + 8, kList);
    PlantString(kEntryNames + 0x40 * i, names[i]);
    PlantU32(entry + 12, kEntryNames + 0x40 * i);
  }
  PlantU32(kList, kEntries);
  PlantU32(kList + 4, kEntries + 16 * (count - 1));
  PlantU32(kList + 8, count);
  std::string pattern;
  uint32_t attributes = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kListFiles, [&](uint32_t p, uint32_t mask) {
    pattern = ReadString(p);
    attributes = mask;
    return kList;
  });
  EXPECT_EQ(menus::kListDataFiles(), 1u);
  EXPECT_EQ(pattern, "game:\\state\\*");
  EXPECT_EQ(attributes, 0x20u);
  EXPECT_EQ(ReadU32(kListWord), kList);
  EXPECT_EQ(menus::GetDataFileCount(), 4);
  const char* cut[] = {"a.b", "plain", "", "x"};
  for (uint32_t i = 0; i < count; ++i)
    EXPECT_EQ(ReadString(menus::GetDataFileName(static_cast<uint8_t>(i))), cut[i]) << i;
  EXPECT_EQ(menus::GetDataFileName(4), 0u);
}

TEST_F(DataFilesTest, WithoutAListThereAreNoNames) {
  PlantU32(kListWord, 0);
  menus::kUnloadFrontEndLevel();
  EXPECT_EQ(ReadU32(kListWord), 0u);
  EXPECT_EQ(menus::GetDataFileCount(), 0);
  EXPECT_EQ(menus::GetDataFileName(0), 0u);
}

// The name is copied with its zero and cut so that it stays inside its 256 bytes.
TEST_F(DataFilesTest, TheLoadingSaveNameStaysInsideItsBuffer) {
  PlantString(kName, "autosave");
  menus::kSetLoadingSaveName(kName);
  EXPECT_EQ(ReadString(kLoadingName), "autosave");
  PlantU8(kLoadingName + 256, 0x5A);
  PlantString(kName, std::string(300, 'z'));
  menus::kSetLoadingSaveName(kName);
  EXPECT_EQ(ReadString(kLoadingName), std::string(255, 'z'));
  EXPECT_EQ(ReadU8(kLoadingName + 256), 0x5A);
}

TEST_F(DataFilesTest, TheSaveStubsGiveTheirFixedResults) {
  EXPECT_EQ(menus::QuerySaveReserve(), 0u);
  EXPECT_EQ(menus::NoteSaveSize(), 4096u);
  EXPECT_EQ(menus::ReturnTrueA(), 1u);
  EXPECT_EQ(menus::ReturnTrueB(), 1u);
  EXPECT_EQ(menus::ReturnFalse(), 0u);
  menus::IgnoreCall();
  menus::IgnoreEngineCall();
}

// The forward hands its format and arguments to printf unchanged: the formatted text is the
// C library's output line and its length the result.
TEST_F(DataFilesTest, TheFormattedPrintForwardPrintsThroughTheCLibrary) {
  tavo::test::LogCapture log;
  tavo::test::ScopedLogLevel level(vdk::RegisterLogCategory("crt"), spdlog::level::info);
  PlantString(kFolder, "%s holds %d saves, %#x left\n");
  PlantString(kName, "slot1");
  EXPECT_EQ(menus::ForwardFormattedPrint(kFolder, vdk::guest::VarArgs::FromHost({kName, 3, 0})),
            30);
  EXPECT_TRUE(log.Contains("[crt] [info] slot1 holds 3 saves, 0x0 left")) << log.Lines().size();
}

}  // namespace
