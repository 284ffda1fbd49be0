// Delivering a received datagram to the owner's receive state.
#include "online/core_runtime/packets/datagram_delivery.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/events/strings_event_records.h"

namespace tavo::online::core_runtime {

uint32_t DeliverDatagram(uint32_t owner, uint32_t datagram, uint32_t address) {
  vdk::guest::Enter<"DeliverDatagram">();
  // The datagram word comes from a queue's record: a buffer outside guest memory is not one.
  if (!vdk::guest::Holds<foundation::PooledBufferView>(datagram)) return 0;
  const uint32_t size = foundation::PooledBufferSize(datagram);
  if (size == 0) return 0;
  const uint32_t state =
      owner + static_cast<uint32_t>(offsetof(strings::ConnectionOwnerView, receive));
  strings::OwnerReceiveState& receive = vdk::guest::At<strings::OwnerReceiveState>(state);
  // The new reference first: a datagram delivered twice keeps its count.
  foundation::RefCountedAddRefCall(datagram);
  const uint32_t replaced = receive.datagram;
  receive.datagram = datagram;
  // A replaced word that names no buffer in guest memory is dropped without a release.
  if (vdk::guest::Holds<foundation::PooledBufferView>(replaced))
    foundation::RefCountedReleaseCall(replaced);
  const uint32_t sender =
      state + static_cast<uint32_t>(offsetof(strings::OwnerReceiveState, sender));
  if (address != 0) {
    vdk::crt::Memmove(sender, address, strings::kPeerAddressBlockSize);
  } else {
    vdk::crt::Memset(sender, 0, strings::kPeerAddressBlockSize);
  }
  receive.pending = 1;
  return size;
}

}  // namespace tavo::online::core_runtime
