// Pool-pointer entries against the memory manager's real pool search: a pointer into an engine
// pool is saved as its offset from the pool's start, with the heap and pool numbers.
#include "engine/memory/memory_records.h"
#include "saved_values_fixture.h"

namespace tavo::engine::transform::test {
namespace {

namespace mem = tavo::engine::memory;

class SavedPoolPointerTest : public SavedValuesTest {
 protected:
  static constexpr uint32_t kRecords = kArena + 0x8000;  // heap 1's two pool records
  static constexpr uint32_t kPoolStart = kArena + 0x9000;
  static constexpr uint32_t kPoolLast = kPoolStart + 0xFFF;

  void SetUp() override {
    SavedValuesTest::SetUp();
    // Module numbers 0 and 1 are issued (the fixture's two registrations): heaps 0 and 1 may
    // exist. Heap 1 has an unused pool 0 and pool 1 over [kPoolStart, kPoolLast].
    const vdk::GuestPtr<mem::PoolRecord> records(kRecords);
    records[0].start = mem::kUnusedPool;
    records[1].start = kPoolStart;
    records[1].last = kPoolLast;
    records[1].first_free = mem::kLinearPool;
    records[1].top = kPoolStart;
    mem::kHeapTable[1].records = records;
    mem::kHeapTable[1].count = 2;
  }
};

TEST_F(SavedPoolPointerTest, APointerIntoAPoolIsSavedAsItsOffsetWithThePoolId) {
  PlantU32(kOwners, kPoolStart + 0x40);
  ASSERT_EQ(kSavePoolPointerValue(kOwners, 1), 1u);
  const auto& saved = *ValueAs<SavedPoolPointer>(Head());
  EXPECT_EQ(saved.word, 0x40u);
  EXPECT_EQ(saved.pool_id, 0x0101) << "heap 1, pool 1";

  // The restore writes the stored word back as it is: the offset.
  PlantU32(kOwners, 0);
  kRestoreSavedValuesByTag(1);
  EXPECT_EQ(ReadU32(kOwners), 0x40u);
}

TEST_F(SavedPoolPointerTest, APoolsLastByteIsInItAndTheByteAfterIsNot) {
  PlantU32(kOwners, kPoolLast);
  PlantU32(kOwners + 4, kPoolLast + 1);
  kSavePoolPointerValue(kOwners, 1);
  kSavePoolPointerValue(kOwners + 4, 1);  // now the head
  const auto& outside = *ValueAs<SavedPoolPointer>(Head());
  const auto& inside = *ValueAs<SavedPoolPointer>(Tail());
  EXPECT_EQ(inside.word, 0xFFFu);
  EXPECT_EQ(inside.pool_id, 0x0101);
  EXPECT_EQ(outside.word, kPoolLast + 1);
  EXPECT_EQ(outside.pool_id, mem::kNoPool);
}

}  // namespace
}  // namespace tavo::engine::transform::test
