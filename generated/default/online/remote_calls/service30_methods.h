// The method entries of the thirty-method service's serving side, numbered here once: the run of
// subsystem 54 that the remote-calls group takes (online_methods.h). Entries 0 to 31 are the
// service's classes (its dispatcher, the default implementation's operations, the request
// endpoint's serving slot); entries 32 to 63 are left to test doubles (the shared test
// implementation's thirty operations and its holder factory's two).
//
// The service's class: the endpoint base's slots 0 to 21, the dispatcher at slot 22
// (kService30DispatcherSlot, the endpoint's dispatch slot) and the operation of method n at slot
// 22 + n, so method 1 at 23 and method 30 at 52.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/client_proxies/endpoint_methods.h"
#include "online/online_methods.h"
#include "online/remote_calls/service30_method_table.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::own::Block kService30ServingMethods = MethodRun(54, MethodGroup::kRemoteCalls);
inline constexpr uint32_t kFirstService30TestEntry = 32;

// The dispatcher's slot and the slot of method n's operation (n places after it).
inline constexpr uint32_t kService30DispatcherSlot = client_proxies::kEndpointDispatchSlot;
static_assert(kService30DispatcherSlot == 22);
constexpr uint32_t Service30OperationSlot(uint32_t n) { return kService30DispatcherSlot + n; }
inline constexpr uint32_t kService30SlotCount = Service30OperationSlot(kService30MethodCount) + 1;
static_assert(kService30SlotCount == 53);

// CallDispatcher (slot 22): (service, request, reply, reply flag*, connection).
inline constexpr vdk::guest::Entry<kService30ServingMethods.Address(0),
                                   client_proxies::EndpointDispatchSignature>
    kService30CallDispatcherEntry;
// The default implementation's operations, one body per result kind (every method of the kind is
// bound to it; the arguments after the ones named are not read): a result's operation fills the
// FrameworkResult its caller passes first, a bool's answers in r3, a nothing's does nothing.
inline constexpr vdk::guest::Entry<kService30ServingMethods.Address(1),
                                   void(uint32_t result, uint32_t service)>
    kService30DefaultResultOperationEntry;
inline constexpr vdk::guest::Entry<kService30ServingMethods.Address(2), bool(uint32_t service)>
    kService30DefaultBoolOperationEntry;
inline constexpr vdk::guest::Entry<kService30ServingMethods.Address(3), void(uint32_t service)>
    kService30DefaultNothingOperationEntry;
// The request endpoint's serving slot (host slot 2, HandleIncomingRequest):
// (endpoint, id, request, reply, reply flag*, connection) -> the protocol object or 0.
inline constexpr vdk::guest::Entry<kService30ServingMethods.Address(4),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                            uint32_t)>
    kHandleIncomingRequestEntry;

// The test doubles' entries: method n's operation at 32 + n - 1, the holder factory's write and
// read at 62 and 63.
constexpr uint32_t Service30TestOperationAddress(uint32_t n) {
  return kService30ServingMethods.Address(kFirstService30TestEntry + n - 1);
}
inline constexpr uint32_t kService30TestFactoryWriteAddress = kService30ServingMethods.Address(62);
inline constexpr uint32_t kService30TestFactoryReadAddress = kService30ServingMethods.Address(63);

}  // namespace tavo::online::remote_calls
