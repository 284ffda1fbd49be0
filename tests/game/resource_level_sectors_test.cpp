// Sector tables: the elements in one piece, one word per element in use, streams bounded by
// their block, sector numbers inside the tables; sector files loaded into their slots and
// released.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "resource/level/level_api.h"
#include "resource_level_fixture.h"

namespace {

namespace level = tavo::resource::level;
namespace placement = tavo::resource::level::placement;

constexpr uint32_t kEntries = 0x82BD0680;      // sector n, element j at 260 n + 20 j
// The arrays lie in descending order, 416 bytes apart: element 1's starts at 0x82BD0340, and
// element 0's ends where kEntries begins.
constexpr uint32_t kArrayOfElement0 = 0x82BD04E0;  // element j's array at this - 416 j
constexpr uint32_t kStream = 0x82A00000;
// Holds the address of the sector file's place after a load, and stays 0 when the files are
// refused.
constexpr uint32_t kSectorFileBlock = 0x82B7D200;

// A sector takes 260 bytes, 13 elements of 20. Element 12 of sector 3 is therefore 780 + 240 =
// 1020 bytes into the table.
uint32_t Element(uint32_t n, uint32_t j) { return kEntries + 260 * n + 20 * j; }
uint32_t ArrayWord(uint32_t j, uint32_t n) { return kArrayOfElement0 - 416 * j + 4 * n; }

// One sector's stream: 13 elements (element j's +8 word is in_use[j]), then the words.
std::vector<uint8_t> SectorStream(const std::vector<uint32_t>& in_use,
                                  const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out(260, 0);
  for (size_t j = 0; j < in_use.size(); ++j) {
    // Guest words are big-endian, so the highest byte goes first: 7 is written as 00 00 00 07.
    for (int b = 0; b < 4; ++b)
      out[20 * j + 8 + b] = static_cast<uint8_t>(in_use[j] >> (24 - 8 * b));
    out[20 * j] = static_cast<uint8_t>(0xA0 + j);  // marks the element's first byte
  }
  for (uint32_t w : words) {
    for (int b = 0; b < 4; ++b)
      out.push_back(static_cast<uint8_t>(w >> (24 - 8 * b)));
  }
  return out;
}

class ResourceLevelSectorsTest : public LevelDataTest {
 protected:
  // Runs the parser with the cursor in guest memory, as it moves the cursor through the pointer.
  // The distance moved is kept on refusal too, so a test can check that a refused stream consumed
  // nothing.
  bool Parse(uint32_t end, uint32_t first, uint32_t count) {
    vdk::guest::StackLocal<vdk::be_u32> cursor;
    *cursor = kStream;
    const bool ok = level::ParseSectorTables(cursor.ptr(), end, first, count);
    consumed_ = *cursor - kStream;
    return ok;
  }
  uint32_t consumed_ = 0;
};

// Any value but 0 in an element's word +8 counts as in use, here 1, 7 and 0xFFFFFFFF. The words
// that follow the elements hold no index, so their order alone decides which element gets which.
TEST_F(ResourceLevelSectorsTest, ElementsInUseTakeOneWordEachInElementOrder) {
  // Elements 0, 5 and 12 in use.
  std::vector<uint32_t> in_use(13, 0);
  in_use[0] = 1;
  in_use[5] = 7;
  in_use[12] = 0xFFFFFFFF;
  const auto stream = SectorStream(in_use, {0x1000, 0x5005, 0xC00C});
  PlantBytes(kStream, stream);
  ASSERT_TRUE(Parse(kStream + static_cast<uint32_t>(stream.size()), 3, 1));
  // The 13 elements take 260 bytes and the three words 12, which makes 272.
  EXPECT_EQ(consumed_, 260u + 12);
  EXPECT_EQ(ReadU8(Element(3, 0)), 0xA0);
  EXPECT_EQ(ReadU8(Element(3, 12)), 0xAC);
  EXPECT_EQ(ReadU32(ArrayWord(0, 3)), 0x1000u);
  EXPECT_EQ(ReadU32(ArrayWord(5, 3)), 0x5005u);
  EXPECT_EQ(ReadU32(ArrayWord(12, 3)), 0xC00Cu);
  EXPECT_EQ(ReadU32(ArrayWord(1, 3)), 0u);
}

TEST_F(ResourceLevelSectorsTest, CountZeroAndSectorsWithoutElementsReadNoWords) {
  // The planted word shows that parsing leaves the array word of an unused element as it was and
  // does not clear it.
  PlantU32(ArrayWord(0, 4), 0x77);
  EXPECT_TRUE(Parse(kStream, 4, 0));
  EXPECT_EQ(consumed_, 0u);
  const auto stream = SectorStream(std::vector<uint32_t>(13, 0), {});
  PlantBytes(kStream, stream);
  ASSERT_TRUE(Parse(kStream + 260, 4, 1));
  EXPECT_EQ(consumed_, 260u);
  EXPECT_EQ(ReadU32(ArrayWord(0, 4)), 0x77u);
}

// A refusal must come before the first write: the cursor, the planted array word and the planted
// element byte of sector 9 all keep their values.
TEST_F(ResourceLevelSectorsTest, AStreamPastItsBlockOrASectorPastTheTablesIsRefused) {
  std::vector<uint32_t> in_use(13, 0);
  in_use[2] = 1;
  const auto stream = SectorStream(in_use, {0x2222});
  PlantBytes(kStream, stream);
  PlantU32(ArrayWord(2, 9), 0x99);
  PlantU8(Element(9, 0), 0x55);
  const uint32_t end = kStream + static_cast<uint32_t>(stream.size());
  struct Case {
    const char* what;
    uint32_t end;
    uint32_t first;
    uint32_t count;
  };
  // The stream is 264 bytes long, so an end one byte lower cuts its only word. In the last case 9
  // + 0xFFFFFFFF wraps to 8 in 32 bits, which a plain comparison of the sum with 100 would let
  // through.
  const Case cases[] = {
      {"the word past the end", end - 1, 9, 1},
      {"the elements past the end", kStream + 259, 9, 1},
      {"an end below the cursor", kStream - 4, 9, 1},
      {"sector 100", end, 100, 1},
      {"sectors 99 and 100", end, 99, 2},
      {"a count that wraps", end, 9, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Parse(c.end, c.first, c.count));
    EXPECT_EQ(consumed_, 0u);
    EXPECT_EQ(ReadU32(ArrayWord(2, 9)), 0x99u);
    EXPECT_EQ(ReadU8(Element(9, 0)), 0x55);
  }
  // The same stream with its exact end is accepted, so the refusals above come from the changed
  // arguments alone.
  EXPECT_TRUE(Parse(end, 9, 1));
  EXPECT_EQ(ReadU32(ArrayWord(2, 9)), 0x2222u);
}

TEST_F(ResourceLevelSectorsTest, ASectorFileLoadsIntoItsSlotAndUnloadsAgain) {
  std::vector<uint32_t> in_use(13, 0);
  in_use[0] = 3;
  const auto stream = SectorStream(in_use, {0xABCD});
  // The file has a header of 44 bytes before the stream. It is stored in lower case although the
  // load asks for SEC7.
  tree_.Write("game/data/sec7.snp", std::string(44, 'h') + std::string(stream.begin(), stream.end()));
  level::LoadSectorFile(Name("SEC7"), 0x107);  // the low byte: sector 7
  // Sector n uses loaded-file slot 102 + n, so sector 7 has slot 109 and its base word at kBases +
  // 436.
  const uint32_t place = placement::SlotPlace(102 + 7).base;
  EXPECT_EQ(ReadU32(kBases + 4 * 109), place);
  EXPECT_EQ(ReadU32(kSectorFileBlock), place);
  EXPECT_EQ(ReadU32(ArrayWord(0, 7)), 0xABCDu);
  EXPECT_EQ(ReadU32(Element(7, 0) + 8), 3u);
  // Unloading clears the sector's array words and elements as well as the slot's base, so no table
  // entry is left pointing to a file that is gone.
  level::UnloadSector(7);
  EXPECT_EQ(ReadU32(ArrayWord(0, 7)), 0u);
  EXPECT_EQ(ReadU32(Element(7, 0) + 8), 0u);
  EXPECT_EQ(ReadU32(kBases + 4 * 109), 0u);
}

TEST_F(ResourceLevelSectorsTest, MissingShortAndOutOfRangeSectorFilesChangeNothing) {
  PlantU32(ArrayWord(0, 8), 0x88);
  level::LoadSectorFile(Name("none"), 8);
  // Only 100 bytes follow the header, too few for the 260 bytes of elements.
  tree_.Write("game/data/short.snp", std::string(44 + 100, '\0'));
  level::LoadSectorFile(Name("short"), 8);
  EXPECT_EQ(ReadU32(kBases + 4 * 110), 0u);  // the refused file does not stay
  // This file is long enough for a sector without elements in use, so only the sector number 100
  // is left to refuse it.
  tree_.Write("game/data/far.snp", std::string(44 + 260, '\0'));
  level::LoadSectorFile(Name("far"), 100);
  EXPECT_EQ(ReadU32(kBases + 4 * 202), 0u);
  EXPECT_EQ(ReadU32(ArrayWord(0, 8)), 0x88u);
  EXPECT_EQ(ReadU32(kSectorFileBlock), 0u);
}

// A missing file leaves the loaded sector as it is. Once a file is found but refused, the old
// sector's tables and slot base are cleared too, so that the tables never describe a file no
// longer loaded.
TEST_F(ResourceLevelSectorsTest, ARefusedReloadClearsTheTablesOfTheFileItReplaced) {
  std::vector<uint32_t> in_use(13, 0);
  in_use[0] = 3;
  const auto stream = SectorStream(in_use, {0xABCD});
  const std::string good = std::string(44, 'h') + std::string(stream.begin(), stream.end());
  struct Case {
    const char* what;
    std::string file;  // "": no file
    uint32_t array_word;
  };
  const Case cases[] = {
      {"a missing file keeps the loaded one", "", 0xABCD},
      {"a stream past its file", good.substr(0, good.size() - 1), 0},
      {"a file shorter than its header", std::string(10, 'h'), 0},
      {"a file too large for its place", std::string(0x10000, 'h'), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a good load, because the case before it may have cleared sector 7.
    tree_.Write("game/data/sec7.snp", good);
    level::LoadSectorFile(Name("sec7"), 7);
    ASSERT_EQ(ReadU32(ArrayWord(0, 7)), 0xABCDu);
    std::filesystem::remove(tree_ / "game/data/sec7.snp");
    if (!c.file.empty()) tree_.Write("game/data/sec7.snp", c.file);
    level::LoadSectorFile(Name("sec7"), 7);
    EXPECT_EQ(ReadU32(ArrayWord(0, 7)), c.array_word);
    EXPECT_EQ(ReadU32(Element(7, 0) + 8), c.array_word != 0 ? 3u : 0u);
    EXPECT_EQ(ReadU32(kBases + 4 * 109) != 0, c.array_word != 0);
  }
}

TEST_F(ResourceLevelSectorsTest, ClearingSlotsStaysInsideTheTables) {
  for (uint32_t n : {0u, 1u, 2u, 99u}) {
    PlantU32(ArrayWord(4, n), 1);
    PlantU32(Element(n, 4) + 8, 1);
  }
  // The arguments are the first sector and the count, and a count of 0 clears nothing.
  level::ClearObjectDataSlots(1, 0);
  EXPECT_EQ(ReadU32(ArrayWord(4, 1)), 1u);
  level::ClearObjectDataSlots(1, 1);
  EXPECT_EQ(ReadU32(ArrayWord(4, 1)), 0u);
  EXPECT_EQ(ReadU32(Element(1, 4) + 8), 0u);
  EXPECT_EQ(ReadU32(ArrayWord(4, 2)), 1u);
  // Without the bound the clearing would leave element 4's array: 104 words from its start lies
  // element 3's word for sector 0.
  level::ClearObjectDataSlots(99, 1000);  // up to the last sector only
  EXPECT_EQ(ReadU32(ArrayWord(4, 99)), 0u);
  EXPECT_EQ(ReadU32(ArrayWord(4, 0)), 1u);
}

}  // namespace
