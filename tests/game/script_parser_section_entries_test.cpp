// The section entry table: creation from a parse level, lookups by name and line, deletion with
// the clearing of entry links, per-block release, compaction and allocation failures.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/files/script_files.h"
#include "script/parser/sections/entry_table.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// Slot list headers (slots, count, capacity) and the fifty buckets, placed by the port.
constexpr uint32_t kEntryList = 0x82CBA010;
constexpr uint32_t kEntryBuckets = 0x82CBA020;
// A SectionEntry: slot index +0, block +4, fullName +5, typeText +206, qualifier +356,
// headerField +506 (32), arguments +538 (200), values +738 (5 doubles), nodeIndex +778, line
// +782, bucket +786.
constexpr uint32_t kEntryFullName = 5;
constexpr uint32_t kEntryType = 206;
constexpr uint32_t kEntryQualifier = 356;
constexpr uint32_t kEntryHeader = 506;
constexpr uint32_t kEntryArguments = 538;
constexpr uint32_t kEntryValues = 738;
constexpr uint32_t kEntryNodeIndex = 778;
constexpr uint32_t kEntryLine = 782;
constexpr uint32_t kEntryBucket = 786;
constexpr uint32_t kEntrySize = 790;
// A ParseLevel's line parts: sectionName +6, lineWord +207, lineQualifier +357, lineHeader +507,
// lineArguments +539; lineNumber +1472.
constexpr uint32_t kLevelSize = 1624;
// A ScriptFile's sectionBuckets (+2613); a SectionRecord's fullName (+5) and entryLink (+283).
constexpr uint32_t kFileSectionBuckets = 2613;
constexpr uint32_t kRecordSize = 287;

class SectionEntryTest : public ParserTest {
 protected:
  // A level opening the section name at line, with a header and arguments.
  uint32_t Level(std::string_view name, uint32_t line) {
    const uint32_t level = Scratch(kLevelSize);
    PlantString(level + 6, name);
    PlantString(level + 207, "Door");
    PlantString(level + 357, "Left");
    for (uint32_t i = 0; i < 32; ++i)
      PlantU8(level + 507 + i, static_cast<uint8_t>(0xA0 + i));
    for (uint32_t i = 0; i < 200; ++i)
      PlantU8(level + 539 + i, static_cast<uint8_t>(i));
    PlantU32(level + 1472, line);
    return level;
  }
  uint32_t Create(std::string_view name, uint32_t line) {
    const uint32_t level = Level(name, line);
    return CreateSectionEntry(vdk::GuestPtr<ParseLevel>(level), HashEntryName(Str(name))).address();
  }
  uint32_t Find(std::string_view name, uint32_t line) {
    return FindSectionEntry(Str(name), line, HashEntryName(Str(name))).address();
  }
  uint32_t ListCount() const { return ReadU32(kEntryList + 4); }
  uint32_t ListCapacity() const { return ReadU32(kEntryList + 8); }
  uint32_t ListItem(uint32_t i) const { return ReadU32(ReadU32(kEntryList) + 8 * i); }
  uint32_t ListState(uint32_t i) const { return ReadU32(ReadU32(kEntryList) + 8 * i + 4); }
  static uint32_t Bucket(uint32_t b) { return kEntryBuckets + 12 * b; }
  uint32_t NodeAt(uint32_t b, uint32_t i) const { return ReadU32(ReadU32(Bucket(b)) + 8 * i); }
  // Every entry's node is where the entry says, points back to it and carries its slot index.
  void ExpectNodesInStep() const {
    for (uint32_t i = 0; i < ListCount(); ++i) {
      const uint32_t entry = ListItem(i);
      if (entry == 0) continue;
      const uint32_t b = ReadU32(entry + kEntryBucket);
      const uint32_t n = ReadU32(entry + kEntryNodeIndex);
      ASSERT_LT(b, 50u);
      ASSERT_LT(n, ReadU32(Bucket(b) + 4));
      const uint32_t node = NodeAt(b, n);
      EXPECT_EQ(ReadU32(node + 8), entry) << "entry of slot " << i;
      EXPECT_EQ(ReadU32(node), n);
    }
  }
  // A section record of name linking to entry, hashed into the file's section buckets.
  uint32_t AddRecord(uint32_t file, std::string_view name, uint32_t entry) {
    const uint32_t record = Scratch(kRecordSize);
    PlantU32(record + 5, Str(name));
    PlantU32(record + 283, entry);
    const uint32_t out = Scratch(4);
    AddBucketNode(HashEntryName(Str(name)), vdk::GuestPtr<BucketArray>(file + kFileSectionBuckets),
                  record, vdk::GuestPtr<vdk::be_u32>(out));
    return record;
  }
  void ReleaseBlocksTwoToFive(bool set_up);
};

TEST_F(SectionEntryTest, ACreatedEntryCopiesTheLevelsSectionHeader) {
  const uint32_t bucket = HashEntryName(Str("Top^Door:Left"));
  const uint32_t entry = Create("Top^Door:Left", 12);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(ListCount(), 1u);
  EXPECT_EQ(ListCapacity(), 100u);
  EXPECT_EQ(ListItem(0), entry);
  EXPECT_EQ(ListState(0), 2u);
  EXPECT_EQ(ReadU32(entry), 0u);
  EXPECT_EQ(ReadU8(entry + 4), 0);
  EXPECT_EQ(ReadString(entry + kEntryFullName, 201), "Top^Door:Left");
  EXPECT_EQ(ReadString(entry + kEntryType, 150), "Door");
  EXPECT_EQ(ReadString(entry + kEntryQualifier, 150), "Left");
  for (uint32_t i = 0; i < 32; ++i)
    ASSERT_EQ(ReadU8(entry + kEntryHeader + i), 0xA0 + i);
  for (uint32_t i = 0; i < 200; ++i)
    ASSERT_EQ(ReadU8(entry + kEntryArguments + i), i);
  for (uint32_t v = 0; v < 5; ++v)
    EXPECT_EQ(ReadU64(entry + kEntryValues + 8 * v), 0u);
  EXPECT_EQ(ReadU32(entry + kEntryLine), 12u);
  EXPECT_EQ(ReadU32(entry + kEntryBucket), bucket);
  EXPECT_EQ(ReadU32(entry + kEntryNodeIndex), 0u);
  EXPECT_EQ(ReadU32(Bucket(bucket) + 4), 1u);
  EXPECT_EQ(ReadU32(NodeAt(bucket, 0) + 8), entry);
  static_assert(kEntrySize == 790);
}

// Texts of the level that fill their whole field without a terminator are cut to the entry's
// field and terminated: the copy never runs into the neighbouring fields.
TEST_F(SectionEntryTest, UnterminatedLevelTextsAreCutToTheirFields) {
  const uint32_t level = Level("x", 1);
  const auto fill = [&](uint32_t at, uint32_t size, uint8_t c) {
    PlantBytes(at, std::vector<uint8_t>(size, c));
  };
  fill(level + 6, 201, 'n');  // each runs into the next field
  fill(level + 207, 150, 'w');
  fill(level + 357, 150, 'q');
  const uint32_t entry =
      CreateSectionEntry(vdk::GuestPtr<ParseLevel>(level), HashEntryName(Str("x"))).address();
  EXPECT_EQ(ReadString(entry + kEntryFullName, 201), std::string(200, 'n'));
  EXPECT_EQ(ReadString(entry + kEntryType, 150), std::string(149, 'w'));
  EXPECT_EQ(ReadString(entry + kEntryQualifier, 150), std::string(149, 'q'));
  EXPECT_EQ(ReadU8(entry + kEntryHeader), 0xA0);
}

TEST_F(SectionEntryTest, LookupsMatchTheNameIgnoringCaseAndTheLineWhenGiven) {
  const uint32_t first = Create("Top^Door", 5);
  const uint32_t second = Create("top^door", 9);
  const uint32_t accented = Create("caf\xE9", 3);
  const struct {
    const char* name;
    uint32_t line;
    uint32_t found;
  } cases[] = {
      {"Top^Door", 0, first},   {"TOP^DOOR", 0, first}, {"top^door", 9, second},
      {"Top^Door", 5, first},   {"Top^Door", 7, 0},     {"Top^Doo", 0, 0},
      {"CAF\xE9", 3, accented}, {"caf\xC9", 0, 0},      {"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.name, c.line), c.found) << c.name << " line " << c.line;
  }
  EXPECT_EQ(LookupSectionEntry(Str("TOP^door"), 9).address(), second);
  EXPECT_EQ(LookupSectionEntry(Str("nothing"), 0).address(), 0u);
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(SectionEntryTest, DeletingReleasesTheSlotsAndLowersTheCountAtTheTop) {
  const uint32_t a = Create("s", 1);
  const uint32_t b = Create("s", 2);
  const uint32_t c = Create("s", 3);
  const uint32_t bucket = ReadU32(a + kEntryBucket);
  DeleteSectionEntry(vdk::GuestPtr<SectionEntry>(c));  // the top slot
  EXPECT_EQ(ListCount(), 2u);
  EXPECT_EQ(ReadU32(Bucket(bucket) + 4), 2u);
  DeleteSectionEntry(vdk::GuestPtr<SectionEntry>(a));  // below the top
  EXPECT_EQ(ListCount(), 2u);
  EXPECT_EQ(ListState(0), 1u);
  EXPECT_EQ(ListItem(0), 0u);
  EXPECT_EQ(ReadU32(Bucket(bucket) + 4), 2u);
  EXPECT_EQ(Find("s", 0), b);
  EXPECT_EQ(Find("s", 1), 0u);
  DeleteSectionEntries(Str("s"), 0);
  EXPECT_EQ(Find("s", 0), 0u);
  EXPECT_EQ(ListCount(), 1u);  // slot 0 stays released below the former top
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SectionEntryTest, DeletionByPatternFollowsTheMatchMode) {
  const struct {
    const char* pattern;
    uint8_t mode;
    std::vector<std::string> left;
  } cases[] = {
      {"", 2, {"Top^A", "Top^B", "Other"}},
      {"top", 3, {"Top^A", "Top^B", "Other"}},
      {"TOP^a", 0, {"Top^B", "Other"}},
      {"top", 2, {"Top^B"}},
      {"", 1, {}},
  };
  Create("Top^A", 1);
  Create("Top^B", 2);
  Create("Other", 3);
  for (const auto& c : cases) {
    DeleteSectionEntries(Str(c.pattern), c.mode);
    std::vector<std::string> left;
    for (uint32_t i = 0; i < ListCount(); ++i) {
      if (ListState(i) == 2) left.push_back(ReadString(ListItem(i) + kEntryFullName, 201));
    }
    EXPECT_EQ(left, c.left) << "pattern \"" << c.pattern << "\" mode " << int{c.mode};
  }
}

TEST_F(SectionEntryTest, DeletingClearsTheEntryLinksOfThatNameInEveryFile) {
  const uint32_t entry = Create("Top^Door", 4);
  const uint32_t other_entry = Create("Top^Door", 8);
  const uint32_t file_a = CreateScriptFile(Str("a.txt"), HashEntryName(Str("a.txt"))).address();
  const uint32_t file_b = CreateScriptFile(Str("b.txt"), HashEntryName(Str("b.txt"))).address();
  const uint32_t in_a = AddRecord(file_a, "Top^Door", entry);
  const uint32_t elsewhere = AddRecord(file_a, "Top^Window", entry);
  const uint32_t in_b = AddRecord(file_b, "TOP^DOOR", other_entry);
  DeleteSectionEntry(vdk::GuestPtr<SectionEntry>(entry));
  EXPECT_EQ(ReadU32(in_a + 283), 0u);
  EXPECT_EQ(ReadU32(in_b + 283), 0u);  // the same name, linked to another entry
  EXPECT_EQ(ReadU32(elsewhere + 283), entry);
  EXPECT_EQ(Find("Top^Door", 0), other_entry);
}

// Entries in blocks 1, 3 and 7; a release of blocks 2 to 5 drops the one of block 3 (forgotten
// when block 3 has a pool, freed when it has none) and clears the links to it.
void SectionEntryTest::ReleaseBlocksTwoToFive(bool set_up) {
  if (set_up) SetUpBlocks({0, 0, 0, 8192, 0, 0, 0, 0, 0});
  SetRecordMemoryBlock(1);
  const uint32_t one = Create("e1", 1);
  SetRecordMemoryBlock(3);
  const uint32_t three = Create("e3", 1);
  SetRecordMemoryBlock(7);
  const uint32_t seven = Create("e7", 1);
  SetRecordMemoryBlock(0);
  EXPECT_EQ(ReadU8(three + 4), 3);
  const uint32_t file = CreateScriptFile(Str("f.txt"), HashEntryName(Str("f.txt"))).address();
  const uint32_t record = AddRecord(file, "E3", three);
  const uint32_t bucket3 = ReadU32(three + kEntryBucket);

  ReleaseSectionEntryBlocks(2, 5);
  EXPECT_EQ(ListCount(), 3u);
  EXPECT_EQ(ListState(0), 2u);
  EXPECT_EQ(ListState(1), 1u);
  EXPECT_EQ(ListItem(1), 0u);
  EXPECT_EQ(ListItem(2), seven);
  EXPECT_EQ(ReadU32(record + 283), 0u);
  EXPECT_EQ(ReadU32(Bucket(bucket3) + 4), 0u);  // its node was the bucket's only one
  EXPECT_EQ(Find("e1", 0), one);
  EXPECT_EQ(Find("e3", 0), 0u);
  EXPECT_EQ(Find("e7", 0), seven);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(SectionEntryTest, ReleasingBlocksForgetsTheEntriesOfABlockWithAPool) {
  ReleaseBlocksTwoToFive(true);
}

TEST_F(SectionEntryTest, ReleasingBlocksFreesTheEntriesOfABlockWithoutAPool) {
  ReleaseBlocksTwoToFive(false);
}

TEST_F(SectionEntryTest, CompactionClosesTheGapsAndKeepsNodeIndicesInStep) {
  uint32_t entries[5];
  for (uint32_t i = 0; i < 5; ++i)
    entries[i] = Create("s", i + 1);  // one bucket, nodes 0..4
  Create("t", 9);
  const uint32_t bucket = ReadU32(entries[0] + kEntryBucket);
  DeleteSectionEntry(vdk::GuestPtr<SectionEntry>(entries[0]));
  DeleteSectionEntry(vdk::GuestPtr<SectionEntry>(entries[2]));
  CompactSectionEntryTable();
  // The list: slot 2 takes the top (t), slot 0 then the new top (line 5).
  EXPECT_EQ(ListCount(), 4u);
  EXPECT_EQ(ListCapacity(), 4u);
  EXPECT_EQ(ReadU32(entries[4]), 0u);
  EXPECT_EQ(ReadU32(entries[1]), 1u);
  EXPECT_EQ(ReadU32(entries[3]), 3u);
  // The bucket: node 2 takes node 4 (line 5), node 0 then node 3 (line 4).
  EXPECT_EQ(ReadU32(Bucket(bucket) + 4), 3u);
  EXPECT_EQ(ReadU32(Bucket(bucket) + 8), 3u);
  EXPECT_EQ(ReadU32(entries[3] + kEntryNodeIndex), 0u);
  EXPECT_EQ(ReadU32(entries[1] + kEntryNodeIndex), 1u);
  EXPECT_EQ(ReadU32(entries[4] + kEntryNodeIndex), 2u);
  ExpectNodesInStep();
  for (uint32_t line : {2u, 4u, 5u})
    EXPECT_NE(Find("s", line), 0u) << line;

  // Without gaps the order stays and the array is cut to the count; the next creation grows it
  // again by 100.
  CompactSectionEntryTable();
  EXPECT_EQ(ListCapacity(), 4u);
  Create("u", 1);
  EXPECT_EQ(ListCapacity(), 104u);
  ExpectNodesInStep();

  DeleteSectionEntries(Str(""), 1);
  CompactSectionEntryTable();
  EXPECT_EQ(ReadU32(kEntryList), 0u);
  EXPECT_EQ(ListCount(), 0u);
  EXPECT_EQ(ListCapacity(), 0u);
  EXPECT_EQ(ReadU32(Bucket(bucket)), 0u);
}

// Every allocation of a creation fails in turn (until a creation succeeds): each failure raises
// error 18 and leaves no entry, no node and no slot that a walk could take for one.
TEST_F(SectionEntryTest, AFailedAllocationLeavesTheTableConsistent) {
  const uint32_t keep = Create("keep", 1);
  uint32_t failures = 0;
  for (uint32_t n = 1; n <= 10; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    errors_.clear();
    const std::string name = "new" + std::to_string(n);
    const uint32_t level = Level(name, 2);
    const uint32_t bucket = HashEntryName(Str(name));
    FailAllocation(n);
    const uint32_t made = RunRecoverable(
        0u, [&] { return CreateSectionEntry(vdk::GuestPtr<ParseLevel>(level), bucket).address(); });
    FailAllocation(0);
    ExpectNodesInStep();
    for (uint32_t i = 0; i < ListCount(); ++i) {
      EXPECT_TRUE(ListState(i) == 1 || (ListState(i) == 2 && ListItem(i) != 0)) << "slot " << i;
    }
    for (uint32_t i = 0; i < ReadU32(Bucket(bucket) + 4); ++i) {
      EXPECT_TRUE(ReadU32(ReadU32(Bucket(bucket)) + 8 * i + 4) == 1 || NodeAt(bucket, i) != 0);
    }
    EXPECT_EQ(Find("keep", 1), keep);
    if (made != 0) break;
    ++failures;
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
    EXPECT_EQ(Find(name, 0), 0u);
  }
  EXPECT_GE(failures, 2u);  // at least the entry and its node
  CompactSectionEntryTable();
  ExpectNodesInStep();
}

}  // namespace
}  // namespace tavo::script::parser::test
