// The sound database's data file under forged entry records: type names and dependency blocks
// whose counts and lengths are huge, wrap at 32 bits or disagree, each ending the table with the
// entries before it kept; and preloaded objects that carry an id of their own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/api/game_voice_records.h"
#include "sound_data_database_fixture.h"

namespace tavo::sound::data::test {
namespace {

Bytes Words(std::initializer_list<uint32_t> words) {
  StreamBytes out(false);
  for (const uint32_t word : words)
    out.Word(word);
  return out.bytes();
}

// A forged third record of four (all marked for preloading).
struct ForgedRecord {
  const char* name;
  uint32_t version;
  Bytes dependency_bytes;     // the third record's block as stored (empty: a good one)
  uint32_t type_name_length;  // the third record's type name length as stored (0: as written)
};

class SoundDataDatabaseForgedRecords : public SoundDatabaseTest,
                                       public ::testing::WithParamInterface<ForgedRecord> {};

TEST_P(SoundDataDatabaseForgedRecords, EndTheTableAndKeepTheEntriesBefore) {
  const ForgedRecord c = GetParam();
  SoundDataFileWriter writer;
  writer.Version(c.version);
  writer.Add(TestEntry(kIdA, 1, true, false));
  writer.Add(TestEntry(kIdB, 2, true, false));
  DataFileEntry forged = TestEntry(kIdC, 3, true, false);
  forged.type_name = "ForgedClassName";
  if (!c.dependency_bytes.empty()) forged.dependency_bytes = c.dependency_bytes;
  writer.Add(forged);
  writer.Add(TestEntry(kIdD, 4, true, false));
  Bytes bytes = writer.Build();
  if (c.type_name_length != 0) {
    const std::string text = forged.type_name;
    const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    ASSERT_NE(at, bytes.end());
    const size_t word = static_cast<size_t>(at - bytes.begin()) - 4;
    for (int i = 0; i < 4; ++i)
      bytes[word + i] = static_cast<uint8_t>(c.type_name_length >> (24 - 8 * i));
  }

  for (const bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "attached" : "file");
    const uint32_t stream = attached ? Attach(bytes) : 0;
    const uint32_t path = attached ? Text("x") : WriteFile("forged.bin", bytes);
    ASSERT_EQ(LoadSoundDatabase(database_, path), 1);
    if (attached) Detach(stream);
    EXPECT_EQ(TableCount(), 2u);
    EXPECT_NE(Find(kIdA), 0u);
    EXPECT_NE(Find(kIdB), 0u);
    EXPECT_EQ(Find(kIdC), 0u);
    EXPECT_EQ(Find(kIdD), 0u);
    // The two kept entries are created (B, then A); nothing of the forged one.
    ASSERT_EQ(reads_.size(), 2u);
    EXPECT_EQ(reads_[0].id, kIdB);
    EXPECT_EQ(reads_[1].id, kIdA);
    SoundObjectMapClear(Preloaded());
    SoundResourceTableClear(Table());
    reads_.clear();
  }
}

std::string ForgedName(const ::testing::TestParamInfo<ForgedRecord>& info) {
  return info.param.name;
}

// Old form: loose count, loose ids, group count, per group key, count, ids (1,500 ids at most).
// New form: total, the ids, the loose count, then the group count and each group's key and count.
INSTANTIATE_TEST_SUITE_P(
    SoundDataDatabase, SoundDataDatabaseForgedRecords,
    ::testing::Values(
        ForgedRecord{"TypeNameLengthAllOnes", 1, {}, 0xFFFFFFFFu},
        ForgedRecord{"TypeNameLengthNearTheTop", 3, {}, 0xFFFFFFF0u},
        ForgedRecord{"TypeNameLengthPastTheFile", 2, {}, 0x7FFFFFFFu},
        ForgedRecord{"OldFormLooseCountAllOnes", 2, Words({0xFFFFFFFFu}), 0},
        ForgedRecord{"OldFormLooseCountPastTheScratch", 2, Words({1501}), 0},
        ForgedRecord{"OldFormGroupCountAllOnes", 2, Words({0, 0xFFFFFFFFu}), 0},
        ForgedRecord{"OldFormGroupIdsAllOnes", 2, Words({0, 1, 0x656E2020, 0xFFFFFFFFu}), 0},
        ForgedRecord{"NewFormTotalAllOnes", 3, Words({0xFFFFFFFFu}), 0},
        ForgedRecord{"NewFormTotalWrappingTimesEight", 3, Words({0x20000001u}), 0},
        ForgedRecord{"NewFormLooseCountPastTheTotal", 3, Words({1, 0, 7, 2}), 0},
        ForgedRecord{"NewFormGroupsSummingPastTheTotal", 4,
                     Words({2, 0, 7, 0, 9, 0, 2, 0x656E2020, 1, 0x66722020, 2}), 0},
        ForgedRecord{"NewFormGroupCountWrapping", 3, Words({1, 0, 7, 0, 0x20000000u}), 0}),
    ForgedName);

using SoundDataDatabaseOwnIds = SoundDatabaseTest;

// The preloaded map keys each object by the id it carries, which need not be its entry's.
TEST_F(SoundDataDatabaseOwnIds, APreloadedObjectIsRecordedUnderTheIdItRead) {
  SoundDataFileWriter writer;
  writer.Version(1);
  DataFileEntry entry = TestEntry(kIdA, 0x12345678, true, false);
  entry.body = test::TestBody(kIdD, 0x12345678, false);
  writer.Add(entry);
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("own.bin", writer.Build())), 1);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0].id, kIdD);
  EXPECT_EQ(PreloadedObject(kIdD), reads_[0].object);
  EXPECT_EQ(PreloadedObject(kIdA), 0u);
  EXPECT_NE(Find(kIdA), 0u);
}

// Any nonzero preload word marks the entry, not only its low byte.
TEST_F(SoundDataDatabaseOwnIds, AnyNonzeroPreloadWordPreloads) {
  SoundDataFileWriter writer;
  writer.Version(1);
  DataFileEntry high = TestEntry(kIdA, 1, false, false);
  high.preload_word = 0x00000100u;
  writer.Add(high);
  DataFileEntry top = TestEntry(kIdB, 2, false, false);
  top.preload_word = 0x80000000u;
  writer.Add(top);
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("pre.bin", writer.Build())), 1);
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].id, kIdB);
  EXPECT_EQ(reads_[1].id, kIdA);
}

}  // namespace
}  // namespace tavo::sound::data::test

namespace tavo::sound::data::test {
namespace {

using SoundDataDatabaseTightTables = SoundDatabaseTest;

// The entry-count bound refuses only what the data cannot hold: a table of records of the fewest
// bytes each version allows (empty type name, empty dependency block), ending the file, loads.
TEST_F(SoundDataDatabaseTightTables, RecordsOfTheFewestBytesFillTheFileExactly) {
  for (const uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    SoundDataFileWriter writer;
    writer.Version(version);
    for (const uint64_t id : {kIdA, kIdB, kIdC}) {
      DataFileEntry entry;
      entry.id = id;
      entry.offset = 0;
      entry.size = 0;
      writer.Add(entry);
    }
    Bytes bytes = writer.Build();
    // The resources' leading strings are cut off: the records end the file.
    const uint32_t record = version == 1 ? 24 : (version == 2 ? 32 : 28);
    bytes.resize(16 + 3 * record);
    ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("tight.bin", bytes)), 1);
    EXPECT_EQ(TableCount(), 3u);
    EXPECT_NE(Find(kIdC), 0u);
    SoundResourceTableClear(Table());
  }
}

}  // namespace
}  // namespace tavo::sound::data::test

namespace tavo::sound::data::test {
namespace {

using SoundDataDatabaseLargeTables = SoundDatabaseTest;

// A table of 5,000 entries takes its nodes from one reserved chunk; the one preloaded entry,
// the last, is created.
TEST_F(SoundDataDatabaseLargeTables, FiveThousandEntriesComeFromOneChunk) {
  constexpr uint32_t kCount = 5000;
  SoundDataFileWriter writer;
  writer.Version(1);
  for (uint32_t i = 0; i < kCount; ++i) {
    DataFileEntry entry;
    entry.type_name = kTestClass;
    entry.id = 0x0000000100000000ull + i;
    entry.offset = 0;
    entry.size = 0;
    writer.Add(entry);
  }
  writer.Add(TestEntry(kIdA, 7, true, false));
  ASSERT_EQ(LoadSoundDatabase(database_, WriteFile("large.bin", writer.Build())), 1);
  EXPECT_EQ(TableCount(), kCount + 1);
  const uint32_t chunk = At().table.pool.chunk_head;
  ASSERT_NE(chunk, 0u);
  EXPECT_EQ(ReadU32(chunk), 0u);  // no older chunk behind it
  EXPECT_NE(Find(0x0000000100000000ull + kCount - 1), 0u);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0].word, 7u);
}

}  // namespace
}  // namespace tavo::sound::data::test
