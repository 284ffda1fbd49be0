// Path texts of the framework, its files under its root (through the platform's path mapper) and
// the line log file.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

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

constexpr uint32_t kSource = 0x82600000;  // FrameworkString words
constexpr uint32_t kResult = 0x82600004;
constexpr uint32_t kLog = 0x82600100;  // a FileLog (32 bytes)
constexpr uint32_t kText = 0x82601000;
constexpr char kNull[] = "<null>";

class OnlineFilesTest : public OnlineTest {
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

  // The source string: a copy of `text`, or null for kNull.
  uint32_t Source(const std::string& text) {
    if (text == kNull) {
      PlantU32(kSource, 0);
    } else {
      PlantString(kText, text);
      str::DuplicateString(kSource, kText);
    }
    return kSource;
  }
  // The result of `convert` on the text, its blocks freed.
  std::string Convert(uint32_t (*convert)(uint32_t, uint32_t), const std::string& text) {
    Source(text);
    EXPECT_EQ(convert(kResult, kSource), kResult);
    const uint32_t chars = ReadU32(kResult);
    const std::string out = chars == 0 ? kNull : ReadString(chars);
    if (chars != 0) {
      EXPECT_NE(chars, ReadU32(kSource));  // a block of its own
    }
    str::StringDestroy(kResult);
    str::StringDestroy(kSource);
    return out;
  }
  uint32_t Create(const std::string& name) {
    const uint32_t file = col::FileCreateNew(Source(name));
    str::StringDestroy(kSource);
    return file;
  }
  uint32_t Open(const std::string& name) {
    const uint32_t file = col::FileOpenExisting(Source(name));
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

TEST_F(OnlineFilesTest, PathsWithoutTheRootAreCompletedWithIt) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"log.txt", "z:\\online\\log.txt"},
      {"ab", "z:\\online\\ab"},
      {"a", "a"},  // one character: unchanged
      {"", ""},
      {kNull, kNull},
      {"z:\\online\\log.txt", "z:\\online\\log.txt"},
      {"x z:\\online\\y", "x z:\\online\\y"},  // the marker anywhere: unchanged
  };
  for (const auto& c : cases)
    EXPECT_EQ(Convert(col::PathWithDefaultPrefix, c.in), c.out) << c.in;
  EXPECT_EQ(col::QualifyFilePath, &col::PathWithDefaultPrefix);
}

TEST_F(OnlineFilesTest, SlashAndDotForms) {
  EXPECT_EQ(Convert(col::PathToForwardSlashes, "a\\b/c\\\\d"), "a/b/c//d");
  EXPECT_EQ(Convert(col::PathToForwardSlashes, "plain"), "plain");
  EXPECT_EQ(Convert(col::PathToForwardSlashes, kNull), kNull);

  const struct {
    const char* in;
    const char* out;
  } dotted[] = {
      {"dir\\file.gz", "dir.file"},        // the only occurrence leaves three: cut
      {"a.gzb\\c.gz", "a.gzb.c"},          // the first leaves more, the later three: the later cut
      {"x.gzz", "x.gzz"},                  // none leaves exactly three: nothing cut
      {"a/b\\c", "a.b.c"},
      {".gz", ""},
      {kNull, kNull},
  };
  for (const auto& c : dotted)
    EXPECT_EQ(Convert(col::PathToDottedName, c.in), c.out) << c.in;
}

TEST_F(OnlineFilesTest, FilesAreCreatedOpenedAndDeletedUnderTheRoot) {
  const uint32_t file = Create("log.txt");
  ASSERT_NE(file, 0u);
  EXPECT_EQ(ReadU32(file), fnd::PlatformFileTable());
  EXPECT_TRUE(tree_.Exists("cache/utility/online/log.txt"));
  EXPECT_EQ(Create("log.txt"), 0u);  // exists already
  EXPECT_EQ(Open("log.txt"), 0u);    // open for writing elsewhere: readers only may share
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, file));

  const uint32_t again = Open("z:\\online\\log.txt");
  ASSERT_NE(again, 0u);
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, again));
  EXPECT_EQ(Delete("log.txt"), 1u);
  EXPECT_FALSE(tree_.Exists("cache/utility/online/log.txt"));
  EXPECT_EQ(Delete("log.txt"), 0u);
  EXPECT_EQ(Open("missing.txt"), 0u);
}

TEST_F(OnlineFilesTest, PathsOutsideTheRootOrWithBadComponentsAreRefused) {
  tree_.Write("cache/utility/keep.txt", "kept");
  tree_.Write("cache/utility/online/inner.txt", "inner");
  const char* refused[] = {
      "z:\\online\\..\\keep.txt",  // climbs out of the root
      "junk z:\\online\\inner.txt",  // the marker, but not at the start
      "z:\\online\\a\\\\inner.txt",  // an empty component
      "z:\\online\\in|ner.txt",
      "d:\\keep.txt",  // completed: "d:" becomes a component, which the mapper refuses
      "..\\keep.txt",
      "z:\\online\\",  // the root itself
      "a",              // one character: not completed, not under the root
  };
  for (const char* path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Open(path), 0u);
    EXPECT_EQ(Create(path), 0u);
    EXPECT_EQ(Delete(path), 0u);
  }
  EXPECT_EQ(tree_.Read("cache/utility/keep.txt"), "kept");
  EXPECT_EQ(tree_.Read("cache/utility/online/inner.txt"), "inner");
  // Without a configured drive nothing is reached.
  vdk::files::FileSystem::Get().Configure({});
  EXPECT_EQ(Open("inner.txt"), 0u);
}

TEST_F(OnlineFilesTest, TheLineLogWritesEachLineAtItsPosition) {
  PlantU32(kSource, 0);
  const uint32_t file = col::kCreateNewFileObjectEntry(0xDEAD0000, Source("lines.txt"));
  str::StringDestroy(kSource);
  ASSERT_NE(file, 0u);
  PlantU32(kLog, 0);
  PlantU32(kLog + 4, file);
  PlantU32(kLog + 8, 0);
  core::CriticalSectionObjectInit(kLog + 12, 0);

  col::kFileLogWriteLineEntry(kLog, Source("abc"));  // through its entry, as tables call it
  str::StringDestroy(kSource);
  EXPECT_EQ(ReadU32(kLog + 8), 4u);
  col::FileLogWriteLine(kLog, Source(""));
  str::StringDestroy(kSource);
  EXPECT_EQ(ReadU32(kLog + 8), 5u);
  col::FileLogWriteLine(kLog, Source(kNull));  // a null text: an empty line
  EXPECT_EQ(ReadU32(kLog + 8), 6u);
  EXPECT_EQ(tree_.Read("cache/utility/online/lines.txt"), "abc\n\n\n");

  // Without a file only the position moves.
  PlantU32(kLog + 4, 0);
  col::FileLogWriteLine(kLog, Source("xy"));
  str::StringDestroy(kSource);
  EXPECT_EQ(ReadU32(kLog + 8), 9u);
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, file));
  core::CriticalSectionRelease(kLog + 12);
}

TEST_F(OnlineFilesTest, LinesFromTwoThreadsNeverInterleave) {
  const uint32_t file = col::FileCreateNew(Source("shared.txt"));
  str::StringDestroy(kSource);
  ASSERT_NE(file, 0u);
  PlantU32(kLog, 0);
  PlantU32(kLog + 4, file);
  PlantU32(kLog + 8, 0);
  core::CriticalSectionObjectInit(kLog + 12, 0);
  // Each thread writes its own line (planted once) 200 times.
  constexpr int kLines = 200;
  const uint32_t words[2] = {0x82602000, 0x82602010};
  const char* texts[2] = {"first thread's line", "second"};
  for (int t = 0; t < 2; ++t) {
    PlantString(0x82602100 + 0x100 * t, texts[t]);
    str::DuplicateString(words[t], 0x82602100 + 0x100 * t);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      vdk::runtime::GuestThreadScope guest;
      ASSERT_TRUE(guest.ok());
      for (int i = 0; i < kLines; ++i)
        col::FileLogWriteLine(kLog, words[t]);
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  std::string one(texts[0]);
  one.push_back('\n');
  std::string two(texts[1]);
  two.push_back('\n');
  EXPECT_EQ(ReadU32(kLog + 8), kLines * (one.size() + two.size()));
  const std::string content = tree_.Read("cache/utility/online/shared.txt");
  EXPECT_EQ(content.size(), kLines * (one.size() + two.size()));
  int ones = 0, twos = 0;
  for (size_t at = 0; at < content.size();) {
    if (content.compare(at, one.size(), one) == 0) {
      ++ones;
      at += one.size();
    } else if (content.compare(at, two.size(), two) == 0) {
      ++twos;
      at += two.size();
    } else {
      ADD_FAILURE() << "a broken line at " << at;
      break;
    }
  }
  EXPECT_EQ(ones, kLines);
  EXPECT_EQ(twos, kLines);
  for (const uint32_t word : words)
    str::StringDestroy(word);
  EXPECT_TRUE(fnd::CloseAndDeleteFile(0, file));
  core::CriticalSectionRelease(kLog + 12);
}

}  // namespace
