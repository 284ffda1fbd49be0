// The content layer on a temporary user data folder: the device's space, the listing as content
// records, the creation flags and name checks, the staged write committed by the close, and the
// previous content kept byte for byte when a write, flush, sync or swap fails or a commit stops
// half way (rolled back at the next start).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/notifications.h>

#include "platform/system_content_fixture.h"

namespace {

namespace sys = vdk::system;
using vdk::GuestPtr;
using tavo::test::SystemContentTest;

TEST_F(SystemContentTest, DeviceDataGivesTheSpaceOfDeviceOneOnly) {
  sys::SetDeviceSpaceForTesting(sys::DeviceSpace{0x123456789ull, 0x30000ull});
  ASSERT_EQ(sys::XamContentGetDeviceData(1, GuestPtr<sys::XDeviceData>{kDevice}), 0u);
  EXPECT_EQ(ReadU32(kDevice), 1u);
  EXPECT_EQ(ReadU64(kDevice + 8), 0x123456789ull);
  EXPECT_EQ(ReadU64(kDevice + 16), 0x30000ull);
  EXPECT_EQ(sys::XamContentGetDeviceData(2, GuestPtr<sys::XDeviceData>{kDevice}), 1167u);
  sys::SetDeviceSpaceForTesting(std::nullopt);
  ASSERT_EQ(sys::XamContentGetDeviceData(1, GuestPtr<sys::XDeviceData>{kDevice}), 0u);
  EXPECT_GT(ReadU64(kDevice + 8), 0u);  // the host's file system
}

// The user data folder is the device: with none the device is gone, and a listener hears
// notification 11 once when the game finds it gone and once when it is back.
TEST_F(SystemContentTest, TheDeviceGoingAndComingBackIsNotifiedOnce) {
  const uint32_t listener = sys::XamNotifyCreateListener(1);
  ASSERT_NE(listener, 0u);
  const auto storage_notices = [&] {
    int count = 0;
    const GuestPtr<vdk::be_u32> id(kCells);
    const GuestPtr<vdk::be_u32> parameter(kCells + 4);
    for (int i = 0; i < 100 && sys::XNotifyGetNext(listener, 0, id, parameter) != 0; ++i) {
      if (static_cast<uint32_t>(*id) == 11u) ++count;
    }
    return count;
  };
  const GuestPtr<sys::XDeviceData> device{kDevice};
  ASSERT_EQ(sys::XamContentGetDeviceData(1, device), 0u);
  EXPECT_EQ(storage_notices(), 0);

  vdk::files::FileSystem::Get().Configure({});
  EXPECT_EQ(sys::XamContentGetDeviceData(1, device), 1167u);
  EXPECT_EQ(sys::XamContentGetDeviceData(1, device), 1167u);
  EXPECT_EQ(storage_notices(), 1);

  vdk::files::FileSystem::Get().Configure(tree_.Roots());
  EXPECT_EQ(sys::XamContentGetDeviceData(1, device), 0u);
  EXPECT_EQ(sys::XamContentGetDeviceData(1, device), 0u);
  EXPECT_EQ(storage_notices(), 1);
  vdk::kernel::CloseHandle(listener);
}

TEST_F(SystemContentTest, AWriteIsStagedUntilTheCloseCommitsIt) {
  PlantRecord("slot", u"My save");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  EXPECT_EQ(ReadU32(kCells + 8), 2u);  // created
  EXPECT_EQ(sys::MountedContentRoots(), std::vector<std::string>{"save"});
  ASSERT_TRUE(WriteFile("data", "first"));
  EXPECT_FALSE(tree_.Exists("user/content/saves/slot"));  // nothing visible before the close
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(Saved("slot", "data"), "first");
  EXPECT_TRUE(sys::MountedContentRoots().empty());
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
  EXPECT_FALSE(tree_.Exists("user/content/aside/slot"));
  const auto listed = List();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "slot");
  EXPECT_EQ(listed[0].second, u"My save");
  // Opening again: the first write gets a stage that starts as a copy of the committed files.
  ASSERT_EQ(Create(sys::kContentOpenExisting), 0u);
  EXPECT_EQ(ReadU32(kCells + 8), 1u);  // opened
  ASSERT_TRUE(WriteFile("more", "added"));
  EXPECT_EQ(tree_.Read("user/content/stage/slot/data"), "first");
  EXPECT_FALSE(tree_.Exists("user/content/saves/slot/more"));  // nothing visible before the close
  ASSERT_TRUE(WriteFile("data", "second"));
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(Saved("slot", "data"), "second");
  EXPECT_EQ(Saved("slot", "more"), "added");
}

// Reading an existing save copies and rewrites nothing: with every copy, sync and swap failing
// (a full disk) it opens, reads and closes, and the committed folder is the same folder after.
TEST_F(SystemContentTest, OpeningAnExistingSaveToReadStagesNothing) {
  CommitSave("kept bytes");
  struct stat before {};
  ASSERT_EQ(::stat((tree_ / "user/content/saves/slot").c_str(), &before), 0);
  sys::SetContentFailureForTesting([](sys::ContentStep, uint32_t) { return true; });
  for (const uint32_t flags : {sys::kContentOpenExisting, sys::kContentOpenAlways}) {
    SCOPED_TRACE(flags);
    PlantRecord("slot");
    ASSERT_EQ(Create(flags), 0u);
    EXPECT_EQ(ReadU32(kCells + 8), 1u);  // opened
    EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
    PlantString(kPath, "save:\\data");
    const uint32_t file = vdk::files::CreateFileA(kPath, 0x80000000, 1, 0, 3, 0x80, 0);
    ASSERT_NE(file, vdk::kernel::kInvalidHandleValue);
    ASSERT_NE(vdk::files::ReadFile(file, kData, 64, GuestPtr<vdk::be_u32>{kCells + 12},
                                   GuestPtr<vdk::files::Overlapped>{0}),
              0u);
    EXPECT_EQ(ReadU32(kCells + 12), 10u);
    EXPECT_EQ(ReadString(kData, 10), "kept bytes");
    vdk::kernel::CloseHandle(file);
    EXPECT_EQ(Close(), 0u);
    // A write needs a stage, and the full disk refuses it and the close: the save stays.
    ASSERT_EQ(Create(flags), 0u);
    EXPECT_FALSE(WriteFile("data", "lost"));
    EXPECT_EQ(Close(), 1627u);
    EXPECT_TRUE(sys::MountedContentRoots().empty());
  }
  sys::SetContentFailureForTesting(nullptr);
  struct stat after {};
  ASSERT_EQ(::stat((tree_ / "user/content/saves/slot").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);  // never swapped for a copy
  EXPECT_EQ(Saved("slot", "data"), "kept bytes");
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
  EXPECT_FALSE(tree_.Exists("user/content/aside/slot"));
}

TEST_F(SystemContentTest, CreationFlagsAndNames) {
  CommitSave("old");
  struct Case {
    const char* what;
    std::string file_name;
    std::u16string display;
    uint32_t device;
    uint32_t flags;
    uint32_t result;
  };
  const std::u16string display_127(127, u'd');
  const std::u16string display_128(128, u'd');
  const std::string name_41(41, 'n');
  const std::string name_42(42, 'n');
  const std::vector<Case> cases = {
      {"create new of an existing content", "slot", u"x", 1, 1, 183},
      {"open existing of a missing content", "none", u"x", 1, 3, 2},
      {"truncate existing of a missing content", "none", u"x", 1, 5, 2},
      {"unknown flags", "slot", u"x", 1, 9, 87},
      {"another device", "slot", u"x", 2, 2, 1167},
      {"an empty file name", "", u"x", 1, 2, 87},
      {"a file name of 42 characters (no terminator in the record)", name_42, u"x", 1, 2, 87},
      {"a backslash", "a\\b", u"x", 1, 2, 87},
      {"a colon", "a:b", u"x", 1, 2, 87},
      {"a dot-dot name", "..", u"x", 1, 2, 87},
      {"a display name of 128 units (no terminator)", "slot", display_128, 1, 2, 87},
      {"a file name of 41 characters", name_41, u"x", 1, 2, 0},
      {"a display name of 127 units", "slot", display_127, 1, 2, 0},
      {"open always of a missing content", "fresh", u"x", 1, 4, 0},
  };
  for (const Case& c : cases) {
    PlantRecord(c.file_name, c.display, c.device);
    EXPECT_EQ(Create(c.flags), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(Close(), 0u) << c.what;
    }
    EXPECT_TRUE(sys::MountedContentRoots().empty()) << c.what;
  }
  EXPECT_EQ(Saved("slot", "data"), "old");
  EXPECT_EQ(Close(), 2u);  // nothing mounted
}

TEST_F(SystemContentTest, ARootIsMountedOnce) {
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  PlantRecord("other");
  EXPECT_EQ(Create(sys::kContentCreateAlways), 183u);
  EXPECT_EQ(Close(), 0u);
}

TEST_F(SystemContentTest, TruncateExistingStartsEmpty) {
  CommitSave("old");
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentTruncateExisting), 0u);
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot/data"));
  ASSERT_TRUE(WriteFile("other", "new"));
  ASSERT_EQ(Close(), 0u);
  EXPECT_FALSE(tree_.Exists("user/content/saves/slot/data"));
  EXPECT_EQ(Saved("slot", "other"), "new");
}

// Every step a failure can hit: the previous save stays byte for byte and no stage is left.
TEST_F(SystemContentTest, AFailureAtAnyStepKeepsThePreviousSave) {
  struct Case {
    const char* what;
    sys::ContentStep step;
    uint32_t index;
  };
  const std::vector<Case> cases = {
      {"the first write", sys::ContentStep::kFileWrite, 0},
      {"the second write", sys::ContentStep::kFileWrite, 1},
      {"the first flush", sys::ContentStep::kFileFlush, 0},
      {"the second flush", sys::ContentStep::kFileFlush, 1},
      {"the copy into the stage", sys::ContentStep::kStageCopy, 0},
      {"the sync before the swap", sys::ContentStep::kStageSync, 0},
      {"moving the previous folder aside", sys::ContentStep::kSwapAside, 0},
      {"moving the stage in", sys::ContentStep::kSwapIn, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys::ResetContentForTesting();
    CommitSave("previous bytes");
    const std::string before = Saved("slot", "data");
    sys::SetContentFailureForTesting(
        [&](sys::ContentStep step, uint32_t index) { return step == c.step && index == c.index; });
    PlantRecord("slot");
    const uint32_t created = Create(sys::kContentCreateAlways);
    if (c.step == sys::ContentStep::kStageCopy) {
      EXPECT_EQ(created, 1627u);
    } else {
      ASSERT_EQ(created, 0u);
      const bool first = WriteFile("data", "new bytes, longer than before");
      const bool second = WriteFile("extra", "more");
      EXPECT_EQ(first && second, c.step != sys::ContentStep::kFileWrite &&
                                     c.step != sys::ContentStep::kFileFlush);
      EXPECT_EQ(Close(), 1627u);
    }
    sys::SetContentFailureForTesting(nullptr);
    EXPECT_EQ(Saved("slot", "data"), before);
    EXPECT_FALSE(tree_.Exists("user/content/saves/slot/extra"));
    EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
    EXPECT_FALSE(tree_.Exists("user/content/aside/slot"));
    EXPECT_TRUE(sys::MountedContentRoots().empty());
  }
}

TEST_F(SystemContentTest, AStageAbandonedByARestartIsDiscarded) {
  CommitSave("previous");
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_TRUE(WriteFile("data", "never closed"));
  sys::ResetContentForTesting();  // the run ends with the content open
  sys::RecoverContentFolders();
  EXPECT_EQ(Saved("slot", "data"), "previous");
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
}

TEST_F(SystemContentTest, ACommitStoppedAfterTheMoveAsideIsRolledBackAtTheNextStart) {
  CommitSave("previous");
  sys::SetContentFailureForTesting(
      [](sys::ContentStep step, uint32_t) { return step == sys::ContentStep::kCrashAfterAside; });
  PlantRecord("slot");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_TRUE(WriteFile("data", "interrupted"));
  Close();
  EXPECT_FALSE(tree_.Exists("user/content/saves/slot"));  // as a crash leaves it
  EXPECT_TRUE(tree_.Exists("user/content/aside/slot"));
  sys::ResetContentForTesting();  // the next run
  EXPECT_EQ(List().size(), 1u);   // the first content call recovers
  EXPECT_EQ(Saved("slot", "data"), "previous");
  EXPECT_FALSE(tree_.Exists("user/content/aside/slot"));
  EXPECT_FALSE(tree_.Exists("user/content/stage/slot"));
}

TEST_F(SystemContentTest, AFinishedSwapLosesItsLeftoverAtTheNextStart) {
  CommitSave("new");
  tree_.Write("user/content/aside/slot/data", "old leftover");
  sys::ResetContentForTesting();
  sys::RecoverContentFolders();
  EXPECT_EQ(Saved("slot", "data"), "new");
  EXPECT_FALSE(tree_.Exists("user/content/aside/slot"));
}

TEST_F(SystemContentTest, TheListingSkipsWhatNoContentCanBe) {
  CommitSave("x");
  tree_.Write("user/content/saves/a_file_not_a_folder", "x");
  tree_.Write("user/content/saves/" + std::string(42, 'L') + "/data", "x");
  tree_.Write("user/content/saves/bbb/data", "x");
  tree_.Write("user/content/names/bbb", std::string("\0B\0b", 4));
  std::filesystem::create_directory_symlink(tree_ / "outside",
                                            tree_ / "user/content/saves/linked");
  const auto listed = List();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].first, "bbb");
  EXPECT_EQ(listed[0].second, u"Bb");
  EXPECT_EQ(listed[1].first, "slot");
  EXPECT_EQ(listed[1].second, u"Display");
}

// Pipes where a display name and its fresh copy would be: the listing and the commit read and
// write neither (a pipe blocks until someone writes to it). A watchdog opens their other ends
// after 20 seconds, so a call that blocks fails the test instead of hanging it.
TEST_F(SystemContentTest, PipesInTheNamesFolderBlockNothing) {
  CommitSave("x");
  const std::filesystem::path pipes[] = {tree_ / "user/content/names/slot",
                                         tree_ / "user/content/names/slot.new"};
  std::filesystem::remove(pipes[0]);
  for (const auto& pipe : pipes) ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  bool fired = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (done_changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
    fired = true;
    // Read ends kept open let a blocked writer on; write ends opened and closed end a read.
    std::vector<int> readers;
    for (const auto& pipe : pipes) readers.push_back(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));
    while (!done) {
      lock.unlock();
      for (const auto& pipe : pipes) {
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
      std::this_thread::yield();
      lock.lock();
    }
    for (const int fd : readers) {
      if (fd >= 0) ::close(fd);
    }
  });
  const auto listed = List();
  PlantRecord("slot", u"Again");
  const uint32_t created = Create(sys::kContentOpenExisting);
  const bool written = WriteFile("data", "x");  // a content only read keeps its name file
  const uint32_t closed = Close();
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_changed.notify_all();
  watchdog.join();
  EXPECT_FALSE(fired);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "slot");
  EXPECT_EQ(listed[0].second, u"slot");  // no display name read: the file name stands in
  EXPECT_EQ(created, 0u);
  EXPECT_TRUE(written);
  EXPECT_EQ(closed, 0u);
  EXPECT_EQ(tree_.Read("user/content/names/slot"), std::string("\0A\0g\0a\0i\0n", 10));
}

TEST_F(SystemContentTest, TheListingComesInBatchesOfTheAskedSize) {
  for (int i = 0; i < 5; ++i) tree_.Write("user/content/saves/s" + std::to_string(i) + "/d", "x");
  EXPECT_EQ(List(2).size(), 5u);
  EXPECT_EQ(sys::XamContentCreateEnumerator(0, 1, 1, 0, 0, GuestPtr<vdk::be_u32>{kCells + 4},
                                            GuestPtr<vdk::be_u32>{kCells}),
            87u);
  EXPECT_EQ(sys::XamContentCreateEnumerator(0, 7, 1, 0, 4, GuestPtr<vdk::be_u32>{kCells + 4},
                                            GuestPtr<vdk::be_u32>{kCells}),
            1167u);
}

}  // namespace
