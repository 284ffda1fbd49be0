// The datagram socket object's construction and teardown.
#include "online/serialisation/links/datagram_socket.h"

#include <vdk/guest/guest.h>

#include "online/collections/socket_slots.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/serialisation_links_records.h"

namespace tavo::online::serialisation {
namespace {

using core_runtime::ConnectionSocketRecord;
using vdk::guest::At;

void ReleaseOperation(uint32_t socket, vdk::be_u32& operation) {
  const uint32_t slot = operation;
  if (slot == 0) return;
  collections::ReleaseSocketIoSlot(socket, slot);
  operation = 0;
}

}  // namespace

void ConstructDatagramSocket(uint32_t socket, uint32_t registry, uint32_t owner, uint32_t host) {
  vdk::guest::Enter<"ConstructDatagramSocket">();
  core_runtime::NetSocketInit(socket, owner);
  ConnectionSocketRecord& record = At<ConnectionSocketRecord>(socket);
  record.send_posted = 0;
  record.receiving = 0;
  foundation::SockAddrInit(socket + offsetof(ConnectionSocketRecord, address));
  ConstructLinkQueuePair(socket + offsetof(ConnectionSocketRecord, send_line),
                         host + offsetof(NetworkHostLinkFields, conditions_a));
  ConstructLinkQueuePair(socket + offsetof(ConnectionSocketRecord, receive_line),
                         host + offsetof(NetworkHostLinkFields, conditions_b));
  record.operation_set = registry;
  record.send_operation = registry != 0 ? core_runtime::AllocateSocketOperation(registry) : 0u;
  record.receive_operation = registry != 0 ? core_runtime::AllocateSocketOperation(registry) : 0u;
}

void DestroyDatagramSocket(uint32_t socket) {
  vdk::guest::Enter<"DestroyDatagramSocket">();
  foundation::SocketClose(socket);
  ConnectionSocketRecord& record = At<ConnectionSocketRecord>(socket);
  // The registration taken first (the send operation) is the later-declared one of the
  // socket's two and goes first.
  ReleaseOperation(socket, record.send_operation);
  ReleaseOperation(socket, record.receive_operation);
  DestroyLinkQueuePair(socket + offsetof(ConnectionSocketRecord, receive_line));
  DestroyLinkQueuePair(socket + offsetof(ConnectionSocketRecord, send_line));
  core_runtime::NetSocketDestroy(socket);
}

uint32_t DeleteDatagramSocket(uint32_t socket, uint32_t flags) {
  vdk::guest::Enter<"DeleteDatagramSocket">();
  DestroyDatagramSocket(socket);
  if ((flags & 1) != 0) {
    core_runtime::FrameworkRelease(socket, core_runtime::AllocationCategory::kObject);
  }
  return socket;
}
VDK_GUEST_FUNCTION(kDeleteDatagramSocketEntry, DeleteDatagramSocket);

}  // namespace tavo::online::serialisation
