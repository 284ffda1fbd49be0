// The id registry: records found or made by id and counted, objects filed and forgotten, records
// given back when neither holds them, pools of 64 made and freed, the scans by state, and what
// happens when the sound allocator refuses a block.
#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/ids/id_registry_api.h"
#include "sound_framework_ids_fixture.h"

namespace tavo::sound::framework::test {
namespace {

using IdRegistryTest = SoundIdsTest;

TEST_F(IdRegistryTest, FirstUseBuildsTheRegistryEnabledAndEmpty) {
  EXPECT_EQ(Registry().address(), kRegistryAddress);
  EXPECT_EQ(ReadU32(kRegistryGuard) & 1u, 1u);
  EXPECT_EQ(ReadU8(kEnabledAddress), 1u);
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(Pools(), 0u);
  EXPECT_EQ(kGetSoundIdRegistry().address(), kRegistryAddress);  // built once
}

TEST_F(IdRegistryTest, AReferenceMakesACountedRecordThatTheLastReleaseGivesBack) {
  const auto first = AddRef(0x0000000A000100FFull);
  const auto second = AddRef(0x0000000A000100FFull);
  ASSERT_EQ(first, second);
  EXPECT_EQ(ReadU32(first.address()), 2u);
  EXPECT_EQ(ReadU64(first.address() + 4), 0x0000000A000100FFull);
  EXPECT_EQ(ReadU32(first.address() + 12), 0u);
  kSoundRefRelease(first);
  EXPECT_EQ(CountOf(0x0000000A000100FFull), 1);
  kSoundRefRelease(first);
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(Pools(), 0u);
}

TEST_F(IdRegistryTest, TheInvalidIdYieldsTheNullRecordAndIsNeverCounted) {
  const auto record = AddRef(kInvalidId);
  EXPECT_EQ(record.address(), kNullRecordAddress);
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  kSoundRefRelease(record);
  kSoundRefRelease(record);
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(SoundIdRegistryAcquire(Registry(), Id(kInvalidId)).address(), kNullRecordAddress);
}

TEST_F(IdRegistryTest, The65thIdMakesASecondPoolThatItsReleaseFreesAgain) {
  std::vector<vdk::GuestPtr<SoundRef>> records;
  for (uint64_t i = 0; i < 65; ++i)
    records.push_back(AddRef(0x100000001ull + i));
  EXPECT_EQ(Pools(), 2u);
  EXPECT_EQ(RecordsInUse(), 65u);
  // The first 64 records are one array of 16-byte records.
  for (size_t i = 1; i < 64; ++i)
    EXPECT_EQ(records[i].address(), records[0].address() + 16 * i);
  kSoundRefRelease(records[64]);
  EXPECT_EQ(Pools(), 1u);
  EXPECT_EQ(RecordsInUse(), 64u);
  // A freed record of the first pool is taken again before a new pool is made.
  kSoundRefRelease(records[5]);
  EXPECT_EQ(AddRef(0x7777).address(), records[5].address());
  EXPECT_EQ(Pools(), 1u);
  for (size_t i = 0; i < 64; ++i) {
    if (i != 5) kSoundRefRelease(records[i]);
  }
  kSoundRefRelease(records[5]);
  EXPECT_EQ(Pools(), 0u);
}

TEST_F(IdRegistryTest, ANewRecordComesFromTheLowestAddressedPoolWithRoom) {
  std::vector<vdk::GuestPtr<SoundRef>> records;
  for (uint64_t i = 0; i < 128; ++i)
    records.push_back(AddRef(0x200000000ull + i));
  ASSERT_EQ(Pools(), 2u);
  // The pool set's head node links its first and last nodes; a node's pool is at +16, a pool's
  // records array at +0.
  const uint32_t head = ReadU32(kRegistryAddress);
  const uint32_t pool_a = ReadU32(ReadU32(head) + 16);
  const uint32_t pool_b = ReadU32(ReadU32(head + 8) + 16);
  ASSERT_NE(pool_a, pool_b);
  const uint32_t low_records = ReadU32(std::min(pool_a, pool_b));
  const auto in_low_pool = [&](vdk::GuestPtr<SoundRef> record) {
    return record.address() - low_records < 64 * 16;
  };
  // One record freed in each pool, the higher pool's first: the next record is still taken from
  // the lower pool, and the one after it from the higher.
  const auto high_pick = *std::find_if_not(records.begin(), records.end(), in_low_pool);
  const auto low_pick = *std::find_if(records.begin(), records.end(), in_low_pool);
  kSoundRefRelease(high_pick);
  kSoundRefRelease(low_pick);
  EXPECT_EQ(AddRef(0x300000000ull).address(), low_pick.address());
  EXPECT_EQ(AddRef(0x300000001ull).address(), high_pick.address());
  EXPECT_EQ(Pools(), 2u);
  for (const auto& record : records) {
    if (record != low_pick && record != high_pick) kSoundRefRelease(record);
  }
  kSoundRefRelease(low_pick);
  kSoundRefRelease(high_pick);
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(Pools(), 0u);
}

TEST_F(IdRegistryTest, AReferencedRecordOutlivesItsObjectAndAnObjectAloneDoesNot) {
  const uint32_t object = Object(0, 0x42);
  const auto record = AddRef(0x42);
  kSoundIdRegistryAttach(Registry(), object);
  EXPECT_EQ(ReadU32(record.address() + 12), object);
  EXPECT_EQ(ReadU32(record.address()), 1u);  // attaching counts nothing
  kSoundIdRegistryDetach(Registry(), object);
  EXPECT_EQ(RecordsInUse(), 1u);
  EXPECT_EQ(CountOf(0x42), 1);
  EXPECT_EQ(ObjectOf(0x42), 0u);
  kSoundRefRelease(record);
  EXPECT_EQ(RecordsInUse(), 0u);

  // Registered with no reference and forgotten: the record goes at once.
  kSoundIdRegistryAttach(Registry(), object);
  EXPECT_EQ(ObjectOf(0x42), object);
  EXPECT_EQ(RecordsInUse(), 1u);
  kSoundIdRegistryDetach(Registry(), object);
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(Pools(), 0u);
}

TEST_F(IdRegistryTest, ASecondObjectUnderAnIdReplacesTheFirst) {
  kSoundIdRegistryAttach(Registry(), Object(0, 9));
  kSoundIdRegistryAttach(Registry(), Object(1, 9));
  EXPECT_EQ(ObjectOf(9), Object(1, 9));
  EXPECT_EQ(RecordsInUse(), 1u);
  kSoundIdRegistryDetach(Registry(), Object(1, 9));
}

TEST_F(IdRegistryTest, ObjectsSharingAnIdFromDataNeverLeaveAForgottenOneFiled) {
  // Two objects read with the same id, forgotten in either order: once either is forgotten no
  // record names it, and the last forget leaves nothing behind.
  for (const bool first_goes_first : {true, false}) {
    SCOPED_TRACE(first_goes_first);
    const uint32_t first = Object(0, 9);
    const uint32_t second = Object(1, 9);
    kSoundIdRegistryAttach(Registry(), first);
    kSoundIdRegistryAttach(Registry(), second);
    kSoundIdRegistryDetach(Registry(), first_goes_first ? first : second);
    EXPECT_EQ(ObjectOf(9), 0u);
    kSoundIdRegistryDetach(Registry(), first_goes_first ? second : first);
    EXPECT_EQ(ObjectOf(9), 0u);
    EXPECT_EQ(RecordsInUse(), 0u);
    EXPECT_EQ(Pools(), 0u);
  }
}

TEST_F(IdRegistryTest, WhileDisabledObjectsAreNeitherFiledNorForgotten) {
  kSoundIdRegistryAttach(Registry(), Object(0, 7));
  SoundIdRegistryDisable(Registry());
  EXPECT_EQ(ReadU8(kEnabledAddress), 0u);
  kSoundIdRegistryDetach(Registry(), Object(0, 7));
  kSoundIdRegistryAttach(Registry(), Object(1, 8));
  EXPECT_EQ(ObjectOf(7), Object(0, 7));
  EXPECT_EQ(ObjectOf(8), 0u);
  // References are still counted.
  const auto record = AddRef(8);
  EXPECT_EQ(CountOf(8), 1);
  kSoundRefRelease(record);
  SoundIdRegistryEnable(Registry());
  EXPECT_EQ(ReadU8(kEnabledAddress), 1u);
  kSoundIdRegistryDetach(Registry(), Object(0, 7));
  EXPECT_EQ(RecordsInUse(), 0u);
}

TEST_F(IdRegistryTest, UnknownIdsAnswerNothingAndChangeNothing) {
  const auto record = AddRef(1);
  EXPECT_EQ(CountOf(2), 0);
  EXPECT_EQ(ObjectOf(2), 0u);
  SoundIdRegistryReleaseById(Registry(), Id(2));
  kSoundIdRegistryDetach(Registry(), Object(0, 2));
  EXPECT_EQ(RecordsInUse(), 1u);
  SoundIdRegistryReleaseById(Registry(), Id(1));
  EXPECT_EQ(RecordsInUse(), 0u);
  (void)record;
}

TEST_F(IdRegistryTest, ScansListReferencedButUnloadedAndLoadedButUnreferencedIdsInIdOrder) {
  // Referenced without objects: 0x30, 0x10, 0x20 (in that order of making); 0x1_00000000 too.
  for (const uint64_t id : {0x30ull, 0x10ull, 0x100000000ull, 0x20ull})
    AddRef(id);
  // Loaded and unreferenced: 0x50, 0x40; loaded and referenced: 0x60 (in neither list).
  kSoundIdRegistryAttach(Registry(), Object(0, 0x50));
  kSoundIdRegistryAttach(Registry(), Object(1, 0x40));
  AddRef(0x60);
  kSoundIdRegistryAttach(Registry(), Object(2, 0x60));

  const uint32_t ids = kScratch + 0x8000;
  PlantU64(ids + 16, 0xDDDDDDDDDDDDDDDDull);
  EXPECT_EQ(SoundIdRegistryCollectUnresolved(Registry(), ids, 2), 4u);
  EXPECT_EQ(ReadU64(ids), 0x10u);
  EXPECT_EQ(ReadU64(ids + 8), 0x20u);
  EXPECT_EQ(ReadU64(ids + 16), 0xDDDDDDDDDDDDDDDDull);  // past the capacity: untouched
  EXPECT_EQ(SoundIdRegistryCollectUnresolved(Registry(), ids, 8), 4u);
  EXPECT_EQ(ReadU64(ids + 16), 0x30u);
  EXPECT_EQ(ReadU64(ids + 24), 0x100000000ull);
  EXPECT_EQ(SoundIdRegistryCollectUnreferenced(Registry(), ids, 0), 2u);
  EXPECT_EQ(SoundIdRegistryCollectUnreferenced(Registry(), ids, 2), 2u);
  EXPECT_EQ(ReadU64(ids), 0x40u);
  EXPECT_EQ(ReadU64(ids + 8), 0x50u);
}

TEST_F(IdRegistryTest, PoolsHandOutTheirFirstFreeRecordUntilFull) {
  const vdk::GuestPtr<SoundRefPool> pool(kScratch + 0x9000);
  SoundRefPoolConstruct(pool, 3);
  const uint32_t records = ReadU32(pool.address());
  EXPECT_EQ(ReadU32(pool.address() + 4), 3u);
  EXPECT_EQ(ReadU32(pool.address() + 8), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU32(records + 16 * i), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU64(records + 16 * i + 4), kInvalidId);
    EXPECT_EQ(ReadU32(records + 16 * i + 12), 0u);
  }
  EXPECT_TRUE(SoundRefPoolIsEmpty(pool));
  const auto a = SoundRefPoolAlloc(pool);
  const auto b = SoundRefPoolAlloc(pool);
  const auto c = SoundRefPoolAlloc(pool);
  EXPECT_EQ(a.address(), records);
  EXPECT_EQ(c.address(), records + 32);
  EXPECT_EQ(ReadU32(b.address()), 0u);
  EXPECT_TRUE(SoundRefPoolIsFull(pool));
  EXPECT_EQ(SoundRefPoolAlloc(pool).address(), 0u);
  SoundRefPoolFree(pool, b);
  EXPECT_TRUE(SoundRefIsFree(b));
  EXPECT_EQ(SoundRefPoolAlloc(pool), b);
  SoundRefPoolDelete(pool, 0);  // the pool block is the test's
}

// ---- The allocator refusing a block: nothing is stored through address 0, nothing is filed,
// nothing leaks, and the next attempt with memory works.

TEST_F(IdRegistryTest, AReferenceWithoutMemoryHoldsTheNullRecordAndFilesNothing) {
  Registry();
  // The allocations of a first record: the pool block, its records, the pool set's node, the
  // id map's node. Each refused in turn, for a reference and for an object being filed.
  for (uint32_t refused = 1; refused <= 4; ++refused) {
    SCOPED_TRACE(refused);
    const size_t blocks = LiveBlocks();
    RefuseAllocation(refused);
    const auto record = AddRef(0x55);
    RefuseAllocation(0);
    EXPECT_EQ(record.address(), kNullRecordAddress);
    EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
    RefuseAllocation(refused);
    kSoundIdRegistryAttach(Registry(), Object(0, 0x66));
    RefuseAllocation(0);
    EXPECT_EQ(ReadU32(kNullRecordAddress + 12), 0u);
    EXPECT_EQ(RecordsInUse(), 0u);
    EXPECT_EQ(Pools(), 0u);
    EXPECT_EQ(LiveBlocks(), blocks);
  }
  const auto record = AddRef(0x55);
  EXPECT_NE(record.address(), kNullRecordAddress);
  EXPECT_EQ(CountOf(0x55), 1);
  kSoundRefRelease(record);
}

TEST_F(IdRegistryTest, ARegistryWithoutMemoryForItsMapsStaysEmptyAndSafe) {
  RefuseAllocation(1);
  EXPECT_EQ(Registry().address(), kRegistryAddress);
  EXPECT_EQ(ReadU8(kEnabledAddress), 1u);
  const auto record = AddRef(3);
  EXPECT_EQ(record.address(), kNullRecordAddress);
  kSoundIdRegistryAttach(Registry(), Object(0, 3));
  EXPECT_EQ(ObjectOf(3), 0u);
  kSoundRefRelease(record);
  EXPECT_EQ(SoundIdRegistryCollectUnresolved(Registry(), kScratch + 0x8000, 4), 0u);
}

TEST_F(IdRegistryTest, AnObjectWithTheInvalidIdLeavesTheNullRecordEmpty) {
  kSoundIdRegistryAttach(Registry(), Object(0, kInvalidId));
  EXPECT_EQ(ReadU32(kNullRecordAddress + 12), 0u);
  EXPECT_EQ(RecordsInUse(), 0u);
}

// ---- Against a host model: random references, releases, objects filed and forgotten.

TEST_F(IdRegistryTest, RandomUseMatchesAHostModel) {
  struct Model {
    int32_t count = 0;
    uint32_t object = 0;
  };
  std::map<uint64_t, Model> model;
  std::map<uint64_t, uint32_t> record_of;  // the record each live id was given
  std::vector<std::pair<uint64_t, vdk::GuestPtr<SoundRef>>> held;
  std::map<uint64_t, uint32_t> filed;  // id -> object index filed under it
  std::mt19937 random(59);
  // Ids of every kind: small, large, differing only in either word, and the invalid one.
  std::vector<uint64_t> ids;
  for (uint64_t i = 0; i < 150; ++i)
    ids.push_back((i % 3) << 32 | (i * 0x9E3779B1u));
  ids.push_back(kInvalidId);
  ids.push_back(0xFFFFFFFFFFFFFFFFull);
  uint32_t most_pools = 0;

  for (int step = 0; step < 6000; ++step) {
    const uint64_t id = ids[random() % ids.size()];
    const uint32_t index =
        static_cast<uint32_t>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    switch (random() % 4) {
      case 0:
      case 1: {  // a reference more (twice as often as the rest, so pools grow)
        const auto record = AddRef(id);
        if (id == kInvalidId) {
          EXPECT_EQ(record.address(), kNullRecordAddress);
          break;
        }
        if (record_of.contains(id)) {
          EXPECT_EQ(record.address(), record_of[id]);
        }
        record_of[id] = record.address();
        ++model[id].count;
        held.emplace_back(id, record);
        break;
      }
      case 2: {  // a reference released
        if (held.empty()) break;
        const size_t pick = random() % held.size();
        const auto [held_id, record] = held[pick];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
        kSoundRefRelease(record);
        if (--model[held_id].count == 0 && model[held_id].object == 0) {
          model.erase(held_id);
          record_of.erase(held_id);
        }
        break;
      }
      default: {  // an object filed under the id, or forgotten
        const uint32_t object = Object(index, id);
        if (filed.contains(id)) {
          kSoundIdRegistryDetach(Registry(), object);
          filed.erase(id);
          model[id].object = 0;
          if (model[id].count == 0) {
            model.erase(id);
            record_of.erase(id);
          }
        } else {
          kSoundIdRegistryAttach(Registry(), object);
          if (id == kInvalidId) break;
          filed[id] = index;
          model[id].object = object;
          record_of[id] = SoundIdRegistryAcquire(Registry(), Id(id, 509)).address();
        }
        break;
      }
    }
    ASSERT_EQ(RecordsInUse(), model.size()) << "step " << step;
    ASSERT_EQ(ReadU32(kNullRecordAddress), 0u);
    ASSERT_EQ(ReadU32(kNullRecordAddress + 12), 0u);
    const uint32_t pools = Pools();
    ASSERT_GE(pools * 64, model.size());
    ASSERT_LE(pools, model.size());
    most_pools = std::max(most_pools, pools);
    if (step % 50 == 0) {
      for (const uint64_t each : ids) {
        const auto it = model.find(each);
        ASSERT_EQ(CountOf(each), it == model.end() ? 0 : it->second.count);
        ASSERT_EQ(ObjectOf(each), it == model.end() ? 0u : it->second.object);
      }
    }
  }
  EXPECT_GE(most_pools, 2u);  // grown past 64 records
  for (const auto& [id, record] : held)
    kSoundRefRelease(record);
  for (const auto& [id, index] : filed)
    kSoundIdRegistryDetach(Registry(), Object(index, id));
  EXPECT_EQ(RecordsInUse(), 0u);
  EXPECT_EQ(Pools(), 0u);
}

}  // namespace
}  // namespace tavo::sound::framework::test
