// The sound database's data file: the header, the table of contents of every format version in
// both byte orders, from a file or an attached stream, the preloaded resources, and the files
// it refuses or cuts short.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound_data_database_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::data::test {
namespace {

// Each test builds a data file in memory with SoundDataFileWriter, hands it to LoadSoundDatabase
// as a written file or an attached stream, and then checks the entry table, the map of preloaded
// objects and the fixture's reads_ and deleted_. The writer also supplies the expected offsets and
// sizes. A load returns 1 even if it had to skip or cut some entries, and 0 if the file is
// refused. Several tests plant a version first, to show that a refused file leaves it alone.
constexpr uint64_t kIdA = 0x0000000A00000001ull;
constexpr uint64_t kIdB = 0x0000000B00000002ull;
constexpr uint64_t kIdC = 0x0000000C00000003ull;
constexpr uint64_t kIdD = 0x0000000D00000004ull;
constexpr uint32_t kEnglish = 0x656E2020;
constexpr uint32_t kFrench = 0x66722020;

// A, B, C marked for preloading, D not; A with dependencies of both kinds.
SoundDataFileWriter ThreePreloadedFile(uint32_t version, bool swapped) {
  SoundDataFileWriter writer;
  writer.Version(version).Swapped(swapped);
  DataFileEntry a = TestEntry(kIdA, 0x11111111, true, swapped);
  // The loose ids load as the common ones and each group as a range. Version 1 files carry
  // neither, so there the same A is expected to load without dependencies.
  a.dependencies.loose = {kIdB};
  a.dependencies.groups = {{kEnglish, {kIdC, kIdD}}, {kFrench, {kIdD}}};
  writer.Add(a);
  writer.Add(TestEntry(kIdB, 0x22222222, true, swapped));
  writer.Add(TestEntry(kIdC, 0x33333333, true, swapped));
  // D is in the table like the others but must not become an object by the load.
  writer.Add(TestEntry(kIdD, 0x44444444, false, swapped));
  return writer;
}

struct FormatCase {
  uint32_t version;
  bool swapped;
  bool attached;
};

class SoundDataDatabaseFormats : public SoundDatabaseTest,
                                 public ::testing::WithParamInterface<FormatCase> {};

TEST_P(SoundDataDatabaseFormats, TheTableAndThePreloadedObjectsComeAsWritten) {
  const FormatCase c = GetParam();
  // The fixture's byte order has to agree with the writer's before the load reads the first word.
  SetSwapped(c.swapped);
  const SoundDataFileWriter writer = ThreePreloadedFile(c.version, c.swapped);
  const Bytes bytes = writer.Build();
  // In the attached cases the path names no file, so the load can only succeed through the stream.
  const uint32_t path = c.attached ? Text("game:\\sound\\nowhere.bin") : WriteFile("a.bin", bytes);
  const uint32_t stream = c.attached ? Attach(bytes) : 0;

  ASSERT_EQ(LoadSoundDatabase(database_, path), 1);
  EXPECT_EQ(ReadU32(kSoundDataFormatVersion.address()), c.version);
  EXPECT_EQ(cache_opens_, c.attached ? 0 : 1);

  ASSERT_EQ(TableCount(), 4u);
  const std::vector<uint32_t> offsets = writer.Offsets();
  for (size_t i = 0; i < writer.entries().size(); ++i) {
    const DataFileEntry& written = writer.entries()[i];
    const uint32_t entry = Find(written.id);
    ASSERT_NE(entry, 0u) << i;
    const SoundResourceEntry& e = vdk::guest::At<SoundResourceEntry>(entry);
    EXPECT_EQ(e.data_offset, offsets[i]);
    EXPECT_EQ(e.data_size, writer.ResourceBytes(written).size());
    EXPECT_EQ(e.preload, written.preload ? 1 : 0);
    EXPECT_EQ(EntryText(entry + offsetof(SoundResourceEntry, name)), kTestClass);
    // The entry keeps the path the load was given, for a stream as well.
    EXPECT_EQ(EntryText(entry + offsetof(SoundResourceEntry, extra_string)), ReadString(path));
    const SoundDataBlock& block = e.related_ids;
    // Only the first entry, A, was written with dependencies, and only from version 2 on are they
    // in the file.
    if (c.version < 2 || i != 0) {
      EXPECT_EQ(block.common_count, 0u);
      EXPECT_EQ(block.range_count, 0u);
      EXPECT_EQ(block.ids, 0u);
      continue;
    }
    ASSERT_EQ(block.common_count, 1u);
    ASSERT_EQ(block.range_count, 2u);
    // A range takes 12 bytes: the language, the number of ids and the index of its first id in the
    // shared list. One common id comes first, so English has 2 ids from index 1 and French starts
    // at 1 + 2 = 3.
    EXPECT_EQ(ReadU32(block.ranges), kEnglish);
    EXPECT_EQ(ReadU32(block.ranges + 4), 2u);
    EXPECT_EQ(ReadU32(block.ranges + 8), 1u);
    EXPECT_EQ(ReadU32(block.ranges + 12), kFrench);
    EXPECT_EQ(ReadU32(block.ranges + 20), 3u);
    // Common ids and both groups lie in one array. D appears twice because each group keeps its
    // own copy.
    const std::vector<uint64_t> ids = {kIdB, kIdC, kIdD, kIdD};
    for (uint32_t k = 0; k < ids.size(); ++k)
      EXPECT_EQ(ReadU64(block.ids + 8 * k), ids[k]) << k;
  }

  // Created in the reverse of file order, each read through its own window under a load scope
  // naming the path, and recorded under the id it read.
  ASSERT_EQ(reads_.size(), 3u);
  const uint64_t order[] = {kIdC, kIdB, kIdA};
  const uint32_t words[] = {0x33333333, 0x22222222, 0x11111111};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reads_[i].id, order[i]);
    EXPECT_EQ(reads_[i].word, words[i]);
    EXPECT_EQ(reads_[i].window_bytes, 12u);  // the window starts past the leading string
    EXPECT_EQ(reads_[i].scope_path, ReadString(path));
    EXPECT_EQ(PreloadedObject(order[i]), reads_[i].object);
  }
  EXPECT_EQ(PreloadedCount(), 3u);
  // Having an entry does not make an object: D was written without the preload mark.
  EXPECT_EQ(PreloadedObject(kIdD), 0u);
  if (c.attached) Detach(stream);
}

// GoogleTest needs a unique name of letters, digits or underscores for each case, such as
// Version1SwappedAttached.
std::string FormatName(const ::testing::TestParamInfo<FormatCase>& info) {
  return "Version" + std::to_string(info.param.version) +
         (info.param.swapped ? "Swapped" : "Stored") + (info.param.attached ? "Attached" : "File");
}

// A selection, not every combination: versions 1 to 3 run once in each byte order, one from a file
// and the other from a stream, while version 4 runs swapped from a file.
INSTANTIATE_TEST_SUITE_P(EveryVersionAndByteOrder, SoundDataDatabaseFormats,
                         ::testing::Values(FormatCase{1, false, false}, FormatCase{1, true, true},
                                           FormatCase{2, false, true}, FormatCase{2, true, false},
                                           FormatCase{3, false, false}, FormatCase{3, true, true},
                                           FormatCase{4, true, false}),
                         FormatName);

using SoundDataDatabase = SoundDatabaseTest;

TEST_F(SoundDataDatabase, NoEntriesReservesNothingAndKeepsTheVersion) {
  SoundDataFileWriter writer;
  // Version 7 is above those of the format cases, yet the load accepts it and stores it as read.
  writer.Version(7).HeaderSize(16);
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("empty.bin", writer.Build())), 1);
  EXPECT_EQ(ReadU32(kSoundDataFormatVersion.address()), 7u);
  EXPECT_EQ(TableCount(), 0u);
  // A null chunk head means the table's pool took no memory for a count of zero.
  EXPECT_EQ(At().table.pool.chunk_head, 0u);
  EXPECT_TRUE(reads_.empty());
}

TEST_F(SoundDataDatabase, AMissingFileLoadsNothingAndALaterLoadWorks) {
  // A planted value, so that a version left alone can be told from one written by the load.
  PlantU32(kSoundDataFormatVersion.address(), 9);
  EXPECT_EQ(LoadSoundDatabase(database_, Text("game:\\sound\\missing.bin")), 0);
  EXPECT_EQ(ReadU32(kSoundDataFormatVersion.address()), 9u);
  EXPECT_EQ(TableCount(), 0u);
  // The same database is used without a reset, so the failed load must have left it fit for use.
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("a.bin", ThreePreloadedFile(2, false).Build())),
            1);
  EXPECT_EQ(TableCount(), 4u);
  EXPECT_EQ(PreloadedCount(), 3u);
}

TEST_F(SoundDataDatabase, ADuplicateIdKeepsTheFirstEntryAndItsObject) {
  SoundDataFileWriter writer;
  writer.Version(1);
  writer.Add(TestEntry(kIdA, 0x11111111, true, false));
  DataFileEntry second = TestEntry(kIdA, 0x99999999, true, false);
  // The longer string gives the second entry data of another length, so the two differ in more
  // than their word.
  second.leading = "a longer leading string";
  writer.Add(second);
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("dup.bin", writer.Build())), 1);
  ASSERT_EQ(TableCount(), 1u);
  EXPECT_EQ(vdk::guest::At<SoundResourceEntry>(Find(kIdA)).data_offset, writer.Offsets()[0]);
  // Both are created, the second first; the first recorded stays, the later one is destroyed.
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].word, 0x99999999u);
  // The recorded object was read from the second entry's data, although the table holds the first
  // entry's offset. The table keeps the entry that comes first in the file, the map the object
  // created first, and creation runs backwards.
  EXPECT_EQ(PreloadedObject(kIdA), reads_[0].object);
  EXPECT_EQ(deleted_, std::vector<uint32_t>{reads_[1].object});
}

TEST_F(SoundDataDatabase, TheSameFileTwiceAddsNothingAndRecordsNoSecondObject) {
  const uint32_t path = WriteFile("a.bin", ThreePreloadedFile(3, false).Build());
  ASSERT_EQ(LoadSoundDatabase(database_, path), 1);
  // Taken before the second load, to show afterwards that the recorded object was not replaced.
  const uint32_t first_a = PreloadedObject(kIdA);
  ASSERT_EQ(LoadSoundDatabase(database_, path), 1);
  EXPECT_EQ(TableCount(), 4u);
  // The second load reads its three objects again, 3 + 3 = 6, finds each id already recorded and
  // destroys the three new ones.
  EXPECT_EQ(reads_.size(), 6u);
  EXPECT_EQ(PreloadedCount(), 3u);
  EXPECT_EQ(PreloadedObject(kIdA), first_a);
  EXPECT_EQ(deleted_.size(), 3u);
}

TEST_F(SoundDataDatabase, AnUnknownClassIsSkippedAndTheOthersAreCreated) {
  SoundDataFileWriter writer;
  writer.Version(1);
  writer.Add(TestEntry(kIdA, 1, true, false));
  // The unknown class sits between two good entries, so the load has to go on past it in whichever
  // direction it runs.
  DataFileEntry unknown = TestEntry(kIdB, 2, true, false);
  unknown.type_name = "NoSuchClass";
  writer.Add(unknown);
  writer.Add(TestEntry(kIdC, 3, true, false));
  // The capture has to exist before the load, which is when the message is logged.
  tavo::test::LogCapture log;
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("u.bin", writer.Build())), 1);
  // The entry of the unknown class still enters the table; only its object is missing.
  EXPECT_EQ(TableCount(), 3u);
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].id, kIdC);
  EXPECT_EQ(reads_[1].id, kIdA);
  EXPECT_TRUE(log.Contains("no class NoSuchClass"));
  // The id 0x0000000B00000002 is logged in groups of 8, 4 and 4 hex digits.
  EXPECT_TRUE(log.Contains("0000000B-0000-0002"));
}

TEST_F(SoundDataDatabase, TheRestOfALongerHeaderIsSkipped) {
  SoundDataFileWriter writer = ThreePreloadedFile(2, false);
  // The table starts behind the whole header. A load that went on right after the fields it knows
  // would take the extra bytes for entries.
  writer.HeaderSize(40);
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("h.bin", writer.Build())), 1);
  EXPECT_EQ(TableCount(), 4u);
  EXPECT_EQ(reads_.size(), 3u);
}

// ---- Hostile files: each refused or cut to what it holds, nothing written outside the data.

TEST_F(SoundDataDatabase, AHeaderSizeBelowFourIsRefused) {
  for (const uint32_t size : {0u, 1u, 3u}) {
    SoundDataFileWriter writer = ThreePreloadedFile(2, false);
    writer.HeaderSize(size);
    // Planted anew for each size, so every refusal is shown to come before the version is stored.
    PlantU32(kSoundDataFormatVersion.address(), 77);
    EXPECT_EQ(LoadSoundDatabase(database_, WriteFile("h.bin", writer.Build())), 0) << size;
    EXPECT_EQ(TableCount(), 0u);
    EXPECT_EQ(ReadU32(kSoundDataFormatVersion.address()), 77u);
  }
  EXPECT_TRUE(reads_.empty());
}

TEST_F(SoundDataDatabase, AHeaderSizePastTheDataIsRefused) {
  const Bytes bytes = ThreePreloadedFile(3, true).Build();
  // Set to match the file, which was built swapped; otherwise the size word would be read in the
  // wrong order.
  SetSwapped(true);
  Bytes hostile = bytes;
  // One byte more than the data after the size word holds.
  const uint32_t size = static_cast<uint32_t>(bytes.size()) + 1;
  // The size word is the file's first four bytes, written low byte first: 0x123 becomes 23 01 00
  // 00.
  for (int i = 0; i < 4; ++i)
    hostile[i] = static_cast<uint8_t>(size >> (8 * i));
  EXPECT_EQ(LoadSoundDatabase(database_, WriteFile("h.bin", hostile)), 0);
  // The same bytes once more through a stream, as the limit must hold for both sources.
  const uint32_t stream = Attach(hostile);
  EXPECT_EQ(LoadSoundDatabase(database_, Text("x")), 0);
  Detach(stream);
  EXPECT_EQ(TableCount(), 0u);
  EXPECT_TRUE(reads_.empty());
}

TEST_F(SoundDataDatabase, AnEntryCountTheDataCannotHoldIsRefusedBeforeAnyReservation) {
  // A version 1 record takes at least 24 bytes; the header's 16 bytes are behind the count.
  const uint32_t tight =
      static_cast<uint32_t>(ThreePreloadedFile(1, false).Build().size() - 16) / 24 + 1;
  // The first count is the smallest that cannot fit: if 200 bytes followed the count, 8 records of
  // 24 could fit and 9 would be refused. The last is the largest the field can hold.
  for (const uint32_t count : {tight, 1000u, 0x10000000u, 0xFFFFFFFFu}) {
    SoundDataFileWriter writer = ThreePreloadedFile(1, false);
    // Changes the stored count alone; the four records behind it stay as they were.
    writer.ForceEntryCount(count);
    EXPECT_EQ(LoadSoundDatabase(database_, WriteFile("c.bin", writer.Build())), 0) << count;
    EXPECT_EQ(TableCount(), 0u);
    // Still null, so the count was judged before the pool took any memory for it.
    EXPECT_EQ(At().table.pool.chunk_head, 0u) << count;
  }
  EXPECT_TRUE(reads_.empty());
}

TEST_F(SoundDataDatabase, ATableCutShortKeepsTheEntriesBeforeTheCut) {
  SoundDataFileWriter writer;
  writer.Version(3);
  writer.Add(TestEntry(kIdA, 1, true, false));
  writer.Add(TestEntry(kIdB, 2, true, false));
  DataFileEntry third = TestEntry(kIdC, 3, true, false);
  third.type_name = std::string(200, 'x');
  writer.Add(third);
  // The file ends inside the third record's type name.
  Bytes bytes = writer.Build();
  const std::vector<uint32_t> offsets = writer.Offsets();
  const uint32_t table_end = offsets[0];
  // The table ends where the first entry's data begins. The name is 200 bytes long, so going back
  // 150 lands inside it and leaves the two records before it whole.
  bytes.resize(table_end - 150);
  // A table cut short is no reason to refuse the file: the load returns 1 with the entries it
  // could read whole.
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("cut.bin", bytes)), 1);
  EXPECT_EQ(TableCount(), 2u);
  EXPECT_NE(Find(kIdA), 0u);
  EXPECT_NE(Find(kIdB), 0u);
  EXPECT_EQ(Find(kIdC), 0u);
  // Their data lay past the cut, so nothing was created from it.
  EXPECT_TRUE(reads_.empty());
}

TEST_F(SoundDataDatabase, DataPastTheEndOfTheFileCreatesNothing) {
  SoundDataFileWriter writer;
  writer.Version(2);
  DataFileEntry far = TestEntry(kIdA, 1, true, false);
  far.offset = 0x7FFFFFF0u;
  writer.Add(far);
  writer.Add(TestEntry(kIdB, 2, true, false));
  DataFileEntry beyond = TestEntry(kIdC, 3, true, false);
  // Adding 16 to this offset in 32 bits gives 0, so a check on the sum of offset and size could be
  // passed by wrapping.
  beyond.offset = 0xFFFFFFF0u;
  writer.Add(beyond);
  const Bytes bytes = writer.Build();
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("far.bin", bytes)), 1);
  const uint32_t stream = Attach(bytes);
  // The second load adds no entries, since the ids are known, but it reads the preloaded objects
  // again. B is therefore read twice, once from the file and once from the stream.
  ASSERT_EQ(LoadSoundDatabase(database_, Text("x")), 1);
  Detach(stream);
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].id, kIdB);
  EXPECT_EQ(reads_[1].id, kIdB);
}

TEST_F(SoundDataDatabase, AWindowIsCutToTheDataTheFileHolds) {
  SoundDataFileWriter writer;
  writer.Version(1);
  DataFileEntry last = TestEntry(kIdA, 0x5A5A5A5A, true, false);
  // The only entry, so its data ends the file and the window has to shrink to those bytes: 12 past
  // the leading string, the same as with a correct size.
  last.size = 0xFFFFFF00u;
  writer.Add(last);
  const Bytes bytes = writer.Build();
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("w.bin", bytes)), 1);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0].window_bytes, 12u);
  EXPECT_EQ(reads_[0].word, 0x5A5A5A5Au);
}

TEST_F(SoundDataDatabase, NoMemoryForTheTableRefusesTheFileAndChangesNothing) {
  // From an attached stream: the test's file cache takes sound memory of its own.
  const uint32_t stream = Attach(ThreePreloadedFile(3, false).Build());
  const uint32_t path = Text("game:\\sound\\a.bin");
  PlantU32(kSoundDataFormatVersion.address(), 5);
  // Every allocation of the load is refused in turn; whatever fails, nothing is stored through
  // a null block and every block the load took is given back or kept by the database.
  for (int allowed = 0; allowed < 40; ++allowed) {
    int left = allowed;
    // Registered again in each pass, because the double refers to that pass's own left.
    RegisterDouble(framework::kSoundAlloc, [this, &left](uint32_t size) -> uint32_t {
      // The first allowed requests succeed and every later one gets 0: with allowed at 2, the
      // third request and those after it fail.
      if (left-- <= 0) return 0;
      const uint32_t block = vdk::heap::ProcessHeap()->Allocate(size);
      if (block != 0) live_blocks_.insert(block);
      return block;
    });
    const uint8_t loaded = LoadSoundDatabase(database_, path);
    // Both results are accepted, as the load may succeed once enough requests are allowed. A
    // refusal, however, must leave no entry and the planted version.
    if (loaded == 0) {
      EXPECT_EQ(TableCount(), 0u) << allowed;
      EXPECT_EQ(ReadU32(kSoundDataFormatVersion.address()), 5u) << allowed;
    }
    EXPECT_LE(TableCount(), 4u);
    // Each pass has to start from an empty database. The entries are cleared before the chunks
    // that hold them are released.
    SoundObjectMapClear(Preloaded());
    SoundResourceTableClear(Table());
    SoundResourceTableReleaseChunks(Table());
    PlantU32(kSoundDataFormatVersion.address(), 5);
  }
  // The last double refers to a left that ended with the loop, so the normal allocator must be
  // back before anything else allocates.
  RegisterAllocatorDoubles();
  Detach(stream);
}

}  // namespace
}  // namespace tavo::sound::data::test
