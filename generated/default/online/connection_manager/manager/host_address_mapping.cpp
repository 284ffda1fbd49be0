// The manager's network-host operations, its address-mapping member and the mapping operations.
#include "online/connection_manager/manager/host_address_mapping.h"

#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/manager/host_address_mapping_records.h"
#include "online/connection_manager/traffic/packet_dispatch.h"
#include "online/connection_manager/service_host/service_host_records.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/worker_pool.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/classes/small_class_operations.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

// The endpoint's inactivity time-out when it is mapped: none.
constexpr uint32_t kNoInactivityTimeout = 0xFFFFFFFF;

// The port table lies at offset 0 of the member, so this address equals the member's own, while
// the address table starts at 24. Keep both helpers as the only places that know the layout.
uint32_t PortsOf(uint32_t member) {
  return member + static_cast<uint32_t>(offsetof(HostAddressMapping, ports));
}
uint32_t AddressesOf(uint32_t member) {
  return member + static_cast<uint32_t>(offsetof(HostAddressMapping, addresses));
}

// The socket-address block of a parsed endpoint address, 0 when it has none.
uint32_t ParsedBlock(uint32_t address) {
  // Parsing comes first because the block is only meaningful for a parsed record. A non-zero
  // result does not prove a usable address, so the callers also test IsAddressValid before they
  // use it as a key or a value.
  EnsureAddressParsed(address);
  return GetAddressSocketBlock(address);
}

// Gives the block a defined start: everything zero except the IPv4 family, so port and host read
// as 0 until a caller fills them.
void ZeroBlock(uint32_t block) {
  At<foundation::SocketAddressBlock>(block) = foundation::SocketAddressBlock{};
  At<foundation::SocketAddressBlock>(block).address.family = foundation::kAddressFamilyInet;
}

}  // namespace

uint32_t CreateHostAddressMapping() {
  vdk::guest::Enter<"CreateHostAddressMapping">();
  const uint32_t member = core_runtime::FrameworkAllocate(
      sizeof(HostAddressMapping), core_runtime::AllocationCategory::kObject);
  if (member == 0) return 0;
  // The whole record is cleared before either table is set up, so the failure path below hands
  // DeleteHostAddressMapping defined words even for a table whose set-up did not succeed.
  At<HostAddressMapping>(member) = HostAddressMapping{};
  // Both set-ups run and are tested together afterwards. Joining them with && would skip the
  // second after a failure of the first, and the shared clean-up tears down both tables.
  const bool ports = serialisation::AddressMappingTableInit(PortsOf(member), 0, 0);
  const bool addresses = collections::ContainerTreeInit(
      AddressesOf(member) + static_cast<uint32_t>(offsetof(shared_objects::AddressPairTableRecord,
                                                           map)));
  if (!ports || !addresses) {
    DeleteHostAddressMapping(member);
    return 0;
  }
  return member;
}

void DeleteHostAddressMapping(uint32_t member) {
  vdk::guest::Enter<"DeleteHostAddressMapping">();
  if (member == 0) return;
  // The tables are taken down in the reverse order of their creation, and the block goes last
  // because both lie inside it. The category given to the release must stay the one used by the
  // allocation.
  collections::ContainerTreeDestroy(
      AddressesOf(member) + static_cast<uint32_t>(offsetof(shared_objects::AddressPairTableRecord,
                                                           map)));
  serialisation::DestroyAddressMappingTable(PortsOf(member));
  core_runtime::FrameworkRelease(member, core_runtime::AllocationCategory::kObject);
}

uint32_t ManagerAddressMapping(uint32_t manager) {
  // The word is handed out unchecked, so a manager whose member could not be made answers 0 here
  // and CurrentHostAddressMapping passes that 0 on to its callers.
  vdk::guest::Enter(kManagerAddressMappingEntry);
  return At<ConnectionManager>(manager).address_mapping;
}
VDK_GUEST_FUNCTION(kManagerAddressMappingEntry, ManagerAddressMapping);

uint32_t DeliverToManagerSocket(uint32_t manager, uint32_t socket_key, uint32_t datagram,
                                uint32_t block) {
  vdk::guest::Enter(kManagerDeliverEntry);
  // Only the low 16 bits of the key select the socket: 0x00010C02 is looked up as 0x0C02. The bool
  // becomes a full 1 or 0 word for the guest caller.
  return DeliverDatagramToSocket(manager, static_cast<uint16_t>(socket_key), datagram, block) ? 1u
                                                                                             : 0u;
}
VDK_GUEST_FUNCTION(kManagerDeliverEntry, DeliverToManagerSocket);

uint32_t CurrentHostAddressMapping() {
  vdk::guest::Enter<"CurrentHostAddressMapping">();
  // The walk goes from the calling thread's host to its manager, then to the manager's class table
  // and slot 9. Each step is tested before the next read, so a thread without a complete chain
  // gets 0, and every caller here has to handle that.
  const uint32_t host = serialisation::GetSlot1Object();
  if (host == 0) return 0;
  const uint32_t manager = At<ServiceHost>(host).manager;
  // Four bytes are enough at this point, since only the class table word at the manager's start is
  // read next.
  if (!vdk::guest::HoldsBytes(manager, 4)) return 0;
  // A manager of another class (a double, a base part) may have no slot 9.
  const uint32_t table = At<vdk::be_u32>(manager);
  // The table must be readable through slot 9: 4 * (9 + 1) = 40 bytes, with the slot's own word at
  // offset 36.
  if (!vdk::guest::HoldsBytes(table, 4 * (kManagerAddressMappingSlot + 1))) return 0;
  if (At<vdk::be_u32>(table + 4 * kManagerAddressMappingSlot) == 0) return 0;
  // Going through the slot instead of reading the manager's field lets a manager of another class
  // supply its own member.
  return vdk::guest::CallMethod<uint32_t(uint32_t)>(kManagerAddressMappingSlot, manager);
}

void RegisterEndpointMapping(uint32_t object, uint32_t endpoint) {
  vdk::guest::Enter(kRegisterEndpointMappingEntry);
  const uint32_t own = object + static_cast<uint32_t>(offsetof(AddressMappingClient, own_address));
  // An object without an IPv4 address of its own has nothing to map to, so the endpoint is left
  // untouched, its inactivity time-out included.
  if (At<foundation::SocketAddressBlock>(own).address.address == 0) return;
  // The time-out and the flag are set before the member is looked up. An endpoint therefore keeps
  // both even when no member exists or its peer address turns out invalid and no map entry is
  // made.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kSetConnectionInactivityTimeoutSlot, endpoint,
                                                   kNoInactivityTimeout);
  vdk::guest::CallMethod<void(uint32_t)>(kSetConnectionFlagSlot, endpoint);
  const uint32_t member = CurrentHostAddressMapping();
  if (member == 0) return;
  const uint32_t peer = endpoint + static_cast<uint32_t>(offsetof(TransportConnection, peer));
  const uint32_t block = ParsedBlock(peer);
  if (block == 0 || !IsAddressValid(peer)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "address mapping {:#x}: endpoint {:#x} has no valid address, not mapped", member,
                 endpoint);
    return;
  }
  (void)shared_objects::AddressPairTableSet(AddressesOf(member), block, own, 1);
}
VDK_GUEST_FUNCTION(kRegisterEndpointMappingEntry, RegisterEndpointMapping);

uint32_t IsMappedAddress(uint32_t object, uint32_t address) {
  vdk::guest::Enter(kIsMappedAddressEntry);
  // The lookup needs somewhere to write the mapped address. Only whether the key was found matters
  // here, and the copy is dropped on return.
  vdk::guest::StackLocal<foundation::SocketAddressBlock> mapped;
  ZeroBlock(mapped.address());
  const uint32_t member = CurrentHostAddressMapping();
  if (member != 0) {
    // An address that does not parse has no socket address to look up (its block may read as
    // 0.0.0.0:0, which a valid endpoint address can be).
    const uint32_t block = ParsedBlock(address);
    if (block != 0 && IsAddressValid(address) &&
        shared_objects::AddressPairTableGet(AddressesOf(member), block, mapped.address())) {
      return 1;
    }
  }
  // Reached without a member, with an address that is not valid, or with one not in the map. The
  // byte is returned as stored, so callers should test for non-zero and not for 1.
  return At<AddressMappingClient>(object).mapping_flag;
}
VDK_GUEST_FUNCTION(kIsMappedAddressEntry, IsMappedAddress);

void BuildFixedHostAddress(uint32_t object, uint32_t port, uint32_t address, uint32_t out) {
  vdk::guest::Enter(kBuildFixedHostAddressEntry);
  (void)object;
  // Narrowed once, so that the map key, the registered address and the address built for the
  // caller all carry the same 16-bit port.
  const auto port16 = static_cast<uint16_t>(port);
  const uint32_t member = CurrentHostAddressMapping();
  vdk::guest::StackLocal<foundation::SocketAddressBlock> block;
  ZeroBlock(block.address());
  if (member != 0) {
    // A given address that does not parse names no peer: registered, it would replace the port's
    // entry (the relay's way to a real peer) with 0.0.0.0.
    const uint32_t given = ParsedBlock(address);
    if (given != 0 && IsAddressValid(address)) {
      vdk::guest::StackLocal<foundation::SocketAddressBlock> copy;
      *copy = At<foundation::SocketAddressBlock>(given);
      copy->address.port = port16;
      serialisation::RegisterMappedAddress(PortsOf(member), port16, copy.address());
    } else {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "address mapping {:#x}: port {} given an address that does not parse, not "
                   "registered",
                   member, port16);
    }
  }
  // Runs whether or not anything was registered, so the caller gets the fixed host's address with
  // the port even when no map entry stands behind it.
  block->address.port = port16;
  block->address.address = core_runtime::GetFixedHostAddress();
  // The output must already be a constructed address record. It is parsed and then its socket
  // block is replaced, so the address it held before is lost.
  EnsureAddressParsed(out);
  (void)SetAddressSocketBlock(out, block.address());
  // The argument is owned by this function, so every path must end here; an early return added
  // above would skip its destruction. It stays last because the registration reads its block.
  DestroyEndpointAddress(address);
}
VDK_GUEST_FUNCTION(kBuildFixedHostAddressEntry, BuildFixedHostAddress);

bool StartSingleWorker(uint32_t core) {
  vdk::guest::Enter<"StartSingleWorker">();
  if (core == 0) return false;
  const uint32_t pool = At<connections::FrameworkCore>(core).pool;
  // False therefore covers three cases: no core, no pool, or a pool that did not start the thread.
  return pool != 0 && connections::StartPoolThreads(pool, 1);
}

}  // namespace tavo::online::connection_manager
