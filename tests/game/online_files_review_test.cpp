// The framework's files stay inside its folder also where links on the drive lead elsewhere, and
// the line log and the path texts take hostile records without harm.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "online/collections/file_paths.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/classes/platform_file.h"
#include "online/strings/text/framework_string.h"
#include "platform/files_temp_tree.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace str = tavo::online::strings;
namespace fs = std::filesystem;

constexpr uint32_t kSource = 0x82600000;  // FrameworkString words
constexpr uint32_t kResult = 0x82600004;
constexpr uint32_t kLog = 0x82600100;  // a FileLog (32 bytes)
constexpr uint32_t kText = 0x82601000;
constexpr uint32_t kLong = 0x82610000;  // a long text, 0x20000 bytes and more

class OnlineFilesReviewTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    OnlineTest::TearDown();
  }

  uint32_t Source(const std::string& text) {
    PlantString(kText, text);
    str::DuplicateString(kSource, kText);
    return kSource;
  }
  uint32_t Open(const std::string& name) {
    const uint32_t file = col::FileOpenExisting(Source(name));
    str::StringDestroy(kSource);
    return file;
  }
  uint32_t Create(const std::string& name) {
    const uint32_t file = col::FileCreateNew(Source(name));
    str::StringDestroy(kSource);
    return file;
  }
  uint32_t Delete(const std::string& name) {
    const uint32_t deleted = col::FileDelete(Source(name));
    str::StringDestroy(kSource);
    return deleted;
  }

  tavo::test::TempTree tree_;
};

TEST_F(OnlineFilesReviewTest, ALinkInsideTheFolderLeadsToNoOtherFileOfTheDrive) {
  tree_.Write("cache/utility/keep.txt", "kept");
  tree_.Write("cache/utility/online/inner.txt", "inner");
  const fs::path utility = tree_ / "cache/utility";
  fs::create_directory_symlink(utility, utility / "online/up");
  fs::create_symlink(utility / "keep.txt", utility / "online/keep-link.txt");
  fs::create_symlink(utility / "online/inner.txt", utility / "online/inner-link.txt");
  // Links whose targets lie on the drive (so the mapper takes them) but outside the folder.
  for (const char* path : {"up\\keep.txt", "keep-link.txt", "z:\\online\\up\\keep.txt"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Open(path), 0u);
    EXPECT_EQ(Delete(path), 0u);
  }
  EXPECT_EQ(Create("up\\made.txt"), 0u);
  EXPECT_FALSE(tree_.Exists("cache/utility/made.txt"));
  // A link whose target does not exist yet: creating through it would make a file outside.
  fs::create_symlink(utility / "outside-new.txt", utility / "online/dangling.txt");
  fs::create_directory_symlink(utility / "new-folder", utility / "online/dangling-folder");
  EXPECT_EQ(Create("dangling.txt"), 0u);
  EXPECT_EQ(Create("dangling-folder\\made.txt"), 0u);
  EXPECT_FALSE(tree_.Exists("cache/utility/outside-new.txt"));
  EXPECT_FALSE(tree_.Exists("cache/utility/new-folder"));
  EXPECT_EQ(tree_.Read("cache/utility/keep.txt"), "kept");
  // A link that stays inside the folder is a path like any other.
  const uint32_t inner = Open("inner-link.txt");
  ASSERT_NE(inner, 0u);
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, inner));
}

TEST_F(OnlineFilesReviewTest, HostileLineLogRecordsAndTextsDoNoHarm) {
  // A log without a file at the end of the position range: the position wraps, nothing is
  // written; a null and an empty text are empty lines.
  PlantU32(kLog, 0);
  PlantU32(kLog + 4, 0);
  core::CriticalSectionObjectInit(kLog + 12, 0);
  const struct {
    uint32_t position;
    const char* text;  // nullptr: a null string
    uint32_t after;
  } cases[] = {
      {0xFFFFFFFEu, "ab", 1},
      {0xFFFFFFFFu, "", 0},
      {7, nullptr, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    PlantU32(kLog + 8, c.position);
    if (c.text == nullptr) {
      PlantU32(kSource, 0);
    } else {
      Source(c.text);
    }
    col::FileLogWriteLine(kLog, kSource);
    if (c.text != nullptr) str::StringDestroy(kSource);
    EXPECT_EQ(ReadU32(kLog + 8), c.after);
  }
  core::CriticalSectionRelease(kLog + 12);

  // A source of 128 KB without a separator: the path texts take a bounded part of it, and the
  // path is refused as no file name of the drive.
  Commit(kLong, 0x20010);
  for (uint32_t i = 0; i < 0x20000; ++i)
    PlantU8(kLong + i, 'a');
  PlantU8(kLong + 0x20000, 0);
  str::DuplicateString(kSource, kLong);
  for (auto convert :
       {col::PathWithDefaultPrefix, col::PathToForwardSlashes, col::PathToDottedName}) {
    EXPECT_EQ(convert(kResult, kSource), kResult);
    const uint32_t chars = ReadU32(kResult);
    ASSERT_NE(chars, 0u);
    EXPECT_LE(ReadString(chars, 0x30000).size(), 0x10000u + 10);
    str::StringDestroy(kResult);
  }
  EXPECT_EQ(col::FileOpenExisting(kSource), 0u);
  EXPECT_EQ(col::FileDelete(kSource), 0u);
  str::StringDestroy(kSource);
}

TEST_F(OnlineFilesReviewTest, ALineWaitsForTheLogsLock) {
  const uint32_t file = Create("locked.txt");
  ASSERT_NE(file, 0u);
  PlantU32(kLog, 0);
  PlantU32(kLog + 4, file);
  PlantU32(kLog + 8, 0);
  core::CriticalSectionObjectInit(kLog + 12, 0);
  const uint32_t section = ReadU32(kLog + 12);
  Source("held");
  core::FrameworkLock(kLog + 12);
  std::atomic<bool> written{false};
  std::thread writer([&] {
    vdk::runtime::GuestThreadScope guest;
    ASSERT_TRUE(guest.ok());
    col::FileLogWriteLine(kLog, kSource);
    written = true;
  });
  // The section's lock count reaches 1 once the writer waits for it (it is 0 while only this
  // thread holds it); a writer that does not wait finishes instead.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!written && static_cast<int32_t>(ReadU32(section + 16)) < 1 &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::yield();
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadU32(kLog + 8), 0u);
  core::FrameworkUnlock(kLog + 12);
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(ReadU32(kLog + 8), 5u);
  str::StringDestroy(kSource);
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, file));
  core::CriticalSectionRelease(kLog + 12);
  EXPECT_EQ(tree_.Read("cache/utility/online/locked.txt"), "held\n");
}

}  // namespace
