// The shader include-file cache: names folded A to Z only, a file read once and a missing one
// tried once, the include name pattern stripped from a request, what the compiler is handed for
// a file that is not to be had, the preload of a folder tree (files before subfolders, a folder
// that leads back into itself), and names and folders outside what the cache may read.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/movie/movie_api.h"
#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

constexpr uint32_t kDataRoot = 0x822A0000;
constexpr uint32_t kOutData = 0x822A0100;
constexpr uint32_t kOutBytes = 0x822A0104;

class IncludeCacheTest : public ShaderCacheTest {
 protected:
  void SetUp() override {
    ShaderCacheTest::SetUp();
    PlantString(kDataRoot, "game:");
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this](uint32_t buffer) {
      if (buffer == 0) return kDataRoot;
      PlantString(buffer, "game:");
      return buffer;
    });
  }
  void TearDown() override {
    ClearIncludeFileCache();
    ShaderCacheTest::TearDown();
  }

  // The entry's bytes as text; "<null>" for no entry.
  std::string Bytes(uint32_t entry) const {
    if (entry == 0) return "<null>";
    const std::vector<uint8_t> bytes = ReadBytes(ReadU32(entry), ReadU32(entry + 4));
    return {bytes.begin(), bytes.end()};
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const CachedIncludeFile& f : CachedIncludeFiles()) keys.push_back(f.name);
    return keys;
  }
  uint32_t Entry(const std::string& key) const {
    for (const CachedIncludeFile& f : CachedIncludeFiles()) {
      if (f.name == key) return f.entry;
    }
    ADD_FAILURE() << "not cached: " << key;
    return 0;
  }
  // OpenIncludeFile's result and what it handed out through the two out words.
  struct Handed {
    uint32_t result;
    std::string bytes;
    uint32_t data;
    uint32_t size;
  };
  Handed Open(const std::string& name) {
    PlantU32(kOutData, kOldSlot);
    PlantU32(kOutBytes, kOldSlot);
    const uint32_t result = OpenIncludeFile(0x1234, 0, Str(name), 0, kOutData, kOutBytes);
    const uint32_t data = ReadU32(kOutData);
    const uint32_t size = ReadU32(kOutBytes);
    const std::vector<uint8_t> bytes = data != 0 ? ReadBytes(data, size) : std::vector<uint8_t>{};
    return {result, {bytes.begin(), bytes.end()}, data, size};
  }
};

TEST_F(IncludeCacheTest, NamesDifferingInLetterCaseReachOneEntryReadOnce) {
  tree_.Write("game/shaders/Common.fx", "float4 c;");
  const uint32_t first = GetIncludeFile(0, Str("GAME:\\Shaders\\COMMON.FX"));
  EXPECT_EQ(Bytes(first), "float4 c;");
  tree_.Write("game/shaders/Common.fx", "changed on disk");
  EXPECT_EQ(GetIncludeFile(0, Str("game:\\shaders\\common.fx")), first);
  EXPECT_EQ(Bytes(first), "float4 c;");  // not read again
  EXPECT_EQ(Keys(), std::vector<std::string>{"game:\\shaders\\common.fx"});
  // Only A to Z fold: other bytes stay as they are.
  tree_.Write("game/shaders/\xC4x.fx", "e");
  EXPECT_EQ(Bytes(GetIncludeFile(0, Str("game:\\shaders\\\xC4X.fx"))), "e");
  EXPECT_EQ(Keys(), (std::vector<std::string>{"game:\\shaders\\common.fx", "game:\\shaders\\\xC4x.fx"}));
}

TEST_F(IncludeCacheTest, OnlyTheLettersAToZAreFolded) {
  // The bytes around A to Z (@ [ ` {) and beyond 0x7F stay; A and Z themselves fold.
  EXPECT_EQ(GetIncludeFile(0, Str("GAME:\\SHADERS\\AZ@[`{az\xC0\xDA.FX")), 0u);
  EXPECT_EQ(Keys(), std::vector<std::string>{"game:\\shaders\\az@[`{az\xC0\xDA.fx"});
}

TEST_F(IncludeCacheTest, AMissingFileIsTriedOnceAndCachedAsNull) {
  EXPECT_EQ(GetIncludeFile(0, Str("game:\\shaders\\late.fx")), 0u);
  tree_.Write("game/shaders/late.fx", "too late");
  EXPECT_EQ(GetIncludeFile(0, Str("game:\\shaders\\LATE.fx")), 0u);
  EXPECT_EQ(Keys(), std::vector<std::string>{"game:\\shaders\\late.fx"});
  EXPECT_EQ(Entry("game:\\shaders\\late.fx"), 0u);
  // Loading it on purpose reads it.
  EXPECT_EQ(Bytes(LoadIncludeFile(0, Str("game:\\shaders\\late.fx"))), "too late");
}

TEST_F(IncludeCacheTest, ThePatternIsStrippedThreeCharactersAtATime) {
  tree_.Write("game/shaders/a.fx", "bytes of a");
  struct Case {
    const char* request;
    const char* looked_up;
    bool found;
  };
  const Case cases[] = {
      {"game:\\shaders\\a.fx", "game:\\shaders\\a.fx", true},
      {"..\\..\\game:\\shaders\\a.fx", "game:\\shaders\\a.fx", true},  // twice at the start
      {"sub..\\game:\\shaders\\a.fx", "game:\\shaders\\a.fx", true},   // in the middle
      {"xy..\\game:\\shaders\\a.fx", ".\\game:\\shaders\\a.fx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    ClearIncludeFileCache();
    const Handed h = Open(c.request);
    EXPECT_EQ(Keys(), std::vector<std::string>{c.looked_up});
    if (c.found) {
      EXPECT_EQ(h.result, 0u);
      EXPECT_EQ(h.bytes, "bytes of a");
      EXPECT_EQ(h.data, ReadU32(Entry(c.looked_up)));
    } else {
      EXPECT_EQ(h.result, kIncludeNotOpened);
      EXPECT_EQ(h.data, 0u);
      EXPECT_EQ(h.size, 0u);
    }
  }
  // Closing keeps the bytes cached.
  const Handed h = Open("game:\\shaders\\a.fx");
  EXPECT_EQ(CloseIncludeFile(0x1234, h.data), 0u);
  EXPECT_EQ(Open("game:\\shaders\\a.fx").data, h.data);
  EXPECT_EQ(ReadString(h.data, h.size), "bytes of a");
}

TEST_F(IncludeCacheTest, TheCompilerGetsAFailureInsteadOfANullEntry) {
  tree_.Write("game/shaders/empty.fx", "");
  tree_.Write("game/shaders/five.fx", "12345");
  // A missing file.
  Handed h = Open("game:\\shaders\\missing.fx");
  EXPECT_EQ(h.result, kIncludeNotOpened);
  EXPECT_EQ(h.data, 0u);
  EXPECT_EQ(h.size, 0u);
  // A file of size 0 is a file.
  h = Open("game:\\shaders\\empty.fx");
  EXPECT_EQ(h.result, 0u);
  EXPECT_EQ(h.size, 0u);
  EXPECT_EQ(ReadU32(Entry("game:\\shaders\\empty.fx") + 4), 0u);
  // An entry whose bytes were not had, with its real size.
  h = Open("game:\\shaders\\five.fx");
  ASSERT_EQ(h.result, 0u);
  const uint32_t entry = Entry("game:\\shaders\\five.fx");
  const uint32_t bytes = ReadU32(entry);
  PlantU32(entry, 0);
  h = Open("game:\\shaders\\five.fx");
  EXPECT_EQ(h.result, kIncludeNotOpened);
  EXPECT_EQ(h.data, 0u);
  EXPECT_EQ(h.size, 0u);
  PlantU32(entry, bytes);
  // No name at all.
  EXPECT_EQ(OpenIncludeFile(0, 0, 0, 0, kOutData, kOutBytes), kIncludeNotOpened);
}

TEST_F(IncludeCacheTest, APreloadLoadsAFoldersFilesBeforeItsSubfolders) {
  tree_.Write("game/shaders/inc/a.fx", "A");
  tree_.Write("game/shaders/inc/b.fx", "BB");
  tree_.Write("game/shaders/inc/0sub/c.fx", "CCC");  // listed before the files
  tree_.Write("game/shaders/inc/0sub/deeper/d.fx", "");
  tree_.Write("game/shaders/outside.fx", "not below the folder");
  PreloadIncludeDirectory(0, Str("game:\\shaders\\Inc"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"game:\\shaders\\inc\\0sub\\c.fx",
                                              "game:\\shaders\\inc\\0sub\\deeper\\d.fx",
                                              "game:\\shaders\\inc\\a.fx", "game:\\shaders\\inc\\b.fx"}));
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\inc\\a.fx")), "A");
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\inc\\b.fx")), "BB");
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\inc\\0sub\\c.fx")), "CCC");
  // Made in the walk's order in a fresh heap: a and b, then c, then d.
  EXPECT_LT(Entry("game:\\shaders\\inc\\a.fx"), Entry("game:\\shaders\\inc\\b.fx"));
  EXPECT_LT(Entry("game:\\shaders\\inc\\b.fx"), Entry("game:\\shaders\\inc\\0sub\\c.fx"));
  EXPECT_LT(Entry("game:\\shaders\\inc\\0sub\\c.fx"), Entry("game:\\shaders\\inc\\0sub\\deeper\\d.fx"));
  // A request finds a preloaded file by the same path.
  EXPECT_EQ(Open("GAME:\\SHADERS\\INC\\A.FX").bytes, "A");
  // The shader folder itself may be preloaded.
  PreloadIncludeDirectory(0, Str("game:\\shaders"));
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\outside.fx")), "not below the folder");
}

TEST_F(IncludeCacheTest, PreloadingWhatIsNotAShaderFolderChangesNothing) {
  tree_.Write("game/other/x.fx", "x");
  tree_.Write("game/shaders/y.fx", "y");
  for (const char* folder : {"game:\\shaders\\missing", "game:\\other", "game:\\shaders\\..\\other",
                             "game:", "game:\\shadersx", "z:\\shaders"}) {
    SCOPED_TRACE(folder);
    PreloadIncludeDirectory(0, Str(folder));
    EXPECT_TRUE(CachedIncludeFiles().empty());
  }
  const uint32_t blocks = LiveBlocks();
  PreloadIncludeDirectory(0, 0);
  EXPECT_EQ(LiveBlocks(), blocks);
}

TEST_F(IncludeCacheTest, FilesOutsideTheShaderFolderAreNotRead) {
  tree_.Write("game/other/x.fx", "x");
  tree_.Write("game/shaders/y.fx", "y");
  for (const char* name : {"game:\\other\\x.fx", "game:\\shaders\\..\\other\\x.fx",
                           "game:\\shadersx\\y.fx", "game:\\shaders", "other\\x.fx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadIncludeFile(0, Str(name)), 0u);
    EXPECT_EQ(Open(name).result, kIncludeNotOpened);
  }
  EXPECT_EQ(Bytes(LoadIncludeFile(0, Str("game:/shaders/y.fx"))), "y");  // either separator
}

TEST_F(IncludeCacheTest, NamesOverTheNameBufferAreRefusedUncached) {
  const std::string folder = "game:\\shaders\\";
  const std::string fits = folder + std::string(259 - folder.size(), 'n');
  const std::string over = fits + "n";
  EXPECT_EQ(GetIncludeFile(0, Str(over)), 0u);
  EXPECT_EQ(LoadIncludeFile(0, Str(over)), 0u);
  EXPECT_EQ(Open(over).result, kIncludeNotOpened);
  std::string long_request(3000, '.');
  long_request.push_back('x');
  EXPECT_EQ(Open(long_request).result, kIncludeNotOpened);
  EXPECT_TRUE(CachedIncludeFiles().empty());
  EXPECT_EQ(GetIncludeFile(0, Str(fits)), 0u);  // fits: tried (no such file) and cached
  EXPECT_EQ(Keys(), std::vector<std::string>{fits});
  EXPECT_EQ(GetIncludeFile(0, 0), 0u);
  EXPECT_EQ(LoadIncludeFile(0, 0), 0u);
}

TEST_F(IncludeCacheTest, FoldersThatLeadBackIntoThemselvesOrAParentAreNotWalked) {
  tree_.Write("game/shaders/top.fx", "t");
  tree_.Write("game/shaders/loop/a.fx", "a");
  std::filesystem::create_directory_symlink(".", tree_ / "game/shaders/loop/again");
  std::filesystem::create_directory_symlink(".", tree_ / "game/shaders/loop/more");
  std::filesystem::create_directory_symlink("..", tree_ / "game/shaders/loop/up");
  PreloadIncludeDirectory(0, Str("game:\\shaders\\loop"));
  // The walk only goes down: links to the folder itself and to its parent are not walked.
  EXPECT_EQ(Keys(), std::vector<std::string>{"game:\\shaders\\loop\\a.fx"});
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\loop\\a.fx")), "a");
  ClearIncludeFileCache();
  PreloadIncludeDirectory(0, Str("game:\\shaders"));
  EXPECT_EQ(Keys(), (std::vector<std::string>{"game:\\shaders\\loop\\a.fx", "game:\\shaders\\top.fx"}));
}

TEST_F(IncludeCacheTest, LinksLeadingOutOfTheShaderFolderAreNotFollowed) {
  tree_.Write("game/other/x.fx", "outside");
  tree_.Write("game/other/deeper/y.fx", "outside too");
  tree_.Write("game/shaders/inner.fx", "inside");
  std::filesystem::create_directory_symlink("../other", tree_ / "game/shaders/out");
  std::filesystem::create_directory_symlink("..", tree_ / "game/shaders/root");
  std::filesystem::create_symlink("../other/x.fx", tree_ / "game/shaders/file.fx");
  std::filesystem::create_symlink("inner.fx", tree_ / "game/shaders/alias.fx");
  for (const char* name : {"game:\\shaders\\out\\x.fx", "game:\\shaders\\root\\other\\x.fx",
                           "game:\\shaders\\file.fx"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadIncludeFile(0, Str(name)), 0u);
    EXPECT_EQ(Open(name).result, kIncludeNotOpened);
  }
  // A link that stays inside the folder is a file of the folder.
  EXPECT_EQ(Bytes(LoadIncludeFile(0, Str("game:\\shaders\\alias.fx"))), "inside");
  ClearIncludeFileCache();
  PreloadIncludeDirectory(0, Str("game:\\shaders\\out"));
  EXPECT_TRUE(CachedIncludeFiles().empty());
  PreloadIncludeDirectory(0, Str("game:\\shaders"));
  for (const CachedIncludeFile& f : CachedIncludeFiles()) {
    SCOPED_TRACE(f.name);
    EXPECT_NE(Bytes(f.entry), "outside");
    EXPECT_NE(Bytes(f.entry), "outside too");
  }
  EXPECT_EQ(Bytes(Entry("game:\\shaders\\inner.fx")), "inside");
  EXPECT_EQ(Entry("game:\\shaders\\file.fx"), 0u);
}

TEST_F(IncludeCacheTest, ALoadAgainKeepsTheEarlierBytesValid) {
  tree_.Write("game/shaders/twice.fx", "first");
  const Handed first = Open("game:\\shaders\\twice.fx");
  tree_.Write("game/shaders/twice.fx", "second");
  const uint32_t again = LoadIncludeFile(0, Str("game:\\shaders\\TWICE.fx"));
  EXPECT_EQ(Bytes(again), "second");
  EXPECT_EQ(Entry("game:\\shaders\\twice.fx"), again);
  EXPECT_EQ(ReadString(first.data, first.size), "first");  // what the compiler holds
}

}  // namespace
}  // namespace tavo::render::parameters::test
