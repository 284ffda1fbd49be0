// The named-values file: loading its entries into the name table, its reset, and what a hostile
// or misplaced file gets.
//   File (little-endian): u16 count, then count x {u16 name length L, L bytes of name, u32
//   value}. Path: the format at 0x820097AC with the texts at 0x82C5E640, 0x820052F0 and
//   0x820097B4; modes at 0x82005D78 (read) and 0x820097A8 (write). Each entry goes to
//   RegisterSubtitleEntry 0x8212E208 (name, value).
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/files/file_system.h>

#include "engine/objects/objects_sound_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::engine::objects {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

std::string U16(uint32_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string U32(uint32_t v) {
  return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
std::string Entry(const std::string& name, uint32_t value) {
  return U16(static_cast<uint32_t>(name.size())) + name + U32(value);
}

class NamedValues : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().mapper()->MountContent("save", tree_ / "user/save",
                                                                   false),
              vdk::files::kStatusSuccess);
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    InstallRegisteredFunctions();
    PlantString(0x820097AC, "%s%s%s");
    PlantString(0x82C5E640, "save:\\");
    PlantString(0x820052F0, "names");
    PlantString(0x820097B4, ".bin");
    PlantString(0x82005D78, "rb");
    PlantString(0x820097A8, "wb");
    RegisterDouble<void(uint32_t, uint32_t)>(0x8212E208, [this](uint32_t name, uint32_t value) {
      stored_.push_back({ReadString(name), value});
    });
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  void WriteFile(const std::string& bytes) { tree_.Write("user/save/names.bin", bytes); }

  tavo::test::TempTree tree_;
  Entries stored_;
};

TEST_F(NamedValues, EntriesAreStoredInFileOrder) {
  struct Case {
    std::string file;
    Entries stored;
  };
  const std::string long_name(300, 'L');
  for (const Case& c : {
           Case{U16(0), {}},
           Case{U16(1) + Entry("abc", 1), {{"abc", 1}}},
           Case{U16(2) + Entry("voc_tx_a", 0x12345678) + Entry("b", 0xFFFFFFFF),
                {{"voc_tx_a", 0x12345678}, {"b", 0xFFFFFFFF}}},
           // A name longer than the buffer is passed over with its value.
           Case{U16(3) + Entry(long_name, 9) + Entry("after", 2) + Entry(std::string(255, 'm'), 3),
                {{"after", 2}, {std::string(255, 'm'), 3}}},
           // 256 characters leave no room for the terminator.
           Case{U16(2) + Entry(std::string(256, 'n'), 4) + Entry("next", 5), {{"next", 5}}},
           // A truncated file stops at its last whole entry.
           Case{U16(3) + Entry("one", 1) + U16(5) + "tw", {{"one", 1}}},
           Case{U16(2) + Entry("one", 1) + U16(3) + "two" + "\x01\x02", {{"one", 1}}},
           Case{U16(9) + Entry("one", 1), {{"one", 1}}},
           Case{"\x01", {}},
           Case{"", {}},
       }) {
    stored_.clear();
    WriteFile(c.file);
    kLoadNamedValues();
    EXPECT_EQ(stored_, c.stored) << c.file.size();
  }
}

TEST_F(NamedValues, AMissingFileStoresNothing) {
  kLoadNamedValues();
  EXPECT_TRUE(stored_.empty());
}

TEST_F(NamedValues, ResetLeavesAnEmptyFile) {
  WriteFile(U16(1) + Entry("abc", 1));
  kResetNamedValuesFile();
  EXPECT_EQ(tree_.Read("user/save/names.bin"), std::string(2, '\0'));
  kLoadNamedValues();
  EXPECT_TRUE(stored_.empty());
}

TEST_F(NamedValues, OnlyPathsInsideTheUserDataFolderAreUsed) {
  tree_.Write("game/names.bin", U16(1) + Entry("abc", 1));
  tree_.Write("cache/utility/names.bin", U16(1) + Entry("abc", 1));
  for (const char* drive : {"game:\\", "z:\\", "d:\\", "save:\\..\\..\\game\\", "C:/tmp/"}) {
    PlantString(0x82C5E640, drive);
    kLoadNamedValues();
    EXPECT_TRUE(stored_.empty()) << drive;
    kResetNamedValuesFile();
  }
  EXPECT_EQ(tree_.Read("game/names.bin"), U16(1) + Entry("abc", 1));
  EXPECT_EQ(tree_.Read("cache/utility/names.bin"), U16(1) + Entry("abc", 1));
  // A path that does not fit the path buffer is not cut into another one.
  PlantString(0x82C5E640, "save:\\" + std::string(300, 'p') + "\\");
  kResetNamedValuesFile();
  kLoadNamedValues();
  EXPECT_TRUE(stored_.empty());
}

TEST_F(NamedValues, ALinkInTheFolderThatLeadsOutIsNotFollowed) {
  const std::string outside = U16(1) + Entry("abc", 1);
  tree_.Write("game/names.bin", outside);
  std::filesystem::create_directories(tree_ / "user/save");
  std::filesystem::create_symlink(tree_ / "game/names.bin", tree_ / "user/save/names.bin");
  kLoadNamedValues();
  EXPECT_TRUE(stored_.empty());
  kResetNamedValuesFile();
  EXPECT_EQ(tree_.Read("game/names.bin"), outside);
}

TEST_F(NamedValues, AUserDataFolderReachedThroughALinkIsUsed) {
  // The same folder under another name: the file inside it is the player's.
  std::filesystem::create_directory_symlink(tree_ / "user", tree_ / "user_link");
  vdk::files::DataRoots roots = tree_.Roots();
  roots.user_data = tree_ / "user_link";
  vdk::files::FileSystem::Get().Configure(roots);
  ASSERT_EQ(vdk::files::FileSystem::Get().mapper()->MountContent("save", tree_ / "user_link/save",
                                                                 false),
            vdk::files::kStatusSuccess);
  WriteFile(U16(1) + Entry("abc", 1));
  kLoadNamedValues();
  EXPECT_EQ(stored_, (Entries{{"abc", 1}}));
  kResetNamedValuesFile();
  EXPECT_EQ(tree_.Read("user/save/names.bin"), std::string(2, '\0'));
}

TEST_F(NamedValues, TheByteOrderHelpersSwapInPlace) {
  PlantU32(0x82A70000, 0x11223344);
  kSwapWordBytes(vdk::GuestPtr<vdk::be_u32>(0x82A70000));
  EXPECT_EQ(ReadU32(0x82A70000), 0x44332211u);
  PlantU16(0x82A70010, 0xABCD);
  kSwapU16InPlace(vdk::GuestPtr<vdk::be_u16>(0x82A70010));
  EXPECT_EQ(ReadU16(0x82A70010), 0xCDABu);
}

}  // namespace
}  // namespace tavo::engine::objects
