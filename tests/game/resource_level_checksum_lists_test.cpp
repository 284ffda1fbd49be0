// Checksum lists: read whole at start-up, chosen by the data-root path, looked up ignoring case,
// ended by the end marker or by the list's own end.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;

constexpr uint32_t kLists = 0x82B7D210;

std::string Entry(const std::string& name, uint32_t value) {
  std::string out = name;
  out.push_back('\0');
  for (int s = 24; s >= 0; s -= 8)
    out.push_back(static_cast<char>(value >> s));
  return out;
}

class ResourceLevelChecksumListsTest : public LevelDataTest {
 protected:
  void SetUp() override {
    LevelDataTest::SetUp();
    for (int i = 0; i < 4; ++i) {
      tree_.Write("game/data/checksums" + std::to_string(i) + ".lst",
                  Entry("Common.BIN", 0x100 + i) + Entry("list" + std::to_string(i), 7) +
                      Entry("@END", 0) + Entry("after.bin", 9));
    }
    level::LoadChecksumLists();
  }
};

TEST_F(ResourceLevelChecksumListsTest, TheDataRootPathChoosesTheList) {
  struct Case {
    const char* root;
    uint32_t common;  // 0: no list
  };
  const Case cases[] = {
      {"game:\\Release", 0x100}, {"game:\\retail", 0x100},  {"game:\\DEMO", 0x101},
      {"game:\\review", 0x102},  {"game:\\master", 0x103},
      {"game:\\demo\\master", 0x103},  // a later text overrides an earlier one
      {"game:\\other", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    PlantString(kRootPath, c.root);
    EXPECT_EQ(level::LookupFileChecksum(Name("common.bin")), c.common);
  }
  // The data-root path stays lower-cased.
  PlantString(kRootPath, "game:\\DEMO");
  level::LookupFileChecksum(Name("x"));
  EXPECT_EQ(ReadString(kRootPath), "game:\\demo");
  // A path that fills its 256-byte buffer without a terminator: the buffer's bytes lower-cased,
  // nothing written past it.
  PlantString(kRootPath, "game:\\" + std::string(300, 'M'));
  level::LookupFileChecksum(Name("x"));
  EXPECT_EQ(ReadU8(kRootPath + 255), 'm');
  EXPECT_EQ(ReadU8(kRootPath + 256), 'M');
}

TEST_F(ResourceLevelChecksumListsTest, LookupsIgnoreCaseAndStopAtTheEndMarker) {
  PlantString(kRootPath, "game:\\master");
  EXPECT_EQ(level::LookupFileChecksum(Name("COMMON.bin")), 0x103u);
  EXPECT_EQ(level::LookupFileChecksum(Name("LIST3")), 7u);
  EXPECT_EQ(level::LookupFileChecksum(Name("after.bin")), 0u);
  EXPECT_EQ(level::LookupFileChecksum(Name("@end")), 0u);
  EXPECT_EQ(level::LookupFileChecksum(Name("absent")), 0u);
}

TEST_F(ResourceLevelChecksumListsTest, AListWithoutEndMarkerEndsAtItsBlock) {
  // List 1 without its marker, its last entry cut inside the value.
  tree_.Write("game/data/checksums1.lst",
              Entry("a", 1) + Entry("b", 2) + Entry("c", 3).substr(0, 4));
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(kLists + 8 * i, 0);
    PlantU32(kLists + 8 * i + 4, 0);
  }
  level::LoadChecksumLists();
  PlantString(kRootPath, "game:\\demo");
  EXPECT_EQ(level::LookupFileChecksum(Name("b")), 2u);
  EXPECT_EQ(level::LookupFileChecksum(Name("c")), 0u);
  EXPECT_EQ(level::LookupFileChecksum(Name("zzz")), 0u);
  // The last value one byte short of the list's end.
  tree_.Write("game/data/checksums1.lst", Entry("a", 1) + Entry("d", 4).substr(0, 5));
  vdk::heap::ProcessHeap()->Free(ReadU32(kLists + 8 + 4));
  PlantU32(kLists + 8, 0);
  level::LoadChecksumLists();
  EXPECT_EQ(level::LookupFileChecksum(Name("a")), 1u);
  EXPECT_EQ(level::LookupFileChecksum(Name("d")), 0u);
}

TEST_F(ResourceLevelChecksumListsTest, NamesAreComparedWholeUpToTheNameBuffer) {
  const std::string at255(255, 'n');
  const std::string at256(256, 'm');
  tree_.Write("game/data/checksums3.lst",
              Entry(at255, 11) + Entry(at256, 12) + Entry("@end", 0));
  for (uint32_t i = 0; i < 4; ++i) {
    vdk::heap::ProcessHeap()->Free(ReadU32(kLists + 8 * i + 4));
    PlantU32(kLists + 8 * i, 0);
    PlantU32(kLists + 8 * i + 4, 0);
  }
  level::LoadChecksumLists();
  PlantString(kRootPath, "game:\\master");
  struct Case {
    std::string name;
    uint32_t value;
  };
  const Case cases[] = {
      {at255, 11},
      {at255 + "n", 0},     // 256 characters: not the 255-character entry
      {at256, 0},           // does not fit the name buffer
      {at256 + "mmmm", 0},  // 260: cut to 256 it would name the 256-character entry
      {at256.substr(0, 255), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    EXPECT_EQ(level::LookupFileChecksum(Name(c.name)), c.value);
  }
}

TEST_F(ResourceLevelChecksumListsTest, AMissingListIsNotLoaded) {
  for (uint32_t i = 0; i < 4; ++i) {
    vdk::heap::ProcessHeap()->Free(ReadU32(kLists + 8 * i + 4));
    PlantU32(kLists + 8 * i, 0);
    PlantU32(kLists + 8 * i + 4, 0);
  }
  std::filesystem::remove(tree_ / "game/data/checksums2.lst");
  level::LoadChecksumLists();
  EXPECT_EQ(ReadU32(kLists + 8 * 2), 0u);
  EXPECT_EQ(ReadU32(kLists + 8 * 2 + 4), 0u);
  EXPECT_EQ(ReadU32(kLists + 8 * 3), 1u);
  PlantString(kRootPath, "game:\\review");
  EXPECT_EQ(level::LookupFileChecksum(Name("common.bin")), 0u);
}

}  // namespace
