// Delivering a received datagram to the owner's receive state.
#include "online/core_runtime/packets/datagram_delivery.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/strings_event_records.h"

namespace tavo::online::core_runtime {

uint32_t DeliverDatagram(uint32_t owner, uint32_t datagram, uint32_t address) {
  vdk::guest::Enter<"DeliverDatagram">();
  if (datagram == 0) return 0;
  const uint32_t size = foundation::PooledBufferSize(datagram);
  if (size == 0) return 0;
  const uint32_t state =
      owner + static_cast<uint32_t>(offsetof(strings::ConnectionOwnerView, receive));
  strings::OwnerReceiveState& receive = vdk::guest::At<strings::OwnerReceiveState>(state);
  // The new reference first: a datagram delivered twice keeps its count.
  foundation::RefCountedAddRefCall(datagram);
  const uint32_t replaced = receive.datagram;
  receive.datagram = datagram;
  if (replaced != 0) foundation::RefCountedReleaseCall(replaced);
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
