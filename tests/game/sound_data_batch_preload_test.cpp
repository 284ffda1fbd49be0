// Batch preloading and the table's maintenance: one open per file with the files in path order
// and each file's entries in request order, the ids skipped, a file that cannot be opened ending
// the batch, the attached stream, a class that does not exist, an id asked twice, the count of
// objects recorded; the database's construction, emptying and merging its table, and the closure
// of an id or a list of ids.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_objects_fixture.h"

namespace tavo::sound::data::test {
namespace {

using SoundDataPreload = SoundDataObjectsTest;
using framework::SoundId;

constexpr uint64_t kA1 = 0x000000A100000001;
constexpr uint64_t kA2 = 0x000000A200000002;
constexpr uint64_t kB1 = 0x000000B100000001;
constexpr uint64_t kB2 = 0x000000B200000002;
constexpr uint64_t kC1 = 0x000000C100000001;

TEST_F(SoundDataPreload, TheDatabaseStartsEmptyWithItsTableHeadInThePoolsInlineSlot) {
  const uint32_t db = database_.address();
  EXPECT_EQ(ReadU32(db + 0), kSoundDatabaseTable);
  EXPECT_EQ(ReadU32(db + 4), db + 4 + 12 + 4) << "the head is the pool's inline slot";
  EXPECT_EQ(ReadU32(db + 12), 0u);               // entries
  EXPECT_EQ(ReadU32(db + 16), 0u);               // no chunk
  EXPECT_EQ(ReadU32(db + 4 + 12 + 4 + 68), 1u);  // live count: the head
  EXPECT_EQ(ReadU32(db + 92), 0u);               // no attached stream
  const uint32_t head = ReadU32(db + 96);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU8(db + 100), 0u);  // unique
  EXPECT_EQ(ReadU32(db + 104), 0u);
  EXPECT_EQ(ReadU32(head + 0), head);
  EXPECT_EQ(ReadU32(head + 4), kNil);
  EXPECT_EQ(ReadU32(head + 8), head);
}

TEST_F(SoundDataPreload, EachFileIsOpenedOnceInPathOrderAndReadInRequestOrder) {
  ResourceFile a;
  ResourceFile b;
  // B2 lies before B1 in its file: the request order decides, not the offsets.
  const EntryFields b2 = EntryIn("b.bin", b, kB2);
  AddEntries({EntryIn("a.bin", a, kA1), EntryIn("b.bin", b, kB1), b2});
  WriteFile("a.bin", a);
  WriteFile("b.bin", b);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kB1, kA1, kB2}), 3), 3u);
  EXPECT_EQ(ReadIds(), (std::vector<uint64_t>{kA1, kB1, kB2}));
  ASSERT_EQ(reads_.size(), 3u);
  EXPECT_EQ(reads_[0].scope_path, GuestPath("a.bin"));
  EXPECT_EQ(reads_[1].scope_path, GuestPath("b.bin"));
  EXPECT_EQ(reads_[2].scope_path, GuestPath("b.bin"));
  EXPECT_EQ(cache_opens_, 2) << "one open per file";
  EXPECT_EQ(record_paths_.size(), released_.size()) << "both files are given back";
  EXPECT_EQ(PreloadedCount(), 3u);
  // Recorded under the ids the objects carry, handed out by AcquireSoundObject.
  EXPECT_EQ(AcquireSoundObject(database_, Id(kB2)), reads_[2].object);
}

TEST_F(SoundDataPreload, IdsPreloadedOrWithoutEntryAreSkippedAndOpenNothing) {
  ResourceFile a;
  AddEntries({EntryIn("a.bin", a, kA1)});
  WriteFile("a.bin", a);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({}), 0), 0u);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kC1}), 1), 0u);
  EXPECT_EQ(cache_opens_, 0);
  PreloadSoundObjects(database_, Ids({kA1}), 1);
  ASSERT_EQ(reads_.size(), 1u);
  const int opens = cache_opens_;
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kA1, kC1}), 2), 0u)
      << "a batch that resolves nothing says so";
  EXPECT_EQ(cache_opens_, opens);
  EXPECT_EQ(reads_.size(), 1u);
  EXPECT_EQ(PreloadedCount(), 1u);
}

TEST_F(SoundDataPreload, AFileThatCannotBeOpenedEndsTheBatchKeepingWhatWasMade) {
  ResourceFile a;
  ResourceFile missing;
  ResourceFile c;
  AddEntries({EntryIn("a.bin", a, kA1), EntryIn("b.bin", missing, kB1), EntryIn("c.bin", c, kC1)});
  WriteFile("a.bin", a);
  WriteFile("c.bin", c);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kC1, kB1, kA1}), 3), 1u);
  EXPECT_EQ(ReadIds(), (std::vector<uint64_t>{kA1})) << "c.bin comes after b.bin";
  EXPECT_EQ(PreloadedCount(), 1u);
  // A later batch retries the rest.
  WriteFile("b.bin", missing);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kC1, kB1, kA1}), 3), 2u);
  EXPECT_EQ(ReadIds(), (std::vector<uint64_t>{kA1, kB1, kC1}));
}

TEST_F(SoundDataPreload, WithAnAttachedStreamEveryElementIsReadFromItUnderTheFirstPath) {
  ResourceFile data;
  AddEntries(
      {EntryIn("y.bin", data, kB1), EntryIn("x.bin", data, kA1), EntryIn("y.bin", data, kB2)});
  AttachMemoryStream(data);
  PreloadSoundObjects(database_, Ids({kB2, kA1, kB1}), 3);
  EXPECT_EQ(ReadIds(), (std::vector<uint64_t>{kA1, kB2, kB1}));
  for (const Read& read : reads_)
    EXPECT_EQ(read.scope_path, GuestPath("x.bin"));
  EXPECT_EQ(cache_opens_, 0);
}

TEST_F(SoundDataPreload, AnUnknownClassIsSkippedAndTheBatchGoesOn) {
  ResourceFile a;
  EntryFields unknown = EntryIn("a.bin", a, kA1);
  unknown.type = "NoSuchClass";
  AddEntries({unknown, EntryIn("a.bin", a, kA2)});
  WriteFile("a.bin", a);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kA1, kA2}), 2), 1u);
  EXPECT_EQ(ReadIds(), (std::vector<uint64_t>{kA2}));
}

TEST_F(SoundDataPreload, AnIdAskedTwiceIsReadOnceAndAnObjectWhoseIdIsRecordedIsDestroyed) {
  ResourceFile a;
  AddEntries({EntryIn("a.bin", a, kA1)});
  WriteFile("a.bin", a);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kA1, kA1}), 2), 1u);
  EXPECT_EQ(reads_.size(), 1u) << "no second object that nobody records";
  EXPECT_EQ(live_objects_.size(), 1u);
  EXPECT_EQ(PreloadedCount(), 1u);

  // A2's data carries A1's id, which is recorded already: its object has no holder.
  EntryFields a2 = EntryIn("a.bin", a, kA1);
  a2.id = kA2;
  AddEntries({a2});
  WriteFile("a.bin", a);
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kA2}), 1), 0u);
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_FALSE(ObjectLive(reads_[1].object)) << "destroyed";
  EXPECT_TRUE(ObjectLive(reads_[0].object));
  EXPECT_EQ(PreloadedCount(), 1u);
}

TEST_F(SoundDataPreload, ClearingTheTableEmptiesItFreesItsChunksAndKeepsItUsable) {
  ClearSoundResourceTable(database_);  // an empty table: harmless
  AddEntries({Node(kA1), Node(kA2)});
  AddEntries({Node(kB1)});
  ASSERT_EQ(TableCount(), 3u);
  ClearSoundResourceTable(database_);
  EXPECT_EQ(TableCount(), 0u);
  EXPECT_EQ(ReadU32(Table() + 12), 0u) << "no chunk left";
  ClearSoundResourceTable(database_);
  const uint32_t array = Scratch(8);
  *cell_ = 1;
  EXPECT_FALSE(GetSoundEntryDependencies(database_, Id(kA1), vdk::GuestPtr<SoundId>(array), cell_));
  AddEntries({Node(kC1, {kA1})});
  *cell_ = 1;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kC1), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(ReadU64(array), kA1);
}

TEST_F(SoundDataPreload, MergingCopiesTheOtherTableReplacingEqualIds) {
  AddEntries({Node(kA1, {kB1}), Node(kA2)});
  // The other table: a second database's, holding A1 with other fields and the new C1.
  const vdk::GuestPtr<SoundDatabase> other(Scratch(sizeof(SoundDatabase)));
  SoundDatabaseConstruct(other);
  EntryFields replaced = Node(kA1, {kC1, kB2});
  replaced.path = GuestPath("other.bin");
  replaced.offset = 77;
  replaced.size = 99;
  AddEntriesTo(other, {replaced, Node(kC1)});

  const uint32_t other_table = other.address() + offsetof(SoundDatabase, table);
  MergeSoundResourceTable(database_, vdk::GuestPtr<SoundResourceTable>(other_table));
  EXPECT_EQ(TableCount(), 3u);
  EXPECT_EQ(ReadU32(other_table + 8), 2u) << "the other table is not changed";
  const uint32_t a1 = SoundResourceTableFind(Table(), Id(kA1).address());
  ASSERT_NE(a1, 0u);
  EXPECT_EQ(ReadU32(a1 + 8), 77u);
  EXPECT_EQ(ReadU32(a1 + 16), 99u);
  EXPECT_EQ(ReadString(SoundResourceEntryFilePath(a1)), GuestPath("other.bin"));
  const uint32_t array = Scratch(8 * 4);
  *cell_ = 4;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kA1), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(IdsAt(array, *cell_), (std::vector<uint64_t>{kC1, kB2}));
  EXPECT_NE(SoundResourceTableFind(Table(), Id(kC1).address()), 0u);
  EXPECT_NE(SoundResourceTableFind(Table(), Id(kA2).address()), 0u);

  // Into itself: nothing changes.
  MergeSoundResourceTable(database_, vdk::GuestPtr<SoundResourceTable>(Table()));
  EXPECT_EQ(TableCount(), 3u);
  *cell_ = 4;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kA1), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 2u);
  DestroySoundDatabase(other.address());
}

TEST_F(SoundDataPreload, TheClosureOfAListSharesOneArrayAndStopsAtTheFirstOverflow) {
  AddEntries({Node(kA1, {kA2, kB1, kB2}), Node(kA2), Node(kB1), Node(kB2), Node(kC1)});
  const uint32_t array = Scratch(8 * 4);
  const uint64_t guard = ReadU64(array + 24);
  *cell_ = 3;
  EXPECT_TRUE(CollectSoundClosureForList(database_, Ids({kA1, kC1}), 2,
                                         vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 4u) << "A1's walk filled the array; C1 found it full";
  EXPECT_EQ(IdsAt(array, 3), (std::vector<uint64_t>{kA1, kA2, kB1}));
  EXPECT_EQ(ReadU64(array + 24), guard);

  // Ids gathered for an earlier list element are not gathered again.
  *cell_ = 4;
  EXPECT_TRUE(CollectSoundClosureForList(database_, Ids({kA2, kA1}), 2,
                                         vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(IdsAt(array, *cell_), (std::vector<uint64_t>{kA2, kA1, kB1, kB2}));

  // An id without entry ends the list with 0; the ids so far stay counted.
  *cell_ = 4;
  EXPECT_FALSE(CollectSoundClosureForList(database_, Ids({kC1, 0x77, kA2}), 3,
                                          vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(IdsAt(array, *cell_), (std::vector<uint64_t>{kC1, 0x77}));

  // One id: the cell's capacity, then the count.
  *cell_ = 4;
  EXPECT_TRUE(CollectSoundClosure(database_, Id(kB1), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(IdsAt(array, *cell_), (std::vector<uint64_t>{kB1}));
}

}  // namespace
}  // namespace tavo::sound::data::test
