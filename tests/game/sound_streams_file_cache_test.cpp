// The open-file cache: released files kept newest first by path and mode (ASCII letters folded),
// the oldest closed when full, trims from the newest end, refused texts, refused memory, and a
// list that loops.
#include <string>
#include <thread>
#include <vector>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/kernel/objects_critical_section.h>

#include "sound/framework/memory/sound_locks_api.h"
#include "sound/streams/crt_files_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound_memory_fixture.h"

namespace tavo::sound::streams {
namespace {

constexpr uint32_t kPaths = SoundMemoryTest::kScratch;

// Runs the cache over doubles of open and close, so no real file is touched. The doubles log their
// calls in opened_ and closed_, and the tests read the cache's choices from those logs and from
// the guest list. A record that a test opens has to be released before the end, because the trim
// in TearDown reaches just the records in the list.
class SoundFileCacheTest : public SoundMemoryTest {
 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    // The C runtime's open and close: a new handle per open, "missing" does not open.
    RegisterDouble(kSoundOpenFile, [this](uint32_t path, uint32_t mode) -> uint32_t {
      // Logged before the check for "missing", so a failed open counts as an attempt too and uses
      // up a handle number.
      opened_.push_back(ReadString(path) + "|" + ReadString(mode));
      if (ReadString(path) == "missing") return 0;
      // The size already includes this open, so the first handle is 0x1001 and the second 0x1002.
      return 0x1000 + static_cast<uint32_t>(opened_.size());
    });
    RegisterDouble(kSoundCloseFile, [this](uint32_t file) -> int32_t {
      closed_.push_back(file);
      return 0;
    });
    PlantU32(kSoundFileCacheCapacity.address(), 2);
  }
  void TearDown() override {
    // Every record still cached is closed and freed, so the heap check sees no leak.
    kSoundFileCacheSetCapacity(0, 0);
    // The word stays 0 if no lock was made. The lock is given back after the trim and before the
    // base class tears down.
    const uint32_t lock = *kSoundFileCacheLock;
    if (lock != 0) framework::kFreeSoundLock(lock);
    SoundMemoryTest::TearDown();
  }

  // A text planted in its own slot.
  uint32_t Text(const std::string& text) {
    // Slots are 0x1000 bytes apart and not reused within a test, so earlier texts stay intact. A
    // text with its closing zero has to fit in one slot or it runs into the next.
    const uint32_t address = kPaths + 0x1000 * next_text_++;
    PlantString(address, text);
    return address;
  }
  CachedFilePtr Open(const std::string& path, const std::string& mode = "rb") {
    return kSoundFileCacheOpen(Text(path), Text(mode));
  }
  // The handles of the cached records, newest first.
  std::vector<uint32_t> Cached() {
    std::vector<uint32_t> files;
    // The bound of 100 ends the walk even if the list loops.
    for (uint32_t at = *kSoundFileCacheHead; at != 0 && files.size() < 100;
         at = CachedFilePtr(at)->next)
      files.push_back(CachedFilePtr(at)->file);
    return files;
  }

  std::vector<std::string> opened_;
  std::vector<uint32_t> closed_;
  uint32_t next_text_ = 0;
};

TEST_F(SoundFileCacheTest, ANewRecordHoldsTheFileAndCopiesOfItsTexts) {
  const CachedFilePtr a = Open("sound/bank.dat", "rb");
  ASSERT_NE(a.address(), 0u);
  EXPECT_EQ(a->file, 0x1001u);
  EXPECT_EQ(a->fresh, 1);
  EXPECT_EQ(a->next, 0u);
  EXPECT_EQ(framework::SoundStringText(a.Field(&SoundCachedFile::path)), "sound/bank.dat");
  EXPECT_EQ(framework::SoundStringText(a.Field(&SoundCachedFile::mode)), "rb");
  EXPECT_TRUE(IsLive(a.address()));
  // A record that is handed out is not in the list; releasing it puts it there, where TearDown can
  // free it.
  kSoundFileCacheRelease(a);
  EXPECT_EQ(*kSoundFileCacheCount, 1u);
}

TEST_F(SoundFileCacheTest, CapacityZeroClosesEveryReleaseAndOpensAnew) {
  // Planted directly instead of going through the set-capacity call, so no trim runs here.
  PlantU32(kSoundFileCacheCapacity.address(), 0);
  const CachedFilePtr a = Open("a");
  const uint32_t record = a.address();
  kSoundFileCacheRelease(a);
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001}));
  EXPECT_FALSE(IsLive(record));
  const CachedFilePtr again = Open("a");
  EXPECT_EQ(again->file, 0x1002u);
  kSoundFileCacheRelease(again);
  kSoundFileCacheRelease(CachedFilePtr(0));  // nothing to do
  EXPECT_EQ(*kSoundFileCacheHead, 0u);
}

TEST_F(SoundFileCacheTest, AFullCacheClosesTheOldestAndTrimsFromTheNewest) {
  const CachedFilePtr a = Open("a");
  const CachedFilePtr b = Open("b");
  const CachedFilePtr c = Open("c");
  kSoundFileCacheRelease(a);
  kSoundFileCacheRelease(b);
  kSoundFileCacheRelease(c);
  // With room for two, releasing a and b gives the list b, a. Releasing c then closes a (0x1001)
  // and leaves c, b.
  EXPECT_EQ(Cached(), (std::vector<uint32_t>{0x1003, 0x1002}));
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001}));
  EXPECT_EQ(*kSoundFileCacheCount, 2u);

  kSoundFileCacheSetCapacity(0, 3);
  const CachedFilePtr d = Open("d");
  kSoundFileCacheRelease(d);
  EXPECT_EQ(Cached(), (std::vector<uint32_t>{0x1004, 0x1003, 0x1002}));
  kSoundFileCacheSetCapacity(0, 1);
  EXPECT_EQ(Cached(), (std::vector<uint32_t>{0x1002}));
  // Trimming from three to one takes the head twice: 0x1004 goes first, then 0x1003, and the
  // oldest record stays. This is the opposite end from the one a release into a full cache gives
  // up.
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001, 0x1004, 0x1003}));
  EXPECT_EQ(*kSoundFileCacheCount, 1u);
  EXPECT_EQ(*kSoundFileCacheCapacity, 1u);
}

TEST_F(SoundFileCacheTest, ReleasedFilesComeBackNewestFirstWithTheirStateLeftAsItWas) {
  const CachedFilePtr first = Open("same");
  const CachedFilePtr second = Open("same");
  kSoundFileCacheRelease(first);
  kSoundFileCacheRelease(second);
  const CachedFilePtr taken = Open("same");
  // Both records match the path, and the search starts at the head, so the one released last is
  // taken.
  EXPECT_EQ(taken.address(), second.address());
  EXPECT_EQ(taken->fresh, 0);
  // While cached, this record linked to the first one; the link must be cleared when it leaves the
  // list.
  EXPECT_EQ(taken->next, 0u);
  EXPECT_EQ(*kSoundFileCacheCount, 1u);
  EXPECT_EQ(opened_.size(), 2u);  // no new open
  kSoundFileCacheRelease(taken);
}

TEST_F(SoundFileCacheTest, PathsAndModesMatchWithAsciiLettersFolded) {
  struct Case {
    std::string path;
    std::string mode;
    bool reused;  // by a released "Sound\\Bank.dat\xE4" opened "rb"
  };
  // The near misses each differ in one respect: a mode that is a prefix or an extension of the
  // stored one, a missing last byte, a slash for a backslash, and 0xC4 for 0xE4. That last pair is
  // one letter in two cases in Latin-1, but it lies outside ASCII and so must not be folded.
  const Case cases[] = {
      {"Sound\\Bank.dat\xE4", "rb", true},   {"SOUND\\BANK.DAT\xE4", "RB", true},
      {"sound\\bank.dat\xE4", "rB", true},   {"Sound\\Bank.dat\xE4", "r", false},
      {"Sound\\Bank.dat\xE4", "rb+", false}, {"Sound\\Bank.dat", "rb", false},
      {"Sound/Bank.dat\xE4", "rb", false},   {"Sound\\Bank.dat\xC4", "rb", false},
  };
  for (const Case& c : cases) {
    kSoundFileCacheSetCapacity(0, 0);  // empties the cache
    kSoundFileCacheSetCapacity(0, 2);
    kSoundFileCacheRelease(Open("Sound\\Bank.dat\xE4", "rb"));
    const size_t opens = opened_.size();
    const CachedFilePtr record = Open(c.path, c.mode);
    // An unchanged open count means that the record came from the cache.
    EXPECT_EQ(opened_.size() == opens, c.reused) << c.path << " " << c.mode;
    // Matched or not, the record goes back, so that the next round's trim to 0 can close it.
    kSoundFileCacheRelease(record);
  }
}

TEST_F(SoundFileCacheTest, AFileThatDoesNotOpenGivesNoRecord) {
  EXPECT_EQ(Open("missing").address(), 0u);
  EXPECT_EQ(*kSoundFileCacheHead, 0u);
}

TEST_F(SoundFileCacheTest, TextsOverTheLimitAreRefusedBeforeAnyOpen) {
  // The limit is inclusive: a path of exactly this length is accepted, one letter more is refused.
  const std::string longest(kSoundFileCacheTextLimit, 'p');
  const CachedFilePtr fits = Open(longest);
  EXPECT_NE(fits.address(), 0u);
  kSoundFileCacheRelease(fits);
  EXPECT_EQ(kSoundFileCacheOpen(Text(std::string(kSoundFileCacheTextLimit + 1, 'p')), Text("rb"))
                .address(),
            0u);
  EXPECT_EQ(kSoundFileCacheOpen(Text("a"), Text(std::string(kSoundFileCacheTextLimit + 1, 'r')))
                .address(),
            0u);
  // The single open is the one for the path that fits; neither refused call got as far as opening.
  EXPECT_EQ(opened_.size(), 1u);
}

TEST_F(SoundFileCacheTest, ARefusedRecordClosesTheFileItOpened) {
  RefuseSoundAlloc();
  EXPECT_EQ(Open("a").address(), 0u);
  // The file is opened before the record is allocated, so when the allocation is refused the
  // handle must be closed or it would be lost.
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001}));
}

TEST_F(SoundFileCacheTest, AListThatLoopsCannotHoldTheCache) {
  const CachedFilePtr a = Open("a");
  kSoundFileCacheRelease(a);
  a->next = a.address();  // the list now loops on itself
  // No record matches "b", so the search has to give up by itself instead of circling through a
  // for good.
  const CachedFilePtr b = Open("b");
  ASSERT_NE(b.address(), 0u);
  // The cache is full (capacity 1): the release looks for the oldest record in the loop.
  PlantU32(kSoundFileCacheCapacity.address(), 1);
  const CachedFilePtr c = Open("c");
  kSoundFileCacheRelease(c);
  EXPECT_EQ(*kSoundFileCacheHead, c.address());
  // Rebuilds a straight list, c then a, with a count that agrees, so that the release of b and the
  // trim in TearDown work on a list that ends.
  c->next = a.address();
  a->next = 0;
  PlantU32(kSoundFileCacheCount.address(), 2);
  kSoundFileCacheRelease(b);
}

TEST_F(SoundFileCacheTest, TextsAndRecordsAtAddressZeroAreRefused) {
  EXPECT_EQ(kSoundFileCacheOpen(0, Text("rb")).address(), 0u);
  EXPECT_EQ(kSoundFileCacheOpen(Text("a"), 0).address(), 0u);
  EXPECT_TRUE(opened_.empty());
  kSoundFileCacheRelease(CachedFilePtr(0));  // capacity 2: nothing is stored at address 0
  EXPECT_EQ(*kSoundFileCacheHead, 0u);
  EXPECT_EQ(*kSoundFileCacheCount, 0u);
}

TEST_F(SoundFileCacheTest, ARecordReleasedTwiceIsCachedAndClosedOnce) {
  const CachedFilePtr a = Open("a");
  kSoundFileCacheRelease(a);
  // If the second release linked the record again, it would point at itself and the count would be
  // 2.
  kSoundFileCacheRelease(a);
  EXPECT_EQ(Cached(), (std::vector<uint32_t>{0x1001}));
  EXPECT_EQ(*kSoundFileCacheCount, 1u);
  kSoundFileCacheSetCapacity(0, 0);
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001}));
  EXPECT_EQ(*kSoundFileCacheHead, 0u);
}

TEST_F(SoundFileCacheTest, ATrimToAnEmptyListPutsALyingCountRight) {
  kSoundFileCacheRelease(Open("a"));
  PlantU32(kSoundFileCacheCount.address(), 7);  // more than the list holds
  // The count of 7 is above 3, so the trim closes the one real record, although it would have
  // fitted. It then runs out of list and must set the count to 0 instead of leaving what remains
  // of the 7.
  kSoundFileCacheSetCapacity(0, 3);
  EXPECT_EQ(*kSoundFileCacheHead, 0u);
  EXPECT_EQ(*kSoundFileCacheCount, 0u);
  EXPECT_EQ(closed_, (std::vector<uint32_t>{0x1001}));
}

}  // namespace
}  // namespace tavo::sound::streams

namespace tavo::sound::streams {
namespace {

TEST_F(SoundFileCacheTest, TwoFirstUsesAtOnceKeepOneLock) {
  // Another thread's first use makes and installs its lock while this one makes its own.
  std::vector<uint32_t> made;
  uint32_t seen_elsewhere = 0;
  RegisterDouble(framework::kCreateSoundLock, [&]() -> uint32_t {
    const uint32_t lock = framework::kSoundAlloc(28);
    vdk::kernel::InitializeCriticalSection(lock);
    // Recorded before the size test below, so the outer call sees 1 and starts the thread, while
    // the thread's own call sees 2 and does not start another.
    made.push_back(lock);
    if (made.size() == 1) {
      std::thread other([&] {
        vdk::runtime::GuestThreadScope guest;
        // Without a guest thread nothing is made here, and the check for two locks below fails.
        if (!guest.ok()) return;
        InitSoundFileCacheLock();
        seen_elsewhere = *kSoundFileCacheLock;
      });
      // Joining before the return makes the order certain: the other thread's lock is installed
      // before this one is handed back. It also keeps the two threads from using the shared locals
      // at the same time.
      other.join();
    }
    return lock;
  });
  // The lock word must still be empty here, so the test makes no cache call before this one.
  InitSoundFileCacheLock();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(seen_elsewhere, made[1]);
  EXPECT_EQ(*kSoundFileCacheLock, made[1]);  // the lock already in use stays
  EXPECT_FALSE(IsLive(made[0]));             // the other one was given back
}

}  // namespace
}  // namespace tavo::sound::streams
