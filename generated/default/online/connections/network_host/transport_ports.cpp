// The connection manager's transport ports.
#include "online/connections/network_host/transport_ports.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/collections_id_table_records.h"
#include "online/collections/id_tables.h"
#include "online/connection_manager/connection_manager_methods.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/links/datagram_socket.h"
#include "online/shared_objects/network/socket_receive.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {
namespace {

using connection_manager::ConnectionManager;
using connection_manager::PortSocket;
using vdk::guest::At;

// The most releases CloseAllTransportPorts makes.
constexpr uint32_t kMostReleases = 1u << 20;

uint32_t SocketTableOf(uint32_t manager) {
  return manager + static_cast<uint32_t>(offsetof(ConnectionManager, socket_table));
}

// Releases under the same category that OpenTransportPort allocates from. It neither closes the
// socket explicitly nor touches the socket table, so it suits only a socket that was not filed.
void FreePortSocket(uint32_t socket) {
  DestroyPortSocket(socket);
  core_runtime::FrameworkRelease(socket, core_runtime::AllocationCategory::kObject);
}

}  // namespace

uint32_t ConstructPortSocket(uint32_t socket, uint32_t wait_set, uint32_t handler,
                             uint32_t manager) {
  vdk::guest::Enter<"ConstructPortSocket">();
  // The datagram part is built first, at the PortSocket's own address; the fields after it are
  // then filled in.
  serialisation::ConstructDatagramSocket(socket, wait_set, manager, manager);
  PortSocket& record = At<PortSocket>(socket);
  record.handler = handler;
  record.manager = manager;
  record.receive_size = 0;
  // The opener counts as the first user.
  record.users = 1;
  record.bound_port = 0;
  record.receive_pending = 0;
  record.receive.state = connection_manager::kReceiveCleared;
  record.receive.buffer = 0;
  return socket;
}

void DestroyPortSocket(uint32_t socket) {
  vdk::guest::Enter<"DestroyPortSocket">();
  PortSocket& record = At<PortSocket>(socket);
  // The buffer is taken out of the record before its release, so the record does not name a
  // released buffer, and a record without a buffer releases nothing. The datagram part goes last,
  // the reverse of construction.
  const uint32_t buffer = record.receive.buffer;
  record.receive.buffer = 0;
  record.receive.state = connection_manager::kReceiveCleared;
  if (buffer != 0) foundation::RefCountedReleaseCall(buffer);
  serialisation::DestroyDatagramSocket(socket);
}

bool OpenTransportPort(uint32_t manager, uint16_t port, uint32_t bound_out, uint32_t handler) {
  vdk::guest::Enter<"OpenTransportPort">();
  const uint32_t socket = core_runtime::FrameworkAllocate(
      sizeof(PortSocket), core_runtime::AllocationCategory::kObject);
  if (socket == 0) return false;
  ConstructPortSocket(socket,
                      manager + static_cast<uint32_t>(offsetof(ConnectionManager, wait_set)),
                      handler, manager);
  // The size comes from the host part at the manager's start: with the constructed setting of
  // 1000, the first receive is posted for 1000 bytes.
  const uint32_t size = At<ConnectionManager>(manager).base.setting_word;
  At<PortSocket>(socket).receive_size = size;
  if (core_runtime::NetSocketOpen(socket, 1) == 0) {
    // The socket was not opened, so there is nothing to close, only the object to free.
    FreePortSocket(socket);
    return false;
  }
  // The IPv4 wildcard address and the requested port; the bind reads the bound address back.
  vdk::guest::StackLocal<foundation::SocketAddressBlock> block;
  foundation::SockAddrInit(block.address());
  foundation::SockAddrSetPort(block.address(), port);
  if (foundation::SocketBind(socket, block.address()) == 1) {
    // The address block is both input and output of the bind. If port 0 was requested and the bind
    // yields 50000, the block now holds 50000, and that number is filed and reported.
    const uint16_t bound = foundation::SockAddrGetPort(block.address());
    vdk::guest::StackLocal<collections::ShortIdEntry> entry;
    entry->id = bound;
    entry->object = socket;
    if (collections::ShortIdTableInsertUnique(SocketTableOf(manager), entry.address()).second) {
      // The bound port is recorded only after the table has accepted the entry. From here on the
      // table refers to the socket, so it must not be freed on this path.
      At<PortSocket>(socket).bound_port = bound;
      if (bound_out != 0) At<vdk::be_u16>(bound_out) = bound;
      (void)shared_objects::SocketStartReceive(socket, size);
      return true;
    }
    // A port already filed (a table out of step with the network layer): refused as a failed bind.
    VDK_LOG_WARN(foundation::OnlineLog(), "manager {:#010x}: port {} is filed already", manager,
                 bound);
  }
  // Reached both by a failed bind and by a refused table entry; the open socket is closed while
  // its object still exists.
  foundation::SocketClose(socket);
  FreePortSocket(socket);
  if (bound_out != 0) At<vdk::be_u16>(bound_out) = 0;
  return false;
}

bool CloseAllTransportPorts(uint32_t manager) {
  vdk::guest::Enter<"CloseAllTransportPorts">();
  // Held across the whole loop, so that code respecting this lock cannot change the table between
  // two releases.
  const MasterLockScope master;
  constexpr vdk::guest::Method<connection_manager::kManagerReleasePortSlot,
                               uint32_t(uint32_t, uint32_t)>
      kReleasePort;
  const uint32_t table = SocketTableOf(manager);
  for (uint32_t round = 0; round < kMostReleases; ++round) {
    // The table is read afresh each round because a release may erase the first entry and move the
    // others forward. With two users on port 5000 and one on 5001, three releases empty the table
    // and the fourth round returns true.
    const strings::Vector& entries = At<strings::Vector>(table);
    if (entries.first == entries.last) return true;
    if (!vdk::guest::Holds<collections::ShortIdEntry>(entries.first)) return false;
    // The port is copied out first, since the entry may be gone once the release has run.
    const uint16_t port = At<collections::ShortIdEntry>(entries.first).id;
    if (kReleasePort(manager, port) == 0) return false;
  }
  VDK_LOG_WARN(foundation::OnlineLog(), "manager {:#010x}: ports still open after {} releases",
               manager, kMostReleases);
  return false;
}

void SetSharedSocketRegistration(uint32_t member, uint8_t enable) {
  vdk::guest::Enter<"SetSharedSocketRegistration">();
  connection_manager::SharedSocket& record = At<connection_manager::SharedSocket>(member);
  // Any nonzero argument is stored as 1. The wish is recorded even when the member has no manager
  // and nothing can be registered yet.
  record.wants_registration = enable != 0 ? 1 : 0;
  if (enable == 0) {
    connection_manager::kUnregisterSharedSocketStreamEntry(member);
    return;
  }
  const uint32_t manager = record.manager;
  if (manager == 0) return;
  // What is filed is the address of the stream inside the member, not of the member itself.
  const bool registered = RegisterStreamPort(
      manager + connection_manager::kManagerStreamPortTableOffset,
      member + static_cast<uint32_t>(offsetof(connection_manager::SharedSocket, stream)),
      connection_manager::kSharedSocketStreamPort, 0);
  // Both flags take the result, so a refused registration clears them while the wish stays 1.
  record.registered = registered ? 1 : 0;
  At<ConnectionManager>(manager).socket_registered = registered ? 1 : 0;
}

}  // namespace tavo::online::connections
