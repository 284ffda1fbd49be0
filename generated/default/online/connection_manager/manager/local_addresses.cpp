// The manager's network start, port acquisition and local addresses.
#include "online/connection_manager/manager/local_addresses.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/net/exports.h>

#include "online/collections/collections_id_table_records.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/address_lists/connection_manager_address_records.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_list_job/endpoint_list_job.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/core/framework_core.h"
#include "online/connections/stream_tables/stream_notifications.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/connections/network_host/transport_ports.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/sockets/network_startup.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/sockets/address.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;

constexpr uint32_t kNetworkNotStarted = 0x8001000C;
constexpr uint32_t kSecureAddressRetryMs = 100;
constexpr uint32_t kCaller = 1;

// The position in the array is the slot number: index 1 must hold the append entry to agree with
// kProviderAppendSlot, and index 0 is left empty in both provider classes.
constexpr std::array<uint32_t, 2> kSecureProviderSlots{0, kAppendLocalSecureAddressEntry.kAddress};
constexpr std::array<uint32_t, 2> kNoAddressProviderSlots{0, kNoLocalAddressEntry.kAddress};
constinit const foundation::FrameworkClass kSecureProviderClass{"LocalSecureAddressProvider",
                                                                kSecureProviderSlots};
constinit const foundation::FrameworkClass kNoAddressProviderClass{"NoLocalAddressProvider",
                                                                   kNoAddressProviderSlots};

// Atomic because it is read and written without a lock. The reset handler puts back the same value
// as the initialiser, and the two have to be changed together.
std::atomic<bool> g_secure_networking{false};
void ResetSecureNetworking() {
  g_secure_networking.store(false);
}
// The variable exists for its initialiser, which registers the reset handler during static
// initialisation; nothing reads it.
[[maybe_unused]] const bool g_secure_registered =
    foundation::OnFrameworkReset(&ResetSecureNetworking);

// The list sits inside the locked record, whose own address is what FrameworkScopedLock takes.
// Code using the result on a shared list should hold that lock.
uint32_t ListOf(uint32_t locked) {
  return locked + static_cast<uint32_t>(offsetof(LockedAddressList, addresses));
}

// The platform's local addresses with `port`, each added to the host's list unless listed.
void PublishLocalAddresses(uint32_t host, uint16_t port) {
  const uint32_t locked = HostAddresses(host);
  // The old entries go first, so when the local list below cannot be constructed the host's list
  // stays empty. The lock is not held over the whole refill: the clearing and each later add take
  // it separately.
  ClearListUnderLock(locked);
  vdk::guest::StackLocal<strings::LinkedList> collected;
  if (!ConstructAddressList(collected.address())) return;
  CollectLocalAddresses(collected.address());
  // The search serves as a loop over the list: the visitor returns false for each entry, so it
  // never stops early. The port is set before the add because the host's list receives a copy of
  // the address as it stands then.
  FindInAddressList(collected.address(), [&](uint32_t address) {
    EnsureAddressParsed(address);
    SetAddressPort(address, port);
    AddHostAddressIfNew(host, address);
    return false;
  });
  // The host's list holds its own copies, so the collected ones can go.
  DestroyAddressList(collected.address());
}

}  // namespace

bool SecureNetworkingMode() {
  return g_secure_networking.load();
}
void SetSecureNetworkingMode(bool on) {
  g_secure_networking.store(on);
}

uint32_t LocalSecureAddressProviderTable() {
  return kSecureProviderClass.Table();
}
uint32_t NoLocalAddressProviderTable() {
  return kNoAddressProviderClass.Table();
}

void StartNetworking(uint32_t result, uint32_t manager) {
  vdk::guest::Enter(kStartNetworkingEntry);
  // The thread is started only once the network layer is up; on failure the result is the only
  // thing written.
  if (core_runtime::NetworkStartup()) {
    StartNetworkThread(manager);
    foundation::StoreResult(result, foundation::kResultSuccess);
  } else {
    foundation::StoreResult(result, kNetworkNotStarted);
  }
}
VDK_GUEST_FUNCTION(kStartNetworkingEntry, StartNetworking);

bool AcquireTransportPort(uint32_t manager, uint16_t port, uint32_t bound_out, uint8_t publish,
                          uint32_t handler) {
  vdk::guest::Enter<"AcquireTransportPort">();
  // Held to the end so that the lookup, the user count and the opening form one step. Otherwise
  // two threads asking for the same port could both find it closed and both try to open it.
  const connections::MasterLockScope master;
  const uint32_t table = manager + static_cast<uint32_t>(offsetof(ConnectionManager, socket_table));
  const strings::Vector& entries = At<strings::Vector>(table);
  // Only the first table entry is considered. If its id is 3074 and its handler matches, a request
  // for port 0 becomes one for 3074 and shares that socket below; with another handler the port
  // stays 0 and goes on to the lookup and the opening as 0.
  if (port == 0 && entries.first != entries.last &&
      vdk::guest::Holds<collections::ShortIdEntry>(entries.first)) {
    const collections::ShortIdEntry& first = At<collections::ShortIdEntry>(entries.first);
    const uint32_t socket = first.object;
    if (vdk::guest::Holds<PortSocket>(socket) && At<PortSocket>(socket).handler == handler) {
      port = first.id;
    }
  }
  uint16_t bound = 0;
  bool published = false;
  const uint32_t found = connections::FindByShortId(table, port);
  if (found != 0 && vdk::guest::Holds<PortSocket>(found)) {
    PortSocket& socket = At<PortSocket>(found);
    // Sharing an open port adds a user and skips all that follows an opening, so neither the
    // host's address list nor the published port changes, whatever `publish` says.
    socket.users = socket.users + 1;
    bound = socket.bound_port;
  } else {
    vdk::guest::StackLocal<vdk::be_u16> opened;
    // Failure returns before the caller's output, the SharedSocket and the published port are
    // touched.
    if (!connections::OpenTransportPort(manager, port, opened.address(), handler)) return false;
    bound = *opened;
    // The manager's first port is the SharedSocket's own socket: remote destinations are sent
    // through it and its bound address tells them from the manager's own.
    SharedSocket& shared = At<SharedSocket>(
        manager + static_cast<uint32_t>(offsetof(ConnectionManager, shared_socket)));
    if (shared.local_socket == 0) {
      // Looked up by the bound port, not the requested one, because a request for port 0 may be
      // bound to a different number. The open byte follows the result of this lookup.
      shared.local_socket = connections::FindByShortId(table, bound);
      shared.open = shared.local_socket != 0 ? 1 : 0;
    }
    if (publish != 0) {
      if (const uint32_t host = serialisation::GetSlot1Object(); host != 0) {
        PublishLocalAddresses(host, bound);
      }
      // Set even when the thread has no host: the address list is then skipped, but the manager
      // still records its published port.
      published = true;
    }
  }
  if (bound_out != 0) At<vdk::be_u16>(bound_out) = bound;
  if (published) At<ConnectionManager>(manager).published_port = bound;
  return true;
}

void AppendLockedAddress(uint32_t locked, uint32_t address) {
  vdk::guest::Enter<"AppendLockedAddress">();
  // AddHostAddressIfNew calls this while already holding the same lock, which works only because
  // the lock is recursive.
  const core_runtime::FrameworkScopedLock lock(locked);
  AppendAddressCopy(ListOf(locked), address);
}

void AddHostAddressIfNew(uint32_t host, uint32_t address) {
  vdk::guest::Enter<"AddHostAddressIfNew">();
  const uint32_t locked = HostAddresses(host);
  // Held over both the search and the append, so two threads adding the same address cannot both
  // find it missing and list it twice.
  const core_runtime::FrameworkScopedLock lock(locked);
  const uint32_t equal = FindInAddressList(ListOf(locked), [address](uint32_t listed) {
    return shared_objects::EndpointAddressEquals(listed, address) != 0;
  });
  if (equal == 0) AppendLockedAddress(locked, address);
}

uint32_t AppendLocalSecureAddress(uint32_t, uint32_t out) {
  vdk::guest::Enter(kAppendLocalSecureAddressEntry);
  vdk::guest::StackLocal<vdk::net::TitleAddress> title;
  uint32_t tries = 0;
  // An answer of 0 means the address is still pending. With the limit of 100 tries the loop sleeps
  // at most 99 times, about 9.9 seconds, because the last try leaves before sleeping. The calling
  // thread is blocked for that time.
  while (vdk::net::NetDll_XNetGetTitleXnAddr(
             kCaller, vdk::GuestPtr<vdk::net::TitleAddress>(title.address())) == 0) {
    if (++tries >= kSecureAddressTries) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "the console's secure address is still being acquired after {} tries", tries);
      // Giving up does not fail the call: the address is still built from the title block,
      // appended, and 1 returned.
      break;
    }
    foundation::FrameworkSleep(kSecureAddressRetryMs);
  }
  vdk::guest::StackLocal<shared_objects::EndpointAddressRecord> address;
  ConstructEndpointAddress(address.address());
  SetNamedAddressBlock(address.address(), kSecureAddressParameter, title.address(),
                       kSecureAddressSize);
  if (!SecureNetworkingMode()) {
    vdk::guest::StackLocal<std::array<char, 20>> dotted;
    foundation::FormatIpv4(title->address, dotted.address(), 20);
    EnsureAddressParsed(address.address());
    SetAddressHost(address.address(), dotted.address());
  }
  // The list receives its own copy, which is why the local record is destroyed straight
  // afterwards.
  AppendAddressCopy(out, address.address());
  DestroyEndpointAddress(address.address());
  return 1;
}
VDK_GUEST_FUNCTION(kAppendLocalSecureAddressEntry, AppendLocalSecureAddress);

// Has the same signature as the other provider's operation, so a caller can use either through the
// slot; the 0 tells it that the list was left alone.
uint32_t NoLocalAddress(uint32_t, uint32_t) {
  vdk::guest::Enter(kNoLocalAddressEntry);
  return 0;
}
VDK_GUEST_FUNCTION(kNoLocalAddressEntry, NoLocalAddress);

void StreamResendTick(uint32_t stream) {
  vdk::guest::Enter<"StreamResendTick">();
  TransportStream& record = At<TransportStream>(stream);
  const uint64_t now = strings::CurrentTime();
  const uint64_t last = record.last_scan;
  // Zero stands for a stream not yet ticked, so the first scan comes at least one full interval
  // after the first tick.
  if (last == 0) {
    record.last_scan = now;
    return;
  }
  // With a last scan at 1000, a tick at 1025 returns and one at 1026 scans. The signed cast
  // matters when the clock reads earlier than the recorded time: the difference is then negative
  // and the tick returns, where an unsigned one would be huge and force a scan.
  if (static_cast<int64_t>(now - last) < kResendScanIntervalMs) return;
  // Recorded before the scan starts, so the time the scan takes counts towards the next interval.
  record.last_scan = strings::CurrentTime();
  kScanResendListEntry(stream + static_cast<uint32_t>(offsetof(TransportStream, resend_list)));
}

void UpdateTransportStream(uint32_t stream) {
  vdk::guest::Enter(kTickTransportStreamEntry);
  StreamResendTick(stream);
  // Runs on every update, also when the resend scan was not yet due, so notifications do not wait
  // for the 26 ms interval.
  connections::DrainStreamNotifications(stream);
}
VDK_GUEST_FUNCTION(kTickTransportStreamEntry, UpdateTransportStream);

}  // namespace tavo::online::connection_manager
