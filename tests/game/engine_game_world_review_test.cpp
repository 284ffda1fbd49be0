// Hostile inputs for the entry module's small routines and the world record accessors: folder
// names far over a table entry, folder lists far over the table, odd search patterns, flag
// setters over every flag byte, forged sector links and number texts far over any value.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/frame.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/handles.h>

#include "engine/game/game_api.h"
#include "engine_game_folder_names_fixture.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

constexpr uint32_t kTableEnd = 0x82BFF7B4;  // 150 entries of 30 bytes; the count byte follows

class EngineWorldReviewTest : public EngineFolderNamesFixture {
 protected:
  static constexpr uint32_t kRecord = 0x82600000;

  void SetUp() override {
    EngineFolderNamesFixture::SetUp();
    PlantString(kExcluded, "CVS");
    PlantString(kPattern, "game:\\levels\\*");
    std::filesystem::create_directories(tree_ / "game/levels");
    // Every table byte, the bytes before the table and the bytes after the count: a pattern the
    // collector must leave wherever it writes no name.
    for (uint32_t a = kTable - 16; a < kCount + 16; ++a) PlantU8(a, 0xC3);
  }
  // The neighbours of the table, and every entry past the count, as planted; every kept entry
  // terminated inside its 30 bytes with the planted bytes after its terminator.
  void ExpectTableSound() const {
    for (uint32_t a = kTable - 16; a < kTable; ++a) ASSERT_EQ(ReadU8(a), 0xC3) << std::hex << a;
    for (uint32_t a = kCount + 1; a < kCount + 16; ++a) ASSERT_EQ(ReadU8(a), 0xC3) << std::hex << a;
    const uint32_t count = ReadU8(kCount);
    ASSERT_LE(count, 150u);
    for (uint32_t i = 0; i < 150; ++i) {
      const uint32_t entry = kTable + 30 * i;
      uint32_t length = 0;
      if (i < count) {
        while (length < 30 && ReadU8(entry + length) != 0) ++length;
        ASSERT_LT(length, 30u) << "entry " << i;
        ++length;
      }
      for (uint32_t b = length; b < 30; ++b) ASSERT_EQ(ReadU8(entry + b), 0xC3) << i << " " << b;
    }
  }

};

TEST_F(EngineWorldReviewTest, FolderNamesOfEveryLengthUpToTheFileSystemLimit) {
  const struct {
    size_t length;
    bool kept;
  } cases[] = {{1, true},    {28, true},   {29, true},   {30, false},
               {31, false},  {59, false},  {100, false}, {255, false}};
  std::set<std::string> expected;
  for (const auto& c : cases) {
    std::string name(c.length, static_cast<char>('a' + c.length % 26));
    name[0] = 'L';
    MakeFolder(name);
    if (c.kept) expected.insert(name);
  }
  PlantU8(kCount, 0xFF);  // a count left by a forged table is not trusted
  game::kCollectSubfolderNames();
  EXPECT_EQ(TableSet(), expected);
  ExpectTableSound();
}

TEST_F(EngineWorldReviewTest, FolderListsFarOverTheTable) {
  for (int folders : {149, 150, 151, 300}) {
    std::filesystem::remove_all(tree_ / "game/levels");
    std::filesystem::create_directories(tree_ / "game/levels");
    for (int i = 0; i < folders; ++i) MakeFolder("d" + std::to_string(10000 + i));
    for (uint32_t a = kTable - 16; a < kCount + 16; ++a) PlantU8(a, 0xC3);
    game::kCollectSubfolderNames();
    EXPECT_EQ(ReadU8(kCount), folders < 150 ? folders : 150) << folders;
    EXPECT_EQ(TableSet().size(), folders < 150 ? size_t(folders) : size_t(150)) << folders;
    ExpectTableSound();
  }
}

TEST_F(EngineWorldReviewTest, OddFolderNamesAndFiles) {
  // Binary bytes, spaces, names that only begin like a skipped one, files beside folders.
  MakeFolder("\x01\x02\x7F");
  MakeFolder(" x");
  MakeFolder("CVSX");
  MakeFolder("..x");
  MakeFolder("cVs");
  tree_.Write("game/levels/plainfile", "");
  tree_.Write("game/levels/" + std::string(200, 'f'), "data");
  game::kCollectSubfolderNames();
  const std::set<std::string> names = TableSet();
  EXPECT_TRUE(names.count(" x"));
  EXPECT_TRUE(names.count("CVSX"));
  EXPECT_FALSE(names.count("cVs"));
  EXPECT_FALSE(names.count("..x"));
  EXPECT_FALSE(names.count("plainfile"));
  EXPECT_LE(names.size(), 3u);
  ExpectTableSound();
}

TEST_F(EngineWorldReviewTest, SearchPatternsFarOverThePathOrWithDirectives) {
  MakeFolder("kept");
  const std::string patterns[] = {
      std::string(600, 'p'),                      // over the 260-byte local copy
      "game:\\levels\\" + std::string(400, '*'),  // a path over the limit
      "%s%s%s%d%n%x\\*",                          // directives with no argument behind them
      "",                                         // an empty pattern
  };
  for (const std::string& pattern : patterns) {
    PlantString(kPattern, pattern);
    for (uint32_t a = kTable - 16; a < kCount + 16; ++a) PlantU8(a, 0xC3);
    game::kCollectSubfolderNames();
    EXPECT_LE(ReadU8(kCount), 1) << pattern.substr(0, 20);
    ExpectTableSound();
  }
  // The plain pattern still works after them.
  PlantString(kPattern, "game:\\levels\\*");
  game::kCollectSubfolderNames();
  EXPECT_EQ(TableSet(), (std::set<std::string>{"kept"}));
}

// The search is closed on every path: nothing found, some folders, a full table that ends the
// search early. No handle issued while the collector runs is left open.
TEST_F(EngineWorldReviewTest, TheSearchIsClosedOnEveryPath) {
  tree_.Write("game/probe", "x");  // what the probe search below always finds
  const auto open_probe = [&] {
    const vdk::guest::StackFrame frame(64 + sizeof(vdk::files::FindData));
    PlantString(frame.locals(), "game:\\*");
    const vdk::GuestPtr<vdk::files::FindData> found(frame.locals() + 64);
    const uint32_t handle = vdk::files::FindFirstFileA(frame.locals(), found);
    EXPECT_NE(handle, 0xFFFFFFFFu);
    vdk::files::FindClose(handle);
    return handle;
  };
  for (int folders : {-1, 0, 3, 150, 160}) {
    std::filesystem::remove_all(tree_ / "game/levels");
    if (folders >= 0) std::filesystem::create_directories(tree_ / "game/levels");
    for (int i = 0; i < folders; ++i) MakeFolder("h" + std::to_string(1000 + i));
    const uint32_t before = open_probe();
    game::kCollectSubfolderNames();
    const uint32_t after = open_probe();
    ASSERT_LT(before, after) << folders;
    ASSERT_LT(after - before, 0x10000u) << folders;
    for (uint32_t h = before + 1; h < after; ++h) {
      EXPECT_EQ(vdk::kernel::HandleTable::Get().LookupObject(h), nullptr)
          << folders << " " << std::hex << h;
    }
    EXPECT_EQ(ReadU8(kCount), folders < 0 ? 0 : std::min(folders, 150)) << folders;
  }
}

// Every flag byte with every kind of r4: only the one bit changes, by the low byte of r4.
TEST_F(EngineWorldReviewTest, FlagSettersOverEveryFlagByte) {
  const uint32_t ons[] = {0, 1, 0x80, 0xFF, 0x100, 0xFFFFFF00u, 0xFFFFFFFFu, 0x80000001u};
  for (uint32_t flags = 0; flags < 256; ++flags) {
    for (uint32_t on : ons) {
      const bool set = (on & 0xFF) != 0;
      PlantU32(kRecord + 0x28, 0x5A000000u | (flags << 16) | 0x00A5);
      game::kSetAwake(kRecord, on);
      const uint32_t awake = set ? (flags | 0x04) : (flags & ~0x04u);
      ASSERT_EQ(ReadU32(kRecord + 0x28), 0x5A000000u | (awake << 16) | 0x00A5)
          << flags << " " << on;
      ASSERT_EQ(game::kIsAwake(kRecord), set ? 1u : 0u);
      game::kSetOutOfRange(kRecord, on);
      const uint32_t both = set ? (awake | 0x80) : (awake & ~0x80u);
      ASSERT_EQ(ReadU32(kRecord + 0x28), 0x5A000000u | (both << 16) | 0x00A5) << flags << " " << on;
      ASSERT_EQ(game::kIsOutOfRange(kRecord), set ? 1u : 0u);
      ASSERT_EQ(game::kIsNoSectorObject(kRecord), flags & 0x01);
      ASSERT_EQ(game::kIsParkable(kRecord), (flags >> 1) & 0x01);
    }
  }
}

// A forged content link (the sector itself, the sector's own link word): the stamp store writes
// one byte at +0x7E of wherever the link points, nothing else.
TEST_F(EngineWorldReviewTest, ForgedSectorLinksWriteOnlyTheStampByte) {
  const struct {
    uint32_t link;
  } cases[] = {{kRecord}, {kRecord + 4}, {kRecord - 0x7E}, {kRecord + 0x81}};
  for (const auto& c : cases) {
    for (uint32_t a = kRecord - 0x100; a < kRecord + 0x200; a += 4) PlantU32(a, 0x3C3C3C3C);
    PlantU32(kRecord + 4, c.link);
    game::kSetSectorStamp(kRecord, 0xFFFFFF99u);
    const uint32_t stamp = c.link + 0x7E;
    for (uint32_t a = kRecord - 0x100; a < kRecord + 0x200; ++a) {
      uint8_t expected = 0x3C;
      if (a >= kRecord + 4 && a < kRecord + 8) expected = static_cast<uint8_t>(c.link >> (8 * (kRecord + 7 - a)));
      if (a == stamp) expected = 0x99;
      ASSERT_EQ(ReadU8(a), expected) << std::hex << c.link << " " << a;
    }
    EXPECT_EQ(game::kGetSectorStamp(kRecord), 0x99);
  }
}

// Texts far over any value: the conversions saturate or overflow to infinity and stop.
TEST_F(EngineWorldReviewTest, NumberTextsFarOverAnyValue) {
  const uint32_t text = kRecord;
  std::string negative(5001, '7');
  negative[0] = '-';
  std::string tiny(5003, '0');
  tiny[1] = '.';
  tiny.back() = '1';
  const struct {
    std::string body;
    int32_t as_int;
    float as_float;
  } cases[] = {
      {std::string(5000, '9'), INT32_MAX, INFINITY},
      {negative, INT32_MIN, -INFINITY},
      {tiny, 0, 0.0f},
      {std::string(5000, ' ') + "12", 12, 12.0f},
      {"\xFF\xFE" "12", 0, 0.0f},
  };
  for (const auto& c : cases) {
    PlantString(text, c.body);
    EXPECT_EQ(game::kParseDecimalInt(text), c.as_int) << c.body.substr(0, 8);
    EXPECT_EQ(game::kParseFloat(text), c.as_float) << c.body.substr(0, 8);
  }
}

}  // namespace
