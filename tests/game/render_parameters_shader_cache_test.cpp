// The shader cache files read into the two caches (order, checksums, sizes and microcode; missing
// files, cut and hostile records, repeated names, an ignored header), the shaders created by name
// (case, the device refusing, two objects from one entry), the source checks and the shaders
// added at run time (inserted, updated in place, refused names).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/shaders.h>

#include "frontend/movie/movie_api.h"
#include "render_parameters_fixture.h"

namespace tavo::render::parameters::test {
namespace {

TEST_F(ShaderCacheTest, RecordsLoadInNameOrderWithTheirChecksumsAndMicrocode) {
  WriteVertex(CacheFile({{"b", 0x11111111, "BBBB"},
                         {"ab", 0xCBF43926, std::string("\x00\xFF\x80", 3)},
                         {"a", 0x00000001, "vertex code"},
                         {"abd", 2, "x"},
                         {"abcd", 3, "y"}}));
  WritePixel(CacheFile({{"p", 0xFEDCBA98, "pixel"}}));
  Load();
  ExpectRecords(Cached(ShaderStage::kVertex), {{"a", 1, "vertex code"},
                                               {"ab", 0xCBF43926, std::string("\x00\xFF\x80", 3)},
                                               {"abcd", 3, "y"},
                                               {"abd", 2, "x"},
                                               {"b", 0x11111111, "BBBB"}});
  ExpectRecords(Cached(ShaderStage::kPixel), {{"p", 0xFEDCBA98, "pixel"}});
  // The microcode pointer of a name; 0 for a name the cache does not hold.
  EXPECT_EQ(ReadString(FindPixelShaderMicrocode(0, Str("p")), 5), "pixel");
  EXPECT_EQ(FindVertexShaderMicrocode(0, Str("p")), 0u);
  EXPECT_EQ(FindPixelShaderMicrocode(0, Str("a")), 0u);
}

TEST_F(ShaderCacheTest, MissingFilesLeaveTheirCachesAsTheyWere) {
  Load();
  EXPECT_TRUE(CachedShaders(ShaderStage::kVertex).empty());
  EXPECT_TRUE(CachedShaders(ShaderStage::kPixel).empty());
  WritePixel(CacheFile({{"only", 7, "px"}}));
  Load();
  EXPECT_TRUE(CachedShaders(ShaderStage::kVertex).empty());
  ExpectRecords(Cached(ShaderStage::kPixel), {{"only", 7, "px"}});
}

TEST_F(ShaderCacheTest, TheHeaderIsIgnoredAndShortFilesYieldNothing) {
  WriteVertex(CacheFile({{"h", 5, "code"}}, "HEADER!!"));
  WritePixel("\0\0\0\0\0");  // shorter than the header
  Load();
  ExpectRecords(Cached(ShaderStage::kVertex), {{"h", 5, "code"}});
  EXPECT_TRUE(CachedShaders(ShaderStage::kPixel).empty());
}

TEST_F(ShaderCacheTest, ACutOrUnholdableRecordEndsTheFileAndKeepsTheRecordsBeforeIt) {
  const std::string good = CacheFile({{"first", 1, "one"}, {"second", 2, "two"}});
  const std::string third = RecordBytes({"third", 3, "three"});
  struct Case {
    const char* what;
    std::string tail;
  };
  const Case cases[] = {
      {"cut in the name length", third.substr(0, 2)},
      {"cut in the name", third.substr(0, 6)},
      {"cut in the checksum", third.substr(0, 11)},
      {"cut in the microcode size", third.substr(0, 15)},
      {"cut in the microcode", third.substr(0, third.size() - 1)},
      {"a name of 128 bytes", Word(128) + std::string(128, 'n') + Word(3) + Word(1) + "z"},
      {"a name longer than the file", Word(0x7FFFFFFF) + "abc"},
      {"a microcode larger than the file", Word(5) + "third" + Word(3) + Word(0xFFFFFFF0) + "abc"},
      {"a microcode one byte too large", Word(5) + "third" + Word(3) + Word(6) + "three"},
      {"a microcode of 16 MB in a short file", Word(5) + "third" + Word(3) + Word(0x1000000) + "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearShaderCaches();
    const uint32_t blocks = LiveBlocks();
    WriteVertex(good + c.tail);
    Load();
    ExpectRecords(Cached(ShaderStage::kVertex), {{"first", 1, "one"}, {"second", 2, "two"}});
    // Two entries and their microcode; nothing of the dropped record stays allocated.
    EXPECT_EQ(LiveBlocks(), blocks + 4);
  }
  // No length the file cannot hold was ever asked of the heap.
  const vdk::heap::HeapStats stats = vdk::heap::ProcessHeap()->Stats();
  EXPECT_EQ(stats.failed_allocations, 0u);
  EXPECT_LT(stats.peak_live_bytes, 1u << 20);
}

TEST_F(ShaderCacheTest, AnAllocationThatFailsEndsTheFileWithoutLeavingABlock) {
  const std::vector<Record> records = {{"first", 1, "one"}, {"second", 2, "two"}, {"third", 3, "three"}};
  WriteVertex(CacheFile(records));
  // Each failing allocation in turn, from the file's own to the last record's microcode.
  for (uint32_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE(n);
    ClearShaderCaches();
    const uint32_t blocks = LiveBlocks();
    vdk::heap::ProcessHeap()->FailNthAllocation(n);
    Load();
    vdk::heap::ProcessHeap()->FailNthAllocation(0);
    const std::vector<Record> loaded = Cached(ShaderStage::kVertex);
    ASSERT_LE(loaded.size(), records.size());
    ExpectRecords(loaded, {records.begin(), records.begin() + static_cast<ptrdiff_t>(loaded.size())});
    // An entry and its microcode for each record loaded; nothing of the one that failed.
    EXPECT_EQ(LiveBlocks(), blocks + 2 * loaded.size());
  }
}

TEST_F(ShaderCacheTest, ANameRepeatedInAFileKeepsTheLaterRecordAndFreesTheEarlier) {
  WriteVertex(CacheFile({{"same", 1, "old code"}, {"same", 2, "new"}}));
  const uint32_t blocks = LiveBlocks();
  Load();
  ExpectRecords(Cached(ShaderStage::kVertex), {{"same", 2, "new"}});
  EXPECT_EQ(LiveBlocks(), blocks + 2);
}

TEST_F(ShaderCacheTest, NamesEndAtTheirFirstZeroByteAndEmptyMicrocodeLoads) {
  const std::string longest(127, 'n');  // the longest name the name buffer holds
  WriteVertex(CacheFile({{std::string("cut\0tail", 8), 9, "m"}, {"empty", 0xAB, ""}, {longest, 4, "l"}}));
  Load();
  ExpectRecords(Cached(ShaderStage::kVertex),
                {{"cut", 9, "m"}, {"empty", 0xAB, ""}, {longest, 4, "l"}});
}

TEST_F(ShaderCacheTest, ShadersAreCreatedByTheExactNameIntoTheirSlots) {
  WriteVertex(CacheFile({{"Shader", 1, "vertex microcode"}, {"empty", 2, ""}}));
  WritePixel(CacheFile({{"Shader", 1, "pixel microcode"}}));
  Load();
  const uint32_t slot = Str("slot");
  struct Case {
    const char* name;
    uint32_t result;
    bool written;
  };
  const Case cases[] = {
      {"Shader", 1, true},    // cached
      {"shader", 0, false},   // another case is another name
      {"Shade", 0, false},    // a prefix is another name
      {"missing", 0, false},  // not cached
      {"empty", 0, true},     // the device makes no shader of empty microcode: the slot is null
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(slot, kOldSlot);
    EXPECT_EQ(CreateVertexShaderByName(0, Str(c.name), 0, slot), c.result);
    if (!c.written) {
      EXPECT_EQ(ReadU32(slot), kOldSlot);
    } else if (c.result == 0) {
      EXPECT_EQ(ReadU32(slot), 0u);
    }
  }
  PlantU32(slot, 0);
  ASSERT_EQ(CreateVertexShaderByName(0, Str("Shader"), 0, slot), 1u);
  const uint32_t first = ReadU32(slot);
  ASSERT_EQ(CreateVertexShaderByName(0, Str("Shader"), 0, slot), 1u);
  EXPECT_NE(ReadU32(slot), first);  // two objects from one entry
  const vdk::graphics::Microcode code = vdk::graphics::ShaderMicrocode(first);
  EXPECT_EQ(ReadString(code.address, code.size), "vertex microcode");
  ASSERT_EQ(CreatePixelShaderByName(0, Str("Shader"), 0, slot), 1u);
  const vdk::graphics::Microcode pixel = vdk::graphics::ShaderMicrocode(ReadU32(slot));
  EXPECT_EQ(ReadString(pixel.address, pixel.size), "pixel microcode");

  // An entry without microcode creates nothing and leaves the slot.
  const uint32_t entry = CachedShaders(ShaderStage::kPixel).at(0).entry;
  const uint32_t microcode = ReadU32(entry + 8);
  PlantU32(entry + 8, 0);
  PlantU32(slot, kOldSlot);
  EXPECT_EQ(CreatePixelShaderByName(0, Str("Shader"), 0, slot), 0u);
  EXPECT_EQ(ReadU32(slot), kOldSlot);
  PlantU32(entry + 8, microcode);

  // The cache updated from a file again: the shader made before keeps its own microcode.
  WriteVertex(CacheFile({{"Shader", 5, "newer vertex code"}}));
  Load();
  EXPECT_EQ(ReadString(code.address, code.size), "vertex microcode");
  EXPECT_EQ(vdk::graphics::ShaderMicrocode(first).size, 16u);
  ASSERT_EQ(CreateVertexShaderByName(0, Str("Shader"), 0, slot), 1u);
  const vdk::graphics::Microcode newer = vdk::graphics::ShaderMicrocode(ReadU32(slot));
  EXPECT_EQ(ReadString(newer.address, newer.size), "newer vertex code");
}

// The data-root text is a drive without a separator after it: the default "game:" and the
// boot's "d:", both naming the game data root.
TEST_F(ShaderCacheTest, TheDataRootsShaderFolderIsLoaded) {
  WriteVertex(CacheFile({{"v", 1, "a"}}));
  WritePixel(CacheFile({{"p", 2, "b"}}));
  for (const char* root : {"game:", "d:"}) {
    SCOPED_TRACE(root);
    RegisterDouble(frontend::movie::kCopyDataRootPath, [this, root](uint32_t buffer) {
      PlantString(buffer, root);
      return buffer;
    });
    ClearShaderCaches();
    LoadShaderCachesFromDataRoot(0);
    ExpectRecords(Cached(ShaderStage::kVertex), {{"v", 1, "a"}});
    ExpectRecords(Cached(ShaderStage::kPixel), {{"p", 2, "b"}});
  }
}

// The published check value of the nine digits "123456789" (0xFC891918) planted as checksums.
TEST_F(ShaderCacheTest, ASourceMatchesOnlyItsNamesChecksum) {
  WriteVertex(CacheFile({{"digits", 0xFC891918, "v"}, {"empty", 0, "e"}, {"other", 1, "o"}}));
  WritePixel(CacheFile({{"digits", 0xFC891918, "p"}}));
  Load();
  struct Case {
    const char* name;
    const char* source;
    uint32_t vertex;
    uint32_t pixel;
  };
  const Case cases[] = {
      {"digits", "123456789", 1, 1},
      {"digits", "12345678", 0, 0},   // another text
      {"Digits", "123456789", 0, 0},  // another name
      {"missing", "", 0, 0},          // not cached: 0 whatever the text
      {"empty", "", 1, 0},            // no bytes check as 0
      {"other", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.source);
    EXPECT_EQ(VertexShaderSourceMatches(0, Str(c.name), Str(c.source)), c.vertex);
    EXPECT_EQ(PixelShaderSourceMatches(0, Str(c.name), Str(c.source)), c.pixel);
  }
}

TEST_F(ShaderCacheTest, AddingInsertsACopyOrUpdatesTheEntryInPlace) {
  const uint32_t code = Str("compiled");
  AddVertexShaderToCache(0, Str("sky"), 11, 8, code);
  AddPixelShaderToCache(0, Str("sky"), 12, 3, code);
  PlantString(code, "CHANGED!");  // the caches hold copies
  ExpectRecords(Cached(ShaderStage::kVertex), {{"sky", 11, "compiled"}});
  ExpectRecords(Cached(ShaderStage::kPixel), {{"sky", 12, "com"}});

  const uint32_t entry = CachedShaders(ShaderStage::kVertex).at(0).entry;
  const uint32_t slot = Str("slot");
  ASSERT_EQ(CreateVertexShaderByName(0, Str("sky"), 0, slot), 1u);
  const uint32_t before = ReadU32(slot);
  const uint32_t blocks = LiveBlocks();
  AddVertexShaderToCache(0, Str("sky"), 21, 4, Str("next"));
  // The same entry record, with the new checksum, size and microcode; the old block freed.
  EXPECT_EQ(CachedShaders(ShaderStage::kVertex).at(0).entry, entry);
  ExpectRecords(Cached(ShaderStage::kVertex), {{"sky", 21, "next"}});
  EXPECT_EQ(LiveBlocks(), blocks);
  // A shader made before the update keeps its own microcode.
  const vdk::graphics::Microcode kept = vdk::graphics::ShaderMicrocode(before);
  EXPECT_EQ(ReadString(kept.address, kept.size), "compiled");

  // Another case is another name; size 0 is cached with size 0.
  AddVertexShaderToCache(0, Str("Sky"), 31, 0, Str(""));
  ExpectRecords(Cached(ShaderStage::kVertex), {{"Sky", 31, ""}, {"sky", 21, "next"}});
  ExpectRecords(Cached(ShaderStage::kPixel), {{"sky", 12, "com"}});
}

TEST_F(ShaderCacheTest, ANameNoCacheFileCanHoldIsNotAdded) {
  const std::string longest(127, 'n');
  AddVertexShaderToCache(0, Str(longest), 1, 1, Str("a"));
  AddVertexShaderToCache(0, Str(longest + "n"), 2, 1, Str("b"));
  AddPixelShaderToCache(0, Str(std::string(300, 'p')), 3, 1, Str("c"));
  ExpectRecords(Cached(ShaderStage::kVertex), {{longest, 1, "a"}});
  EXPECT_TRUE(CachedShaders(ShaderStage::kPixel).empty());
}

}  // namespace
}  // namespace tavo::render::parameters::test
