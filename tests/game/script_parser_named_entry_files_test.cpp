// Named-entry files: saving a table (its byte layout, the callback, no file for an empty table,
// an unopenable file), loading one back, and damaged files: zero and overlong lengths, cut
// records, bucket numbers past the buckets and names without their terminator.
#include <cstdint>
#include <string>
#include <vector>

#include "script/parser/named/entries.h"
#include "script_parser_named_entry_checks.h"

namespace tavo::script::parser::test {
namespace {

constexpr uint32_t kCallback = kTestFunctionBase;

std::string Word(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// One record of a named-entry file: the length word, the stored name bytes (with whatever
// terminator the case gives them) and the 52-byte entry part.
struct FileRecord {
  std::string stored_name;  // the L bytes as stored
  uint32_t value = 0;
  uint32_t name_bucket = 0;
  uint32_t value_bucket = kNoBucket;
  uint32_t value_hashed = 0;
  uint32_t value_node = 0;
  uint32_t extra[4] = {0, 0, 0, 0};
  uint8_t block = 0;

  std::string Bytes() const {
    std::string out = Word(static_cast<uint32_t>(stored_name.size())) + stored_name;
    out += Word(9) + std::string(1, static_cast<char>(block)) + std::string(3, '\0') + Word(0);
    out += Word(value) + Word(name_bucket) + Word(7) + Word(value_bucket) + Word(value_node);
    out += Word(value_hashed);
    for (uint32_t e : extra)
      out += Word(e);
    return out;
  }
};

// A well-formed record: the name with its zero, the name bucket its hash.
FileRecord Named(std::string name, uint32_t name_bucket, uint32_t value, uint32_t value_bucket,
                 uint32_t hashed) {
  FileRecord r;
  r.stored_name = name + std::string(1, '\0');
  r.name_bucket = name_bucket;
  r.value = value;
  r.value_bucket = value_bucket;
  r.value_hashed = hashed;
  return r;
}

class ParserNamedEntryFilesTest : public NamedEntryTableTest {
 protected:
  void SetUp() override {
    NamedEntryTableTest::SetUp();
    RegisterDouble<void(uint32_t)>(kCallback, [this](uint32_t entry) {
      called_.push_back(EntryName(entry));
      if (bump_values_) PlantU32(entry + 12, ReadU32(entry + 12) + 1);
    });
  }

  uint32_t Path(std::string_view name) { return Str(UtilityPath(name)); }
  void Save(std::string_view file, uint32_t callback = 0) {
    if (callback == 0) {
      SaveNamedEntryTable(Path(file), table());
    } else {
      SaveNamedEntryTableWithCallback(Path(file), table(), callback);
    }
  }
  void Load(std::string_view file, uint32_t callback = 0) {
    if (callback == 0) {
      LoadNamedEntryTable(Path(file), table());
    } else {
      LoadNamedEntryTableWithCallback(Path(file), table(), callback);
    }
  }
  uint32_t Find(std::string_view name) { return FindNamedEntry(table(), Str(name)).address(); }
  void PlantRecords(std::string_view file, const std::vector<FileRecord>& records,
                    std::string tail = {}) {
    std::string bytes;
    for (const FileRecord& r : records)
      bytes += r.Bytes();
    PlantUtilityFile(file, bytes + tail);
  }
  std::vector<std::string> LiveNames() const {
    std::vector<std::string> names;
    for (uint32_t e : LiveEntries())
      names.push_back(EntryName(e));
    return names;
  }

  std::vector<std::string> called_;
  bool bump_values_ = false;
};

TEST_F(ParserNamedEntryFilesTest, SavingWritesEachEntryAsLengthNameAndRecord) {
  SetNamedEntryMemoryBlock(2);
  const uint32_t a = CreateNamedEntry(table(), Str("a"), 0x1234, 1).address();
  PlantU32(a + 36, 0xA1);
  PlantU32(a + 48, 0xA4);
  FindOrCreateNamedEntry(table(), Str("Gate"));
  Save("table.bin");
  EXPECT_EQ(ErrorCode(), 0u);
  const std::string expected =
      // "a": L 2, the name, slot 0, block 2, name field 0, value, name bucket 47 node 0, value
      // bucket 41 node 0, hashed, extras.
      Word(2) + std::string("a\0", 2) + Word(0) + std::string("\x02\0\0\0", 4) + Word(0) +
      Word(0x1234) + Word(47) + Word(0) + Word(41) + Word(0) + Word(1) + Word(0xA1) + Word(0) +
      Word(0) + Word(0xA4) +
      // "Gate": L 5, slot 1, name bucket 23 (the hash of its lowered letters), node 0.
      Word(5) + std::string("Gate\0", 5) + Word(1) + std::string("\x02\0\0\0", 4) + Word(0) +
      Word(0x12345678) + Word(23) + Word(0) + Word(kNoBucket);
  const std::string written = ReadUtilityFile("table.bin");
  ASSERT_EQ(written.size(), 2u * (4 + 52) + 2 + 5);
  EXPECT_EQ(written.substr(0, expected.size()), expected);
  // Gate's value node index has no meaning (written as it is), then valueHashed 0, the extras.
  EXPECT_EQ(written.substr(expected.size() + 4), Word(0) + std::string(16, '\0'));
}

TEST_F(ParserNamedEntryFilesTest, ATableWithoutEntriesWritesNoFile) {
  PlantUtilityFile("old.bin", "older contents");
  Save("old.bin");
  Save("none.bin");
  const uint32_t e = SetNamedEntryValue(table(), Str("x"), 1).address();
  DeleteNamedEntry(table(), vdk::GuestPtr<NamedEntry>(e));
  Save("old.bin");  // released slots only: compacted away, nothing written
  EXPECT_EQ(ReadUtilityFile("old.bin"), "older contents");
  EXPECT_FALSE(UtilityFileExists("none.bin"));
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(Count(Entries()), 0u);
}

TEST_F(ParserNamedEntryFilesTest, AFileThatCannotBeOpenedForWritingRaisesThirteen) {
  const uint32_t a = SetNamedEntryValue(table(), Str("a"), 1).address();
  const uint32_t b = SetNamedEntryValue(table(), Str("b"), 2).address();
  DeleteNamedEntry(table(), vdk::GuestPtr<NamedEntry>(a));
  SaveNamedEntryTable(Str("game:\\table.bin"), table());  // the data drive is read-only
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{13});
  EXPECT_NE(errors_[0].location.find("game:\\table.bin"), std::string::npos);
  EXPECT_EQ(errors_[0].context, "");
  EXPECT_EQ(RecoveryDepth(), -1);
  EXPECT_EQ(Count(Entries()), 1u) << "the table stays compacted";
  EXPECT_EQ(ReadU32(b), 0u);
}

TEST_F(ParserNamedEntryFilesTest, ATableSavedAndLoadedGivesTheSameEntries) {
  const uint32_t a = SetNamedEntryValue(table(), Str("Alpha"), 0x100).address();
  PlantU32(a + 40, 0xBEEF);
  FindOrCreateNamedEntry(table(), Str("Beta"));
  CreateNamedEntry(table(), Str("Gamma"), 0x300, 2);
  bump_values_ = true;
  Save("abc.bin", kCallback);  // the callback's change is written and stays
  EXPECT_EQ(called_, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(ReadU32(a + 12), 0x101u);
  const std::vector<uint8_t> saved_alpha = ReadBytes(a + 12, 40);

  const uint32_t second = Scratch(kTableSize);
  table_ = second;
  RegisterNamedEntryTable(table());
  bump_values_ = false;
  called_.clear();
  SetNamedEntryMemoryBlock(4);
  Load("abc.bin", kCallback);
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(called_, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  const uint32_t alpha = Find("alpha");
  // value, name bucket, (node), value bucket, (node), hashed and extras as saved.
  EXPECT_EQ(ReadU32(alpha + 12), 0x101u);
  EXPECT_EQ(ReadBytes(alpha + 16, 4),
            std::vector<uint8_t>(saved_alpha.begin() + 4, saved_alpha.begin() + 8));
  EXPECT_EQ(ReadU32(alpha + 24), ReadU32(a + 24));
  EXPECT_EQ(ReadU32(alpha + 32), 1u);
  EXPECT_EQ(ReadU32(alpha + 40), 0xBEEFu);
  EXPECT_EQ(ReadU8(alpha + 4), 4) << "recorded in the named-entry block it was allocated in";
  EXPECT_EQ(FindEntryByValue(table(), 0x101).address(), alpha);
  const uint32_t beta = Find("BETA");
  EXPECT_EQ(ReadU32(beta + 12), 0x12345679u);
  EXPECT_EQ(ReadU32(beta + 24), kNoBucket);
  EXPECT_EQ(ReadU32(Find("gamma") + 32), 2u);
  EXPECT_EQ(Problems(), "");

  // Again: every name is present, nothing is added and the callback is not called.
  called_.clear();
  Load("abc.bin", kCallback);
  EXPECT_TRUE(called_.empty());
  EXPECT_EQ(Count(Entries()), 3u);
}

TEST_F(ParserNamedEntryFilesTest, ReadingSkipsPresentNamesDuplicatesAndZeroLengths) {
  SetNamedEntryValue(table(), Str("OLD"), 5);
  PlantRecords(
      "mix.bin",
      {Named("old", 30, 1, 0, 1), Named("New", 42, 0x70, 7, 1), Named("NEW", 42, 0x80, 8, 1)},
      Word(0) + Word(0) + Named("Last", 11, 9, 7, 0).Bytes());
  Load("mix.bin", kCallback);
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(called_, (std::vector<std::string>{"New", "Last"}));
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"OLD", "New", "Last"}));
  const uint32_t n = Find("new");
  EXPECT_EQ(ReadU32(n + 16), 42u);
  EXPECT_EQ(ReadU32(n + 12), 0x70u);
  EXPECT_EQ(ReadU32(n + 24), 7u);
  EXPECT_EQ(Count(ValueBucket(7)), 1u);
  // The name bucket is the file's, not computed again (the hash of "last" is 40, so a lookup
  // does not find it); not value-hashed: in no value bucket whatever the file says.
  const uint32_t last = LiveEntries()[2];
  EXPECT_EQ(Find("last"), 0u);
  EXPECT_EQ(ReadU32(last + 16), 11u);
  EXPECT_EQ(ReadU32(last + 24), kNoBucket);
  EXPECT_EQ(Count(ValueBucket(7)), 1u);
  EXPECT_EQ(ReadU32(last + 32), 0u);
  EXPECT_EQ(Problems(), "");
  // The file's value bucket 7 and node 0 are New's: deleting Last leaves New's node alone.
  DeleteNamedEntry(table(), vdk::GuestPtr<NamedEntry>(last));
  EXPECT_EQ(FindEntryByValue(table(), 0x70).address(), n);
  EXPECT_EQ(Problems(), "");
}

// The name buckets are the names' hashes (one: 10, two: 12), so that the second reading finds them.
TEST_F(ParserNamedEntryFilesTest, ARecordOfAPresentNameLeavesNoBlockBehind) {
  PlantRecords("twice.bin", {Named("One", 10, 1, kNoBucket, 0), Named("Two", 12, 2, kNoBucket, 0)},
               "");
  Load("twice.bin");
  ASSERT_EQ(LiveNames(), (std::vector<std::string>{"One", "Two"}));
  const uint32_t blocks = vdk::heap::ProcessHeap()->Stats().live_blocks;
  // Both names are present: their copies are freed again, nothing is added.
  Load("twice.bin");
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, blocks);
}

TEST_F(ParserNamedEntryFilesTest, CutRecordsAndImpossibleLengthsAreDropped) {
  const std::string whole = Named("First", 1, 1, kNoBucket, 0).Bytes();
  const std::string cut = Named("Second", 2, 2, kNoBucket, 0).Bytes();
  const struct {
    const char* what;
    std::string tail;
  } cases[] = {
      {"cut in the entry part", cut.substr(0, cut.size() - 1)},
      {"cut in the name", cut.substr(0, 6)},
      {"cut in the length", cut.substr(0, 3)},
      {"a length past the end", Word(0xFFFFFFF0) + std::string(60, 'x')},
      {"a length of the rest without an entry part", Word(30) + std::string(60, 'x')},
  };
  for (const auto& c : cases) {
    ResetTableRegistry();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(table());
    errors_.clear();
    PlantUtilityFile("cut.bin", whole + c.tail);
    const uint64_t attempts = AllocationAttempts();
    Load("cut.bin");
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{}) << c.what;
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"First"}) << c.what;
    // First's name, record, the slot array and a bucket array with its node; no copy for the
    // impossible length.
    EXPECT_LE(AllocationAttempts() - attempts, 6u) << c.what;
    EXPECT_EQ(Problems(), "") << c.what;
  }
}

TEST_F(ParserNamedEntryFilesTest, DamagedRecordsAreRefusedWithTheEntriesBeforeThemKept) {
  FileRecord unterminated = Named("Name", 3, 1, kNoBucket, 0);
  unterminated.stored_name = "Name!";
  const struct {
    const char* what;
    FileRecord record;
    uint32_t code;
  } cases[] = {
      {"name bucket 50", Named("B", 50, 1, kNoBucket, 0), 56},
      {"name bucket 0xFFFFFFFF", Named("B", 0xFFFFFFFF, 1, kNoBucket, 0), 56},
      {"value bucket 50 of a value-hashed entry", Named("B", 3, 1, 50, 1), 56},
      {"value bucket 1000 of a value-hashed entry", Named("B", 3, 1, 1000, 1), 56},
      {"a name without its terminator", unterminated, 57},
  };
  for (const auto& c : cases) {
    ResetTableRegistry();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(table());
    errors_.clear();
    PlantRecords("bad.bin", {Named("Good", 4, 0x40, 4, 1), c.record, Named("After", 5, 2, 50, 0)});
    Load("bad.bin");
    ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{c.code}) << c.what;
    EXPECT_NE(errors_[0].location.find("z:\\bad.bin"), std::string::npos) << c.what;
    EXPECT_EQ(RecoveryDepth(), -1);
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"Good"}) << c.what;
    EXPECT_EQ(Problems(), "") << c.what;
  }
  // The file was closed: it can be replaced and read again.
  PlantRecords("bad.bin", {Named("Fresh", 6, 1, 50, 0)});
  Load("bad.bin");
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"Good", "Fresh"}));
  // A value bucket past the buckets is harmless on an entry that is not value-hashed.
  errors_.clear();
  PlantRecords("odd.bin", {Named("Odd", 29, 1, 1000, 0)});
  Load("odd.bin");
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(ReadU32(Find("odd") + 24), kNoBucket);
  DeleteNamedEntry(table(), FindNamedEntry(table(), Str("odd")));
  EXPECT_EQ(Problems(), "");
}

TEST_F(ParserNamedEntryFilesTest, LoadedEntriesAreReleasedWithTheBlockTheyWereAllocatedIn) {
  FileRecord written_in_7 = Named("Seven", 1, 1, kNoBucket, 0);
  written_in_7.block = 7;
  for (const bool set_up : {false, true}) {
    ResetTableRegistry();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(table());
    if (set_up) SetUpBlocks({0, 0, 0, 8192, 0, 0, 0, 0, 0});
    SetNamedEntryMemoryBlock(3);
    PlantRecords("blocks.bin", {written_in_7});
    Load("blocks.bin");
    SetNamedEntryMemoryBlock(0);
    ASSERT_EQ(LiveNames(), std::vector<std::string>{"Seven"}) << set_up;
    EXPECT_EQ(ReadU8(LiveEntries()[0] + 4), 3) << set_up;
    ReleaseMemoryBlocks(7, 7);  // the writer's block holds nothing of it
    EXPECT_EQ(LiveNames(), std::vector<std::string>{"Seven"}) << set_up;
    ReleaseMemoryBlocks(3, 3);  // freed one by one, or forgotten with the pool
    EXPECT_TRUE(LiveNames().empty()) << set_up;
    EXPECT_EQ(Count(Entries()), 0u) << set_up;
    EXPECT_EQ(Problems(), "") << set_up;
    EXPECT_TRUE(errors_.empty()) << set_up;
  }
}

TEST_F(ParserNamedEntryFilesTest, AMissingOrUnreadableFileLoadsNothingAndRaisesNothing) {
  Load("missing.bin");
  // A folder: opened or not, its reads fail without reaching an end of file; the load ends.
  PlantUtilityFile("folder/inner.bin", "x");
  Load("folder");
  EXPECT_EQ(ErrorCode(), 0u);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(Count(Entries()), 0u);
}

TEST_F(ParserNamedEntryFilesTest, AnAllocationFailureWhileLoadingKeepsTheEntriesBefore) {
  PlantRecords("two.bin", {Named("One", 1, 1, 50, 0), Named("Two", 2, 0x20, 2, 1)});
  for (uint32_t nth = 1; nth <= 12; ++nth) {
    ResetTableRegistry();
    table_ = Scratch(kTableSize);
    RegisterNamedEntryTable(table());
    errors_.clear();
    FailAllocation(nth);
    Load("two.bin");
    FailAllocation(0);
    EXPECT_EQ(Problems(), "") << nth;
    if (errors_.empty()) break;
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18}) << nth;
    EXPECT_LE(LiveNames().size(), 1u);
    EXPECT_EQ(RecoveryDepth(), -1);
  }
  EXPECT_EQ(LiveNames(), (std::vector<std::string>{"One", "Two"}));
}

}  // namespace
}  // namespace tavo::script::parser::test
