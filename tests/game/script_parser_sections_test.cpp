// Section records: full names, the record's fields, lookups by full name and line, the close
// walk back to the innermost section of the depth, and the bound on full names.
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "script/parser/lines/analysis.h"
#include "script/parser/sections/file_sections.h"
#include "script_parser_lines_fixture.h"

namespace tavo::script::parser::test {
namespace {

// SectionRecord.
constexpr uint32_t kRecordSize = 287;
constexpr uint32_t kRecordSlot = 0;
constexpr uint32_t kRecordFullName = 5;
constexpr uint32_t kRecordType = 9;
constexpr uint32_t kRecordQualifier = 13;
constexpr uint32_t kRecordHeader = 17;
constexpr uint32_t kRecordArguments = 49;
constexpr uint32_t kRecordStartLine = 249;
constexpr uint32_t kRecordStartPosition = 253;
constexpr uint32_t kRecordStartDepth = 257;
constexpr uint32_t kRecordEndLine = 261;
constexpr uint32_t kRecordFlags = 273;
constexpr uint32_t kRecordParent = 275;
constexpr uint32_t kRecordNodeIndex = 279;
constexpr uint32_t kRecordEntryLink = 283;

class SectionRecordsTest : public LineReaderTest {
 protected:
  void ReadLines(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(Guarded([&] { ReadNextLine(vdk::GuestPtr<ParseLevel>(level_)); }));
    }
  }
  uint32_t Record(uint32_t index) const {
    return ReadU32(ReadU32(file_ + kFileSections) + 8 * index);
  }
  uint32_t Find(std::string_view name, uint32_t line, uint32_t skip) {
    return FindSectionRecord(vdk::GuestPtr<ScriptFile>(file_), Str(name), line, skip).address();
  }
};

TEST_F(SectionRecordsTest, RecordsHoldTheOpeningLineAndTheFileFlags) {
  UseScript("a.txt", "{Door:Front [ab] (1, 0)\n{Knob\n}\n}\n");
  PlantU16(file_ + kFileFlags, 6);
  ReadLines(2);
  ASSERT_EQ(ReadU32(file_ + kFileSections + 4), 2u);
  const uint32_t door = Record(0);
  const uint32_t knob = Record(1);
  EXPECT_EQ(ReadU32(door + kRecordSlot), 0u);
  EXPECT_EQ(ReadU32(knob + kRecordSlot), 1u);
  EXPECT_EQ(ReadString(ReadU32(door + kRecordFullName), 256), "a.txt^Door:Front");
  EXPECT_EQ(ReadString(ReadU32(door + kRecordType), 256), "Door");
  EXPECT_EQ(ReadString(ReadU32(door + kRecordQualifier), 256), "Front");
  EXPECT_EQ(ReadBytes(door + kRecordHeader, 4), (std::vector<uint8_t>{'a', 'b', 0, 0}));
  EXPECT_EQ(ReadBytes(door + kRecordArguments, 5), (std::vector<uint8_t>{'1', 0, '0', 0, 0}));
  EXPECT_EQ(ReadU32(door + kRecordStartLine), 1u);
  EXPECT_EQ(ReadU32(door + kRecordStartPosition), 24u);
  EXPECT_EQ(ReadU32(door + kRecordStartDepth), 1u);
  EXPECT_EQ(ReadU32(door + kRecordEndLine), 0u);
  EXPECT_EQ(ReadU16(door + kRecordFlags), 6u);
  EXPECT_EQ(ReadU32(door + kRecordParent), 0u);
  EXPECT_EQ(ReadU32(door + kRecordEntryLink), 0u);
  // Knob: no qualifier, so no copy and no colon; its parent is Door.
  EXPECT_EQ(ReadString(ReadU32(knob + kRecordFullName), 256), "a.txt^Door:Front^Knob");
  EXPECT_EQ(ReadU32(knob + kRecordQualifier), 0u);
  EXPECT_EQ(ReadU32(knob + kRecordParent), door);
  EXPECT_EQ(ReadU32(knob + kRecordStartDepth), 2u);
  EXPECT_EQ(ReadU32(knob + kRecordStartPosition), 30u);
  // Each record's node is in the bucket of its full name, at its node index.
  for (const uint32_t record : {door, knob}) {
    const uint32_t bucket = HashEntryName(ReadU32(record + kRecordFullName));
    const uint32_t list = file_ + kFileSectionBuckets + 12 * bucket;
    const uint32_t node = ReadU32(ReadU32(list) + 8 * ReadU32(record + kRecordNodeIndex));
    EXPECT_EQ(ReadU32(node + 8), record);
  }
}

TEST_F(SectionRecordsTest, ATopLevelSectionsNameStartsWithTheFileName) {
  UseScript("dir\\a.txt", "{Door\n}\n{Lamp:Red\n");
  ReadLines(3);
  EXPECT_EQ(ReadString(ReadU32(Record(0) + kRecordFullName), 256), "dir\\a.txt^Door");
  EXPECT_EQ(ReadString(ReadU32(Record(1) + kRecordFullName), 256), "dir\\a.txt^Lamp:Red");
  EXPECT_EQ(ReadU32(Record(1) + kRecordParent), 0u);
}

TEST_F(SectionRecordsTest, FindByNameLineAndSkip) {
  UseScript("a.txt", "{Door\n}\n{door\n}\n{Lamp\n}\n");
  ReadLines(6);
  const uint32_t first = Record(0);
  const uint32_t second = Record(1);
  EXPECT_EQ(Find("a.txt^Door", 0, 0), first);
  EXPECT_EQ(Find("A.TXT^DOOR", 0, 0), first);
  EXPECT_EQ(Find("a.txt^Door", 3, 0), second);
  EXPECT_EQ(Find("a.txt^Door", 1, 0), first);
  EXPECT_EQ(Find("a.txt^Door", 2, 0), 0u);
  EXPECT_EQ(Find("a.txt^Door", 0, 1), second);
  EXPECT_EQ(Find("a.txt^Door", 0, 2), 0u);
  // The skip passes over slots without looking at their records, whatever their line.
  EXPECT_EQ(Find("a.txt^Door", 3, 1), second);
  EXPECT_EQ(Find("a.txt^Door", 1, 1), 0u);
  EXPECT_EQ(Find("a.txt^Lamp", 0, 0), Record(2));
  EXPECT_EQ(Find("a.txt^Nothing", 0, 0), 0u);
}

// A lookup by line answers as the walk of the name's bucket does, whatever was found before it,
// after the bucket or the records were changed: "Fan" and "Net" hash to bucket 6, so Net's node
// is the bucket's second.
TEST_F(SectionRecordsTest, FindByLineFollowsTheBucketAfterItsSlotsOrRecordsChange) {
  UseScript("a.txt", "{Fan\n}\n{Net\n}\n");
  ReadLines(4);
  const uint32_t fan = Record(0);
  const uint32_t net = Record(1);
  const uint32_t slots = ReadU32(file_ + kFileSectionBuckets + 12 * 6);
  ASSERT_EQ(HashEntryName(Str("a.txt^Net")), 6u);
  ASSERT_EQ(ReadU32(net + kRecordNodeIndex), 1u);
  const uint32_t fan_node = ReadU32(slots);
  const uint32_t net_node = ReadU32(slots + 8);
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), net);
  // A slot in use without an item ends the walk before Net's node.
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  PlantU32(slots, 0);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  PlantU32(slots, fan_node);
  // A released slot is passed over.
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  PlantU32(slots + 12, 1);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  PlantU32(slots + 12, 2);
  // The node names another record.
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  PlantU32(net_node + 8, fan);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  PlantU32(net_node + 8, net);
  // The record's name or line no longer match.
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  PlantU8(ReadU32(net + kRecordFullName) + 7, 'u');
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  PlantU8(ReadU32(net + kRecordFullName) + 7, 'e');
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  PlantU32(net + kRecordStartLine, 5);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  EXPECT_EQ(Find("a.txt^Net", 5, 0), net);
  PlantU32(net + kRecordStartLine, 3);
  // The record found before was another file's.
  EXPECT_EQ(Find("a.txt^Fan", 1, 0), fan);
  UseScript("a.txt", "{Net\n}\n");
  ReadLines(2);
  EXPECT_EQ(Find("a.txt^Net", 3, 0), 0u);
  EXPECT_EQ(Find("a.txt^Net", 1, 0), Record(0));
}

TEST_F(SectionRecordsTest, ClosingFindsTheInnermostSectionOfTheDepth) {
  UseScript("a.txt", "{A\n{B\n{C\n}\n{D\n}\n}\n}\n");
  ReadLines(8);
  const struct {
    uint32_t index;
    uint32_t end_line;
  } expected[] = {{0, 8}, {1, 7}, {2, 4}, {3, 6}};
  for (const auto& e : expected) {
    EXPECT_EQ(ReadU32(Record(e.index) + kRecordEndLine), e.end_line) << e.index;
  }
  EXPECT_EQ(ReadU32(Record(3) + kRecordParent), Record(1));
}

// The full name is bounded by the level's 201-byte sectionName: a nesting whose name would not fit
// is refused.
TEST_F(SectionRecordsTest, FullNamesThatDoNotFitAreRefused) {
  const std::string w(90, 'w');
  // a.txt^ + 90 + ^ + 90 = 187 characters: fits; one more level does not.
  UseScript("a.txt", "{" + w + "\n{" + w + "\n{" + w + "\n");
  ReadLines(2);
  EXPECT_EQ(SectionName(), "a.txt^" + w + "^" + w);
  errors_.clear();
  EXPECT_FALSE(Guarded([&] { ReadNextLine(vdk::GuestPtr<ParseLevel>(level_)); }));
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].code, 44u);
  EXPECT_EQ(ReadU32(file_ + kFileSections + 4), 2u);
  // Exactly 200 characters fit.
  UseScript("b.txt", "{" + std::string(149, 'x') + ":" + std::string(44, 'q') + "\n");
  ReadLines(1);
  EXPECT_EQ(SectionName().size(), 200u);
  UseScript("b.txt", "{" + std::string(144, 'x') + ":" + std::string(50, 'q') + "\n");
  EXPECT_FALSE(Guarded([&] { ReadNextLine(vdk::GuestPtr<ParseLevel>(level_)); }));
  EXPECT_EQ(errors_.back().code, 44u);
}

// The registration allocates the sections' slot array, the record, the bucket's slot array, the
// node and the full name, type and qualifier texts, in that order. A failure at any of them
// raises error 18, puts the record block back, and leaves no listed record with undefined texts.
TEST_F(SectionRecordsTest, AFailedAllocationLeavesTheTablesReadable) {
  for (uint32_t nth = 1; nth <= 8; ++nth) {
    SCOPED_TRACE(nth);
    UseScript("a.txt", "{Door:Front\n");
    PlantU8(file_ + kFileBlock, 3);
    errors_.clear();
    FailAllocation(nth);
    const bool ok = Guarded([&] { ReadNextLine(vdk::GuestPtr<ParseLevel>(level_)); });
    FailAllocation(0);
    EXPECT_EQ(ok, nth == 8);
    EXPECT_EQ(RaisedCodes(), nth == 8 ? std::vector<uint32_t>{} : std::vector<uint32_t>{18});
    EXPECT_EQ(GetRecordMemoryBlock(), 0u);
    const uint32_t found = Find("a.txt^Door:Front", 0, 0);
    EXPECT_EQ(found != 0, nth >= 6);
    if (found != 0) {
      EXPECT_EQ(ReadU8(found + 4), 3u);
      EXPECT_EQ(ReadU32(found + kRecordStartLine), 1u);
      EXPECT_EQ(ReadU32(found + kRecordQualifier) != 0, nth == 8);
    }
  }
}

}  // namespace
}  // namespace tavo::script::parser::test
