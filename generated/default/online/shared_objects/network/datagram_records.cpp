// The buffered datagram's class, constructor and deleting destructor, and the pool give-backs.
#include "online/shared_objects/network/datagram_records.h"

#include <array>

#include <vdk/guest/guest.h>

#include "online/core_runtime/packets/packets_methods.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace tavo::online::shared_objects {
namespace {

namespace cr = core_runtime;
using vdk::guest::At;

// Bytes of payload storage; the size of the record's own pool block does not depend on it.
constexpr uint32_t kPayloadCapacity = 1024;

// The place in this array is the slot number a virtual call uses, so the order must match the
// plain packet's class. Slot 0 is the buffered datagram's own; the other nine are shared with the
// reference-counted base and the packet.
constexpr std::array<uint32_t, 10> kBufferedDatagramSlots{
    kBufferedDatagramDeletingDestroyEntry.kAddress, foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress,   cr::kNetPacketGetFlagByteAEntry.kAddress,
    cr::kNetPacketGetFlagByteBEntry.kAddress,       cr::kNetPacketSetFlagByteBEntry.kAddress,
    cr::kNetPacketGetSequenceEntry.kAddress,        cr::kNetPacketSetSequenceEntry.kAddress,
    cr::kNetPacketSetSentTimeEntry.kAddress,        cr::kNetPacketHasSentTimeEntry.kAddress};
constinit const foundation::FrameworkClass kBufferedDatagramClass{"BufferedDatagram",
                                                                  kBufferedDatagramSlots};

}  // namespace

uint32_t BufferedDatagramTable() {
  return kBufferedDatagramClass.Table();
}

uint32_t BufferedDatagramInit(uint32_t record) {
  vdk::guest::Enter<"BufferedDatagramInit">();
  const uint32_t payload = PooledBufferObjectAlloc();
  // A 0 from the allocation is passed on as the payload, so the record is still fully built and
  // returned; code that fills the payload has to test for it.
  if (payload != 0) PooledBufferCreate(payload, kPayloadCapacity);
  cr::NetPacketBaseInit(record, payload);
  // Written after the base set-up so that the finished record carries this class, whose slot 0
  // gives the block back to the 192-byte pool.
  At<cr::NetPacketRecord>(record).base.table = BufferedDatagramTable();
  return record;
}

uint32_t BufferedDatagramDeletingDestroy(uint32_t record, uint32_t flags) {
  vdk::guest::Enter<"BufferedDatagramDeletingDestroy">();
  DatagramRecordDestroy(record);
  // The record is torn down whatever the flags are: flags 0 leaves the block with the caller,
  // flags 1 also gives it back, and the returned address is then only a value.
  if ((flags & foundation::kDeleteStorage) != 0) Free192(record);
  return record;
}
VDK_GUEST_FUNCTION(kBufferedDatagramDeletingDestroyEntry, BufferedDatagramDeletingDestroy);

// Takes only blocks from Alloc192; one from Alloc240 belongs to another pool.
void Free192(uint32_t block) {
  vdk::guest::Enter<"Free192">();
  collections::BlockPoolFree192(collections::BlockPool192(), block);
}

void Free48(uint32_t block) {
  vdk::guest::Enter<"Free48">();
  collections::BlockPoolFree48(collections::BlockPool48(), block);
}

}  // namespace tavo::online::shared_objects
