// The two-protocol facade and the protocol-11 facade.
#include "online/call_handlers/services/service_facades.h"

#include <array>
#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/services/call_handlers_facade_records.h"
#include "online/call_handlers/services/service_facade_methods.h"
#include "online/client_proxies/small_protocols/address_exchange_service.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/small_protocols/flag_service.h"
#include "online/client_proxies/small_protocols/name_list_service.h"
#include "online/client_proxies/small_protocols/service_proxies.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"

namespace tavo::online::call_handlers {
namespace {

using client_proxies::ServiceProxyClass;
using vdk::guest::At;

constexpr std::array<uint32_t, 12> kTwoProtocolSlots{
    kDeleteTwoProtocolFacadeEntry.kAddress, kCallP18M1WithResultEntry.kAddress,
    kCallP18M1Entry.kAddress,               kCallP18M2WithResultEntry.kAddress,
    kCallP18M2Entry.kAddress,               kCallP18M3WithResultEntry.kAddress,
    kCallP18M3Entry.kAddress,               kCallP18M4WithResultEntry.kAddress,
    kCallP18M4Entry.kAddress,               kCallP19M1Entry.kAddress,
    kCallP19M2Entry.kAddress,               kApplyToBothClientsEntry.kAddress};
constexpr std::array<uint32_t, 5> kProtocol11Slots{
    kDeleteProtocol11FacadeEntry.kAddress, kApplyToFirstClientEntry.kAddress,
    kCallP11M2Entry.kAddress, kCallP11M3Entry.kAddress, kCallP11M3SingleEntry.kAddress};
constinit const foundation::FrameworkClass kTwoProtocolClass{"TwoProtocolFacade",
                                                             kTwoProtocolSlots};
constinit const foundation::FrameworkClass kProtocol11Class{"Protocol11Facade", kProtocol11Slots};
constinit const foundation::GenerationAddress kGlobalReplyCell;

constexpr uint16_t kProtocol18 = client_proxies::kFlagServiceProtocolId;
constexpr uint16_t kProtocol19 = client_proxies::kNameListServiceProtocolId;
constexpr uint16_t kProtocol11 = client_proxies::kAddressExchangeServiceProtocolId;

uint32_t Protocol18Client(uint32_t facade) {
  return facade + offsetof(TwoProtocolFacadeRecord, protocol18);
}
uint32_t Protocol19Client(uint32_t facade) {
  return facade + offsetof(TwoProtocolFacadeRecord, protocol19);
}
uint32_t Protocol11Client(uint32_t facade) {
  return facade + offsetof(Protocol11FacadeRecord, protocol11);
}

uint32_t FreeOnFlag(uint32_t object, uint32_t flags) {
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

// Whether the client's class has the twenty-fifth operation: the small protocols' proxy classes
// end at slot 22, any other class is taken to have it.
bool HasAppliedOperation(uint32_t client) {
  const uint32_t table = At<vdk::be_u32>(client);
  if (table == 0) return false;
  for (uint32_t kind = 0; kind < client_proxies::kServiceProxyClassCount; ++kind) {
    if (table == client_proxies::ServiceProxyTable(static_cast<ServiceProxyClass>(kind)))
      return false;
  }
  return true;
}

void ApplyToClient(uint32_t client, uint32_t argument) {
  if (!HasAppliedOperation(client)) return;
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kFacadeAppliedClientSlot, client, argument);
}

// Method `method` of protocol 18 with the result cell (0: none), stored first in the call.
bool CallProtocol18(uint32_t facade, uint32_t call, uint32_t method, uint32_t result_cell) {
  if (result_cell != 0) At<client_proxies::ClientCallRecord>(call).failure_flag = result_cell;
  return client_proxies::CallFlagServiceMethod(Protocol18Client(facade), call, method,
                                               result_cell);
}

// Method 2 or 3 of protocol 11 with the values of both inputs passed by their addresses.
bool CallProtocol11(uint32_t facade, uint32_t call, uint32_t method, uint32_t first_out,
                    uint32_t input_a, uint32_t input_b, uint32_t result) {
  vdk::guest::StackLocal<vdk::be_u32> a;
  vdk::guest::StackLocal<vdk::be_u32> b;
  *a = input_a;
  *b = input_b;
  const uint32_t proxy = Protocol11Client(facade);
  if (method == 2)
    return client_proxies::CallListAddressValues(proxy, call, first_out, a.address(),
                                                 b.address(), result);
  return client_proxies::CallListAddresses(proxy, call, first_out, a.address(), b.address(),
                                           result);
}

}  // namespace

// --- The two-protocol facade ---------------------------------------------------------------------

uint32_t TwoProtocolFacadeTable() {
  return kTwoProtocolClass.Table();
}

uint32_t ConstructTwoProtocolFacade(uint32_t facade) {
  vdk::guest::Enter<"ConstructTwoProtocolFacade">();
  At<TwoProtocolFacadeRecord>(facade).table = TwoProtocolFacadeTable();
  client_proxies::ConstructFlagServiceProxy(Protocol18Client(facade), kProtocol18);
  client_proxies::ConstructNameListServiceProxy(Protocol19Client(facade), kProtocol19);
  return facade;
}

void DestroyTwoProtocolFacade(uint32_t facade) {
  vdk::guest::Enter<"DestroyTwoProtocolFacade">();
  At<TwoProtocolFacadeRecord>(facade).table = TwoProtocolFacadeTable();
  client_proxies::DestroyServiceProtocolClient(Protocol19Client(facade));
  client_proxies::DestroyServiceProtocolClient(Protocol18Client(facade));
}

uint32_t DeleteTwoProtocolFacade(uint32_t facade, uint32_t flags) {
  vdk::guest::Enter(kDeleteTwoProtocolFacadeEntry);
  DestroyTwoProtocolFacade(facade);
  return FreeOnFlag(facade, flags);
}
VDK_GUEST_FUNCTION(kDeleteTwoProtocolFacadeEntry, DeleteTwoProtocolFacade);

#define TAVO_PROTOCOL18_FACADE_METHODS(n)                                                \
  bool CallP18M##n##WithResult(uint32_t facade, uint32_t call, uint32_t result_cell) {   \
    vdk::guest::Enter(kCallP18M##n##WithResultEntry);                                    \
    return CallProtocol18(facade, call, n, result_cell);                                 \
  }                                                                                      \
  VDK_GUEST_FUNCTION(kCallP18M##n##WithResultEntry, CallP18M##n##WithResult);            \
  bool CallP18M##n(uint32_t facade, uint32_t call) {                                     \
    vdk::guest::Enter(kCallP18M##n##Entry);                                              \
    return CallProtocol18(facade, call, n, 0);                                           \
  }                                                                                      \
  VDK_GUEST_FUNCTION(kCallP18M##n##Entry, CallP18M##n)

TAVO_PROTOCOL18_FACADE_METHODS(1);
TAVO_PROTOCOL18_FACADE_METHODS(2);
TAVO_PROTOCOL18_FACADE_METHODS(3);
TAVO_PROTOCOL18_FACADE_METHODS(4);

#undef TAVO_PROTOCOL18_FACADE_METHODS

bool CallP19M1(uint32_t facade, uint32_t call) {
  vdk::guest::Enter(kCallP19M1Entry);
  return client_proxies::CallGetFlag(Protocol19Client(facade), call, 0);
}
VDK_GUEST_FUNCTION(kCallP19M1Entry, CallP19M1);

bool CallP19M2(uint32_t facade, uint32_t call, uint32_t names) {
  vdk::guest::Enter(kCallP19M2Entry);
  return client_proxies::CallListNames(Protocol19Client(facade), call, names);
}
VDK_GUEST_FUNCTION(kCallP19M2Entry, CallP19M2);

void ApplyToBothClients(uint32_t facade, uint32_t argument) {
  vdk::guest::Enter(kApplyToBothClientsEntry);
  ApplyToClient(Protocol18Client(facade), argument);
  ApplyToClient(Protocol19Client(facade), argument);
}
VDK_GUEST_FUNCTION(kApplyToBothClientsEntry, ApplyToBothClients);

// --- The protocol-11 facade ----------------------------------------------------------------------

uint32_t Protocol11FacadeTable() {
  return kProtocol11Class.Table();
}

uint32_t ConstructProtocol11Facade(uint32_t facade) {
  vdk::guest::Enter<"ConstructProtocol11FacadeObject">();
  At<Protocol11FacadeRecord>(facade).table = Protocol11FacadeTable();
  client_proxies::ConstructAddressExchangeServiceProxy(Protocol11Client(facade), kProtocol11);
  return facade;
}

void DestroyProtocol11Facade(uint32_t facade) {
  vdk::guest::Enter<"DestroyProtocol11FacadeObject">();
  At<Protocol11FacadeRecord>(facade).table = Protocol11FacadeTable();
  client_proxies::DestroyServiceProtocolClient(Protocol11Client(facade));
}

uint32_t DeleteProtocol11Facade(uint32_t facade, uint32_t flags) {
  vdk::guest::Enter(kDeleteProtocol11FacadeEntry);
  DestroyProtocol11Facade(facade);
  return FreeOnFlag(facade, flags);
}
VDK_GUEST_FUNCTION(kDeleteProtocol11FacadeEntry, DeleteProtocol11Facade);

void ApplyToFirstClient(uint32_t facade, uint32_t argument) {
  vdk::guest::Enter(kApplyToFirstClientEntry);
  ApplyToClient(Protocol11Client(facade), argument);
}
VDK_GUEST_FUNCTION(kApplyToFirstClientEntry, ApplyToFirstClient);

bool CallP11M2(uint32_t facade, uint32_t call, uint32_t input_a, uint32_t input_b,
               uint32_t result) {
  vdk::guest::Enter(kCallP11M2Entry);
  return CallProtocol11(facade, call, 2, GlobalReplyCellAddress(), input_a, input_b, result);
}
VDK_GUEST_FUNCTION(kCallP11M2Entry, CallP11M2);

bool CallP11M3(uint32_t facade, uint32_t call, uint32_t input_a, uint32_t input_b,
               uint32_t result) {
  vdk::guest::Enter(kCallP11M3Entry);
  return CallProtocol11(facade, call, 3, 0, input_a, input_b, result);
}
VDK_GUEST_FUNCTION(kCallP11M3Entry, CallP11M3);

bool CallP11M3Single(uint32_t facade, uint32_t call, uint32_t input, uint32_t result) {
  vdk::guest::Enter(kCallP11M3SingleEntry);
  return CallProtocol11(facade, call, 3, 0, 0, input, result);
}
VDK_GUEST_FUNCTION(kCallP11M3SingleEntry, CallP11M3Single);

uint32_t GlobalReplyCellAddress() {
  return kGlobalReplyCell.Get([] {
    const uint32_t made = vdk::crt::Malloc(4);
    if (made == 0) {
      VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the global reply cell");
      return 0u;
    }
    At<vdk::be_u32>(made) = 0;
    return made;
  });
}

}  // namespace tavo::online::call_handlers
