// The thirty-method service's dispatcher and default implementation.
#include "online/remote_calls/service30_dispatcher.h"

#include <array>
#include <atomic>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/call_handlers/thirty_method_service/service30_handlers.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_methods.h"

namespace tavo::online::remote_calls {
namespace {

namespace cp = client_proxies;
using vdk::guest::At;

// Builds the protocol object that serves the thirty-method service and routes its incoming calls.
// ServiceSlots lays out the class at compile time, pairing each method's operation slot with the
// default that matches its return form, and ConstructService30 puts that class on a new endpoint.
// ServeService30 obtains an object through Service30OrDefault and enters it in the registry; from
// then on CallDispatcher picks a handler by method number and hands it the service object. The one
// state shared between objects is the flag that keeps the notice to a single log line.
constexpr uint32_t DefaultOperationOf(ReturnForm form) {
  switch (form) {
    case ReturnForm::kResult: return kService30DefaultResultOperationEntry.kAddress;
    case ReturnForm::kBool: return kService30DefaultBoolOperationEntry.kAddress;
    // Leaves the switch for the last return, so a form without a case of its own also gets the
    // operation that returns nothing.
    case ReturnForm::kNothing: break;
  }
  return kService30DefaultNothingOperationEntry.kAddress;
}

// Runs at compile time, where a slot index outside the array stops the build. Example: method 4
// returns a bool and has operation_after_dispatcher 4, so slot 22 + 4 = 26 gets the default bool
// operation.
constexpr auto ServiceSlots() {
  std::array<uint32_t, kService30SlotCount> slots{};
  const auto base = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
  for (size_t slot = 0; slot < base.size(); ++slot) slots[slot] = base[slot];
  slots[kService30DispatcherSlot] = kService30CallDispatcherEntry.kAddress;
  for (const Service30Method& method : kService30Methods)
    slots[Service30OperationSlot(method.operation_after_dispatcher)] =
        DefaultOperationOf(method.returns);
  return slots;
}
constexpr auto kServiceSlots = ServiceSlots();
constinit const foundation::FrameworkClass kServiceClass{"RemoteCallService30", kServiceSlots};

std::atomic<bool> g_notice_logged{false};

void LogNoImplementationOnce() {
  // The exchange sets the flag and returns its old value in one step, so of several threads making
  // services at once just one goes on to log.
  if (g_notice_logged.exchange(true)) return;
  VDK_LOG_WARN(foundation::OnlineLog(), "{}", kService30NoImplementationNotice);
}

// The default operations: the default failure for a result, false for a bool, nothing else.
void DefaultResultOperation(uint32_t result, uint32_t /*service*/) {
  vdk::guest::Enter(kService30DefaultResultOperationEntry);
  // A result is returned through a place the caller supplies as the first argument, which moves
  // the service to second; the bool and nothing forms take the service first.
  foundation::InitResultFailure(result);
}
VDK_GUEST_FUNCTION(kService30DefaultResultOperationEntry, DefaultResultOperation);

bool DefaultBoolOperation(uint32_t /*service*/) {
  vdk::guest::Enter(kService30DefaultBoolOperationEntry);
  return false;
}
VDK_GUEST_FUNCTION(kService30DefaultBoolOperationEntry, DefaultBoolOperation);

void DefaultNothingOperation(uint32_t /*service*/) {
  vdk::guest::Enter(kService30DefaultNothingOperationEntry);
}
VDK_GUEST_FUNCTION(kService30DefaultNothingOperationEntry, DefaultNothingOperation);

}  // namespace

void CallDispatcher(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                    uint32_t /*connection*/) {
  vdk::guest::Enter(kService30CallDispatcherEntry);
  // A word of 0x00050004 gives method 4, since the upper half is dropped.
  const uint32_t n = Service30MethodOfWord(cp::ReadMethodId(request));
  // The null test is also the range check: a number without a handler falls through to the error
  // path below.
  if (const call_handlers::Service30Handler handler = call_handlers::Service30HandlerOf(n)) {
    handler(request, reply, service);
    // Set after the handler has returned, whatever outcome the handler reached; the unknown-method
    // path never gets here.
    At<vdk::be_u8>(reply_flag) = 1;
    return;
  }
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::ResultStubUnknownMethod(result.address());
  cp::RecordDispatchError(service, result.address());
}
VDK_GUEST_FUNCTION(kService30CallDispatcherEntry, CallDispatcher);

uint32_t Service30Table() {
  return kServiceClass.Table();
}

uint32_t ConstructService30(uint32_t endpoint, uint32_t id) {
  vdk::guest::Enter<"ConstructService30">();
  cp::ConstructPeerProtocolClient(endpoint, cp::kEndpointDefaultFlags);
  // Written after the base construction, so the object ends up with this service's class whatever
  // table that step stored.
  At<cp::PeerProtocolClientRecord>(endpoint).base.base.table = Service30Table();
  // Just the low 16 bits decide whether an id was given, but the whole value is passed on.
  if ((id & 0xFFFF) != 0) cp::SetProtocolId(endpoint, id);
  LogNoImplementationOnce();
  return endpoint;
}

uint32_t Service30OrDefault(uint32_t service, uint32_t id) {
  vdk::guest::Enter<"Service30OrDefault">();
  if (service != 0) {
    // A given object is not constructed again: its class stays its own, and the no-implementation
    // notice is not logged.
    cp::SetProtocolId(service, id);
    return service;
  }
  const uint32_t made = core_runtime::FrameworkNew(kService30ObjectSize, 0, 0);
  if (made == 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "thirty-method service {}: no block for the default",
                  id);
    return 0;
  }
  return ConstructService30(made, id);
}

uint32_t ServeService30(uint32_t registry, uint32_t id, uint32_t service) {
  vdk::guest::Enter<"ServeService30">();
  if (service != 0) {
    // The game's object keeps its id unless it is entered.
    if (!RegisterServerProtocol(registry, id, service)) {
      VDK_LOG_WARN(foundation::OnlineLog(), "thirty-method service {}: the protocol id is taken",
                   id);
      return 0;
    }
    return Service30OrDefault(service, id);
  }
  // The default has to exist before it can be registered, so here the id is set first and a
  // refusal has to be undone below.
  const uint32_t made = Service30OrDefault(0, id);
  if (made == 0) return 0;
  if (RegisterServerProtocol(registry, id, made)) return made;
  VDK_LOG_WARN(foundation::OnlineLog(), "thirty-method service {}: the protocol id is taken", id);
  // The registry refused the object and the caller gets 0, so its address is lost after this point
  // and the block would leak.
  cp::DeletePeerProtocolClient(made, 1);
  return 0;
}

bool Service30DefaultNoticeLogged() {
  // Turns true just before the log call is made, so another thread may read true while the line is
  // still being written.
  return g_notice_logged.load();
}

}  // namespace tavo::online::remote_calls
