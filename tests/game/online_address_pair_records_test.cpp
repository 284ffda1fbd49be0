// The derived address-pair record: its class of one slot over the base record's fields, its
// construction and its deleting destructor, which frees exactly what the base's does.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/remote_calls/address_pair_records.h"

namespace address_pair_records_test {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace rc = tavo::online::remote_calls;

// Literal offsets: the first address at +4, the byte list's count at +84, the second at +88.
constexpr uint32_t kRecordSize = 164, kByteCount = 84;

class OnlineAddressPairRecordsTest : public OnlineTest {
 protected:
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  static uint32_t New() { return on::core_runtime::FrameworkNew(kRecordSize, 0, 0); }
};

TEST_F(OnlineAddressPairRecordsTest, TheDerivedRecordIsTheBaseUnderAClassOfOneSlot) {
  const uint32_t record = New();
  ASSERT_NE(record, 0u);
  EXPECT_EQ(rc::ConstructDerivedAddressPairRecord(record), record);
  EXPECT_EQ(ReadU32(record), rc::DerivedAddressPairTable());
  EXPECT_NE(ReadU32(record), cp::AddressPairTable());
  EXPECT_EQ(ReadU32(ReadU32(record)), rc::kDeleteDerivedAddressPairEntry.kAddress);
  EXPECT_EQ(ReadU32(record + kByteCount), 0u);
  // Bytes appended through the base's list: the record is the base's in every field.
  EXPECT_TRUE(cp::AppendByteToList(record + 80, 7));
  EXPECT_EQ(cp::ByteListCount(record + 80), 1u);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 1);
}

TEST_F(OnlineAddressPairRecordsTest, EveryDeletingFormFreesWhatTheBaseTook) {
  // First use of both classes and of the address storage.
  for (bool derived : {false, true}) {
    const uint32_t record = New();
    derived ? rc::ConstructDerivedAddressPairRecord(record) : cp::ConstructAddressPairRecord(record);
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, record, 1);
  }
  const uint32_t before = LiveBlocks();
  struct Case {
    bool derived;
    uint32_t (*remove)(uint32_t, uint32_t);
  };
  const Case cases[] = {{false, cp::DeleteAddressPairRecord},
                        {true, rc::DeleteDerivedAddressPairRecord},
                        {true, cp::DeleteAddressPairRecord}};
  uint32_t taken = 0;
  for (const Case& c : cases) {
    const uint32_t record = New();
    c.derived ? rc::ConstructDerivedAddressPairRecord(record)
              : cp::ConstructAddressPairRecord(record);
    if (taken == 0) taken = LiveBlocks() - before;
    EXPECT_EQ(LiveBlocks() - before, taken) << c.derived;
    EXPECT_EQ(c.remove(record, 1), record);
    EXPECT_EQ(LiveBlocks(), before) << c.derived;
  }
  // Without bit 0 the block stays, holding the records' root class.
  const uint32_t record = New();
  rc::ConstructDerivedAddressPairRecord(record);
  rc::DeleteDerivedAddressPairRecord(record, 0);
  EXPECT_EQ(ReadU32(record), on::protocol_types::RecordRootTable());
  EXPECT_EQ(LiveBlocks(), before + 1);
  on::core_runtime::FrameworkDelete(record);
}

}  // namespace address_pair_records_test
