// Achievements: the write records each first unlock in the record file and toasts it once; a
// restart seeds the manager without toasts; the enumerator lists the record.
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/services.h>

#include "system_services_fixture.h"

namespace {

using tavo::test::ServicesTest;
using vdk::be_u32;
using vdk::GuestPtr;
namespace sys = vdk::system;
namespace fs = std::filesystem;

class AchievementsTest : public ServicesTest {
 protected:
  // An achievement write of the ids for user 0, through a block with no event when pending.
  uint32_t Write(std::vector<uint32_t> ids, uint32_t overlapped = 0) {
    // Each entry takes 8 bytes, the user at +0 and the achievement id at +4. The 8 extra bytes
    // keep the allocation from being empty when there are no ids.
    const uint32_t entries = Alloc(static_cast<uint32_t>(ids.size() * 8) + 8);
    for (size_t i = 0; i < ids.size(); ++i) {
      PlantU32(entries + static_cast<uint32_t>(i * 8), 0);
      PlantU32(entries + static_cast<uint32_t>(i * 8) + 4, ids[i]);
    }
    // The block handed to the call holds the number of entries and then their guest address, so
    // the entries lie outside it.
    const uint32_t block = Alloc(8);
    PlantU32(block, static_cast<uint32_t>(ids.size()));
    PlantU32(block + 4, entries);
    return Start(0x000B0008, block, 8, overlapped);
  }
  // Returns the whole file, or an empty vector when the file does not exist, since a stream that
  // failed to open yields no characters.
  std::vector<uint8_t> RecordFile() {
    std::ifstream in(tree_.Roots().user_data / "achievements.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The argument first is a position in the list, not an achievement id: with ids 1, 2 and 3
  // recorded, 1 starts at id 2. Creation must succeed even for a position past the end.
  uint32_t NewEnumerator(uint32_t user, uint32_t first, uint32_t count) {
    const uint32_t size = Alloc(4);
    const uint32_t handle = Alloc(4);
    EXPECT_EQ(sys::XamUserCreateAchievementEnumerator(0, user, 0, 0xFFFFFFFF, first, count,
                                                      GuestPtr<be_u32>(size),
                                                      GuestPtr<be_u32>(handle)),
              0u);
    return Keep(ReadU32(handle));
  }
};

TEST_F(AchievementsTest, AFirstUnlockIsWrittenToTheRecordFileAndToastedOnce) {
  const uint32_t event = NewEvent();
  // With an overlapped block the call answers 997 and reports completion through the event.
  // Without one, as in the second write below, it answers 0 directly.
  EXPECT_EQ(Write({12}, NewBlock(event)), 997u);
  EXPECT_TRUE(EventSignalled(event));
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{12}));
  const std::vector<uint8_t> bytes = RecordFile();
  // A 12-byte header and one 12-byte entry, made of a 4-byte id and an 8-byte unlock time.
  ASSERT_EQ(bytes.size(), 24u);
  // Four letters, then version 1, count 1 and id 12, all big-endian. The last 8 bytes are left out
  // of the comparison because they hold the time of the unlock.
  const std::vector<uint8_t> head = {'A', 'C', 'H', 'V', 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 12};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
  // The record is written under this name first and then renamed, so nothing may remain here after
  // a good write.
  EXPECT_FALSE(fs::exists(tree_.Roots().user_data / "achievements.dat.new"));

  // Unlocking the same id again succeeds, but adds neither a toast nor an entry.
  EXPECT_EQ(Write({12}), 0u);
  EXPECT_EQ(toasts_.size(), 1u);
  EXPECT_EQ(RecordFile().size(), 24u);
}

TEST_F(AchievementsTest, ARestartSeedsTheManagerWithoutToastsSoTheOverlayListsEveryUnlock) {
  EXPECT_EQ(Write({3, 7}), 0u);
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{3, 7}));
  // Starting the record again on the same folder plays the part of a new run that reads the file
  // back.
  StartRecord();
  EXPECT_TRUE(toasts_.empty());
  const auto listed = manager_->Unlocked();
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, 3u);
  // No metadata is set up in this test, so the title is made from the id.
  EXPECT_EQ(listed[0].title, "Achievement 3");
  EXPECT_EQ(listed[1].id, 7u);
  // The id is known from the run before, so writing it again must stay silent. The new id 8 below
  // does toast.
  EXPECT_EQ(Write({7}), 0u);
  EXPECT_TRUE(toasts_.empty());
  EXPECT_EQ(Write({8}), 0u);
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{8}));
  EXPECT_EQ(manager_->Unlocked().size(), 3u);
}

TEST_F(AchievementsTest, AManagerDestroyedIsNeverCalledAndUnlocksAreStillRecorded) {
  // A second manager built where the first one was: an unlock passed to the address the record
  // was started with would land in it.
  alignas(sys::AchievementManager) unsigned char storage[sizeof(sys::AchievementManager)];
  auto* first = new (storage) sys::AchievementManager();
  sys::StartAchievementRecord(tree_.Roots().user_data, first);
  // Placement new needs this explicit destructor call. From here on the pointer given to the
  // record no longer refers to a living manager.
  first->~AchievementManager();
  auto* second = new (storage) sys::AchievementManager();
  EXPECT_EQ(Write({5}), 0u);
  // The second manager has the same address but was never given to the record, so it must stay
  // empty while the unlock still reaches the record and its file.
  EXPECT_TRUE(second->Unlocked().empty());
  second->~AchievementManager();
  ASSERT_EQ(sys::RecordedAchievements().size(), 1u);
  EXPECT_EQ(sys::RecordedAchievements()[0].id, 5u);
  EXPECT_EQ(RecordFile().size(), 24u);
}

TEST_F(AchievementsTest, WritesForUsersOutsideTheFourAndForgedCountsRecordNothing) {
  const uint32_t entries = Alloc(8);
  // User 4 is the first one past the valid 0 to 3. The write answers 0 all the same and skips the
  // entry.
  PlantU32(entries, 4);
  PlantU32(entries + 4, 1);
  const uint32_t block = Alloc(8);
  PlantU32(block, 1);
  PlantU32(block + 4, entries);
  EXPECT_EQ(Start(0x000B0008, block, 8), 0u);
  // At 8 bytes an entry this count needs 0x100000000 bytes, which wraps to 0 in 32 bits. A length
  // check done in 32 bits would let it through.
  PlantU32(block, 0x20000000);
  EXPECT_EQ(Start(0x000B0008, block, 8), 87u);
  EXPECT_TRUE(sys::RecordedAchievements().empty());
  EXPECT_TRUE(toasts_.empty());
}

TEST_F(AchievementsTest, TheEnumeratorListsTheRecordByIdWithTheUnlockedBit) {
  EXPECT_EQ(Write({9, 2}), 0u);
  const uint32_t handle = NewEnumerator(0, 0, 12);
  const uint32_t buffer = Alloc(12 * 500);
  const uint32_t count = Alloc(4);
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 12 * 500, GuestPtr<be_u32>(count), {}), 0u);
  EXPECT_EQ(ReadU32(count), 2u);
  // The ids were written as 9 and 2 but come back in ascending order. Each record is 36 bytes
  // long, so the second one starts at +36.
  EXPECT_EQ(ReadU32(buffer + 0), 2u);
  // The flags are at +32 of a record, after the 8-byte unlock time at +24.
  EXPECT_EQ(ReadU32(buffer + 32), 0x10000u);
  EXPECT_NE(ReadU64(buffer + 24), 0u);  // unlock time
  EXPECT_EQ(ReadU32(buffer + 36), 9u);
  EXPECT_EQ(ReadU32(buffer + 36 + 32), 0x10000u);
  const uint32_t label = ReadU32(buffer + 4);
  // The label text may not overlap the records, and two records of 36 bytes end at +72.
  ASSERT_GE(label, buffer + 72);
  EXPECT_EQ(ReadU16(label), u'A');
  // The first call handed out both entries, so the next one has nothing left and answers 18.
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 12 * 500, GuestPtr<be_u32>(count), {}), 18u);
}

TEST_F(AchievementsTest, TheEnumeratorStartsAtItsIndexAndFillsOnlyWhatFits) {
  EXPECT_EQ(Write({1, 2, 3}), 0u);
  const uint32_t handle = NewEnumerator(0, 1, 12);
  // The calls are told of 36 bytes, exactly one record. The 4 bytes beyond act as a guard, which
  // relies on the allocation starting out as zeros.
  const uint32_t buffer = Alloc(36 + 4);
  const uint32_t count = Alloc(4);
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 36, GuestPtr<be_u32>(count), {}), 0u);
  EXPECT_EQ(ReadU32(count), 1u);
  EXPECT_EQ(ReadU32(buffer), 2u);
  EXPECT_EQ(ReadU32(buffer + 4), 0u);  // no room for the label
  EXPECT_EQ(ReadU32(buffer + 36), 0u);  // nothing past the buffer
  // The enumerator keeps its position between calls, so this one goes on with id 3 where the last
  // one stopped after id 2.
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 36, GuestPtr<be_u32>(count), {}), 0u);
  EXPECT_EQ(ReadU32(buffer), 3u);
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 36, GuestPtr<be_u32>(count), {}), 18u);

  // Starting at 50 with three entries is not an error when the enumerator is created; the first
  // call simply finds nothing.
  const uint32_t past = NewEnumerator(0, 50, 12);
  EXPECT_EQ(sys::XamEnumerate(past, 0, buffer, 36, GuestPtr<be_u32>(count), {}), 18u);
  const uint32_t size = Alloc(4);
  // A user outside 0 to 3 is refused here with 87, unlike in a write, where such an entry is
  // skipped.
  EXPECT_EQ(sys::XamUserCreateAchievementEnumerator(0, 4, 0, 0xFFFFFFFF, 0, 12, GuestPtr<be_u32>(size),
                                                    GuestPtr<be_u32>(Alloc(4))),
            87u);
}

TEST_F(AchievementsTest, TitleMetadataNamesAchievementsAndListsLockedOnes) {
  // Id 7's title is 199 letters and a two-byte letter: cut at 200 bytes, the letter goes whole.
  tree_.Write("meta/achievements.txt", "5\tFirst Steps\t10\tFinish the first level\nbad line\n6\tLocked\n7\t" +
                                           std::string(199, 'x') + "\xC3\xA9\n" +
                                           std::string("8\t\0a\n", 5));  // a title ending at once
  vdk::files::DataRoots roots = tree_.Roots();
  roots.metadata = tree_ / "meta";
  // The folders must be set before the record is started again, so that the new run finds the
  // metadata.
  vdk::files::FileSystem::Get().Configure(roots);
  StartRecord();
  EXPECT_EQ(Write({5}), 0u);
  ASSERT_EQ(manager_->Unlocked().size(), 1u);
  EXPECT_EQ(manager_->Unlocked()[0].title, "First Steps");
  EXPECT_EQ(manager_->Unlocked()[0].gamerscore, 10u);
  // Holds ids 5, 6 and 7, locked ones included, while the manager lists just the one that has been
  // unlocked.
  const auto catalog = sys::AchievementCatalog();
  ASSERT_EQ(catalog.size(), 3u);
  EXPECT_TRUE(catalog[0].unlocked);
  EXPECT_FALSE(catalog[1].unlocked);
  EXPECT_EQ(catalog[1].title, "Locked");
  EXPECT_EQ(catalog[2].title, std::string(199, 'x'));

  // The detail record points at the label and the description written after the records.
  const uint32_t handle = NewEnumerator(0, 0, 1);
  const uint32_t buffer = Alloc(500);
  const uint32_t count = Alloc(4);
  EXPECT_EQ(sys::XamEnumerate(handle, 0, buffer, 500, GuestPtr<be_u32>(count), {}), 0u);
  EXPECT_EQ(ReadU32(buffer), 5u);
  EXPECT_EQ(ReadU32(buffer + 20), 10u);  // gamerscore
  const uint32_t label = ReadU32(buffer + 4);
  const uint32_t description = ReadU32(buffer + 8);
  // The enumerator was limited to one entry, so the text begins right after a single 36-byte
  // record.
  EXPECT_EQ(label, buffer + 36);
  EXPECT_EQ(ReadU16(label), u'F');
  EXPECT_EQ(description, label + 2 * 12);  // "First Steps" and its terminator
  EXPECT_EQ(ReadU16(description), u'F');
  EXPECT_EQ(ReadU16(description + 2 * 22), 0u);  // "Finish the first level" ends there
}

TEST_F(AchievementsTest, AnUnlockWhoseWriteFailedIsStoredWhenTheRecordStops) {
  // A folder where the new file would be written: the write fails.
  fs::create_directories(tree_.Roots().user_data / "achievements.dat.new");
  // A failed write to disk is not reported to the guest: the call answers 0 and the toast still
  // appears.
  EXPECT_EQ(Write({3}), 0u);
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{3}));
  EXPECT_FALSE(fs::exists(tree_.Roots().user_data / "achievements.dat"));
  // The blocking folder has to go before the record stops, as stopping is what tries the write
  // again.
  fs::remove(tree_.Roots().user_data / "achievements.dat.new");
  sys::StopAchievementRecord();
  EXPECT_EQ(RecordFile().size(), 24u);
  StartRecord();
  EXPECT_TRUE(toasts_.empty());
  ASSERT_EQ(manager_->Unlocked().size(), 1u);
  EXPECT_EQ(manager_->Unlocked()[0].id, 3u);
}

// A record this run cannot read (another version, longer than 4096 entries, no header) is kept
// aside whole, never rewritten with only the next unlock; an earlier one kept aside stays.
TEST_F(AchievementsTest, ARejectedRecordIsKeptAsideBeforeTheNextUnlock) {
  const fs::path file = tree_.Roots().user_data / "achievements.dat";
  // Bytes 4 to 7 hold the version, here 2. The rest is a well-formed entry, so the version alone
  // causes the rejection.
  std::vector<uint8_t> later_version = {'A', 'C', 'H', 'V', 0, 0, 0, 2, 0, 0, 0, 1,
                                        0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 2};
  // The count 0x1001 is 4097, one over the bound. The resize below makes the file 49,176 bytes
  // long, so it really holds that many entries and is not merely cut short.
  std::vector<uint8_t> too_long = {'A', 'C', 'H', 'V', 0, 0, 0, 1, 0, 0, 0x10, 1};
  too_long.resize(12 + 12 * 4097, 0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"another version", later_version},
      {"over the bound", too_long},
      {"no header", {'A', 'C'}},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::error_code error;
    // Clears what the previous case put aside. If the .1 file stayed, this case's record would
    // need another name and the comparison below would read the old one.
    for (const char* name : {"achievements.dat.unreadable", "achievements.dat.unreadable.1"}) {
      fs::remove(tree_.Roots().user_data / name, error);
    }
    // Takes the first aside name, so the rejected record has to move on to .1 without touching
    // this file.
    std::ofstream(tree_.Roots().user_data / "achievements.dat.unreadable", std::ios::binary)
        << "earlier";
    {
      // The inner scope closes the stream, so all the bytes are in the file before the record is
      // started.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }
    StartRecord();
    EXPECT_EQ(Write({3}), 0u);
    std::ifstream in(tree_.Roots().user_data / "achievements.dat.unreadable.1", std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), bytes);
    std::ifstream earlier(tree_.Roots().user_data / "achievements.dat.unreadable");
    std::ostringstream earlier_text;
    earlier_text << earlier.rdbuf();
    EXPECT_EQ(earlier_text.str(), "earlier");
    EXPECT_EQ(RecordFile().size(), 24u);  // the new record holds the new unlock
    // Stopped before the next case replaces the file, so that no running record still works on it.
    sys::StopAchievementRecord();
  }
}

// With every aside name taken (the record's name with ".unreadable", then ".1" to ".15") a
// rejected record stays where it is, unchanged, and the run's unlocks are not written over it;
// the records kept before stay as they were.
TEST_F(AchievementsTest, ARejectedRecordWithNoAsideNameLeftIsNeverRewritten) {
  const fs::path folder = tree_.Roots().user_data;
  const std::vector<uint8_t> other_version = {'A', 'C', 'H', 'V', 0, 0, 0, 9, 0, 0, 0, 1,
                                              0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1};
  {
    std::ofstream out(folder / "achievements.dat", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(other_version.data()),
              static_cast<std::streamsize>(other_version.size()));
  }
  // These are all 16 aside names, the plain one and .1 to .15, so the rejected record has nowhere
  // to go.
  std::vector<fs::path> asides = {folder / "achievements.dat.unreadable"};
  for (int n = 1; n <= 15; ++n)
    asides.push_back(folder / ("achievements.dat.unreadable." + std::to_string(n)));
  // Each file gets its own text, so one that was overwritten or swapped with another is noticed.
  for (size_t n = 0; n < asides.size(); ++n)
    std::ofstream(asides[n], std::ios::binary) << "kept " << n;
  StartRecord();
  EXPECT_EQ(Write({3}), 0u);
  EXPECT_EQ(toasts_, (std::vector<uint32_t>{3}));  // the unlock still counts for this run
  // Stopping is where a write that is still owed would be tried, so the file is compared after it.
  sys::StopAchievementRecord();
  EXPECT_EQ(RecordFile(), other_version);
  for (size_t n = 0; n < asides.size(); ++n) {
    std::ifstream in(asides[n], std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "kept " + std::to_string(n));
  }
  EXPECT_FALSE(fs::exists(folder / "achievements.dat.unreadable.16"));
  EXPECT_FALSE(fs::exists(folder / "achievements.dat.new"));
}

TEST_F(AchievementsTest, TheRecordFileParsesWhatIsWholeAndDropsDuplicates) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> ids;
  };
  const std::vector<uint8_t> head = {'A', 'C', 'H', 'V', 0, 0, 0, 1};
  // Puts the letters and version 1 in front, so a case made with it spells out just the count and
  // the entries.
  auto with = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> out = head;
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
  };
  const std::vector<uint8_t> one = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1};
  // A count is a claim, not a promise. With 0xFFFFFFFF and one entry present, one is read; with a
  // count of 2 and 3 bytes of the second entry, the first is kept; when id 4 appears twice, it is
  // listed once.
  const Case cases[] = {
      {{}, {}},
      {{'A', 'C', 'H', 'V', 0, 0, 0, 2, 0, 0, 0, 0}, {}},         // another version
      {with({0, 0, 0, 0}), {}},
      {with({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1}), {4}},  // forged count
      {with({0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}), {4}},     // cut short
      {with({0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 2}), {4}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> ids;
    for (const auto& unlock : sys::ParseAchievementRecord(c.bytes.data(), c.bytes.size()))
      ids.push_back(unlock.id);
    EXPECT_EQ(ids, c.ids);
  }
  // The eight bytes of the second time all differ, so a wrong byte order or a lost upper half
  // would show after the round trip.
  const std::vector<sys::AchievementUnlock> unlocks = {{4, 1}, {9, 0x0123456789ABCDEFull}};
  const std::vector<uint8_t> bytes = sys::SerializeAchievementRecord(unlocks);
  const auto back = sys::ParseAchievementRecord(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].unlock_time, 0x0123456789ABCDEFull);
}

TEST_F(AchievementsTest, AWriteThatNeverReachedItsRenameLeavesTheOldRecord) {
  EXPECT_EQ(Write({1}), 0u);
  // Imitates a run that ended while writing the new file. The next start must delete this file
  // without reading it and load the finished record instead.
  tree_.Write("user/achievements.dat.new", "half");
  StartRecord();
  EXPECT_FALSE(fs::exists(tree_.Roots().user_data / "achievements.dat.new"));
  ASSERT_EQ(sys::RecordedAchievements().size(), 1u);
  EXPECT_EQ(sys::RecordedAchievements()[0].id, 1u);
}

}  // namespace
