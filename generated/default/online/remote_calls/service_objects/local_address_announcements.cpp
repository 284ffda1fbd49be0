// The service facade's local address announcements.
#include "online/remote_calls/service_objects/local_address_announcements.h"

#include <atomic>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/service_host/platform_hooks.h"
#include "online/foundation/framework/state.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service_objects/service_facade_forwarders.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// The default calls: the protocol-11 client's methods 1 (the address list) and 4 (the address
// list and the options' data object). Their value out-place is 0 (read and dropped): the held
// object's record that would take it has no layout here, and writing the peer's word into the
// held object itself would overwrite its class word.
uint32_t SendAddressListCallA(uint32_t client, uint32_t call, uint32_t result, uint32_t list,
                              uint32_t /*record*/, uint32_t address) {
  return client_proxies::CallResolveAddresses(client, call, result, list, 0, address) ? 1u : 0u;
}
uint32_t SendAddressListCallB(uint32_t client, uint32_t call, uint32_t result, uint32_t list,
                              uint32_t /*record*/, uint32_t address, uint32_t options) {
  return client_proxies::CallResolveAddressesWithHolder(client, call, result, list, 0, address,
                                                        options)
             ? 1u
             : 0u;
}

// The installed calls: host state of this guest memory; a framework reset installs the defaults
// again.
std::atomic<decltype(AddressListCalls::send_a)> g_send_a{&SendAddressListCallA};
std::atomic<decltype(AddressListCalls::send_b)> g_send_b{&SendAddressListCallB};
std::atomic<decltype(AddressListCalls::local_address_flag)> g_local_flag{nullptr};
void ResetAddressListCalls() {
  g_send_a.store(&SendAddressListCallA);
  g_send_b.store(&SendAddressListCallB);
  g_local_flag.store(nullptr);
}
[[maybe_unused]] const bool g_reset_registered =
    foundation::OnFrameworkReset(&ResetAddressListCalls);

// The announcement with send_b when `use_b`; the list destroyed on every path.
uint32_t Announce(uint32_t facade, uint32_t a, uint32_t b, uint32_t c, bool use_b,
                  uint32_t options) {
  if (facade == 0) return 0;
  vdk::guest::StackLocal<strings::LinkedList> list;
  if (!connection_manager::ConstructAddressList(list.address())) return 0;
  CollectFacadeLocalAddresses(facade, list.address());
  const uint32_t client = ServiceFacadeClient(facade);
  const uint32_t record = At<ProtocolRegistryUserRecord>(facade).held;
  uint32_t result = 0;
  if (use_b) {
    if (const auto send = g_send_b.load(); send != nullptr)
      result = send(client, a, b, list.address(), record, c, options);
  } else if (const auto send = g_send_a.load(); send != nullptr) {
    result = send(client, a, b, list.address(), record, c);
  }
  connection_manager::DestroyAddressList(list.address());
  return result;
}

}  // namespace

void SetAddressListCalls(const AddressListCalls& calls) {
  g_send_a.store(calls.send_a);
  g_send_b.store(calls.send_b);
  g_local_flag.store(calls.local_address_flag);
}

void CollectFacadeLocalAddresses(uint32_t facade, uint32_t list) {
  vdk::guest::Enter<"CollectFacadeLocalAddresses">();
  connection_manager::CollectLocalAddresses(list);
  // No configuration entry to read: the flag is 0.
  const auto source = g_local_flag.load();
  const uint32_t flag = (source != nullptr && facade != 0 && source(facade) != 0) ? 1u : 0u;
  connection_manager::FindInAddressList(list, [flag](uint32_t address) {
    connection_manager::SetNamedAddressParameter(address, kLocalAddressFlagParameter, flag);
    return false;
  });
}

uint32_t AnnounceLocalAddresses(uint32_t facade, uint32_t a, uint32_t b, uint32_t c) {
  vdk::guest::Enter<"AnnounceLocalAddresses">();
  return Announce(facade, a, b, c, false, 0);
}

uint32_t UpdateLocalAddresses(uint32_t facade, uint32_t a, uint32_t b, uint32_t c,
                              uint32_t options) {
  vdk::guest::Enter<"UpdateLocalAddresses">();
  const bool use_b = options != 0 && At<vdk::be_u32>(options + 4) != 0;
  return Announce(facade, a, b, c, use_b, options);
}

}  // namespace tavo::online::remote_calls
