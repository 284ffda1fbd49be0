// The sound database's containers: the table of contents on its node pool, the map of preloaded
// objects, the entries grouped by path and the preload list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound_data_database_fixture.h"

namespace tavo::sound::data::test {
namespace {

// A node's links and colour take bytes 0 to 15, its id starts at 16 and its entry at 24, so 16 + 8
// + 44 gives 68. The slot checks below step through a chunk by this size.
constexpr uint32_t kNodeSize = 68;  // 16 bytes of links and colour, the id, the 44-byte entry
// Offset of the pool inside the table record, just behind the 12-byte tree. The pool's first word
// points to its newest chunk and is 0 while there is none.
constexpr uint32_t kPoolChunk = 12;
constexpr uint32_t kPoolInlineSlot = 4;
// Relative to the pool: the count follows the one-node inline slot, so it sits at table record +
// 12 + 4 + 68 = 84.
constexpr uint32_t kPoolLiveCount = 4 + kNodeSize;

// Works on a table of its own in scratch, apart from the one inside the fixture's database.
// Entries built here are only sources: the table copies what it is given, so each test destroys
// its sources through TearDownEntries, often before looking at the stored copies.
class SoundDataContainers : public SoundDatabaseTest {
 protected:
  void SetUp() override {
    SoundDatabaseTest::SetUp();
    table_record_ = Scratch(sizeof(SoundResourceTable));
    ASSERT_TRUE(SoundResourceTableConstruct(table_record_));
  }
  void TearDown() override {
    // The table goes first, while the base fixture's allocator doubles are still there to take its
    // frees. This runs after every test, so a test that destroys the table itself has to construct
    // it again.
    DestroySoundResourceTable(table_record_);
    SoundDatabaseTest::TearDown();
  }

  // An entry in scratch: constructed, its id, offset and type name set.
  uint32_t MakeEntry(uint64_t id, uint32_t offset, const std::string& type_name = "T") {
    const uint32_t entry = Scratch(sizeof(SoundResourceEntry));
    objects::kSoundIndexEntryInit(entry);
    PlantU64(entry, id);
    PlantU32(entry + offsetof(SoundResourceEntry, data_offset), offset);
    framework::kSoundStringAssign(
        framework::SoundStringPtr{static_cast<uint32_t>(entry + offsetof(SoundResourceEntry, name))}, Text(type_name));
    made_.push_back(entry);
    return entry;
  }
  // Destroys the source entries and forgets them, so a second call does nothing and no entry is
  // destroyed twice.
  void TearDownEntries() {
    for (const uint32_t entry : made_)
      SoundResourceEntryDestroy(entry);
    made_.clear();
  }
  // Returns only the node, which for a duplicate id is the one already stored. Tests that need the
  // inserted flag call SoundResourceTableInsert directly.
  uint32_t Insert(uint64_t id, uint32_t offset) {
    return SoundResourceTableInsert(table_record_, MakeEntry(id, offset)).node;
  }
  // The head node is counted too: an empty table reads 1, and n entries read n + 1.
  uint32_t LiveCount() { return ReadU32(table_record_ + kPoolChunk + kPoolLiveCount); }
  // Start of the newest chunk's node buffer. A chunk record holds the link to the older chunk at
  // +0 and its buffer at +8, so a chunk must have been reserved before this is called.
  uint32_t ChunkBuffer() { return ReadU32(ReadU32(table_record_ + kPoolChunk) + 8); }

  uint32_t table_record_ = 0;
  std::vector<uint32_t> made_;
};

TEST_F(SoundDataContainers, AFreshTableHasItsHeadInTheInlineSlot) {
  EXPECT_EQ(ReadU32(table_record_), table_record_ + kPoolChunk + kPoolInlineSlot);
  EXPECT_EQ(LiveCount(), 1u);
  EXPECT_EQ(ReadU32(table_record_ + kPoolChunk), 0u);
  TearDownEntries();
}

TEST_F(SoundDataContainers, ReservedNodesAreTakenInOrderAndNeverReused) {
  // Three slots are needed although only two entries remain at the end: the erased node's slot is
  // not handed out again.
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 3));
  const uint32_t first = Insert(3, 30);
  const uint32_t second = Insert(1, 10);
  EXPECT_EQ(first, ChunkBuffer());
  EXPECT_EQ(second, ChunkBuffer() + kNodeSize);
  EXPECT_EQ(LiveCount(), 3u);
  // Keys are passed by guest address, so the id is planted in a cell first.
  const uint32_t cell = Scratch(8);
  PlantU64(cell, 3);
  // Id 3 went in first and holds slot 0, so this erase opens a gap at the start of the buffer.
  framework::SoundTreeErase(
      vdk::GuestPtr<framework::SoundTree>{table_record_}, kSoundResourceTableDescriptor,
      framework::SoundTreeFind(vdk::GuestPtr<framework::SoundTree>{table_record_},
                               kSoundResourceTableDescriptor, cell));
  EXPECT_EQ(LiveCount(), 2u);
  // The new node lands at byte 136, the third slot, and not in the gap at byte 0.
  EXPECT_EQ(Insert(2, 20), ChunkBuffer() + 2 * kNodeSize);
  // The table walks in id order.
  std::vector<uint32_t> offsets;
  const auto tree = vdk::GuestPtr<framework::SoundTree>{table_record_};
  for (uint32_t node = framework::SoundTreeBegin(tree); node != framework::SoundTreeEnd(tree);
       node = framework::SoundTreeNext(node))
    offsets.push_back(ReadU32(SoundResourceTableEntryOf(node) + 8));
  EXPECT_EQ(offsets, (std::vector<uint32_t>{10, 20}));
  TearDownEntries();
}

TEST_F(SoundDataContainers, InsertionsPastTheReservedNodesTakeAFurtherChunk) {
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 1));
  const uint32_t first_chunk = ReadU32(table_record_ + kPoolChunk);
  Insert(1, 10);
  // The single reserved slot went to id 1, so this insertion makes the pool add a chunk and takes
  // that chunk's first slot.
  const uint32_t second = Insert(2, 20);
  const uint32_t grown = ReadU32(table_record_ + kPoolChunk);
  EXPECT_NE(grown, first_chunk);
  EXPECT_EQ(ReadU32(grown), first_chunk);  // the older chunk behind the new one
  EXPECT_EQ(second, ReadU32(grown + 8));
  EXPECT_EQ(vdk::guest::At<framework::SoundTree>(table_record_).count, 2u);
  TearDownEntries();
}

TEST_F(SoundDataContainers, ADuplicateIdKeepsTheStoredEntry) {
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 2));
  const uint32_t stored = Insert(7, 70);
  // Same id but offset 71 instead of 70, so the offset read back tells which of the two entries
  // was kept.
  const auto result = SoundResourceTableInsert(table_record_, MakeEntry(7, 71));
  EXPECT_FALSE(result.inserted);
  EXPECT_EQ(result.node, stored);
  EXPECT_EQ(ReadU32(SoundResourceTableEntryOf(stored) + 8), 70u);
  TearDownEntries();
}

TEST_F(SoundDataContainers, TheStoredEntryOwnsItsStringsAndDependencies) {
  const uint32_t entry = MakeEntry(5, 50, "Owned");
  // Both arrays come from the sound allocator because destroying the entry frees them. One range
  // takes three words (12 bytes) and two ids take 16.
  const uint32_t ranges = framework::kSoundAlloc(12);
  const uint32_t ids = framework::kSoundAlloc(16);
  PlantWords(ranges, {0x656E2020, 1, 1});
  PlantU64(ids, 0x1111);
  PlantU64(ids + 8, 0x2222);
  PlantWords(entry + offsetof(SoundResourceEntry, related_ids), {1, 1, ranges, ids});
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 1));
  const uint32_t node = SoundResourceTableInsert(table_record_, entry).node;
  TearDownEntries();  // the source's arrays and strings go
  const SoundResourceEntry& stored =
      vdk::guest::At<SoundResourceEntry>(SoundResourceTableEntryOf(node));
  EXPECT_EQ(ReadString(stored.name.text), "Owned");
  EXPECT_EQ(ReadU64(stored.related_ids.ids + 8), 0x2222u);
  EXPECT_EQ(ReadU32(stored.related_ids.ranges), 0x656E2020u);
}

TEST_F(SoundDataContainers, AnEntryCopyWithoutMemoryIsRefusedAndLeavesNothingBehind) {
  const uint32_t entry = MakeEntry(5, 50, "Owned");
  // The node is reserved while memory is still available, which leaves copying the entry's
  // contents as the step that fails.
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 1));
  const size_t blocks = live_blocks_.size();
  RegisterDouble(framework::kSoundAlloc, [](uint32_t) { return 0u; });
  const auto result = SoundResourceTableInsert(table_record_, entry);
  // The working allocator returns before the checks, so that the source entry and the table are
  // freed through it.
  RegisterAllocatorDoubles();
  EXPECT_FALSE(result.inserted);
  EXPECT_EQ(vdk::guest::At<framework::SoundTree>(table_record_).count, 0u);
  EXPECT_EQ(live_blocks_.size(), blocks);
  TearDownEntries();
}

TEST_F(SoundDataContainers, DestroyingATableFreesEveryChunkOnce) {
  // Nodes come from the newest chunk: each reserve is used up before the next.
  uint64_t id = 0;
  for (const uint32_t count : {2u, 3u, 1u}) {
    ASSERT_TRUE(SoundResourceTableReserve(table_record_, count));
    for (uint32_t i = 0; i < count; ++i, ++id)
      Insert(id, static_cast<uint32_t>(id));
  }
  // The sources' own frees must come before the mark taken next, or they would be counted as the
  // table's.
  TearDownEntries();
  // Only frees past this mark are counted, and those of block 0 are skipped because they release
  // nothing.
  const size_t before = freed_.size();
  DestroySoundResourceTable(table_record_);
  // Three chunk records and three buffers, the six entries' type names.
  EXPECT_EQ(std::count_if(freed_.begin() + static_cast<std::ptrdiff_t>(before), freed_.end(),
                          [](uint32_t block) { return block != 0; }),
            6 + 6);
  EXPECT_EQ(ReadU32(table_record_), 0u);
  EXPECT_EQ(ReadU32(table_record_ + kPoolChunk), 0u);
  ASSERT_TRUE(SoundResourceTableConstruct(table_record_));  // for the fixture's tear-down
}

TEST_F(SoundDataContainers, ClearingKeepsTheHeadAndTheChunksUntilReleased) {
  ASSERT_TRUE(SoundResourceTableReserve(table_record_, 2));
  Insert(1, 1);
  Insert(2, 2);
  TearDownEntries();
  SoundResourceTableClear(table_record_);
  EXPECT_EQ(vdk::guest::At<framework::SoundTree>(table_record_).count, 0u);
  // Only the head is left. It lives in the inline slot and not in a chunk, so it also survives the
  // release below.
  EXPECT_EQ(LiveCount(), 1u);
  EXPECT_NE(ReadU32(table_record_ + kPoolChunk), 0u);
  SoundResourceTableReleaseChunks(table_record_);
  // A second release finds no chunks and must change nothing.
  SoundResourceTableReleaseChunks(table_record_);
  EXPECT_EQ(ReadU32(table_record_ + kPoolChunk), 0u);
}

TEST_F(SoundDataContainers, EntriesByPathOrderByteWiseAndKeepEqualPathsInInsertionOrder) {
  const uint32_t map = Scratch(sizeof(framework::SoundTree));
  ASSERT_TRUE(SoundEntriesByPathConstruct(map, true));
  const uint32_t b = Text("b");
  const uint32_t a = Text("a");
  const uint32_t upper = Text("B");
  // The map stores the address of the path text, not a copy. The offsets 1 to 4 record the
  // insertion order, which shows how the two "b" entries are placed.
  SoundEntriesByPathInsert(map, b, MakeEntry(1, 1));
  SoundEntriesByPathInsert(map, a, MakeEntry(2, 2));
  SoundEntriesByPathInsert(map, b, MakeEntry(3, 3));
  SoundEntriesByPathInsert(map, upper, MakeEntry(4, 4));
  TearDownEntries();
  std::vector<std::pair<std::string, uint32_t>> walk;
  const auto tree = vdk::GuestPtr<framework::SoundTree>{map};
  for (uint32_t node = framework::SoundTreeBegin(tree); node != framework::SoundTreeEnd(tree);
       node = framework::SoundTreeNext(node))
    walk.emplace_back(ReadString(ReadU32(SoundEntriesByPathKeyOf(node))),
                      ReadU32(SoundEntriesByPathEntryOf(node) + 8));
  // "B" is 0x42, "a" 0x61 and "b" 0x62, so the upper-case path comes first; a comparison ignoring
  // case would not put it before "a". The equal paths stay as inserted, 1 before 3.
  EXPECT_EQ(walk, (std::vector<std::pair<std::string, uint32_t>>{
                      {"B", 4}, {"a", 2}, {"b", 1}, {"b", 3}}));
  SoundEntriesByPathDestroy(map);
  EXPECT_EQ(ReadString(b), "b");  // the keys are not owned
}

TEST_F(SoundDataContainers, PushingToTheFrontOfAListReversesTheOrder) {
  const uint32_t list = Scratch(sizeof(SoundEntryList));
  ASSERT_TRUE(SoundEntryListConstruct(list));
  for (const uint32_t offset : {1u, 2u, 3u})
    ASSERT_NE(SoundEntryListPushFront(list, MakeEntry(offset, offset)), 0u);
  TearDownEntries();
  std::vector<uint32_t> offsets;
  const uint32_t head = ReadU32(list);
  // The list is circular: each node's first word links to the next, and the walk ends on returning
  // to the head.
  for (uint32_t node = SoundEntryListBegin(list); node != head; node = ReadU32(node))
    offsets.push_back(ReadU32(SoundEntryListEntryOf(node) + 8));
  EXPECT_EQ(offsets, (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(ReadU32(list + 4), 3u);
  // The successor is read before the erase, while the first node's link can still be followed.
  const uint32_t second = ReadU32(SoundEntryListBegin(list));
  EXPECT_EQ(SoundEntryListErase(list, SoundEntryListBegin(list)), second);
  EXPECT_EQ(SoundEntryListBegin(list), second);
  EXPECT_EQ(ReadU32(list + 4), 2u);
  SoundEntryListDestroy(list);
  EXPECT_EQ(ReadU32(list), 0u);
}

TEST_F(SoundDataContainers, AListWithoutMemoryStaysEmptyAndTakesNothing) {
  const uint32_t list = Scratch(sizeof(SoundEntryList));
  // With every allocation returning 0, construction gets no head node, and the push must report
  // failure by returning 0.
  RegisterDouble(framework::kSoundAlloc, [](uint32_t) { return 0u; });
  EXPECT_FALSE(SoundEntryListConstruct(list));
  EXPECT_EQ(SoundEntryListPushFront(list, MakeEntry(1, 1)), 0u);
  RegisterAllocatorDoubles();
  // Destroying must also cope with a list whose construction failed.
  SoundEntryListDestroy(list);
  TearDownEntries();
}

TEST_F(SoundDataContainers, ClearingTheObjectMapLeavesTheObjectsAlive) {
  const uint32_t map = Scratch(sizeof(framework::SoundTree));
  ASSERT_TRUE(SoundObjectMapConstruct(map));
  const uint32_t object = framework::kSoundAlloc(16);
  const uint32_t id = Scratch(8);
  PlantU64(id, 0x42);
  EXPECT_TRUE(SoundObjectMapInsert(map, id, object));
  // object + 1 is never dereferenced; it is merely a different value, so the lookup that follows
  // shows the first object was kept.
  EXPECT_FALSE(SoundObjectMapInsert(map, id, object + 1));
  EXPECT_EQ(SoundObjectMapFind(map, id), object);
  SoundObjectMapClear(map);
  EXPECT_EQ(SoundObjectMapFind(map, id), 0u);
  // The map holds plain addresses and does not own the objects, so the block is still live and the
  // test frees it itself.
  EXPECT_TRUE(live_blocks_.count(object));
  framework::kSoundFree(object);
  SoundObjectMapDestroy(map);
  TearDownEntries();
}

}  // namespace
}  // namespace tavo::sound::data::test
