// Saved entry-table copies: a mesh's vertex light set (entry count, entries; each entry a count,
// colour items of four s16 and floats) saved into the owner's holder cell and restored, faded
// tables released, the owner's word and the keyed record's word.
#include <vector>

#include "script_codecs_fixture.h"

namespace tavo::script::codecs::test {
namespace {

// The owner: +4 live table, +8 holder cell, +12 owner word. Sets: +0 u16 count, +4 entries; an
// entry: +0 u16 item count, +4 colour items (8 bytes each), +8 floats.
constexpr uint32_t kOwner = 0x38008000;
// These addresses lie in the scratch region that the fixture commits. The gaps bound how much a
// test may plant: the colours have 0x100 bytes before the floats begin, room for 32 items of 8
// bytes.
constexpr uint32_t kLiveSet = 0x38008100;
constexpr uint32_t kLiveLevels = 0x38008110;
constexpr uint32_t kLiveColours = 0x38008200;
constexpr uint32_t kLiveFloats = 0x38008300;
// A byte that reads 0 until the first save sets it to 1. Restoring compares its index with this
// count.
constexpr uint32_t kSavedCopyCount = 0x82CDD840;
// Guest addresses of the routines replaced by doubles below; they also serve as the tags in the
// call log.
constexpr uint32_t kCreateSet = 0x827CC750;
constexpr uint32_t kAllocColours = 0x827CC638;
constexpr uint32_t kAllocFloats = 0x827CC6C8;
constexpr uint32_t kLookUpKeyed = 0x821D9300;
// Differs from every planted float (0.5, 1.5, 2.5, ...), so a save that allocated the floats but
// did not copy them would show.
constexpr float kDefaultIntensity = 0.75f;

// One record type for all three routines, so a single list also checks their order. For kCreateSet
// the set is 0, as it does not exist yet, and level carries the entry count.
struct Call {
  uint32_t routine;
  uint32_t set;
  int32_t level;
  int32_t count;
  friend bool operator==(const Call&, const Call&) = default;
};

class EntryCopiesTest : public CodecsTest {
 protected:
  // The base set-up must run first: it commits the memory planted here and starts the heap the
  // doubles allocate from. The holder cell is not planted, and the tests rely on it reading 0 at
  // the start.
  void SetUp() override {
    CodecsTest::SetUp();
    // The engine helpers' set routines, as the engine builds sets: zero-filled blocks, colour
    // items (32000, 32000, 32000, 0) and default intensities.
    RegisterDouble<uint32_t(int16_t)>(kCreateSet, [this](int16_t n) {
      calls_.push_back({kCreateSet, 0, n, 0});
      const uint32_t set = Zeroed(8);
      PlantU16(set, static_cast<uint16_t>(n));
      PlantU32(set + 4, Zeroed(12 * static_cast<uint32_t>(n)));
      return set;
    });
    // Here d picks the 12-byte entry and c is the item count. Only this double writes the entry's
    // count; the one for the floats fills in just the pointer at +8.
    RegisterDouble<void(uint32_t, int16_t, int16_t)>(
        kAllocColours, [this](uint32_t set, int16_t d, int16_t c) {
          calls_.push_back({kAllocColours, set, d, c});
          const uint32_t level = ReadU32(set + 4) + 12 * d;
          const uint32_t items = Zeroed(8 * c);
          for (int i = 0; i < c; ++i) {
            for (int k = 0; k < 3; ++k)
              PlantU16(items + 8 * i + 2 * k, 32000);
          }
          PlantU16(level, static_cast<uint16_t>(c));
          PlantU32(level + 4, items);
        });
    RegisterDouble<void(uint32_t, int16_t, int16_t)>(
        kAllocFloats, [this](uint32_t set, int16_t d, int16_t c) {
          calls_.push_back({kAllocFloats, set, d, c});
          const uint32_t floats = Zeroed(4 * c);
          for (int i = 0; i < c; ++i)
            PlantFloat(floats + 4 * i, kDefaultIntensity);
          PlantU32(ReadU32(set + 4) + 12 * d + 8, floats);
        });
    PlantU32(kOwner + 4, kLiveSet);
    PlantLive(3);
  }

  // Takes blocks straight from the process heap, not through the engine allocator's double, so
  // allocs_ records only what the code under test requests itself.
  uint32_t Zeroed(uint32_t size) { return vdk::heap::ProcessHeap()->AllocateZeroed(1, size); }

  // A one-entry live set of n items: item i holds (i, 2i, -3i, 4), float i is i + 0.5.
  void PlantLive(uint16_t n) {
    // Planting a smaller n leaves the items past it in memory as they were; only the entry's count
    // shrinks.
    PlantU16(kLiveSet, 1);
    PlantU32(kLiveSet + 4, kLiveLevels);
    PlantU16(kLiveLevels, n);
    PlantU32(kLiveLevels + 4, kLiveColours);
    PlantU32(kLiveLevels + 8, kLiveFloats);
    for (uint16_t i = 0; i < n; ++i) {
      // Item 1 is (1, 2, -3, 4), with -3 planted as 0xFFFD, so the copies carry negative values as
      // well.
      const int16_t values[4] = {static_cast<int16_t>(i), static_cast<int16_t>(2 * i),
                                 static_cast<int16_t>(-3 * i), 4};
      for (int k = 0; k < 4; ++k)
        PlantU16(kLiveColours + 8 * i + 2 * k, static_cast<uint16_t>(values[k]));
      PlantFloat(kLiveFloats + 4 * i, i + 0.5f);
    }
  }

  // These follow the chain holder cell, holder, set, entry 0, arrays, and read it afresh on each
  // call. They are meaningful only after a save, since the holder cell is 0 before it.
  uint32_t Holder() const { return ReadU32(kOwner + 8); }
  uint32_t SavedSet() const { return ReadU32(Holder()); }
  uint32_t SavedLevel() const { return ReadU32(SavedSet() + 4); }
  // The caller gives n; the entry's own count is not consulted, so that count needs its own check.
  Bytes SavedColours(uint32_t n) const { return ReadBytes(ReadU32(SavedLevel() + 4), 8 * n); }
  Bytes SavedFloats(uint32_t n) const { return ReadBytes(ReadU32(SavedLevel() + 8), 4 * n); }

  std::vector<Call> calls_;
};

TEST_F(EntryCopiesTest, TheFirstSaveCreatesTheHolderAndTheCopy) {
  EXPECT_EQ(kSaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0), 1u);  // through the table
  // The holder is a single 4-byte word from the zero-filled channel, with room for one set
  // pointer.
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 0}}));
  ASSERT_NE(Holder(), 0u);
  const uint32_t saved = SavedSet();
  EXPECT_EQ(calls_,
            (std::vector<Call>{
                {kCreateSet, 0, 1, 0}, {kAllocColours, saved, 0, 3}, {kAllocFloats, saved, 0, 3}}));
  EXPECT_EQ(ReadU16(SavedLevel()), 3);
  EXPECT_EQ(SavedColours(3), ReadBytes(kLiveColours, 24));
  EXPECT_EQ(SavedFloats(3), ReadBytes(kLiveFloats, 12));
  EXPECT_EQ(ReadU8(kSavedCopyCount), 1);
}

TEST_F(EntryCopiesTest, ALaterSaveOnlyCopies) {
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  const uint32_t saved = SavedSet();
  // Changes the first value of item 1 and float 2, so the second save has something new to carry
  // over in each array.
  PlantU16(kLiveColours + 8, 0x1234);
  PlantFloat(kLiveFloats + 8, -7.0f);
  // Dropping the first save's records makes the empty checks below speak for the second save
  // alone.
  calls_.clear();
  allocs_.clear();
  EXPECT_EQ(SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0), 1u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(SavedSet(), saved);
  EXPECT_EQ(SavedColours(3), ReadBytes(kLiveColours, 24));
  EXPECT_EQ(SavedFloats(3), ReadBytes(kLiveFloats, 12));
}

TEST_F(EntryCopiesTest, ANonZeroFlagReturnsTheOwnerAndDoesNothing) {
  EXPECT_EQ(SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), -1), kOwner);
  EXPECT_EQ(SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 1), kOwner);
  EXPECT_EQ(Holder(), 0u);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(ReadU8(kSavedCopyCount), 0);
}

TEST_F(EntryCopiesTest, ACountAlreadySetStaysAsItIs) {
  PlantU8(kSavedCopyCount, 5);  // the scene code's value
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_EQ(ReadU8(kSavedCopyCount), 5);
}

TEST_F(EntryCopiesTest, RestoreCopiesTheItemsBackButNotTheFloats) {
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  const Bytes colours = ReadBytes(kLiveColours, 24);
  // The live data is overwritten after the save, so a restore that did nothing could not pass.
  PlantBytes(kLiveColours, Bytes(24, 0xEE));
  PlantBytes(kLiveFloats, Bytes(12, 0xEE));
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_EQ(ReadBytes(kLiveColours, 24), colours);
  EXPECT_EQ(ReadBytes(kLiveFloats, 12), Bytes(12, 0xEE));
}

TEST_F(EntryCopiesTest, RestoreTakesOnlyAnExistingCopy) {
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);  // no holder yet
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  PlantBytes(kLiveColours, Bytes(24, 0xEE));
  // After one save the count is 1, so only index 0 is valid. The index is signed: the negative
  // values must be refused too, although they are below the count.
  for (int8_t k : {int8_t{-1}, int8_t{1}, int8_t{-128}})
    RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), k);
  EXPECT_EQ(ReadBytes(kLiveColours, 24), Bytes(24, 0xEE));

  PlantU8(kSavedCopyCount, 0);  // below the count only
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_EQ(ReadBytes(kLiveColours, 24), Bytes(24, 0xEE));

  // A count the scene code raised still finds room for one copy only: the word after the
  // holder cell is not a copy.
  PlantU8(kSavedCopyCount, 3);
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 1);
  EXPECT_EQ(ReadBytes(kLiveColours, 24), Bytes(24, 0xEE));
  // Index 0 now passes the count of 3 and the holder exists, but its word is empty, so there is no
  // set to copy from.
  PlantU32(Holder(), 0);
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_EQ(ReadBytes(kLiveColours, 24), Bytes(24, 0xEE));
}

TEST_F(EntryCopiesTest, CopiesMoveNoMoreItemsThanBothEntriesHold) {
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);  // three items saved
  PlantLive(5);
  // Bytes 24 to 39 are items 3 and 4. The saved entry holds three items and the live one five, so
  // the restore moves three, 24 bytes.
  PlantBytes(kLiveColours + 24, Bytes(16, 0xEE));
  RestoreEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_EQ(ReadBytes(kLiveColours + 24, 16), Bytes(16, 0xEE)) << "items 3 and 4 are not saved";

  PlantLive(2);
  PlantBytes(kLiveColours + 16, Bytes(8, 0xAB));  // past the live entry's items
  // The live entry now holds two items and the saved one three, so 16 bytes move and the saved
  // item 2 stays (2, 4, -6, 4).
  SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0);
  EXPECT_NE(SavedColours(3), ReadBytes(kLiveColours, 24)) << "item 2 comes from the earlier save";
  EXPECT_EQ(ReadBytes(ReadU32(SavedLevel() + 4), 16), ReadBytes(kLiveColours, 16));
}

TEST_F(EntryCopiesTest, AnOwnerWithoutALiveTableSavesNothing) {
  PlantU32(kOwner + 4, 0);
  // The result 0 differs from both the 1 of a completed save and the owner's address returned for
  // a non-zero flag.
  EXPECT_EQ(SaveEntryTableCopy(vdk::GuestPtr<TableOwner>(kOwner), 0), 0u);
  EXPECT_EQ(Holder(), 0u);
}

struct FadeCase {
  std::vector<int16_t> values;  // four per item
  uint32_t result;
};

class FadedTableTest : public EntryCopiesTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(FadedTableTest, ATableIsReleasedWhenEveryValueIsBelowTen) {
  const FadeCase c = GetParam();
  // Replaces the count of 3 from the set-up: eight values make two items, and an empty list makes
  // an entry with none.
  PlantU16(kLiveLevels, static_cast<uint16_t>(c.values.size() / 4));
  for (size_t i = 0; i < c.values.size(); ++i)
    PlantU16(kLiveColours + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(c.values[i]));
  // The routine takes the address of the word holding the table, not the owner, so any cell clear
  // of the owner's words at +4, +8 and +12 will do.
  const uint32_t cell = kOwner + 32;
  PlantU32(cell, kLiveSet);
  EXPECT_EQ(ReleaseFadedEntryTable(vdk::GuestPtr<vdk::be_u32>(cell)), c.result);
  EXPECT_EQ(ReadU32(cell), c.result == 1 ? 0u : kLiveSet);
  EXPECT_EQ(ReadU16(kLiveSet), 1) << "the table itself stays";
}

// The comparison is signed: -32768 counts as below ten, though its bits read as unsigned would be
// 32768. The limit itself is excluded, since 9 releases and 10 does not.
INSTANTIATE_TEST_SUITE_P(
    Values, FadedTableTest,
    ::testing::Values(FadeCase{{9, 9, 9, 9, -32768, -1, 0, 9}, 1},
                      FadeCase{{9, 9, 9, 9, 0, 0, 10, 0}, 0},            // one 10 anywhere
                      FadeCase{{32767, 0, 0, 0}, 0}, FadeCase{{}, 1}));  // no items at all

// An empty word gives 0, unlike a table without items, which gives 1.
TEST_F(EntryCopiesTest, AnEmptyWordIsNotReleased) {
  const uint32_t cell = kOwner + 32;
  PlantU32(cell, 0);
  EXPECT_EQ(ReleaseFadedEntryTable(vdk::GuestPtr<vdk::be_u32>(cell)), 0u);
}

TEST_F(EntryCopiesTest, TheOwnerWordIsTheWordAtTwelve) {
  // The setter and the getter are each checked against memory, so a wrong offset shared by both
  // could not cancel out.
  SetOwnerWord(vdk::GuestPtr<TableOwner>(kOwner), 0xCAFE0001);
  EXPECT_EQ(ReadU32(kOwner + 12), 0xCAFE0001u);
  PlantU32(kOwner + 12, 77);
  EXPECT_EQ(GetOwnerWord(vdk::GuestPtr<TableOwner>(kOwner)), 77u);
}

TEST_F(EntryCopiesTest, TheKeyedRecordWordGoesToTheRecordOfTheFirstLevel) {
  constexpr uint32_t kObject = 0x38009000, kModel = 0x38009010, kTable = 0x38009020;
  constexpr uint32_t kRecord = 0x38009100;
  // The lookup is reached through two pointers, object to model and model to table, and the double
  // must receive the table's address.
  PlantU32(kObject, kModel);
  PlantU32(kModel, kTable);
  std::vector<std::pair<uint32_t, float>> lookups;
  uint32_t answer = kRecord;
  // The double captures answer by reference, so assigning it later changes what the next lookup
  // returns.
  RegisterDouble<uint32_t(uint32_t, float)>(kLookUpKeyed, [&](uint32_t table, float key) {
    lookups.push_back({table, key});
    return answer;
  });
  SetKeyedRecordWord(kObject, 0x12345678);
  EXPECT_EQ(lookups, (std::vector<std::pair<uint32_t, float>>{{kTable, 0.0f}}));
  EXPECT_EQ(ReadU32(kRecord + 76), 0x12345678u);

  answer = 0;  // an indirect table: no record, nothing written
  SetKeyedRecordWord(kObject, 1);
  // The second lookup still happens; the zero result is what stops the write, which would
  // otherwise go to guest address 76.
  EXPECT_EQ(lookups.size(), 2u);
}

}  // namespace
}  // namespace tavo::script::codecs::test
