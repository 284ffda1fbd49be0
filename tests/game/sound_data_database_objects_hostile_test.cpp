// Database objects against hostile tables and callers: data offsets and sizes past the file or
// near 0xFFFFFFFF, an object's data cut short, a count handed in above the capacity (even
// 0xFFFFFFFF), a dependency ring thousands of entries deep.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_objects_fixture.h"

namespace tavo::sound::data::test {
namespace {

using SoundDataObjectsHostile = SoundDataObjectsTest;
using framework::SoundId;

constexpr uint64_t kA = 0x000000A100000001;
constexpr uint64_t kB = 0x000000B200000002;
constexpr uint64_t kC = 0x000000C300000003;
constexpr uint64_t kX = 0x0000001100000011;
constexpr uint64_t kY = 0x0000002200000022;

TEST_F(SoundDataObjectsHostile, DataPastTheFileGivesNoObjectAndALongSizeIsCutToTheFile) {
  ResourceFile file;
  EntryFields past = EntryIn("a.bin", file, kA);
  past.offset = 0xFFFFFFF0;
  EntryFields beyond = EntryIn("a.bin", file, kB);
  beyond.offset = 0x1000;  // the file holds 16 + 2 * 16 bytes
  EntryFields huge = EntryIn("a.bin", file, kC);
  huge.size = 0xFFFFFFFF;
  AddEntries({past, beyond, huge});
  WriteFile("a.bin", file);
  const uint32_t file_bytes = static_cast<uint32_t>(file.bytes().size());

  EXPECT_EQ(AcquireSoundObject(database_, Id(kA)), 0u);
  EXPECT_EQ(AcquireSoundObject(database_, Id(kB)), 0u);
  EXPECT_TRUE(live_objects_.empty());
  const uint32_t object = AcquireSoundObject(database_, Id(kC));
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(object, reads_[0].object);
  EXPECT_EQ(reads_[0].id, kC);
  EXPECT_EQ(reads_[0].window_length, file_bytes - huge.offset) << "the bytes the file has left";
  EXPECT_EQ(record_paths_.size(), released_.size()) << "every file opened is given back";

  // In a batch the entries past the file are skipped and the others still made.
  reads_.clear();
  EXPECT_EQ(PreloadSoundObjectsCounted(database_, Ids({kA, kB, kC}), 3), 1u);
  ASSERT_EQ(reads_.size(), 1u);
  EXPECT_EQ(reads_[0].id, kC);
  EXPECT_EQ(PreloadedCount(), 1u);
  EXPECT_EQ(record_paths_.size(), released_.size());
}

TEST_F(SoundDataObjectsHostile, AnObjectWhoseDataIsCutShortDoesNotSpoilTheNextOfItsFile) {
  ResourceFile file;
  EntryFields cut = EntryIn("a.bin", file, kA);
  cut.size = 10;  // the leading string and two bytes of the id
  AddEntries({cut, EntryIn("a.bin", file, kB)});
  WriteFile("a.bin", file);
  PreloadSoundObjects(database_, Ids({kA, kB}), 2);
  ASSERT_EQ(reads_.size(), 2u);
  EXPECT_EQ(reads_[0].window_length, 10u);
  EXPECT_EQ(reads_[1].id, kB) << "read whole through a window of its own";
  EXPECT_EQ(cache_opens_, 1);
  EXPECT_EQ(record_paths_.size(), released_.size());
}

TEST_F(SoundDataObjectsHostile, ACountHandedInAboveTheCapacityIsNeitherSearchedPastItNorWrapped) {
  AddEntries({Node(kA, {kB}), Node(kB)});
  // A, the root, sits past the capacity of 2: it is not looked at there.
  const vdk::GuestPtr<SoundId> array = Ids({kX, kY, kA, 0});
  *cell_ = 3;
  EXPECT_TRUE(CollectSoundDependencies(database_, Id(kA), array, cell_, 2));
  EXPECT_EQ(*cell_, 4u) << "counted as the id that finds the array full";
  EXPECT_EQ(IdsAt(array.address(), 4), (std::vector<uint64_t>{kX, kY, kA, 0}));

  *cell_ = 0xFFFFFFFF;
  EXPECT_TRUE(CollectSoundDependencies(database_, Id(kA), array, cell_, 2));
  EXPECT_EQ(*cell_, 0xFFFFFFFFu) << "still above the capacity, not 0";
  EXPECT_EQ(IdsAt(array.address(), 4), (std::vector<uint64_t>{kX, kY, kA, 0}));

  // An array of capacity 0xFFFFFFFF: the ids gathered, nothing more.
  const uint32_t wide = Scratch(8 * 4);
  *cell_ = 0;
  EXPECT_TRUE(
      CollectSoundDependencies(database_, Id(kA), vdk::GuestPtr<SoundId>(wide), cell_, 0xFFFFFFFF));
  EXPECT_EQ(IdsAt(wide, *cell_), (std::vector<uint64_t>{kA, kB}));
}

TEST_F(SoundDataObjectsHostile, ARingThreeThousandDeepEndsWithEveryIdOnce) {
  // A ring of 3,000 entries, each needing the next and the last the first, entered halfway.
  constexpr uint32_t kRing = 3000;
  std::vector<EntryFields> ring;
  for (uint32_t i = 0; i < kRing; ++i)
    ring.push_back(Node(0x7000 + i, {0x7000 + (i + 1) % kRing, 0x7000 + (i + 2) % kRing}));
  AddEntries(ring);
  const uint32_t array = Scratch(8 * (kRing + 1));
  *cell_ = 0;
  EXPECT_TRUE(CollectSoundDependencies(database_, Id(0x7000 + kRing / 2),
                                       vdk::GuestPtr<SoundId>(array), cell_, kRing + 1));
  ASSERT_EQ(*cell_, kRing);
  for (uint32_t i = 0; i < kRing; ++i)
    ASSERT_EQ(ReadU64(array + 8 * i), 0x7000 + (kRing / 2 + i) % kRing) << i;

  // The same ring into a smaller array: the overflow rule ends the walk.
  *cell_ = 100;
  EXPECT_TRUE(CollectSoundClosure(database_, Id(0x7000), vdk::GuestPtr<SoundId>(array), cell_));
  EXPECT_EQ(*cell_, 101u) << "the hundredth id's first dependency finds the array full";
  EXPECT_EQ(ReadU64(array + 8 * 99), 0x7000u + 99);
}

}  // namespace
}  // namespace tavo::sound::data::test
