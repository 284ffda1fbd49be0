// The script file group's upkeep: compaction with node indices kept in step, per-block release
// with and without pools, and the reset.
#include <cstdint>
#include <string>
#include <vector>

#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/files/script_file_group.h"
#include "script/parser/files/script_files.h"
#include "script/parser/files/search_directories.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The script file list and buckets, the search directory list, placed by the port.
constexpr uint32_t kFileList = 0x82CBA280;
constexpr uint32_t kFileBuckets = 0x82CBA290;
constexpr uint32_t kDirectoryList = 0x82CBA500;
// A ScriptFile: stream +2053 (its BufferedFile pointer first, name at +4), sectionBuckets +2613,
// sections +3213, bucket +3279, nodeIndex +3283. A SectionRecord is 287 bytes.
constexpr uint32_t kStream = 2053;
// The 600 bytes from here to kSections hold fifty 12-byte bucket headers, the same layout Bucket()
// steps through for the files. The offsets are odd because the record's fields are packed without
// alignment.
constexpr uint32_t kSectionBuckets = 2613;
constexpr uint32_t kSections = 3213;
constexpr uint32_t kFileBucket = 3279;
constexpr uint32_t kFileNodeIndex = 3283;
constexpr uint32_t kRecordSize = 287;

class FileGroupTest : public ParserTest {
 protected:
  // The name's hash is passed in as the bucket, so files whose names hash alike share one bucket's
  // node list.
  uint32_t Create(std::string_view name) {
    return CreateScriptFile(Str(name), HashEntryName(Str(name))).address();
  }
  // A list header is three words (slot array, count at +4, capacity at +8), so bucket 3 lies 36
  // bytes past kFileBuckets.
  static uint32_t Bucket(uint32_t b) { return kFileBuckets + 12 * b; }
  uint32_t Count(uint32_t list) const { return ReadU32(list + 4); }
  uint32_t Capacity(uint32_t list) const { return ReadU32(list + 8); }
  // A slot is 8 bytes, the item's address and then its state. The index is not checked against
  // Count, so callers must keep it in range.
  uint32_t Item(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i); }
  uint32_t State(uint32_t list, uint32_t i) const { return ReadU32(ReadU32(list) + 8 * i + 4); }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < Count(kFileList); ++i) {
      // State 2 marks a slot in use and 1 a released one. Released slots still count towards
      // Count, so they are skipped here and the names come out in slot order.
      if (State(kFileList, i) == 2)
        names.push_back(ReadString(Item(kFileList, i) + kStream + 4, 260));
    }
    return names;
  }
  // Two names of one bucket (found by trying names, as a game's files would happen to hash).
  std::pair<std::string, std::string> TwoNamesOfOneBucket() {
    // With fifty buckets, a hundred names must collide somewhere. Each pair tried uses 32 bytes of
    // scratch that is not given back; even all 4950 pairs take 158400 bytes, within the fixture's
    // 0x40000.
    for (uint32_t i = 0; i < 100; ++i) {
      for (uint32_t j = i + 1; j < 100; ++j) {
        const std::string a = "f" + std::to_string(i);
        const std::string b = "f" + std::to_string(j);
        if (HashEntryName(Str(a)) == HashEntryName(Str(b))) return {a, b};
      }
    }
    ADD_FAILURE() << "no two names of one bucket";
    return {};
  }
  // A section record made by the parser's allocator in the file's block, with its three texts,
  // listed in the file's sections (and hashed into its section buckets).
  uint32_t AddSection(uint32_t file, std::string_view name) {
    // The byte at +4 of a file is its memory block number. Selecting it before each allocation
    // puts the record and its texts where a release of the file's block will look for them.
    SelectMemoryBlock(ReadU8(file + 4));
    const uint32_t record = ParserAlloc(kRecordSize);
    std::vector<uint8_t> zeros(kRecordSize);
    PlantBytes(record, zeros);
    PlantU8(record + 4, ReadU8(file + 4));
    // Each text pointer gets its own allocation, so that freeing the three texts never frees one
    // address twice.
    for (uint32_t text : {5u, 9u, 13u}) {
      SelectMemoryBlock(ReadU8(file + 4));
      const uint32_t copy = ParserAlloc(static_cast<uint32_t>(name.size()) + 1);
      PlantString(copy, name);
      PlantU32(record + text, copy);
    }
    const uint32_t sections = file + kSections;
    const uint32_t index = AddListSlot(vdk::GuestPtr<SlotList>(sections), false);
    // The slot array's address is read after AddListSlot, since growing the list may have moved
    // it.
    PlantU32(ReadU32(sections) + 8 * index, record);
    PlantU32(ReadU32(sections) + 8 * index + 4, 2);
    // A record's first word is its own slot index, so it must agree with the slot just filled.
    PlantU32(record, index);
    const uint32_t out = Scratch(4);
    AddBucketNode(HashEntryName(Str(name)), vdk::GuestPtr<BucketArray>(file + kSectionBuckets),
                  record, vdk::GuestPtr<vdk::be_u32>(out));
    return record;
  }
  // Checks the links both ways: the file names its bucket and node index, that node points back to
  // the file at +8 and carries its own index, and the file's first word is its list slot.
  void ExpectNodesInStep() const {
    for (uint32_t i = 0; i < Count(kFileList); ++i) {
      const uint32_t file = Item(kFileList, i);
      if (file == 0) continue;
      const uint32_t b = ReadU32(file + kFileBucket);
      const uint32_t n = ReadU32(file + kFileNodeIndex);
      // Guards the node reads below against an index past the end. A failure leaves only this
      // helper, and the calling test runs on.
      ASSERT_LT(n, Count(Bucket(b)));
      EXPECT_EQ(ReadU32(Item(Bucket(b), n) + 8), file);
      EXPECT_EQ(ReadU32(Item(Bucket(b), n)), n);
      EXPECT_EQ(ReadU32(file), i);
    }
  }
  // Every file, node and directory released, and the file handles closed.
  void ReleaseAll() {
    // The block number is one byte, so 0 to 255 covers every block. Compaction comes second so
    // that it sees the slots the release emptied.
    RunRecoverable([] {
      ReleaseScriptFileBlocks(0, 255);
      CompactScriptFileTables();
    });
  }
};

TEST_F(FileGroupTest, CompactionMovesNodesDownAndKeepsTheFilesNodeIndices) {
  const auto [first, second] = TwoNamesOfOneBucket();
  const uint32_t a = Create(first);
  const uint32_t b = Create(second);
  const uint32_t bucket = ReadU32(a + kFileBucket);
  // The test needs the second file at node 1; otherwise the deletion below would leave no hole
  // beneath it to fill.
  ASSERT_EQ(ReadU32(b + kFileNodeIndex), 1u);
  DeleteScriptFiles(Str(first), 0);
  CompactScriptFileTables();
  EXPECT_EQ(ReadU32(b + kFileNodeIndex), 0u);
  EXPECT_EQ(Count(Bucket(bucket)), 1u);
  EXPECT_EQ(Capacity(Bucket(bucket)), 1u);
  EXPECT_EQ(Count(kFileList), 1u);
  EXPECT_EQ(ReadU32(b), 0u);  // the file's slot index, renumbered
  ExpectNodesInStep();
  DeleteScriptFiles(Str(""), 1);
}

TEST_F(FileGroupTest, CompactionFillsTheListFromTheTopAndOnlyShrinksSectionLists) {
  const uint32_t a = Create("a.txt");
  Create("b.txt");
  const uint32_t c = Create("c.txt");
  const uint32_t d = Create("d.txt");
  const uint32_t s1 = AddSection(a, "s1");
  AddSection(a, "s2");
  AddSection(a, "s3");
  // The middle section's slot released (as a re-read leaves it): compaction does not fill it.
  PlantU32(ReadU32(a + kSections) + 8 * 1, 0);
  // Only the list slot is cleared; the record of s2 stays hashed in its section bucket.
  PlantU32(ReadU32(a + kSections) + 8 * 1 + 4, 1);
  DeleteScriptFiles(Str("b.txt"), 0);
  AddSearchDirectories(Str("x;y;z"));
  RemoveSearchDirectories(Str("x"), 1);

  CompactScriptFileTables();
  // Deleting b.txt empties slot 1 of four. The top file, d.txt, moves from slot 3 into it and
  // c.txt stays at 2, hence the order a, d, c.
  EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.txt", "d.txt", "c.txt"}));
  EXPECT_EQ(ReadU32(a), 0u);
  EXPECT_EQ(ReadU32(d), 1u);
  EXPECT_EQ(ReadU32(c), 2u);
  EXPECT_EQ(Capacity(kFileList), 3u);
  ExpectNodesInStep();
  // Filling the hole would have given 2. The count stays 3, and only spare capacity is cut.
  EXPECT_EQ(Count(a + kSections), 3u);
  EXPECT_EQ(Capacity(a + kSections), 3u);
  EXPECT_EQ(State(a + kSections, 1), 1u);
  EXPECT_EQ(Item(a + kSections, 0), s1);
  const uint32_t s1_bucket = a + kSectionBuckets + 12 * HashEntryName(Str("s1"));
  EXPECT_EQ(Capacity(s1_bucket), Count(s1_bucket));
  // No section is called zz, so its bucket is expected to be empty and to keep no capacity. This
  // relies on zz not sharing a bucket with s1, s2 or s3.
  EXPECT_EQ(Capacity(a + kSectionBuckets + 12 * HashEntryName(Str("zz"))), 0u);
  // The directories: the hole at slot 0 takes the top one.
  EXPECT_EQ(Count(kDirectoryList), 2u);
  EXPECT_EQ(Capacity(kDirectoryList), 2u);
  EXPECT_EQ(ReadString(Item(kDirectoryList, 0) + 5, 260), "z\\");
  EXPECT_EQ(ReadString(Item(kDirectoryList, 1) + 5, 260), "y\\");
  EXPECT_EQ(ReadU32(Item(kDirectoryList, 0)), 0u);
  ReleaseAll();
}

TEST_F(FileGroupTest, ReleasingABlockWithAPoolForgetsItsItems) {
  // Only block 2 gets a pool. The record block chosen next decides where the files and directories
  // created after it are placed.
  SetUpBlocks({0, 0, 0x20000, 0, 0, 0, 0, 0, 0});
  SetRecordMemoryBlock(2);
  const uint32_t in_two = Create("two.txt");
  AddSection(in_two, "sec");
  AddSearchDirectories(Str("dir2"));
  SetRecordMemoryBlock(0);
  const uint32_t in_zero = Create("zero.txt");
  AddSearchDirectories(Str("dir0"));
  PlantFile("two.txt", "x");
  const int32_t handle = vdk::files::Open(Str(GamePath("two.txt")), vdk::files::kOpenBinary);
  // The stream's first word points to its BufferedFile, whose first word is the handle. Planting a
  // really open one gives the release something to close.
  PlantU32(ReadU32(in_two + kStream), static_cast<uint32_t>(handle));
  // The bucket and node index are noted now, because the release takes the file apart.
  const uint32_t two_bucket = Bucket(ReadU32(in_two + kFileBucket));
  const uint32_t two_node = ReadU32(in_two + kFileNodeIndex);

  ReleaseScriptFileBlocks(2, 2);
  EXPECT_EQ(vdk::files::Close(handle), -1);  // closed by the release
  EXPECT_EQ(FileNames(), std::vector<std::string>{"zero.txt"});
  EXPECT_EQ(State(kFileList, 0), 1u);
  EXPECT_EQ(ReadU32(in_two + kStream), 0u);  // its stream released
  EXPECT_EQ(ReadU32(in_two + kSections), 0u);
  // The released node may have been trimmed from the bucket's end or left as a released slot,
  // depending on whether zero.txt hashes to the same bucket and sits above it.
  EXPECT_TRUE(two_node >= Count(two_bucket) || State(two_bucket, two_node) == 1);
  EXPECT_EQ(Count(kDirectoryList), 2u);
  EXPECT_EQ(State(kDirectoryList, 0), 1u);
  EXPECT_EQ(ReadString(Item(kDirectoryList, 1) + 5, 260), "dir0\\");
  EXPECT_NE(ReadU32(in_zero + kStream), 0u);
  EXPECT_TRUE(errors_.empty());
  ReleaseAll();
}

TEST_F(FileGroupTest, ReleasingABlockWithoutAPoolFreesItsItems) {
  SetRecordMemoryBlock(2);
  const uint32_t in_two = Create("two.txt");
  AddSection(in_two, "sec");
  AddSearchDirectories(Str("dir2"));
  SetRecordMemoryBlock(4);
  Create("four.txt");
  SetRecordMemoryBlock(0);
  // Both ends of the range are included, so block 2 is released while four.txt in block 4
  // survives.
  ReleaseScriptFileBlocks(2, 3);
  EXPECT_EQ(FileNames(), std::vector<std::string>{"four.txt"});
  // The only directory was the top slot, so the count drops to 0. In the pool test dir0 sits above
  // the hole and holds the count at 2.
  EXPECT_EQ(Count(kDirectoryList), 0u);
  ExpectNodesInStep();
  CompactScriptFileTables();
  ExpectNodesInStep();
  EXPECT_EQ(Count(kFileList), 1u);
  EXPECT_TRUE(errors_.empty());
  ReleaseAll();
}

TEST_F(FileGroupTest, TheResetClosesEveryFileThenFreesEverything) {
  const uint32_t file = Create("open.txt");
  AddSection(file, "sec");
  AddSearchDirectories(Str("a;b"));
  SetBaseDirectory(Str("base"));
  PlantFile("open.txt", "x");
  const int32_t handle = vdk::files::Open(Str(GamePath("open.txt")), vdk::files::kOpenBinary);
  PlantU32(ReadU32(file + kStream), static_cast<uint32_t>(handle));
  ResetScriptFileTables();
  EXPECT_EQ(vdk::files::Close(handle), -1);
  // Array address, count and capacity must all be zero, which tells a freed list from one merely
  // emptied.
  for (uint32_t list : {kFileList, kDirectoryList}) {
    EXPECT_EQ(ReadU32(list), 0u);
    EXPECT_EQ(Count(list), 0u);
    EXPECT_EQ(Capacity(list), 0u);
  }
  for (uint32_t b = 0; b < 50; ++b)
    ASSERT_EQ(ReadU32(Bucket(b)), 0u) << b;
  EXPECT_EQ(ReadString(0x82CBA510, 260), "base\\");  // the reset keeps the base directory
  // ReleaseAll is not called here, since the reset has already freed the files and directories.
  EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace tavo::script::parser::test
