// Buffered datagrams (their own payload, their class, the pools their blocks come from and go
// back to) and the sorted id table's insertion.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/collections/fixed_block_pools.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/shared_objects/network/sorted_id_table.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

// Record fields: table, count, ..., payload at 36, the socket-address block at 40 (128 bytes),
// the two 64-bit fields at 168 and 176, the rest to 192.
constexpr uint32_t kPayload = 36, kAddress = 40, kTime0 = 168, kSentTime = 176;

class OnlineKeysDatagramTest : public OnlineTest {};

TEST_F(OnlineKeysDatagramTest, ABufferedDatagramStartsWithItsOwnEmptyPayload) {
  const uint32_t record = so::Alloc192();
  ASSERT_NE(record, 0u);
  for (uint32_t b = 0; b < 192; b += 4)
    PlantU32(record + b, 0xA5A5A5A5);
  EXPECT_EQ(so::BufferedDatagramInit(record), record);
  EXPECT_EQ(ReadU32(record), so::BufferedDatagramTable());
  EXPECT_EQ(ReadU32(record + 4), 1u);
  const uint32_t payload = ReadU32(record + kPayload);
  ASSERT_NE(payload, 0u);
  EXPECT_EQ(ReadU32(payload + 4), 1u);
  EXPECT_EQ(ReadU32(payload + kPooledBufferSize), 0u);
  EXPECT_EQ(ReadU32(payload + kPooledBufferCapacity), 1024u);
  EXPECT_EQ(ReadU16(record + kAddress), 2u);
  for (uint32_t b = 2; b < 16; ++b)
    EXPECT_EQ(ReadU8(record + kAddress + b), 0u) << b;
  EXPECT_EQ(ReadU64(record + kTime0), 0u);
  EXPECT_EQ(ReadU64(record + kSentTime), 0u);
  for (uint32_t b = 8; b < kPayload; ++b)
    EXPECT_EQ(ReadU8(record + b), 0u) << b;
  // Released through its class: the payload goes, the block returns to the 192-byte pool.
  fn::RefCountedReleaseCall(record);
  EXPECT_EQ(col::AllocBlock192(), record);
  col::BlockPoolFree192(col::Block192Pool(), record);
}

TEST_F(OnlineKeysDatagramTest, DestroyingARecordGivesUpItsPayloadReferenceOnce) {
  const uint32_t record = so::Alloc240();
  ASSERT_NE(record, 0u);
  constexpr uint32_t kShared = 0x82600000;
  PlantPooledBuffer(kShared, 0x82601000, 0, 16);
  fn::RefCountedAddRefCall(kShared);  // the record's reference beside the test's
  so::BufferedDatagramInit(record);
  fn::RefCountedReleaseCall(ReadU32(record + kPayload));  // drop the made payload
  PlantU32(record + kPayload, kShared);
  so::DatagramRecordDestroy(record);
  EXPECT_EQ(ReadU32(kShared + 4), 1u);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  col::BlockPoolFree240(col::BlockPool240(), record);
  EXPECT_EQ(so::Alloc240(), record);  // a record block comes from the 240-byte pool
  col::BlockPoolFree240(col::BlockPool240(), record);
}

TEST_F(OnlineKeysDatagramTest, TheDeletingDestructorWithFlags0KeepsTheBlock) {
  const uint32_t record = so::Alloc192();
  so::BufferedDatagramInit(record);
  const uint32_t other = so::Alloc192();
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 0u), record);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  so::Free192(other);
  EXPECT_EQ(so::Alloc192(), other);  // the record's block was not given back
  so::Free192(other);
  so::Free192(record);
}

constexpr uint32_t kTable = 0x82600000;  // {first, last, end of storage}
constexpr uint32_t kEntry = 0x82600100;

class OnlineKeysSortedIdTableTest : public OnlineTest {
 protected:
  void TearDown() override {
    if (ReadU32(kTable) != 0)
      core::FrameworkRelease(ReadU32(kTable), core::AllocationCategory::kContainer);
    OnlineTest::TearDown();
  }
  std::pair<uint32_t, bool> Insert(uint16_t id, uint32_t value) {
    PlantU16(kEntry, id);
    PlantU16(kEntry + 2, 0);
    PlantU32(kEntry + 4, value);
    return so::SortedIdTableInsert(kTable, kEntry);
  }
  std::vector<std::pair<uint32_t, uint32_t>> Read() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (uint32_t at = ReadU32(kTable); at < ReadU32(kTable + 4); at += 8)
      out.emplace_back(ReadU16(at), ReadU32(at + 4));
    return out;
  }
};

TEST_F(OnlineKeysSortedIdTableTest, EntriesStayAscendingUnsignedAndEachIdOnce) {
  PlantU32(kTable, 0);
  PlantU32(kTable + 4, 0);
  PlantU32(kTable + 8, 0);
  auto [at, inserted] = Insert(0x0100, 0xA);
  EXPECT_TRUE(inserted);
  EXPECT_EQ(at, ReadU32(kTable));                // an empty table: the only element
  std::tie(at, inserted) = Insert(0xFFFF, 0xB);  // above every id: at the end
  EXPECT_EQ(at, ReadU32(kTable) + 8);
  std::tie(at, inserted) = Insert(0x0001, 0xC);  // below every id: in front
  EXPECT_TRUE(inserted);
  EXPECT_EQ(at, ReadU32(kTable));
  std::tie(at, inserted) = Insert(0x0100, 0xD);  // present: unchanged, the old value kept
  EXPECT_FALSE(inserted);
  EXPECT_EQ(at, ReadU32(kTable) + 8);
  for (uint16_t id = 2; id < 12; ++id) {
    std::tie(at, inserted) = Insert(id, id);
    ASSERT_TRUE(inserted);
    EXPECT_GE(at, ReadU32(kTable));  // inside the (possibly new) storage
    EXPECT_LT(at, ReadU32(kTable + 4));
    EXPECT_EQ(ReadU16(at), id);
  }
  const auto entries = Read();
  ASSERT_EQ(entries.size(), 13u);
  EXPECT_EQ(entries.front(), (std::pair<uint32_t, uint32_t>{1, 0xC}));
  EXPECT_EQ(entries[11], (std::pair<uint32_t, uint32_t>{0x0100, 0xA}));
  EXPECT_EQ(entries.back(), (std::pair<uint32_t, uint32_t>{0xFFFF, 0xB}));
}

}  // namespace
