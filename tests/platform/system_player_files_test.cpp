// The player's files on the host: the content folders used only as real folders (never through
// a link out of the user data folder), display names written whole or not at all and never over
// another content's name, and a named pipe in the game data folder blocking no guest open.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/content.h>

#include "platform/system_content_fixture.h"
#include "support/fifo_guard.h"

namespace {

namespace sys = vdk::system;
namespace fs = std::filesystem;
using tavo::test::SystemContentTest;

// A display name as stored: UTF-16 big-endian units.
std::string Stored(const std::u16string& name) {
  std::string bytes;
  for (const char16_t unit : name) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

// A content folder that is a link to a folder outside: nothing there is deleted, moved or
// written by the start-up recovery or a commit, and nothing of it lands in the saves.
TEST_F(SystemContentTest, AContentFolderThatIsALinkIsNeverUsed) {
  for (const char* folder : {"stage", "aside", "names", "saves"}) {
    SCOPED_TRACE(folder);
    sys::ResetContentForTesting();
    const fs::path outside = tree_ / "outside" / folder;
    tree_.Write(std::string("outside/") + folder + "/photo/picture", "kept");
    tree_.Write(std::string("outside/") + folder + "/slot", "kept too");
    std::error_code error;
    fs::create_directories(tree_ / "user/content", error);
    fs::remove_all(tree_ / "user/content" / folder, error);
    fs::create_directory_symlink(outside, tree_ / "user/content" / folder);
    sys::RecoverContentFolders();
    PlantRecord("slot", u"Written");
    if (Create(sys::kContentCreateAlways) == 0) {
      WriteFile("data", "new");
      Close();
    }
    List();
    EXPECT_EQ(tree_.Read(std::string("outside/") + folder + "/photo/picture"), "kept");
    EXPECT_EQ(tree_.Read(std::string("outside/") + folder + "/slot"), "kept too");
    EXPECT_FALSE(tree_.Exists(std::string("outside/") + folder + "/slot/data"));
    if (std::string(folder) != "saves") {
      // (With the saves folder itself the link, its path names the outside folder.)
      EXPECT_FALSE(tree_.Exists("user/content/saves/photo"));
    }
    fs::remove(tree_ / "user/content" / folder, error);
  }
}

// The temporary name of a display name cannot be another content's name file.
TEST_F(SystemContentTest, CommittingAContentKeepsTheNameOfOneCalledItsNamePlusNew) {
  PlantRecord("x.new", u"Other");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  PlantRecord("x", u"Mine");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_EQ(Close(), 0u);
  EXPECT_EQ(tree_.Read("user/content/names/x.new"), Stored(u"Other"));
  EXPECT_EQ(tree_.Read("user/content/names/x"), Stored(u"Mine"));
}

// A display name the disk has no room for: the previous name stays whole and the close fails.
// A child process runs the commit under a file size limit below the name's size (a full disk).
TEST_F(SystemContentTest, ADisplayNameTheDiskCannotHoldKeepsThePreviousOne) {
  PlantRecord("slot", u"Old");
  ASSERT_EQ(Create(sys::kContentCreateAlways), 0u);
  ASSERT_TRUE(WriteFile("data", "x"));
  ASSERT_EQ(Close(), 0u);
  ASSERT_EQ(tree_.Read("user/content/names/slot"), Stored(u"Old"));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    PlantRecord("slot", u"A longer display name");
    if (Create(sys::kContentCreateAlways) != 0) ::_exit(2);
    if (!WriteFile("data", "y")) ::_exit(3);
    ::_exit(Close() == 1627u ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not created, 3: not written, 4: the close succeeded";
  EXPECT_EQ(tree_.Read("user/content/names/slot"), Stored(u"Old"));
  EXPECT_EQ(Saved("slot", "data"), "y");  // the files themselves were committed
  EXPECT_FALSE(tree_.Exists("user/content/names/slot:new"));
}

// A named pipe in the game data folder: a guest open of it fails at once for reading or
// writing, and a regular file beside it opens as before.
TEST_F(SystemContentTest, APipeInTheGameFolderBlocksNoGuestOpen) {
  const fs::path fifo = tree_ / "game" / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  tree_.Write("game/plain", "bytes");
  for (const uint32_t access : {0x80000000u, 0x40000000u}) {
    SCOPED_TRACE(access);
    uint32_t handle = 0;
    PlantString(kPath, "game:\\pipe");
    EXPECT_TRUE(tavo::test::ReturnsWithoutWaitingOnPipe(fifo, [&] {
      handle = vdk::files::CreateFileA(kPath, access, 0, 0, 3, 0x80, 0);
    }));
    EXPECT_EQ(handle, vdk::kernel::kInvalidHandleValue);
    if (handle != vdk::kernel::kInvalidHandleValue) vdk::kernel::CloseHandle(handle);
  }
  PlantString(kPath, "game:\\plain");
  const uint32_t plain = vdk::files::CreateFileA(kPath, 0x80000000u, 1, 0, 3, 0x80, 0);
  EXPECT_NE(plain, vdk::kernel::kInvalidHandleValue);
  vdk::kernel::CloseHandle(plain);
}

}  // namespace
