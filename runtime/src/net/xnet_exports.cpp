// The secure network layer: start-up, the system-link port, the title address, connection status
// and key pairs.
#include <array>
#include <cstring>
#include <mutex>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <sys/random.h>

#include <vdk/guest/adapter.h>
#include <vdk/guest/held.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>
#include <vdkruntime/system/title_servers.h>

#include "net_internal.h"

namespace vdk::net {

namespace {

// Answers the guest's secure-network calls from two pieces of process-wide state: a user count and
// a port under one mutex, and a fixed table of registered keys under another. Address calls keep
// no record of connections; they answer from the current reachability policy, the host's
// interfaces and the title server list. A key pair is created and registered in separate calls,
// and the last cleanup wipes the table. Code that needs both mutexes takes the state's first and
// the table's second. Errors are returned as the call's result, not left in the last error.
struct XNetState {
  std::mutex mutex;
  uint32_t users = 0;
  uint16_t system_link_port = 0;
};

XNetState& State() {
  static XNetState state;
  return state;
}

// The id and key mean something only while the slot is used; free slots are skipped in each
// search.
struct KeySlot {
  bool used = false;
  std::array<uint8_t, kKeyIdSize> id{};
  std::array<uint8_t, kKeySize> key{};
};

// The mutex guards all slots. Their order has no meaning, and a slot freed in the middle is filled
// again by a later registration.
struct KeyTable {
  std::mutex mutex;
  std::array<KeySlot, kMaxRegisteredKeys> slots;
};

KeyTable& Keys() {
  static KeyTable table;
  return table;
}

// Clears with explicit_bzero, which the compiler may not remove as a dead store the way it may a
// plain memset. Callers hold the table's mutex.
void Wipe(KeySlot& slot) {
  ::explicit_bzero(slot.key.data(), slot.key.size());
  ::explicit_bzero(slot.id.data(), slot.id.size());
  slot.used = false;
}

// The guest bytes as host memory, or null when they leave guest memory.
uint8_t* GuestBytes(uint32_t address, uint32_t size) {
  return address == 0 ? nullptr : GuestRange(guest::Base(), address, size);
}

// The first interface address of the host that the policy reaches, else loopback.
uint32_t LocalAddress(const ReachabilityPolicy& reach) {
  if (!reach.ReachesBeyondLoopback()) return kInaddrLoopback;
  ifaddrs* interfaces = nullptr;
  // Failing to list the interfaces is not an error for the guest; it gets loopback.
  if (::getifaddrs(&interfaces) != 0) return kInaddrLoopback;
  uint32_t chosen = kInaddrLoopback;
  for (ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address at all, and other families do not have the sockaddr_in
    // layout copied below.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    sockaddr_in address{};
    std::memcpy(&address, entry->ifa_addr, sizeof address);
    const uint32_t value = ntohl(address.sin_addr.s_addr);
    if ((value >> 24) != 127 && reach.MayReach(value)) {
      chosen = value;
      // Leaves the loop instead of returning, so that the interface list is still freed.
      break;
    }
  }
  ::freeifaddrs(interfaces);
  return chosen;
}

}  // namespace

int32_t NetDll_XNetStartup(uint32_t /*caller*/, uint32_t /*parameters*/) {
  std::lock_guard lock(State().mutex);
  // Stops the count from wrapping to 0, which would make the layer look stopped.
  if (State().users == UINT32_MAX) return static_cast<int32_t>(kWsaEnobufs);
  ++State().users;
  return 0;
}

int32_t NetDll_XNetCleanup(uint32_t /*caller*/) {
  std::lock_guard lock(State().mutex);
  if (State().users == 0) return static_cast<int32_t>(kWsaNotInitialised);
  if (--State().users == 0) {
    // The last user gone: no registered key outlives the layer.
    KeyTable& table = Keys();
    // Taken while the state's mutex is held. Code holding this one must not then ask for the
    // state's, or the two threads could deadlock.
    std::lock_guard keys(table.mutex);
    for (KeySlot& slot : table.slots)
      Wipe(slot);
  }
  return 0;
}

int32_t NetDll_XNetSetSystemLinkPort(uint32_t /*caller*/, uint32_t port) {
  std::lock_guard lock(State().mutex);
  // Only the low 16 bits are kept: 0x12345 is stored as 0x2345.
  State().system_link_port = static_cast<uint16_t>(port);
  return 0;
}

uint32_t NetDll_XNetGetTitleXnAddr(uint32_t /*caller*/, GuestPtr<TitleAddress> address) {
  if (!address) return kTitleAddressNone;
  const ReachabilityPolicy reach = CurrentNetworkOptions().reach;
  const uint32_t local = LocalAddress(reach);
  TitleAddress record{};
  record.address = local;
  // A locally administered hardware address made of the IPv4 address.
  record.hardware[0] = 0x02;
  for (int i = 0; i < 4; ++i)
    record.hardware[2 + i] = static_cast<uint8_t>(local >> (24 - 8 * i));
  *address = record;
  uint32_t flags = kTitleAddressEthernet | kTitleAddressStatic;
  // A gateway and name servers are claimed only when the policy allows the internet.
  if (reach.internet) flags |= kTitleAddressGateway | kTitleAddressDns;
  return flags;
}

int32_t NetDll_XNetXnAddrToMachineId(uint32_t /*caller*/, GuestPtr<TitleAddress> address,
                                     GuestPtr<be_u64> machine_id) {
  // Both guest ranges are checked before either is used, so a failure writes nothing.
  if (!guest::Holds<TitleAddress>(address.address()) ||
      !guest::Holds<be_u64>(machine_id.address())) {
    return static_cast<int32_t>(kWsaEfault);
  }
  const TitleAddress record = *address;
  uint64_t hardware = 0;
  // Packs the bytes with the first one highest: 02 00 C0 A8 01 14 becomes 0x0200C0A80114.
  for (const uint8_t byte : record.hardware)
    hardware = hardware << 8 | byte;
  // An all-zero hardware address would give every such record the same id, so it is refused.
  if (hardware == 0) return static_cast<int32_t>(kWsaEinval);
  *machine_id = kMachineIdBits | hardware;
  return 0;
}

// Derived from the policy at the moment of the call; no earlier XNetConnect is needed.
uint32_t NetDll_XNetGetConnectStatus(uint32_t /*caller*/, uint32_t address) {
  return CurrentNetworkOptions().reach.MayReach(address) ? kConnectStatusConnected
                                                         : kConnectStatusLost;
}

int32_t NetDll_XNetServerToInAddr(uint32_t /*caller*/, uint32_t server, uint32_t /*service_id*/,
                                  GuestPtr<be_u32> out) {
  if (!out || GuestRange(guest::Base(), out.address(), 4) == nullptr) {
    return static_cast<int32_t>(kWsaEfault);
  }
  // The list comes before the policy, so an unknown server gives kWsaEinval and a listed one out
  // of reach gives kWsaEnetunreach.
  if (!system::IsListedTitleServer(server)) return static_cast<int32_t>(kWsaEinval);
  if (!MayReachNow(server)) return static_cast<int32_t>(kWsaEnetunreach);
  *out = server;
  return 0;
}

// Opens nothing on the host: success means only that the address may be reached now.
int32_t NetDll_XNetConnect(uint32_t /*caller*/, uint32_t address) {
  if (address == 0 || !MayReachNow(address)) return static_cast<int32_t>(kWsaEnetunreach);
  return 0;
}

// Nothing to undo, because NetDll_XNetServerToInAddr hands out the server's own address and
// registers nothing.
int32_t NetDll_XNetUnregisterInAddr(uint32_t /*caller*/, uint32_t /*address*/) {
  return 0;
}

int32_t NetDll_XNetCreateKey(uint32_t /*caller*/, uint32_t key_id, uint32_t key) {
  uint8_t* id_bytes = GuestBytes(key_id, kKeyIdSize);
  uint8_t* key_bytes = GuestBytes(key, kKeySize);
  if (id_bytes == nullptr || key_bytes == nullptr) return static_cast<int32_t>(kWsaEfault);
  // One draw supplies both parts, the id first and the key after it. This local copy is wiped once
  // the guest has its bytes.
  std::array<uint8_t, kKeyIdSize + kKeySize> random{};
  // An error and a short read both fail here, before guest memory is touched.
  if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
    return static_cast<int32_t>(kWsaEnobufs);
  }
  std::memcpy(id_bytes, random.data(), kKeyIdSize);
  std::memcpy(key_bytes, random.data() + kKeyIdSize, kKeySize);
  ::explicit_bzero(random.data(), random.size());
  return 0;
}

int32_t NetDll_XNetRegisterKey(uint32_t /*caller*/, uint32_t key_id, uint32_t key) {
  const uint8_t* id_bytes = GuestBytes(key_id, kKeyIdSize);
  const uint8_t* key_bytes = GuestBytes(key, kKeySize);
  if (id_bytes == nullptr || key_bytes == nullptr) return static_cast<int32_t>(kWsaEfault);
  KeyTable& table = Keys();
  std::lock_guard lock(table.mutex);
  KeySlot* free_slot = nullptr;
  for (KeySlot& slot : table.slots) {
    if (slot.used && std::memcmp(slot.id.data(), id_bytes, kKeyIdSize) == 0) {
      return static_cast<int32_t>(kWsaEalready);
    }
    // Remembers the first free slot but keeps searching: with slot 0 free and the same id in slot
    // 1, stopping early would register it twice.
    if (!slot.used && free_slot == nullptr) free_slot = &slot;
  }
  if (free_slot == nullptr) return static_cast<int32_t>(kWsaEnobufs);
  std::memcpy(free_slot->id.data(), id_bytes, kKeyIdSize);
  std::memcpy(free_slot->key.data(), key_bytes, kKeySize);
  free_slot->used = true;
  return 0;
}

// Finds the pair by its id alone and wipes it, so the slot can be used again. An id that is not
// registered gives kWsaEinval.
int32_t NetDll_XNetUnregisterKey(uint32_t /*caller*/, uint32_t key_id) {
  const uint8_t* id_bytes = GuestBytes(key_id, kKeyIdSize);
  if (id_bytes == nullptr) return static_cast<int32_t>(kWsaEfault);
  KeyTable& table = Keys();
  std::lock_guard lock(table.mutex);
  for (KeySlot& slot : table.slots) {
    if (slot.used && std::memcmp(slot.id.data(), id_bytes, kKeyIdSize) == 0) {
      Wipe(slot);
      return 0;
    }
  }
  return static_cast<int32_t>(kWsaEinval);
}

// Counts under the table's mutex, so a registration in progress is seen either whole or not at
// all.
uint32_t RegisteredKeyCount() {
  KeyTable& table = Keys();
  std::lock_guard lock(table.mutex);
  uint32_t count = 0;
  for (const KeySlot& slot : table.slots)
    count += slot.used ? 1 : 0;
  return count;
}

// Succeeds without changing any state, so it needs no matching cleanup.
uint32_t XOnlineStartup() {
  return 0;
}

uint32_t XOnlineCleanup() {
  return 0;
}

// Takes the mutex because the count is a plain integer, unlike the atomic one behind
// WinsockStarted.
bool XNetStarted() {
  std::lock_guard lock(State().mutex);
  return State().users > 0;
}

}  // namespace vdk::net

VDK_DEFINE_EXPORT(NetDll_XNetStartup, vdk::net::NetDll_XNetStartup)
VDK_DEFINE_EXPORT(NetDll_XNetCleanup, vdk::net::NetDll_XNetCleanup)
VDK_DEFINE_EXPORT(NetDll_XNetSetSystemLinkPort, vdk::net::NetDll_XNetSetSystemLinkPort)
VDK_DEFINE_EXPORT(NetDll_XNetGetTitleXnAddr, vdk::net::NetDll_XNetGetTitleXnAddr)
VDK_DEFINE_EXPORT(NetDll_XNetGetConnectStatus, vdk::net::NetDll_XNetGetConnectStatus)
VDK_DEFINE_EXPORT(NetDll_XNetXnAddrToMachineId, vdk::net::NetDll_XNetXnAddrToMachineId)
VDK_DEFINE_EXPORT(NetDll_XNetServerToInAddr, vdk::net::NetDll_XNetServerToInAddr)
VDK_DEFINE_EXPORT(NetDll_XNetConnect, vdk::net::NetDll_XNetConnect)
VDK_DEFINE_EXPORT(NetDll_XNetUnregisterInAddr, vdk::net::NetDll_XNetUnregisterInAddr)
VDK_DEFINE_EXPORT(NetDll_XNetCreateKey, vdk::net::NetDll_XNetCreateKey)
VDK_DEFINE_EXPORT(NetDll_XNetRegisterKey, vdk::net::NetDll_XNetRegisterKey)
VDK_DEFINE_EXPORT(NetDll_XNetUnregisterKey, vdk::net::NetDll_XNetUnregisterKey)
VDK_DEFINE_EXPORT(XOnlineStartup, vdk::net::XOnlineStartup)
VDK_DEFINE_EXPORT(XOnlineCleanup, vdk::net::XOnlineCleanup)
