// Objects out of the sound database: acquiring a preloaded object once and then a new one, the
// read through a window of the entry's data in its file or the attached stream, the cases that
// give no object, an entry's direct dependencies for the sound language, and the dependency
// closure (pre-order, cycles, shared dependencies, the full array's overflow rule, a missing
// entry, long dependency lists and a chain deeper than the guest stack would take).
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_objects_fixture.h"

namespace tavo::sound::data::test {
namespace {

using SoundDataObjects = SoundDataObjectsTest;
using framework::SoundId;

// Each test fills the sound resource table through AddEntries, calls the database with guest
// addresses, and judges the outcome by what the fixture recorded: reads_ for objects read,
// live_objects_ for those in existence, record_paths_ against released_ for files opened and given
// back. Entries made by EntryIn have data in a ResourceFile; those made by Node serve the
// dependency walks, where no file is written. The walks take and return their count through cell_,
// so it is set anew before each call.
constexpr uint64_t kA = 0x000000A100000001;
constexpr uint64_t kB = 0x000000B200000002;
constexpr uint64_t kC = 0x000000C300000003;
constexpr uint64_t kD = 0x000000D400000004;
constexpr uint64_t kE = 0x000000E500000005;

TEST_F(SoundDataObjects, APreloadedObjectIsHandedOutOnceThenANewOneIsReadFromItsFile) {
  ResourceFile file;
  AddEntries({EntryIn("a.bin", file, kA)});
  // The file is written after the EntryIn call, which puts the entry's data into it.
  WriteFile("a.bin", file);
  PreloadSoundObjects(database_, Id(kA), 1);
  ASSERT_EQ(reads_.size(), 1u);
  // Kept now, since the next acquire must return this very address.
  const uint32_t preloaded = reads_[0].object;
  EXPECT_EQ(PreloadedCount(), 1u);

  EXPECT_EQ(AcquireSoundObject(database_, Id(kA)), preloaded);
  // Handing the object out takes it off the preloaded map (1 to 0), so the next acquire of the
  // same id finds none there and has to read.
  EXPECT_EQ(PreloadedCount(), 0u);
  EXPECT_EQ(reads_.size(), 1u) << "the preloaded object is not read again";

  const uint32_t fresh = AcquireSoundObject(database_, Id(kA));
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(fresh, reads_[1].object);
  EXPECT_NE(fresh, preloaded);
  EXPECT_EQ(reads_[1].id, kA);
  EXPECT_EQ(reads_[1].scope_path, GuestPath("a.bin"));
  EXPECT_EQ(reads_[1].window_length, 16u);  // the entry's size
  EXPECT_EQ(PreloadedCount(), 0u) << "an acquired object is not recorded";
  // The second acquire gives a separate object and does not replace the first, so both callers
  // keep a live one.
  EXPECT_TRUE(ObjectLive(preloaded));
  EXPECT_TRUE(ObjectLive(fresh));
}

TEST_F(SoundDataObjects, AnAttachedStreamIsReadInsteadOfTheFile) {
  ResourceFile file;
  // No missing.bin is ever written, so an object can only come from the stream. B's data lies
  // behind A's, so reading B's id back shows that the entry's offset is applied to the stream too.
  AddEntries({EntryIn("missing.bin", file, kA), EntryIn("missing.bin", file, kB)});
  AttachMemoryStream(file);
  const uint32_t object = AcquireSoundObject(database_, Id(kB));
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(object, reads_[0].object);
  EXPECT_EQ(reads_[0].id, kB);
  // The load scope names the entry's own path even though the bytes came from the stream.
  EXPECT_EQ(reads_[0].scope_path, GuestPath("missing.bin"));
  EXPECT_EQ(cache_opens_, 0) << "no file is opened";
}

TEST_F(SoundDataObjects, NoObjectWithoutEntryFileOrClassAndNothingIsLeftOpen) {
  ResourceFile file;
  EntryFields unknown = EntryIn("a.bin", file, kB);
  unknown.type = "NoSuchClass";
  // C's data goes into a second ResourceFile that is never written, so C has a sound entry but no
  // file behind it.
  ResourceFile elsewhere;
  AddEntries({EntryIn("a.bin", file, kA), unknown, EntryIn("gone.bin", elsewhere, kC)});
  WriteFile("a.bin", file);
  EXPECT_EQ(AcquireSoundObject(database_, Id(kD)), 0u) << "no entry";
  EXPECT_EQ(AcquireSoundObject(database_, Id(kC)), 0u) << "its file does not exist";
  EXPECT_EQ(AcquireSoundObject(database_, Id(kB)), 0u) << "no class of its type";
  EXPECT_TRUE(reads_.empty());
  EXPECT_TRUE(live_objects_.empty());
  // Comparing the two counts holds for a call that failed before opening a file as well as for one
  // that failed after it.
  EXPECT_EQ(record_paths_.size(), released_.size()) << "every file opened is given back";
  EXPECT_EQ(TableCount(), 3u) << "the table is left as it was";
}

TEST_F(SoundDataObjects, DependenciesAreCopiedOnlyWhenTheyAllFitAndCountedEither) {
  EntryFields a = Node(kA, {kB, kC});
  // With French set, A has two common ids and three from the first French group, five in all. The
  // second French group must add nothing, or the count would be six.
  a.languages = {{kEnglish, {kD}}, {kFrench, {kC + 10, kD + 10, kE + 10}}, {kFrench, {kE}}};
  AddEntries({a});
  SetLanguage(kFrench);
  // Six slots for five ids: the sixth shows whether the copy runs past its end.
  const uint32_t array = Scratch(8 * 6);
  const std::vector<uint64_t> untouched = IdsAt(array, 6);

  *cell_ = 4;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(array), cell_));
  // The cell goes in as the capacity and comes out as the number needed. The call returns true
  // even when nothing was copied, so a caller learns of the shortfall only by comparing the two: 5
  // against 4.
  EXPECT_EQ(*cell_, 5u);
  EXPECT_EQ(IdsAt(array, 6), untouched) << "nothing is copied when the five do not fit";

  *cell_ = 5;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 5u);
  EXPECT_EQ(IdsAt(array, 5), (std::vector<uint64_t>{kB, kC, kC + 10, kD + 10, kE + 10}))
      << "the common ids, then the first French group";
  // Byte 40 is 5 * 8, the sixth slot.
  EXPECT_EQ(ReadU64(array + 40), untouched[5]);

  SetLanguage(0x64652020);  // no group of this language: the common ids alone
  *cell_ = 6;
  EXPECT_TRUE(GetSoundEntryDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 2u);

  *cell_ = 6;
  // E is named as a dependency of A but has no entry of its own, and only an entry can be asked
  // for its dependencies.
  EXPECT_FALSE(GetSoundEntryDependencies(database_, Id(kE), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 6u) << "an id without entry leaves the count";
}

// The closure of each case's root into an array of the capacity: result, count and ids.
struct ClosureCase {
  const char* name;
  std::vector<EntryFields> entries;
  uint64_t root;
  uint32_t capacity;
  // False only where an id without entry is reached; a full array still gives true.
  bool result;
  // May be one above the capacity, when an id found the array full: capacity 1 gives count 2 with
  // one id stored. That is why the stored ids are listed apart.
  uint32_t count;
  std::vector<uint64_t> gathered;
};

// The cases fit one rule: after each dependency the walk stops if the count has reached the
// capacity, but an entry's first dependency is tried without that check. For A-(B, C), C-D into 3,
// the ids A, B and C fill the array, then D, as C's first dependency, raises the count to 4. For
// B-(A, C) into 2, A is already there and adds nothing, then the check stops the walk before C.
TEST_F(SoundDataObjects, TheClosureGathersInPreOrderEachIdOnceAndKeepsTheOverflowRule) {
  const std::vector<ClosureCase> cases = {
      {"a cycle A-B-A", {Node(kA, {kB}), Node(kB, {kA})}, kA, 8, true, 2, {kA, kB}},
      {"an entry needing itself: A-B, B-B",
       {Node(kA, {kB}), Node(kB, {kB})},
       kA,
       8,
       true,
       2,
       {kA, kB}},
      {"shared dependencies A-(B, C), B-D, C-D",
       {Node(kA, {kB, kC}), Node(kB, {kD}), Node(kC, {kD}), Node(kD)},
       kA,
       8,
       true,
       4,
       {kA, kB, kD, kC}},
      {"capacity 1: the first dependency is counted, not stored",
       {Node(kA, {kB, kC}), Node(kB), Node(kC)},
       kA,
       1,
       true,
       2,
       {kA}},
      {"filled by a leaf: A-(B, C, D) into 3, D never visited",
       {Node(kA, {kB, kC, kD}), Node(kB), Node(kC), Node(kD)},
       kA,
       3,
       true,
       3,
       {kA, kB, kC}},
      {"count = capacity + 1: A-(B, C), C-D into 3",
       {Node(kA, {kB, kC}), Node(kB), Node(kC, {kD}), Node(kD)},
       kA,
       3,
       true,
       4,
       {kA, kB, kC}},
      {"full after a dependency already gathered: A-B, B-(A, C) into 2",
       {Node(kA, {kB}), Node(kB, {kA, kC}), Node(kC)},
       kA,
       2,
       true,
       2,
       {kA, kB}},
      {"full inside a dependency: A-(B, E), B-(C, D) into 2",
       {Node(kA, {kB, kE}), Node(kB, {kC, kD}), Node(kC), Node(kD), Node(kE)},
       kA,
       2,
       true,
       3,
       {kA, kB}},
      {"a dependency without entry: the ids before it stay",
       {Node(kA, {kB, kC}), Node(kB)},
       kA,
       8,
       false,
       3,
       {kA, kB, kC}},
      {"the root without entry", {}, kA, 8, false, 1, {kA}},
      {"capacity 0: the root is counted alone", {Node(kA, {kB})}, kA, 0, true, 1, {}},
  };
  for (const ClosureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same ids with other dependencies, so the entries of the case before must
    // go first.
    ClearSoundResourceTable(database_);
    AddEntries(c.entries);
    // The largest capacity is 8; the ninth slot is the guard for it.
    const uint32_t array = Scratch(8 * 9);
    // Read before the call, as the guard is whatever the memory held. With capacity 0 it is the
    // first slot, so even the root may not be stored.
    const uint64_t guard = ReadU64(array + 8 * c.capacity);
    *cell_ = 0;
    EXPECT_EQ(CollectSoundDependencies(database_, Id(c.root), vdk::GuestPtr<SoundId>(array), cell_,
                                       c.capacity),
              c.result);
    EXPECT_EQ(*cell_, c.count);
    EXPECT_EQ(IdsAt(array, static_cast<uint32_t>(c.gathered.size())), c.gathered);
    EXPECT_EQ(ReadU64(array + 8 * c.capacity), guard) << "nothing is stored past the capacity";
  }
}

TEST_F(SoundDataObjects, TheClosureFollowsTheCurrentLanguagesGroupAfterTheCommonIds) {
  EntryFields a = Node(kA, {kB});
  a.languages = {{kEnglish, {kC}}, {kFrench, {kD}}};
  AddEntries({a, Node(kB), Node(kC), Node(kD, {kE}), Node(kE)});
  const uint32_t array = Scratch(8 * 8);
  // The entries stay the same for both languages, so the group must be chosen during the walk. E
  // is reached only through D, which shows that the group's ids are followed and not just listed.
  for (const auto& [language, expected] :
       {std::pair{kEnglish, std::vector<uint64_t>{kA, kB, kC}},
        std::pair{kFrench, std::vector<uint64_t>{kA, kB, kD, kE}}}) {
    SetLanguage(language);
    *cell_ = 0;
    EXPECT_TRUE(
        CollectSoundDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(array), cell_, 8));
    EXPECT_EQ(IdsAt(array, *cell_), expected);
  }
}

TEST_F(SoundDataObjects, AnIdAlreadyInTheArrayIsNotGatheredAgain) {
  AddEntries({Node(kA, {kB, kC}), Node(kB), Node(kC)});
  // Only C counts as present, since the cell says 1; the zeros are free slots. A goes to index 1
  // and B to index 2, and A's dependency C is found at index 0.
  const vdk::GuestPtr<SoundId> array = Ids({kC, 0, 0, 0});
  *cell_ = 1;
  EXPECT_TRUE(CollectSoundDependencies(database_, Id(kA), array, cell_, 4));
  EXPECT_EQ(IdsAt(array.address(), *cell_), (std::vector<uint64_t>{kC, kA, kB}));

  // The root is the last id of the array.
  *cell_ = 3;
  EXPECT_TRUE(CollectSoundDependencies(database_, Id(kB), array, cell_, 4));
  EXPECT_EQ(*cell_, 3u);
}

TEST_F(SoundDataObjects, AChainOfAThousandAndAListOfFourHundredDependenciesAreWalkedWhole) {
  // Each level of the walk once held 300 ids on the guest stack: a chain of 1,000 entries went
  // 2.4 MB deep.
  constexpr uint32_t kChain = 1000;
  std::vector<EntryFields> chain;
  // The last entry has no dependency. The capacity equals the chain's length, so the array fills
  // exactly and the count stays at 1,000, not 1,001.
  for (uint32_t i = 0; i < kChain; ++i)
    chain.push_back(i + 1 < kChain ? Node(0x100 + i, {0x100 + i + 1}) : Node(0x100 + i));
  AddEntries(chain);
  const uint32_t array = Scratch(8 * kChain);
  *cell_ = 0;
  EXPECT_TRUE(
      CollectSoundDependencies(database_, Id(0x100), vdk::GuestPtr<SoundId>(array), cell_, kChain));
  ASSERT_EQ(*cell_, kChain);
  for (uint32_t i = 0; i < kChain; ++i)
    ASSERT_EQ(ReadU64(array + 8 * i), 0x100 + i) << i;

  // More direct dependencies than the 300 a level held: every one is visited.
  ClearSoundResourceTable(database_);
  std::vector<uint64_t> many;
  std::vector<EntryFields> leaves;
  for (uint32_t i = 0; i < 400; ++i) {
    many.push_back(0x9000 + i);
    leaves.push_back(Node(0x9000 + i));
  }
  // A is added last yet gathered first: the order comes from the walk, not from the order of the
  // entries.
  leaves.push_back(Node(kA, many));
  AddEntries(leaves);
  *cell_ = 0;
  EXPECT_TRUE(
      CollectSoundDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(array), cell_, kChain));
  // The root and its 400 dependencies, so the last of them sits at index 400.
  ASSERT_EQ(*cell_, 401u);
  EXPECT_EQ(ReadU64(array), kA);
  EXPECT_EQ(ReadU64(array + 8 * 400), 0x9000u + 399);
}

TEST_F(SoundDataObjects, ClearingThePreloadedMapLeavesTheObjectsAlive) {
  ResourceFile file;
  AddEntries({EntryIn("a.bin", file, kA), EntryIn("a.bin", file, kB)});
  WriteFile("a.bin", file);
  PreloadSoundObjects(database_, Ids({kA, kB}), 2);
  ASSERT_EQ(PreloadedCount(), 2u);
  // Clearing forgets the records without destroying the objects, so both stay live but can no
  // longer be found by id. The acquire below therefore makes a third read.
  ClearPreloadedSoundObjects(database_);
  EXPECT_EQ(PreloadedCount(), 0u);
  EXPECT_EQ(live_objects_.size(), 2u);
  const uint32_t again = AcquireSoundObject(database_, Id(kA));
  EXPECT_EQ(again, reads_.back().object) << "a new object is read";
  EXPECT_EQ(reads_.size(), 3u);
}

}  // namespace
}  // namespace tavo::sound::data::test
