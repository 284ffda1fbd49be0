// The C runtime's file search (_findfirst, _findnext, _findclose): the record's layout, files with
// the archive bit and folders with the folder bit, names in sorted order, wildcards, and searches
// that find nothing or are refused.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/find.h>
#include <vdkruntime/heap/process_heap.h>

#include "files_fixture.h"

namespace tavo::test {
namespace {

class FindTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), {1, 1, false}));
  }
  void TearDown() override {
    vdk::heap::ShutdownProcessHeaps();
    FilesTest::TearDown();
  }
  struct Found {
    uint32_t attrib;
    uint32_t size;
    std::string name;
    bool operator==(const Found&) const = default;
  };
  // Every match of the pattern, read at the record's literal offsets (attrib +0, size +32,
  // name +36).
  std::vector<Found> Search(std::string_view pattern) {
    const uint32_t record = Str(std::string(296, 'x'));
    std::vector<Found> found;
    const int32_t handle =
        vdk::files::FindFirst(Str(pattern), vdk::GuestPtr<vdk::files::FindRecord>(record));
    if (handle == -1) return found;
    do {
      found.push_back({ReadU32(record), ReadU32(record + 32), ReadString(record + 36, 260)});
    } while (vdk::files::FindNext(handle, vdk::GuestPtr<vdk::files::FindRecord>(record)) == 0);
    EXPECT_EQ(vdk::files::FindCloseSearch(handle), 0);
    EXPECT_EQ(vdk::files::FindCloseSearch(handle), -1);
    return found;
  }
};

TEST_F(FindTest, FilesCarryTheArchiveBitAndFoldersTheFolderBit) {
  tree_.Write("cache/utility/d/b.txt", "12345");
  tree_.Write("cache/utility/d/a.bin", "1");
  std::filesystem::create_directories(tree_ / "cache/utility/d/sub");
  EXPECT_EQ(Search("z:\\d\\*"),
            (std::vector<Found>{{0x20, 1, "a.bin"}, {0x20, 5, "b.txt"}, {0x10, 0, "sub"}}));
  EXPECT_EQ(Search("z:\\d\\*.txt"), (std::vector<Found>{{0x20, 5, "b.txt"}}));
  EXPECT_EQ(Search("z:\\d\\sub"), (std::vector<Found>{{0x10, 0, "sub"}}));
  tree_.Write("game/g.dat", "abc");
  EXPECT_EQ(Search("game:\\*"), (std::vector<Found>{{0x21, 3, "g.dat"}}));  // read-only drive
}

TEST_F(FindTest, SearchesThatFindNothingOrAreRefused) {
  for (const char* pattern : {"z:\\none\\*", "z:\\*.nothing", "z:\\..\\*", "/tmp/*", "nodrive"}) {
    SCOPED_TRACE(pattern);
    EXPECT_TRUE(Search(pattern).empty());
  }
  EXPECT_EQ(vdk::files::FindNext(12345, vdk::GuestPtr<vdk::files::FindRecord>()), -1);
}

}  // namespace
}  // namespace tavo::test
