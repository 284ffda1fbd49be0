// The C runtime's unbuffered file calls: existence tests, opens by flags, reads and writes at the
// handle's position, seeks, the end-of-file test, closing, and the handle numbers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>
#include <vdkruntime/files/unbuffered_io.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;

class UnbufferedTest : public FilesTest {
 protected:
  void TearDown() override {
    for (int32_t handle : open_)
      vdk::files::Close(handle);
    FilesTest::TearDown();
  }
  int32_t OpenPath(std::string_view path, int32_t flags) {
    const int32_t handle = vdk::files::Open(Str(path), flags);
    if (handle >= 0) open_.push_back(handle);
    return handle;
  }
  // Reads up to count bytes; the bytes read, or "<-1>" for a failed read.
  std::string ReadText(int32_t handle, uint32_t count) {
    const uint32_t buffer = Alloc(count + 1);
    const int32_t got = Read(handle, buffer, count);
    if (got < 0) return "<-1>";
    return ReadString(buffer, static_cast<size_t>(got));
  }
  int32_t WriteText(int32_t handle, std::string_view text) {
    return Write(handle, Str(text), static_cast<uint32_t>(text.size()));
  }

  std::vector<int32_t> open_;
};

TEST_F(UnbufferedTest, AccessTellsWhatExistsAndWhatMayBeWritten) {
  tree_.Write("game/data/a.txt", "x");
  tree_.Write("cache/utility/w.txt", "y");
  struct Case {
    const char* path;
    int32_t mode;
    int32_t expected;
  };
  const Case cases[] = {
      {"game:\\data\\a.txt", kAccessExists, 0},
      {"GAME:\\DATA\\A.TXT", kAccessRead, 0},    // components ignore case
      {"game:\\data", kAccessExists, 0},         // a directory exists too
      {"game:\\data\\a.txt", kAccessWrite, -1},  // read-only drive
      {"z:\\w.txt", kAccessReadWrite, 0},
      {"game:\\data\\b.txt", kAccessExists, -1},
      {"data\\a.txt", kAccessExists, -1},  // no drive: nothing is found
      {"game:\\data\\a.txt", 1, -1},       // not a mode of _access
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Access(Str(c.path), c.mode), c.expected) << c.path << " mode " << c.mode;
  }
  EXPECT_EQ(Access(0, kAccessExists), -1);
}

TEST_F(UnbufferedTest, BinaryReadOnlyOpenReadsSeeksAndEnds) {
  tree_.Write("game/s.txt", "0123456789");
  const int32_t h = OpenPath("game:\\s.txt", kOpenReadOnly | kOpenBinary);
  ASSERT_GE(h, kFirstUnbufferedHandle);
  EXPECT_EQ(Eof(h), 0);
  EXPECT_EQ(ReadText(h, 4), "0123");
  EXPECT_EQ(Lseek(h, 0, kSeekCur), 4);
  EXPECT_EQ(ReadText(h, 100), "456789");  // a short read at the end
  EXPECT_EQ(Eof(h), 1);
  EXPECT_EQ(ReadText(h, 4), "");  // 0 at the end, every time
  EXPECT_EQ(ReadText(h, 4), "");
  EXPECT_EQ(Lseek(h, 2, kSeekSet), 2);
  EXPECT_EQ(Eof(h), 0);
  EXPECT_EQ(ReadText(h, 3), "234");
  EXPECT_EQ(Lseek(h, -2, kSeekEnd), 8);
  EXPECT_EQ(ReadText(h, 3), "89");
  EXPECT_EQ(Lseek(h, 20, kSeekSet), 20);  // past the end is allowed
  EXPECT_EQ(Eof(h), 1);
  EXPECT_EQ(ReadText(h, 3), "");
  EXPECT_EQ(Lseek(h, -21, kSeekCur), -1);  // below 0: refused, the position stays
  EXPECT_EQ(Lseek(h, 0, kSeekCur), 20);
  EXPECT_EQ(Lseek(h, 0, 3), -1);      // no such origin
  EXPECT_EQ(WriteText(h, "no"), -1);  // not open for writing
  EXPECT_EQ(tree_.Read("game/s.txt"), "0123456789");
}

TEST_F(UnbufferedTest, RefusedOpensGiveMinusOne) {
  tree_.Write("game/s.txt", "x");
  struct Case {
    const char* path;
    int32_t flags;
  };
  const Case cases[] = {
      {"game:\\missing.txt", kOpenReadOnly | kOpenBinary},
      {"game:\\s.txt", kOpenWriteOnly},  // read-only drive
      {"game:\\new.txt", kOpenWriteOnly | kOpenCreate},
      {"game:\\s.txt", kOpenWriteOnly | kOpenReadWrite},  // two modes
      {"game:\\s.txt", 0x10000},                          // an unknown flag
      {"s.txt", kOpenReadOnly},                           // no drive
      {"game:\\", kOpenReadOnly},                         // a directory
      {"z:\\exists.txt", kOpenWriteOnly | kOpenCreate | kOpenExclusive},
  };
  tree_.Write("cache/utility/exists.txt", "");
  for (const Case& c : cases) {
    EXPECT_EQ(OpenPath(c.path, c.flags), -1) << c.path << " flags " << c.flags;
  }
  EXPECT_EQ(vdk::files::Open(0, kOpenReadOnly), -1);
}

TEST_F(UnbufferedTest, WriteModesCreateTruncateAndAppend) {
  const int32_t created = OpenPath("z:\\log.txt", kOpenWriteOnly | kOpenCreate | kOpenText);
  ASSERT_GE(created, kFirstUnbufferedHandle);
  EXPECT_EQ(WriteText(created, "one\n"), 4);  // text mode translates nothing
  EXPECT_EQ(ReadText(created, 4), "<-1>");    // not open for reading
  EXPECT_EQ(vdk::files::Close(created), 0);
  EXPECT_EQ(tree_.Read("cache/utility/log.txt"), "one\n");

  const int32_t appended = OpenPath("z:\\log.txt", kOpenWriteOnly | kOpenAppend);
  ASSERT_GE(appended, kFirstUnbufferedHandle);
  EXPECT_EQ(Lseek(appended, 0, kSeekSet), 0);
  EXPECT_EQ(WriteText(appended, "two\n"), 4);  // at the end whatever the position
  EXPECT_EQ(Lseek(appended, 0, kSeekCur), 8);
  EXPECT_EQ(vdk::files::Close(appended), 0);
  EXPECT_EQ(tree_.Read("cache/utility/log.txt"), "one\ntwo\n");

  const int32_t rewritten = OpenPath("z:\\log.txt", kOpenReadWrite | kOpenTruncate);
  ASSERT_GE(rewritten, kFirstUnbufferedHandle);
  EXPECT_EQ(WriteText(rewritten, "abcdef"), 6);
  EXPECT_EQ(Lseek(rewritten, 2, kSeekSet), 2);
  EXPECT_EQ(WriteText(rewritten, "X"), 1);  // overwrites in place
  EXPECT_EQ(Lseek(rewritten, 0, kSeekSet), 0);
  EXPECT_EQ(ReadText(rewritten, 10), "abXdef");
  EXPECT_EQ(vdk::files::Close(rewritten), 0);

  // The log pattern: append to an existing file, or create it when the first open fails.
  EXPECT_EQ(OpenPath("z:\\fresh.txt", kOpenWriteOnly | kOpenAppend), -1);
  const int32_t fresh = OpenPath("z:\\fresh.txt", kOpenWriteOnly | kOpenCreate | kOpenAppend);
  ASSERT_GE(fresh, kFirstUnbufferedHandle);
  EXPECT_EQ(WriteText(fresh, "new"), 3);
  EXPECT_EQ(vdk::files::Close(fresh), 0);
  EXPECT_EQ(tree_.Read("cache/utility/fresh.txt"), "new");
}

TEST_F(UnbufferedTest, HandlesAreTheLowestFreeNumbersFromThreeAndCloseOnce) {
  tree_.Write("game/a.txt", "a");
  const int32_t first = OpenPath("game:\\a.txt", kOpenReadOnly);
  const int32_t second = OpenPath("game:\\a.txt", kOpenReadOnly);
  const int32_t third = OpenPath("game:\\a.txt", kOpenReadOnly);
  ASSERT_GE(first, 3);
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(third, first + 2);
  EXPECT_EQ(vdk::files::Close(second), 0);
  EXPECT_EQ(vdk::files::Close(second), -1);  // no longer open
  EXPECT_EQ(ReadText(second, 1), "<-1>");
  EXPECT_EQ(Lseek(second, 0, kSeekSet), -1);
  EXPECT_EQ(Eof(second), -1);
  EXPECT_EQ(OpenPath("game:\\a.txt", kOpenReadOnly), second);  // the freed number again
  // Two handles of one file keep positions of their own.
  EXPECT_EQ(ReadText(first, 1), "a");
  EXPECT_EQ(ReadText(third, 1), "a");
  for (int32_t standard : {0, 1, 2}) {
    EXPECT_EQ(vdk::files::Close(standard), -1) << standard;
  }
}

TEST_F(UnbufferedTest, TheTableRefusesOpensBeyondItsSize) {
  tree_.Write("game/a.txt", "a");
  const uint32_t path = Str("game:\\a.txt");
  std::vector<int32_t> handles;
  for (int32_t i = 0; i < kMaxUnbufferedHandles; ++i) {
    const int32_t handle = vdk::files::Open(path, kOpenReadOnly);
    if (handle < 0) break;
    handles.push_back(handle);
  }
  EXPECT_EQ(handles.size(), static_cast<size_t>(kMaxUnbufferedHandles));
  EXPECT_EQ(vdk::files::Open(path, kOpenReadOnly), -1);
  for (int32_t handle : handles)
    EXPECT_EQ(vdk::files::Close(handle), 0);
  EXPECT_EQ(OpenPath("game:\\a.txt", kOpenReadOnly), kFirstUnbufferedHandle);
}

}  // namespace
