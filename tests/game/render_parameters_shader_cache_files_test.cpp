// The shader cache files written from the caches: the format byte for byte (header, order, sizes,
// big-endian lengths), the files read back, every cut of a written file, a rewrite, a write that
// fails or cannot start leaving the old file, and paths too long for the path buffer.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

class ShaderCacheFilesTest : public ShaderCacheTest {
 protected:
  void SetUp() override {
    ShaderCacheTest::SetUp();
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    std::filesystem::create_directories(tree_ / "cache/utility/shaders");
  }

  void Add(ShaderStage stage, const Record& r) {
    const uint32_t code = Str(r.microcode);
    PlantBytes(code, {reinterpret_cast<const uint8_t*>(r.microcode.data()), r.microcode.size()});
    (stage == ShaderStage::kVertex ? AddVertexShaderToCache : AddPixelShaderToCache)(
        0, Str(r.name), r.crc, static_cast<uint32_t>(r.microcode.size()), code);
  }
  void Save() { SaveShaderCaches(0, Str("cache:\\shaders")); }
  std::string Written(const char* file) const { return tree_.Read(std::string("cache/utility/shaders/") + file); }
  bool Exists(const char* file) const { return tree_.Exists(std::string("cache/utility/shaders/") + file); }
  void LoadWritten() { LoadShaderCaches(0, Str("cache:\\shaders")); }
};

const std::string kHeader(8, '\0');

TEST_F(ShaderCacheFilesTest, EmptyCachesWriteTwoFilesOfTheHeaderAlone) {
  Save();
  EXPECT_EQ(Written("vertex_shaders.cache"), kHeader);
  EXPECT_EQ(Written("pixel_shaders.cache"), kHeader);
}

TEST_F(ShaderCacheFilesTest, RecordsAreWrittenInNameOrderWithBigEndianWords) {
  Add(ShaderStage::kVertex, {"b", 0x01020304, "BB"});
  Add(ShaderStage::kVertex, {"a", 0xA1B2C3D4, "code"});
  Add(ShaderStage::kVertex, {"ab", 0xFFFFFFFF, std::string("\x00\xFF", 2)});
  Add(ShaderStage::kPixel, {"abcde", 7, ""});
  Save();
  EXPECT_EQ(Written("vertex_shaders.cache"),
            kHeader +                                                                   //
                std::string("\0\0\0\1a\xA1\xB2\xC3\xD4\0\0\0\4code", 17) +              // a
                std::string("\0\0\0\2ab\xFF\xFF\xFF\xFF\0\0\0\2\0\xFF", 16) +           // ab
                std::string("\0\0\0\1b\x01\x02\x03\x04\0\0\0\2" "BB", 15));             // b
  // Size 0: the name length 5 as 00 00 00 05, the name, the checksum, a size of 0, no microcode.
  EXPECT_EQ(Written("pixel_shaders.cache"),
            kHeader + std::string("\0\0\0\5" "abcde\0\0\0\7\0\0\0\0", 17));
}

TEST_F(ShaderCacheFilesTest, WrittenFilesLoadBackEveryEntry) {
  const std::string longest(127, 'L');
  // In the caches' order: 'L' (0x4C) before 'a'.
  const std::vector<Record> vertex = {{longest, 3, "l"}, {"a", 1, "first code"}, {"b", 0xCBF43926, std::string(5000, 'x')}};
  const std::vector<Record> pixel = {{"Pixel", 0x80000000, std::string("\x00\x01\x02", 3)}, {"zero", 9, ""}};
  for (const Record& r : vertex) Add(ShaderStage::kVertex, r);
  for (const Record& r : pixel) Add(ShaderStage::kPixel, r);
  Save();
  ClearShaderCaches();
  LoadWritten();
  ExpectRecords(Cached(ShaderStage::kVertex), vertex);
  ExpectRecords(Cached(ShaderStage::kPixel), pixel);
}

TEST_F(ShaderCacheFilesTest, AWrittenFileCutAtEveryByteLoadsTheRecordsBeforeTheCut) {
  const std::vector<Record> records = {{"first", 1, "one"}, {"second", 2, ""}, {"third", 3, "three!"}};
  for (const Record& r : records) Add(ShaderStage::kVertex, r);
  Save();
  const std::string file = Written("vertex_shaders.cache");
  // Each record ends 12 + name + microcode bytes after the one before it.
  const size_t ends[] = {8 + 12 + 5 + 3, 8 + 12 + 5 + 3 + 12 + 6, 8 + 12 + 5 + 3 + 12 + 6 + 12 + 5 + 6};
  ASSERT_EQ(file.size(), ends[2]);
  for (size_t cut = 0; cut <= file.size(); ++cut) {
    SCOPED_TRACE(cut);
    ClearShaderCaches();
    const uint32_t blocks = LiveBlocks();
    WriteVertex(file.substr(0, cut));
    Load();
    size_t whole = 0;
    while (whole < 3 && ends[whole] <= cut) ++whole;
    ExpectRecords(Cached(ShaderStage::kVertex), {records.begin(), records.begin() + static_cast<ptrdiff_t>(whole)});
    // An entry and its microcode for each record loaded; nothing of a cut one.
    EXPECT_EQ(LiveBlocks(), blocks + 2 * whole);
  }
}

TEST_F(ShaderCacheFilesTest, ASecondSaveReplacesTheFileAndLeavesNothingBeside) {
  Add(ShaderStage::kVertex, {"a", 1, "old"});
  Save();
  Add(ShaderStage::kVertex, {"a", 2, "new!"});
  Add(ShaderStage::kVertex, {"b", 3, "b"});
  Save();
  EXPECT_EQ(Written("vertex_shaders.cache"),
            kHeader + RecordBytes({"a", 2, "new!"}) + RecordBytes({"b", 3, "b"}));
  EXPECT_FALSE(Exists("vertex_shaders.cache.new"));
  EXPECT_FALSE(Exists("pixel_shaders.cache.new"));
}

// Writes beyond the process's file size limit fail (the signal it raises is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

TEST_F(ShaderCacheFilesTest, AFailedWriteLeavesTheOldFileWhole) {
  Add(ShaderStage::kVertex, {"kept", 1, "old code"});
  Save();
  const std::string old_file = Written("vertex_shaders.cache");
  Add(ShaderStage::kVertex, {"large", 2, std::string(20000, 'm')});
  {
    const FileSizeLimit limit(10000);
    Save();
  }
  EXPECT_EQ(Written("vertex_shaders.cache"), old_file);
  EXPECT_FALSE(Exists("vertex_shaders.cache.new"));
  // The pixel file is small enough and written.
  EXPECT_EQ(Written("pixel_shaders.cache"), kHeader);
}

TEST_F(ShaderCacheFilesTest, AFileThatCannotBeOpenedIsSkippedAndTheOtherWritten) {
  Add(ShaderStage::kVertex, {"v", 1, "vertex"});
  Add(ShaderStage::kPixel, {"p", 2, "pixel"});
  tree_.Write("cache/utility/shaders/vertex_shaders.cache", "old vertex file");
  std::filesystem::create_directories(tree_ / "cache/utility/shaders/vertex_shaders.cache.new");
  Save();
  EXPECT_EQ(Written("vertex_shaders.cache"), "old vertex file");
  EXPECT_EQ(Written("pixel_shaders.cache"), kHeader + RecordBytes({"p", 2, "pixel"}));
  // A folder that does not exist: nothing is written, nothing fails.
  SaveShaderCaches(0, Str("cache:\\missing"));
  EXPECT_FALSE(tree_.Exists("cache/utility/missing"));
}

TEST_F(ShaderCacheFilesTest, APathOverTheBufferIsNeitherWrittenNorRead) {
  // 7 + 100 characters: the vertex path (+ 21) takes 128, the pixel path (+ 20) 127.
  const std::string folder(100, 'f');
  std::filesystem::create_directories(tree_ / "cache/utility" / folder);
  const uint32_t directory = Str("cache:\\" + folder);
  Add(ShaderStage::kVertex, {"v", 1, "vertex"});
  Add(ShaderStage::kPixel, {"p", 2, "pixel"});
  SaveShaderCaches(0, directory);
  EXPECT_FALSE(tree_.Exists("cache/utility/" + folder + "/vertex_shaders.cache"));
  EXPECT_TRUE(tree_.Exists("cache/utility/" + folder + "/pixel_shaders.cache"));
  tree_.Write("cache/utility/" + folder + "/vertex_shaders.cache", kHeader + RecordBytes({"w", 5, "w"}));
  ClearShaderCaches();
  LoadShaderCaches(0, directory);
  EXPECT_TRUE(CachedShaders(ShaderStage::kVertex).empty());
  ExpectRecords(Cached(ShaderStage::kPixel), {{"p", 2, "pixel"}});
}

}  // namespace
}  // namespace tavo::render::parameters::test
