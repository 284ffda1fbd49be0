// Directories, searches, deletion, renaming and the volume queries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;
using vdk::be_u32;
using vdk::be_u64;
using vdk::GuestPtr;
// These tests change or list folders through guest calls and compare the result with the host
// tree, most often on z:, which is writable, and on game: or d:, which are read-only. Searches
// follow one pattern: the first call opens the search and already fills the record, later calls
// overwrite that same record, and the last error tells how the search ended. Records are read at
// literal offsets, so the tests also pin their layout in guest memory.
constexpr uint32_t kInvalid = vdk::kernel::kInvalidHandleValue;

// Adds one complete search to the file fixture, so tests can compare whole lists of names.
class DirectoryTest : public FilesTest {
 protected:
  // Every name a search finds, in order, and the error that ended it.
  std::vector<std::string> Search(std::string_view pattern, uint32_t* end_error) {
    std::vector<std::string> names;
    const uint32_t data = Alloc(sizeof(FindData));
    const uint32_t handle = FindFirstFileA(Str(pattern), GuestPtr<FindData>(data));
    // No handle means nothing to close, and the error comes from the first call itself.
    if (handle == kInvalid) {
      *end_error = LastError();
      return names;
    }
    do {
      // The name sits at 0x2C in the record. It is read before the next call overwrites it, and
      // the loop tests at its end because the first entry is already there.
      names.push_back(ReadString(data + 0x2C));
    } while (FindNextFileA(handle, GuestPtr<FindData>(data)) != 0);
    *end_error = LastError();
    // Closed only after the ending error was stored, since another call may replace it.
    EXPECT_EQ(FindClose(handle), 1u);
    return names;
  }
};

TEST_F(DirectoryTest, CreateDirectoryReports183WhenItExists) {
  EXPECT_EQ(CreateDirectoryA(Str("z:\\Data"), 0), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(tree_ / "cache/utility/Data"));
  // The same folder in other letter case counts as existing.
  EXPECT_EQ(CreateDirectoryA(Str("Z:\\DATA"), 0), 0u);
  EXPECT_EQ(LastError(), kErrorAlreadyExists);
  // Only the last folder of a path is created; "no" is absent, so the call fails.
  EXPECT_EQ(CreateDirectoryA(Str("z:\\no\\deeper"), 0), 0u);
  EXPECT_EQ(LastError(), kErrorPathNotFound);
}

TEST_F(DirectoryTest, FindFirstAndNextListMatchingEntriesThenEnd) {
  tree_.Write("game/levels/b.txt", "bb");
  tree_.Write("game/levels/A.TXT", "a");
  tree_.Write("game/levels/c.bin", "c");
  std::filesystem::create_directories(tree_ / "game/levels/sub");

  uint32_t end = 0;
  // b.txt was written first, yet A.TXT is listed first: the order comes from the names, not from
  // creation, and the pattern ignores letter case.
  EXPECT_EQ(Search("game:\\LEVELS\\*.txt", &end), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(end, kErrorNoMoreFiles);
  EXPECT_EQ(Search("d:\\levels\\*", &end),
            (std::vector<std::string>{"A.TXT", "b.txt", "c.bin", "sub"}));
  EXPECT_EQ(Search("d:\\levels\\?.bin", &end), (std::vector<std::string>{"c.bin"}));
  // An existing folder without a match ends with file not found, while a missing folder, below,
  // ends with path not found.
  EXPECT_EQ(Search("d:\\levels\\*.wav", &end), std::vector<std::string>{});
  EXPECT_EQ(end, kErrorFileNotFound);
  EXPECT_EQ(Search("d:\\missing\\*", &end), std::vector<std::string>{});
  EXPECT_EQ(end, kErrorPathNotFound);
}

TEST_F(DirectoryTest, FindDataHoldsAttributesSizeAndName) {
  tree_.Write("game/levels/b.txt", "bb");
  std::filesystem::create_directories(tree_ / "cache/utility/folder");
  tree_.Write("cache/utility/file.bin", "12345");
  const uint32_t data = Alloc(sizeof(FindData));

  uint32_t handle = Keep(FindFirstFileA(Str("z:\\*"), GuestPtr<FindData>(data)));
  ASSERT_NE(handle, kInvalid);
  EXPECT_EQ(ReadString(data + 0x2C), "file.bin");
  EXPECT_EQ(ReadU32(data), kFileAttributeNormal);
  EXPECT_EQ(ReadU32(data + 0x20), 5u);  // size, low word
  ASSERT_EQ(FindNextFileA(handle, GuestPtr<FindData>(data)), 1u);
  EXPECT_EQ(ReadString(data + 0x2C), "folder");
  // Only the folder bit is tested here, whereas the file above must carry exactly
  // kFileAttributeNormal.
  EXPECT_EQ(ReadU32(data) & kFileAttributeDirectory, kFileAttributeDirectory);

  // On the read-only game data drive entries carry the read-only attribute.
  handle = Keep(FindFirstFileA(Str("d:\\levels\\*"), GuestPtr<FindData>(data)));
  ASSERT_NE(handle, kInvalid);
  // The whole value is compared: read-only replaces kFileAttributeNormal instead of being added to
  // it.
  EXPECT_EQ(ReadU32(data), kFileAttributeReadOnly);
}

TEST_F(DirectoryTest, DeleteRemoveAndMove) {
  tree_.Write("cache/utility/dir/x.bin", "x");
  EXPECT_EQ(RemoveDirectoryA(Str("z:\\dir")), 0u);
  EXPECT_EQ(LastError(), kErrorDirNotEmpty);

  // Moving the only file out also empties the folder, which is what lets the second
  // RemoveDirectoryA succeed.
  EXPECT_EQ(MoveFileA(Str("z:\\DIR\\X.BIN"), Str("z:\\y.bin")), 1u);
  EXPECT_EQ(tree_.Read("cache/utility/y.bin"), "x");
  tree_.Write("cache/utility/taken.bin", "t");
  // A move does not replace an existing target.
  EXPECT_EQ(MoveFileA(Str("z:\\y.bin"), Str("z:\\taken.bin")), 0u);
  EXPECT_EQ(LastError(), kErrorAlreadyExists);

  EXPECT_EQ(RemoveDirectoryA(Str("z:\\dir")), 1u);
  EXPECT_FALSE(tree_.Exists("cache/utility/dir"));
  EXPECT_EQ(DeleteFileA(Str("z:\\Y.bin")), 1u);
  EXPECT_FALSE(tree_.Exists("cache/utility/y.bin"));
  EXPECT_EQ(GetFileAttributesA(Str("z:\\y.bin")), kInvalidFileAttributes);
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_EQ(DeleteFileA(Str("z:\\y.bin")), 0u);
  EXPECT_EQ(LastError(), kErrorFileNotFound);
  EXPECT_EQ(RemoveDirectoryA(Str("z:\\")), 0u);  // never the drive's root
  EXPECT_TRUE(tree_.Exists("cache/utility"));
}

TEST_F(DirectoryTest, DeleteOnCloseRemovesTheFileWithItsLastHandle) {
  const uint32_t h =
      Open("z:\\temp.bin", kGenericWrite | kDelete, kCreateAlways, kFileFlagDeleteOnClose);
  ASSERT_NE(h, kInvalid);
  // The flag takes effect at close, so the file is still there while the handle is open.
  EXPECT_TRUE(tree_.Exists("cache/utility/temp.bin"));
  Close(h);
  EXPECT_FALSE(tree_.Exists("cache/utility/temp.bin"));
}

TEST_F(DirectoryTest, FreeSpaceAndVolumeInformation) {
  const uint32_t free_bytes = Alloc(8);
  const uint32_t total = Alloc(8);
  ASSERT_EQ(GetDiskFreeSpaceExA(Str("z:\\"), GuestPtr<be_u64>(free_bytes), GuestPtr<be_u64>(total),
                                GuestPtr<be_u64>()),
            1u);
  EXPECT_GT(ReadU64(total), 0u);
  EXPECT_LE(ReadU64(free_bytes), ReadU64(total));
  // A null pointer leaves out an output the caller does not want, here the total.
  ASSERT_EQ(GetDiskFreeSpaceExA(Str("game:\\"), GuestPtr<be_u64>(free_bytes), GuestPtr<be_u64>(),
                                GuestPtr<be_u64>()),
            1u);
  EXPECT_EQ(ReadU64(free_bytes), 0u);  // nothing can be written there

  const uint32_t name = Alloc(128);
  const uint32_t fs_name = Alloc(16);
  const uint32_t component = Alloc(4);
  ASSERT_EQ(GetVolumeInformationA(Str("z:\\"), name, 128, GuestPtr<be_u32>(),
                                  GuestPtr<be_u32>(component), GuestPtr<be_u32>(), fs_name, 16),
            1u);
  EXPECT_EQ(ReadString(name), "Z");
  EXPECT_EQ(ReadString(fs_name), "FATX");
  EXPECT_EQ(ReadU32(component), 42u);
  // q: is not a known drive, so the call fails even with the optional outputs left out.
  EXPECT_EQ(GetVolumeInformationA(Str("q:\\"), name, 128, GuestPtr<be_u32>(), GuestPtr<be_u32>(),
                                  GuestPtr<be_u32>(), 0, 0),
            0u);
  EXPECT_EQ(LastError(), kErrorPathNotFound);
}

TEST_F(DirectoryTest, TheUtilityDriveAppearsWhenMounted) {
  // The fixture has z: mounted for the other tests; configuring again removes it, so the same open
  // fails before the mount and succeeds after it.
  FileSystem::Get().Configure(tree_.Roots());  // a fresh mapper: nothing mounted
  EXPECT_EQ(Open("z:\\a.bin", kGenericWrite, kCreateAlways), kInvalid);
  EXPECT_EQ(LastError(), kErrorPathNotFound);
  EXPECT_EQ(XMountUtilityDrive(0, 65536, 524288), kErrorSuccess);
  EXPECT_NE(Open("z:\\a.bin", kGenericWrite, kCreateAlways), kInvalid);
  EXPECT_TRUE(tree_.Exists("cache/utility/a.bin"));
}

TEST_F(DirectoryTest, NtQueryDirectoryFileGivesOneEntryPerCall) {
  tree_.Write("cache/utility/q/one.bin", "1");
  tree_.Write("cache/utility/q/two.bin", "22");
  const uint32_t dir =
      Open("z:\\q", kGenericRead, kOpenExisting, kFileFlagBackupSemantics, kFileShareRead);
  ASSERT_NE(dir, kInvalid);
  const uint32_t io = Alloc(sizeof(IoStatusBlock));
  const uint32_t info = Alloc(256);
  const uint32_t pattern = Alloc(sizeof(AnsiString));
  // The length of "t*bin", which only two.bin matches.
  PlantU16(pattern, 5);
  PlantU32(pattern + 4, Str("t*bin"));
  ASSERT_EQ(NtQueryDirectoryFile(dir, 0, 0, 0, GuestPtr<IoStatusBlock>(io), info, 256,
                                 GuestPtr<AnsiString>(pattern), 0),
            kStatusSuccess);
  EXPECT_EQ(ReadU64(info + 40), 2u);  // end of file
  EXPECT_EQ(ReadU32(info + 60), 7u);  // name length
  // Read with an explicit length of 7, as given at +60, so the check does not depend on a
  // terminator.
  EXPECT_EQ(ReadString(info + 64, 7), "two.bin");
  // The bytes written: the name starts at +64 and has 7 characters, 71 in all.
  EXPECT_EQ(ReadU32(io + 4), 64u + 7u);
  // Passing no pattern does not widen a scan in progress: "t*bin" still applies, so one.bin is not
  // returned.
  EXPECT_EQ(NtQueryDirectoryFile(dir, 0, 0, 0, GuestPtr<IoStatusBlock>(io), info, 256,
                                 GuestPtr<AnsiString>(), 0),
            kStatusNoMoreFiles);
  EXPECT_EQ(NtQueryDirectoryFile(dir, 0, 0, 0, GuestPtr<IoStatusBlock>(io), info, 256,
                                 GuestPtr<AnsiString>(), 1),
            kStatusSuccess);  // restarted, with the new (empty) pattern: everything
  // After the restart both files match, and one.bin sorts before two.bin.
  EXPECT_EQ(ReadString(info + 64, 7), "one.bin");
}

}  // namespace
