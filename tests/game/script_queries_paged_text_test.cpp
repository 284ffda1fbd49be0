// The paged text file built-in (function table 377 to 379) on files in a temporary game data
// folder, run from assembled nodes through the function table. Globals at literal addresses: the
// header 0x82C7F860 (+0 section count, +4..+16 header values 1 to 4, +20 the row table), the row
// count 0x82B3CB00, the path buffer 0x82C7F760 (256 bytes); image data: the file name 0x82015014
// and the open mode 0x82010D28.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/files/file_system.h>

#include "platform/files_temp_tree.h"
#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kValue;

constexpr uint32_t kFuncPagedTextFile = 0x82256A68;
constexpr uint32_t kHeader = 0x82C7F860;
constexpr uint32_t kRowCount = 0x82B3CB00;
constexpr uint32_t kPath = 0x82C7F760;
constexpr uint32_t kDataPath = 0x82944000;
// The localized texts lie in the loaded game data, outside the image.
constexpr uint32_t kTexts = 0x48000000;
constexpr uint32_t kTextD = kTexts + 0x400;      // localized text 5: 40 characters of room
constexpr uint32_t kSmallText = kTexts + 0x500;  // localized text 6: "abc"
constexpr uint32_t kHeap = 0x82A00000;
constexpr uint32_t kHeapSize = 0x100000;
constexpr uint8_t kGuard = 0xA5;
constexpr uint16_t kTextDoesNotFit = 92;

// Header 2, 3, 20, 1: T = 2 x (3 + 1 + 1) + 1 = 11 rows of width 20.
const std::string kDocument =
    "\\1 2\n\\2 3\n\\3 20\n\\4 1\n"
    "\\c1\nfirst section line\n"
    "\\c2\n\\p1\nline one\n\n\nthis line has twenty-five\n\\s2:12:30\n\\t4:entry text\n"
    "\\p2\npage two a\n\\p4\nlast\n"
    "\\c3\nthird\n"
    "....................\n";

class PagedTextTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    StartCheckingHeaps(4);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    Commit(kHeap, kHeapSize);
    std::vector<uint8_t> guard(kHeapSize, kGuard);
    PlantBytes(kHeap, guard);
    PlantString(kDataPath, "game:\\");
    PlantString(0x82015014, "pages.txt");
    PlantString(0x82010D28, "rb");
    Commit(kTexts, 0x1000);
    PlantString(kTextD, std::string(40, 'x'));
    PlantString(kSmallText, "abc");
    PlantU8(kSmallText + 4, 'Z');
    RegisterDouble<uint32_t()>(0x82226B10, [] { return kDataPath; });
    RegisterDouble<int32_t(uint32_t)>(0x82101CB0, [](uint32_t t) { return vdk::crt::Atoi(t); });
    RegisterDouble<uint32_t(uint32_t)>(0x82133348, [](uint32_t id) {
      return id == 5 ? kTextD : (id == 6 ? kSmallText : (id == 7 ? kForgedHandlerSlot : 0u));
    });
    RegisterDouble<uint8_t()>(0x82189028, [] { return uint8_t{1}; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t second) {
      allocations_.push_back({size, second});
      if (fail_allocations_) return 0u;
      const uint32_t block = next_block_;
      next_block_ += (size + 0x100 + 15) & ~15u;  // guard bytes after each block
      return block;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t ref, uint32_t) {
      frees_.push_back(ReadU32(ref));
      PlantU32(ref, 0);
    });
  }
  void TearDown() override {
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    BuiltinCallTest::TearDown();
  }
  void Write(const std::string& content) { tree_.Write("game/pages.txt", content); }

  int32_t Scan() {
    EXPECT_EQ(CallFunction(377, kFuncPagedTextFile, {}), AfterArgs(0));
    EXPECT_EQ(ReadU32(kValue + 12), 7u);
    return static_cast<int32_t>(ReadU32(kValue));
  }
  int32_t Load(int32_t section, int32_t entry, int32_t text) {
    EXPECT_EQ(CallFunction(378, kFuncPagedTextFile, {IntArg(section), IntArg(entry), IntArg(text)}),
              AfterArgs(3));
    EXPECT_EQ(ReadU32(kValue + 12), 7u);
    return static_cast<int32_t>(ReadU32(kValue));
  }
  int32_t Query(int32_t page, int32_t entry, int32_t line, int32_t text) {
    EXPECT_EQ(CallFunction(379, kFuncPagedTextFile,
                           {IntArg(page), IntArg(entry), IntArg(line), IntArg(text)}),
              AfterArgs(4));
    EXPECT_EQ(ReadU32(kValue + 12), 7u);
    return static_cast<int32_t>(ReadU32(kValue));
  }
  uint32_t Table() { return ReadU32(kHeader + 20); }
  std::string Row(uint32_t r) { return ReadString(ReadU32(Table() + 4 * r)); }
  // Whether every byte from the address up to the next block is still the guard.
  bool GuardIntact(uint32_t from, uint32_t count) {
    for (uint32_t a = from; a < from + count; ++a) {
      if (ReadU8(a) != kGuard) return false;
    }
    return true;
  }

  tavo::test::TempTree tree_;
  std::vector<std::pair<uint32_t, uint32_t>> allocations_;
  std::vector<uint32_t> frees_;
  uint32_t next_block_ = kHeap;
  bool fail_allocations_ = false;
};

TEST_F(PagedTextTest, TheScanReadsTheHeaderCountsSectionsAndAllocatesTheRows) {
  Write(kDocument + "\\c9\n");  // within the last 10 bytes: not seen
  EXPECT_EQ(Scan(), 3);
  EXPECT_EQ(ReadU32(kHeader), 3u);
  EXPECT_EQ(ReadU32(kHeader + 4), 2u);
  EXPECT_EQ(ReadU32(kHeader + 8), 3u);
  EXPECT_EQ(ReadU32(kHeader + 12), 20u);
  EXPECT_EQ(ReadU32(kHeader + 16), 1u);
  EXPECT_EQ(ReadU32(kRowCount), 11u);
  EXPECT_EQ(ReadString(kPath), "game:\\pages.txt");
  ASSERT_NE(Table(), 0u);
  // Eleven rows of 21 bytes that do not overlap, all from the second channel.
  std::vector<uint32_t> rows;
  for (uint32_t r = 0; r < 11; ++r)
    rows.push_back(ReadU32(Table() + 4 * r));
  std::sort(rows.begin(), rows.end());
  for (uint32_t r = 0; r + 1 < rows.size(); ++r)
    EXPECT_GE(rows[r + 1] - rows[r], 21u);
  for (const auto& a : allocations_)
    EXPECT_EQ(a.second, 1u);
}

// The scan looks at every byte of a block but its last 10, and the next block starts 10 bytes
// before the end of the one before: a marker is counted once wherever it lies, except within the
// last 10 bytes of the file. Header values are taken in the order 1, 2, 3, 4 only.
TEST_F(PagedTextTest, TheScanSeesEachMarkerOnceUpToTenBytesBeforeTheEnd) {
  const struct {
    std::string file;
    int32_t sections;
  } cases[] = {
      {std::string(20, 'x') + "\\c1" + std::string(8, 'y'), 1},  // 11 bytes before the end
      {std::string(20, 'x') + "\\c1" + std::string(7, 'y'), 0},  // 10 bytes before the end
      {std::string(85, 'x') + "\\c1" + std::string(60, 'y'), 1},
      {std::string(88, 'x') + "\\c1\\c2" + std::string(60, 'y'), 2},  // at 88 and 91
      {std::string(89, 'x') + "\\c1" + std::string(60, 'y'), 1},  // the last byte scanned
      {std::string(90, 'x') + "\\c1" + std::string(60, 'y'), 1},  // the first byte read again
      {std::string(7, 'x'), 0},
  };
  for (const auto& c : cases) {
    Write(c.file);
    EXPECT_EQ(Scan(), c.sections) << c.file.size();
  }
  std::string many;
  for (int k = 0; k < 40; ++k)
    many += "\\c" + std::to_string(k) + std::string(static_cast<size_t>(k % 13), '-') + "\n";
  Write(many + std::string(10, '.'));
  EXPECT_EQ(Scan(), 40);
  PlantU32(kHeader + 16, 77);
  Write("\\2 5\n\\1 3\n\\3 9\n\\2 4\n\\3 6\n" + std::string(20, '.'));
  Scan();
  EXPECT_EQ(ReadU32(kHeader + 4), 3u);
  EXPECT_EQ(ReadU32(kHeader + 8), 4u);
  EXPECT_EQ(ReadU32(kHeader + 12), 6u);
  EXPECT_EQ(ReadU32(kHeader + 16), 77u) << "a header value the file does not set is kept";
  // Values past the fourth are not stored: not over the row table, not past the header.
  PlantU32(kHeader + 24, 0x5A5A5A5A);
  PlantU32(kHeader + 28, 0x5A5A5A5A);
  Write("\\1 1\n\\2 1\n\\3 4\n\\4 0\n\\5 9\n\\6 9\n\\7 9\n\\c1\nline\n" +
        std::string(20, '.'));
  EXPECT_EQ(Scan(), 1);
  EXPECT_EQ(ReadU32(kHeader + 24), 0x5A5A5A5Au);
  EXPECT_EQ(ReadU32(kHeader + 28), 0x5A5A5A5Au);
  EXPECT_EQ(Load(1, 0, 5), 0);
  EXPECT_EQ(Row(0), "line");
}

TEST_F(PagedTextTest, ASectionLoadsIntoRowsOfTheWidthAndItsPagesAndEntriesAreRead) {
  Write(kDocument);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Load(2, 4, 5), 2) << "pages 1, 2 and 4: the numbering stops at the gap";
  EXPECT_EQ(ReadString(kTextD), "entry text");
  const std::vector<std::string> rows = {
      "\\p1", "line one", "this line has twenty", "\\s2:12:30", "\\t4:entry text",
      "\\p2", "page two a", "\\p4", "last", "", ""};
  for (uint32_t r = 0; r < 11; ++r)
    EXPECT_EQ(Row(r), rows[r]) << r;
  // Each text written over is a fresh one of 40 characters: a text's room is its length.
  const std::string fresh(40, 'x');
  const struct {
    int32_t page, entry, line, count;
    std::string text;
  } queries[] = {
      {1, 2, 0, 2, "30"},  // the text after the last colon of s entry 2
      {1, 2, 2, 2, "this line has twenty"},
      {4, 0, 1, 3, "last"},  // the empty rows after the last page count
      {1, 0, 5, 2, fresh},   // no such line: nothing copied
      {3, 0, 1, 0, fresh},   // no such page
  };
  for (const auto& q : queries) {
    PlantString(kTextD, fresh);
    EXPECT_EQ(Query(q.page, q.entry, q.line, 5), q.count) << q.page << " " << q.line;
    EXPECT_EQ(ReadString(kTextD), q.text) << q.page << " " << q.line;
  }
  EXPECT_EQ(Load(7, 4, 5), 0) << "a section not in the file leaves the rows empty";
  for (uint32_t r = 0; r < 11; ++r)
    EXPECT_EQ(Row(r), "") << r;
  EXPECT_TRUE(errors().empty());
}

TEST_F(PagedTextTest, ArgumentsAreNumbersAndAnotherIndexDoesNothing) {
  Write(kDocument);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(CallFunction(378, kFuncPagedTextFile, {FloatArg(2.9f), FloatArg(4.5f), IntArg(5)}),
            AfterArgs(3));
  EXPECT_EQ(ReadU32(kValue), 2u);
  EXPECT_EQ(ReadString(kTextD), "entry text");
  PlantU32(kValue, 55);
  EXPECT_EQ(CallFunction(380, kFuncPagedTextFile, {IntArg(1), IntArg(2)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kValue), 55u);
}

// Rows past T and past W are dropped; nothing is written past the table's block.
TEST_F(PagedTextTest, LinesPastTheRowCountAndTheWidthAreDropped) {
  std::string document = "\\1 1\n\\2 1\n\\3 4\n\\4 0\n\\c1\n";  // T = 1 x (1 + 0 + 1) + 0 = 2
  for (int k = 0; k < 30; ++k)
    document += "line" + std::to_string(k) + "abcdefgh\n";
  document += std::string(20, '.') + "\n";
  Write(document);
  ASSERT_EQ(Scan(), 1);
  ASSERT_EQ(ReadU32(kRowCount), 2u);
  ASSERT_EQ(allocations_.size(), 1u);
  const uint32_t end = Table() + allocations_[0].first;
  EXPECT_EQ(Load(1, 0, 5), 0);
  EXPECT_EQ(Row(0), "line");
  EXPECT_EQ(Row(1), "line");
  EXPECT_TRUE(GuardIntact(end, 0x100));
}

TEST_F(PagedTextTest, TextsAreCopiedWithinTheRoomOfTheLocalizedText) {
  Write(kDocument);
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Load(2, 4, 6), 2);
  EXPECT_EQ(ReadString(kSmallText), "ent");
  EXPECT_EQ(ReadU8(kSmallText + 4), 'Z');
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kTextDoesNotFit}));
  EXPECT_EQ(Query(1, 0, 2, 6), 2);
  EXPECT_EQ(ReadString(kSmallText), "thi");
  EXPECT_EQ(ReadU8(kSmallText + 4), 'Z');
  EXPECT_EQ(Load(2, 4, 0), 2) << "a text id without a text";
}

// A text id whose look-up answers a place in the console image (here a procedure's handler
// slot) names no text to write: refused (script error 76), its bytes unchanged.
TEST_F(PagedTextTest, ALocalizedTextInTheImageIsNotWritten) {
  Write(kDocument);
  ASSERT_EQ(Scan(), 3);
  PlantHandlerSlot();
  ExpectRefusedUnwritten(kForgedHandlerSlot, [&] { EXPECT_EQ(Load(2, 4, 7), 2); });
  ExpectRefusedUnwritten(kForgedHandlerSlot, [&] { EXPECT_EQ(Query(1, 0, 2, 7), 2); });
}

TEST_F(PagedTextTest, DimensionsBeyondTheBoundsOrAFailedAllocationMakeNoTable) {
  const struct {
    const char* header;
  } cases[] = {
      {"\\1 100000\n\\2 100000\n\\3 20\n\\4 0\n"},        // 4 x T past 32 bits
      {"\\1 1073741824\n\\2 0\n\\3 20\n\\4 0\n"},         // 4 x T wraps to 0
      {"\\1 2\n\\2 3\n\\3 -5\n\\4 1\n"},                  // a negative width
      {"\\1 2\n\\2 3\n\\3 2147483647\n\\4 1\n"},          // W + 1 wraps
      {"\\1 -2\n\\2 3\n\\3 20\n\\4 1\n"},                 // a negative count
  };
  for (const auto& c : cases) {
    allocations_.clear();
    Write(std::string(c.header) + "\\c1\nline\n" + std::string(20, '.'));
    EXPECT_EQ(Scan(), 1) << c.header;
    EXPECT_TRUE(allocations_.empty()) << c.header;
    EXPECT_EQ(ReadU32(kRowCount), 0u) << c.header;
    EXPECT_EQ(Table(), 0u) << c.header;
    EXPECT_EQ(Load(1, 0, 5), 0) << c.header;
    EXPECT_EQ(Query(1, 0, 1, 5), 0) << c.header;
  }
  fail_allocations_ = true;
  Write(kDocument);
  EXPECT_EQ(Scan(), 3);
  EXPECT_EQ(ReadU32(kRowCount), 0u);
  EXPECT_EQ(Load(2, 4, 5), 0);
  EXPECT_EQ(ReadString(kTextD), std::string(40, 'x'));
}

TEST_F(PagedTextTest, ASecondScanReleasesTheFirstTable) {
  Write(kDocument);
  ASSERT_EQ(Scan(), 3);
  const uint32_t first = Table();
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(frees_, (std::vector<uint32_t>{first}));
  EXPECT_NE(Table(), first);
  EXPECT_EQ(Load(2, 4, 5), 2);
}

TEST_F(PagedTextTest, AFileThatIsMissingOrWhosePathDoesNotFitReadsAsEmpty) {
  // Missing: the header keeps its values, no section, no text.
  PlantU32(kHeader + 4, 1);
  PlantU32(kHeader + 8, 1);
  PlantU32(kHeader + 12, 8);
  PlantU32(kHeader + 16, 0);
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(ReadU32(kRowCount), 2u);
  EXPECT_EQ(Load(1, 0, 5), 0);
  EXPECT_EQ(ReadString(kTextD), std::string(40, 'x'));
  // A data path that leaves no room for the name: not joined past the buffer (the header
  // follows it), not opened.
  Write(kDocument);
  PlantString(kDataPath, std::string(250, 'd'));
  PlantU8(kPath + 255, 0x5A);
  EXPECT_EQ(Scan(), 0);
  EXPECT_EQ(ReadU32(kHeader + 12), 8u);
  EXPECT_EQ(ReadU8(kPath + 255), 0x5A);
}

// A section marker right after a failed match, within three bytes of the block the search went
// back to: it is checked where it lies and the load goes on.
TEST_F(PagedTextTest, AMarkerAtTheStartOfTheBlockReadAgainIsCheckedInPlace) {
  Write("\\1 1\n\\2 1\n\\3 10\n\\4 0\nxx\\c5\\c7\nseven\n\\c8\n" + std::string(20, '.'));
  ASSERT_EQ(Scan(), 3);
  EXPECT_EQ(Load(7, 0, 5), 0);
  EXPECT_EQ(Row(0), "seven");
  EXPECT_EQ(Load(5, 0, 5), 0);
  EXPECT_EQ(Row(0), "") << "section 5 is empty: the next marker follows at once";
}

}  // namespace
