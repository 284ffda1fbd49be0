// The peer stream byte, the Unconnected packet's hand-over and the raw-datagram listeners' offer.
#include "online/connection_manager/streams/stream_addresses.h"

#include <algorithm>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/buffers/accessors.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// Hands datagrams that belong to no connection to whoever registered for them: a stream's
// unconnected handler, or the manager's raw-datagram listeners. Both paths wrap the sender's
// socket block in a BlockAddress, a temporary guest address that lives only around the call. A
// stream has one handler, whose result is not used, while listeners are asked in turn until one
// takes the datagram.
inline constexpr vdk::guest::Method<kUnconnectedHandlerSlot,
                                    void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kUnconnectedHandler;
inline constexpr vdk::guest::Method<kRawListenerSlot, uint32_t(uint32_t, uint32_t, uint32_t)>
    kRawListenerTake;

// A default address on the guest stack holding a copy of a 32-byte socket-address block; it is
// destroyed with the scope.
class BlockAddress {
 public:
  // The empty address is parsed before the block is stored, so the block is written over the
  // parsed state and not the other way round.
  explicit BlockAddress(uint32_t block) {
    ConstructEndpointAddress(address_.address());
    EnsureAddressParsed(address_.address());
    SetAddressSocketBlock(address_.address(), block);
  }
  ~BlockAddress() { DestroyEndpointAddress(address_.address()); }
  BlockAddress(const BlockAddress&) = delete;
  BlockAddress& operator=(const BlockAddress&) = delete;
  uint32_t address() const { return address_.address(); }

 private:
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address_;
};

}  // namespace

uint8_t GetPeerStreamByte(uint32_t connection) {
  vdk::guest::Enter<"GetPeerStreamByte">();
  // The cast keeps the low 8 bits: a stream parameter of 0x105 gives 5.
  return static_cast<uint8_t>(
      GetAddressStream(connection + offsetof(TransportConnection, peer)));
}

void HandleUnconnectedPacket(uint32_t stream, uint32_t block, uint32_t payload) {
  vdk::guest::Enter(kHandleUnconnectedPacketEntry);
  const uint32_t handler = At<TransportStream>(stream).unconnected_handler;
  if (handler == 0) return;
  const BlockAddress address(block);
  uint32_t offered = 0;
  if (payload != 0) {
    // A buffer that claims 1200 bytes with a capacity of 1024 is cut to 1024, and the cut size is
    // written back, so other holders of the buffer see it too.
    const uint32_t size = std::min(foundation::PooledBufferSize(payload),
                                   foundation::PooledBufferCapacity(payload));
    foundation::PooledBufferSetSize(payload, size);
    // An empty payload is passed as 0, but the handler still runs and learns the sender's address.
    if (size != 0) offered = payload;
  }
  // The address dies when this function returns, so a handler that needs it later must copy it.
  kUnconnectedHandler(handler, stream, offered, address.address());
}
VDK_GUEST_FUNCTION(kHandleUnconnectedPacketEntry, HandleUnconnectedPacket);

bool OfferToRawListeners(uint32_t manager, uint32_t datagram, uint32_t block) {
  vdk::guest::Enter<"OfferToRawListeners">();
  const connections::MasterLockScope master;
  // The manager's raw-datagram listeners are its network host base's attached items.
  const uint32_t listeners = manager + offsetof(ConnectionManager, base) +
                             offsetof(connections::NetworkHost, attached);
  const uint32_t taker = strings::FindInWordList(listeners, [&](uint32_t listener) {
    // Null entries are refused because a result of 0 has to mean that no listener took the
    // datagram.
    if (listener == 0) return false;
    // Each listener gets a fresh address, so changes one makes to it do not reach the next.
    const BlockAddress address(block);
    return kRawListenerTake(listener, datagram, address.address()) != 0;
  });
  return taker == 0;
}

}  // namespace tavo::online::connection_manager
