// The client side of the event-reporting service.
#include "online/protocol_types/event_reports/event_report_client.h"

#include <array>
#include <cstddef>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_methods.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_root_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;
namespace cp = client_proxies;

// Sends the event-reporting service's five calls and reads what comes back. A call goes from the
// client object to the proxy embedded in it and from there to a call wrapper, which writes the
// method's parameters into the message; the request builders write the same parameters without
// sending. When a reply arrives, the proxy's dispatcher picks a reader by number, and the reader
// fills the out-parameters that the call was started with. Parameter order is therefore a contract
// with the serving handlers, and out-parameter order one between the wrappers, the builders and
// the readers here. The client also registers a second, separately allocated proxy under the
// service's id.
constexpr auto ProxySlots() {
  auto slots = cp::EndpointBaseSlots(cp::kDeleteServiceProtocolClientEntry.kAddress);
  slots[cp::kEndpointCloneSlot] = kCloneEventReportProxyEntry.kAddress;
  slots[cp::kEndpointDispatchSlot] = kDispatchEventReportReplyEntry.kAddress;
  return slots;
}
constexpr auto kProxySlots = ProxySlots();
constinit const foundation::FrameworkClass kProxyClass{"EventReportProxy", kProxySlots};
// The position is the slot number, so the order must follow EventReportClientSlot: delete,
// register user, report events, accepted names. Swapping two entries still compiles but sends
// guest calls to the wrong function.
constexpr std::array<uint32_t, kEventReportClientSlotCount> kClientSlots{
    kDeleteEventReportClientEntry.kAddress, kClientRegisterUserEntry.kAddress,
    kClientReportEventsEntry.kAddress, kClientRequestAcceptedNamesEntry.kAddress};
constinit const foundation::FrameworkClass kClientClass{"EventReportClient", kClientSlots};

// A u32 parameter written from its value.
void WriteValue(uint32_t message, uint32_t value) {
  // The stream copies from a guest address, so the value first goes into guest stack memory, in
  // big-endian order.
  StackLocal<vdk::be_u32> word;
  *word = value;
  serialisation::StreamWrite(message, word.address(), 4, 1);
}

// Writes the fields that methods 1 and 2 have in common. HandleReportEvent and
// HandleReportEventWithExtra read them back in exactly this order, and nothing written here names
// a field, so a change on one side needs the same change on the other.
void WriteReportEvent(uint32_t message, uint32_t kind, uint32_t name, uint32_t value,
                      uint32_t time) {
  WriteValue(message, kind);
  WriteStringField(message, name);
  WriteStringField(message, value);
  WriteValue(message, time);
}

}  // namespace

// --- The protocol-extension base ------------------------------------------------------------------

uint32_t ConstructProtocolExtension(uint32_t object, uint32_t kind) {
  vdk::guest::Enter<"ConstructProtocolExtension">();
  ProtocolExtensionRecord& base = At<ProtocolExtensionRecord>(object);
  // The object has no class until the derived constructor stores its table, so no method may be
  // called through it before then.
  base.table = 0;
  base.kind = kind;
  base.attachment = 0;
  base.attached = 0;
  // Takes the reference that DestroyProtocolExtension gives back; the two must stay paired.
  remote_calls::AcquireProtocolRegistry();
  return object;
}

void DestroyProtocolExtension(uint32_t object) {
  vdk::guest::Enter<"DestroyProtocolExtension">();
  At<ProtocolExtensionRecord>(object).attachment = 0;
  At<ProtocolExtensionRecord>(object).attached = 0;
  // The registry is looked up again because the constructor does not keep the pointer it acquired.
  // If there is none by now, there is nothing to release.
  if (const uint32_t registry = remote_calls::GetProtocolRegistry(); registry != 0)
    foundation::RefCountedReleaseCall(registry);
}

// --- The proxy --------------------------------------------------------------------------------------

uint32_t EventReportProxyTable() {
  return kProxyClass.Table();
}

uint32_t ConstructEventReportProxy(uint32_t proxy, uint32_t id) {
  vdk::guest::Enter<"ConstructEventReportProxy">();
  cp::ConstructServiceProtocolClient(proxy, cp::kEndpointDefaultFlags);
  // This has to come after the base constructor, so that nothing the base stores as its table can
  // replace this class.
  At<cp::ServiceProtocolClientRecord>(proxy).base.base.table = EventReportProxyTable();
  // Only the low 16 bits decide, so an id of 0x10000 counts as none. This return also ends the
  // recursion: CreateEventReportProxy below comes back into this constructor with id 0 and stops
  // here instead of making a third proxy.
  if ((id & 0xFFFF) == 0) return proxy;
  cp::SetProtocolId(proxy, id);
  const uint32_t registry = remote_calls::GetProtocolRegistry();
  // Without a registry or its protocol table nobody would own the second proxy: none is made.
  if (registry == 0 || At<remote_calls::ProtocolRegistryRecord>(registry).protocol_table == 0)
    return proxy;
  // Running out of memory here is not an error for the caller: the first proxy is complete with
  // its id set, and only the registration is skipped.
  if (const uint32_t second = CreateEventReportProxy(); second != 0)
    remote_calls::SetProtocolIdAndRegister(registry, id & 0xFFFF, second);
  return proxy;
}

uint32_t CreateEventReportProxy() {
  vdk::guest::Enter<"CreateEventReportProxy">();
  const uint32_t proxy = core_runtime::FrameworkNew(sizeof(cp::ServiceProtocolClientRecord),
                                                    core_runtime::kNoSourceFile, 0);
  // Id 0 keeps the new proxy out of the registry; a caller that wants it registered does so
  // itself, as both constructors here do.
  return proxy != 0 ? ConstructEventReportProxy(proxy, 0) : 0u;
}

// Tears down this object only. A second proxy registered during construction is left with the
// registry.
void DestroyEventReportProxy(uint32_t proxy) {
  vdk::guest::Enter<"DestroyEventReportProxy">();
  cp::DestroyServiceProtocolClient(proxy);
}

namespace {
// Nothing is taken from the source proxy, not even its protocol id: the clone starts with id 0 and
// needs one set before it stands for a protocol.
uint32_t CloneEventReportProxy(uint32_t /*proxy*/) {
  vdk::guest::Enter(kCloneEventReportProxyEntry);
  return CreateEventReportProxy();
}
// Ties the function to the address that ProxySlots put in the clone slot, so a guest call through
// the table arrives here.
VDK_GUEST_FUNCTION(kCloneEventReportProxyEntry, CloneEventReportProxy);
}  // namespace

void DispatchEventReportReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchEventReportReplyEntry);
  // The upper half of the method id is dropped before comparing: 0x00018003 gives 0x8003, the
  // answer to method 3, and goes to ReadRegisterUserReply.
  const uint32_t number = cp::ReadMethodId(reply) & 0xFFFF;
  switch (number) {
    case cp::ReplyNumber(kReportEventMethod):
    case cp::ReplyNumber(kReportEventWithExtraMethod):
    // The serving handlers write only the reply number for these three, so there is nothing to
    // read and no out-parameter to fill.
    case cp::ReplyNumber(kReportEventsMethod): return;
    case cp::ReplyNumber(kRegisterUserMethod): ReadRegisterUserReply(reply, call); return;
    case cp::ReplyNumber(kGetAcceptedNamesMethod): ReadAcceptedNamesReply(reply, call); return;
    default:
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "event report reply {:#x}: not a reply of the service, left unread", number);
      AssertionStop();
      return;
  }
}
VDK_GUEST_FUNCTION(kDispatchEventReportReplyEntry, DispatchEventReportReply);

// The reply holds the user record and then the user number, with no way to skip ahead. Both are
// therefore read whether or not the caller wants them; leaving out an unwanted record would make
// the number come from the record's bytes.
void ReadRegisterUserReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadRegisterUserReply">();
  if (const uint32_t user = cp::GetOutParameterPointer(call, 0); user != 0) {
    // This is the record the request was written from, so the caller's own values are overwritten
    // by the server's.
    ReadUserRecord(reply, user);
  } else {
    StackLocal<UserRecord> scratch;
    // The scratch record must be constructed before it is read into and destroyed afterwards,
    // since nothing else owns what the read puts in it.
    ConstructUserRecord(scratch.address());
    ReadUserRecord(reply, scratch.address());
    DestroyUserRecord(scratch.address());
  }
  StackLocal<vdk::be_u32> scratch_number;
  const uint32_t number = cp::GetOutParameterPointer(call, 1);
  ReadU32Array(reply, number != 0 ? number : scratch_number.address(), 1);
}

// Out-parameter 0 is the caller's list, which must already be constructed. Without one, the list
// is still read out of the message into a temporary and dropped.
void ReadAcceptedNamesReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadAcceptedNamesReply">();
  if (const uint32_t names = cp::GetOutParameterPointer(call, 0); names != 0) {
    ReadStringListField(reply, names);
    return;
  }
  StackLocal<strings::LinkedList> scratch;
  ConstructStringList(scratch.address());
  ReadStringListField(reply, scratch.address());
  DestroyStringList(scratch.address());
}

// --- Request builders ---------------------------------------------------------------------------------

bool BuildReportEventRequest(uint32_t call, uint32_t message, uint32_t kind, uint32_t name,
                             uint32_t value, uint32_t time) {
  vdk::guest::Enter<"BuildReportEventRequest">();
  // The call is tested first, so BuildCallRequest is not entered with 0. The writer holds the
  // arguments by reference and may therefore run only before this function returns; the other
  // builders and the wrappers work the same way.
  return call != 0 && cp::BuildCallRequest(call, message, kReportEventMethod, {},
                                           [&](uint32_t m) {
                                             WriteReportEvent(m, kind, name, value, time);
                                           });
}

bool BuildReportEventWithExtraRequest(uint32_t call, uint32_t message, uint32_t kind,
                                      uint32_t name, uint32_t value, uint32_t time,
                                      uint32_t extra) {
  vdk::guest::Enter<"BuildReportEventWithExtraRequest">();
  return call != 0 && cp::BuildCallRequest(call, message, kReportEventWithExtraMethod, {},
                                           [&](uint32_t m) {
                                             WriteReportEvent(m, kind, name, value, time);
                                             // The extra text follows the time, as the last field,
                                             // which is where HandleReportEventWithExtra reads it.
                                             WriteStringField(m, extra);
                                           });
}

bool BuildRegisterUserRequest(uint32_t call, uint32_t message, uint32_t user,
                              uint32_t user_number, uint32_t time) {
  vdk::guest::Enter<"BuildRegisterUserRequest">();
  // The position in this array is the index that ReadRegisterUserReply asks for: 0 gives the user
  // record, 1 the number. CallRegisterUser must list them in the same order.
  const std::array<uint32_t, 2> outs{user, user_number};
  return call != 0 && cp::BuildCallRequest(call, message, kRegisterUserMethod, outs,
                                           [&](uint32_t m) {
                                             // The record serves as input here and as output when
                                             // the reply comes, so it has to stay alive and
                                             // constructed until the call has ended.
                                             WriteUserRecord(m, user);
                                             WriteValue(m, time);
                                           });
}

bool BuildGetAcceptedNamesRequest(uint32_t call, uint32_t message, uint32_t names) {
  vdk::guest::Enter<"BuildGetAcceptedNamesRequest">();
  const std::array<uint32_t, 1> outs{names};
  return call != 0 &&
         cp::BuildCallRequest(call, message, kGetAcceptedNamesMethod, outs, [](uint32_t) {});
}

bool BuildReportEventsRequest(uint32_t call, uint32_t message, uint32_t events) {
  vdk::guest::Enter<"BuildReportEventsRequest">();
  return call != 0 && cp::BuildCallRequest(call, message, kReportEventsMethod, {},
                                           [&](uint32_t m) { WriteEventListField(m, events); });
}

// --- Call wrappers ------------------------------------------------------------------------------------

bool CallReportEvent(uint32_t proxy, uint32_t call, uint32_t kind, uint32_t name, uint32_t value,
                     uint32_t time) {
  vdk::guest::Enter<"CallReportEvent">();
  // The payload is the same as in BuildReportEventRequest. Each wrapper repeats its builder's
  // fields, so a change to one form belongs in the other too.
  return call != 0 && cp::RunCallWrapper(proxy, call, kReportEventMethod, {}, [&](uint32_t m) {
           WriteReportEvent(m, kind, name, value, time);
         });
}

bool CallReportEventWithExtra(uint32_t proxy, uint32_t call, uint32_t kind, uint32_t name,
                              uint32_t value, uint32_t time, uint32_t extra) {
  vdk::guest::Enter<"CallReportEventWithExtra">();
  return call != 0 &&
         cp::RunCallWrapper(proxy, call, kReportEventWithExtraMethod, {}, [&](uint32_t m) {
           WriteReportEvent(m, kind, name, value, time);
           WriteStringField(m, extra);
         });
}

bool CallRegisterUser(uint32_t proxy, uint32_t call, uint32_t user, uint32_t user_number,
                      uint32_t time) {
  vdk::guest::Enter<"CallRegisterUser">();
  // Same order as in BuildRegisterUserRequest, since one reply reader serves both.
  const std::array<uint32_t, 2> outs{user, user_number};
  return call != 0 && cp::RunCallWrapper(proxy, call, kRegisterUserMethod, outs, [&](uint32_t m) {
           WriteUserRecord(m, user);
           WriteValue(m, time);
         });
}

bool CallGetAcceptedNames(uint32_t proxy, uint32_t call, uint32_t names) {
  vdk::guest::Enter<"CallGetAcceptedNames">();
  const std::array<uint32_t, 1> outs{names};
  return call != 0 &&
         cp::RunCallWrapper(proxy, call, kGetAcceptedNamesMethod, outs, [](uint32_t) {});
}

bool CallReportEvents(uint32_t proxy, uint32_t call, uint32_t events) {
  vdk::guest::Enter<"CallReportEvents">();
  // The list is only input: it is not among the out-parameters, so the caller may destroy it once
  // this returns, as SendEventBatch does.
  return call != 0 && cp::RunCallWrapper(proxy, call, kReportEventsMethod, {}, [&](uint32_t m) {
           WriteEventListField(m, events);
         });
}

// --- The client object ----------------------------------------------------------------------------------

uint32_t EventReportClientTable() {
  return kClientClass.Table();
}

// The proxy lies inside the client's own block. It is destroyed with the client and must not be
// freed by itself, and since the offset is added without a test, `client` must be a real object
// address.
uint32_t EventReportClientProxy(uint32_t client) {
  return client + static_cast<uint32_t>(offsetof(EventReportClientRecord, proxy));
}

uint32_t ConstructEventReportClient(uint32_t client) {
  vdk::guest::Enter<"ConstructEventReportClient">();
  ConstructProtocolExtension(client, kEventReportClientKind);
  At<EventReportClientRecord>(client).base.table = EventReportClientTable();
  const uint32_t proxy = EventReportClientProxy(client);
  // Built with id 0 so that the proxy constructor returns early and registers nothing. The id is
  // then set by hand and the registration done once, below.
  ConstructEventReportProxy(proxy, 0);
  cp::SetProtocolId(proxy, kEventReportProtocolId);
  const uint32_t registry = remote_calls::GetProtocolRegistry();
  if (registry == 0 || At<remote_calls::ProtocolRegistryRecord>(registry).protocol_table == 0)
    return client;
  // The registry gets an allocated proxy of its own because the embedded one lives in the client's
  // memory and goes away with it.
  if (const uint32_t second = CreateEventReportProxy(); second != 0)
    remote_calls::SetProtocolIdAndRegister(registry, kEventReportProtocolId, second);
  return client;
}

void DestroyEventReportClient(uint32_t client) {
  vdk::guest::Enter<"DestroyEventReportClient">();
  // The class is set back first, so that a method called during teardown is looked up in this
  // class's table.
  At<EventReportClientRecord>(client).base.table = EventReportClientTable();
  // The proxy goes before the base, the reverse of construction, so the client still holds its
  // registry reference while the proxy is torn down.
  DestroyEventReportProxy(EventReportClientProxy(client));
  DestroyProtocolExtension(client);
}

uint32_t DeleteEventReportClient(uint32_t client, uint32_t flags) {
  vdk::guest::Enter(kDeleteEventReportClientEntry);
  DestroyEventReportClient(client);
  // The destructor has run whatever `flags` says; with bit 0 clear the block stays with its
  // holder, which suits a client that was not allocated by itself.
  return strings::DeletePlainObject(client, flags);
}
VDK_GUEST_FUNCTION(kDeleteEventReportClientEntry, DeleteEventReportClient);

bool RequestAcceptedNames(uint32_t client, uint32_t call, uint32_t names) {
  vdk::guest::Enter<"RequestAcceptedNames">();
  return call != 0 && CallGetAcceptedNames(EventReportClientProxy(client), call, names);
}

bool ClientRegisterUser(uint32_t client, uint32_t call, uint32_t user, uint32_t user_number,
                        uint32_t time) {
  vdk::guest::Enter<"ClientRegisterUser">();
  // The request is written from the user record, so a user of 0 is refused before anything starts.
  // A `user_number` of 0 is not refused here.
  return call != 0 && user != 0 &&
         CallRegisterUser(EventReportClientProxy(client), call, user, user_number, time);
}

bool SendEventBatch(uint32_t client, uint32_t call, std::span<const uint32_t> events) {
  vdk::guest::Enter<"SendEventBatch">();
  if (call == 0) return false;
  StackLocal<strings::LinkedList> list;
  ConstructEventRecordList(list.address());
  for (const uint32_t event : events) {
    // A failed append ends the copying but not the call. If the third of five events cannot be
    // added, the first two are still sent, and the result tells only how the send went. An empty
    // span likewise sends an empty list.
    if (!AppendEventRecord(list.address(), event)) break;
  }
  // The answer is kept in a local so that the temporary list is destroyed on success and failure
  // alike.
  const bool sent = CallReportEvents(EventReportClientProxy(client), call, list.address());
  DestroyEventRecordList(list.address());
  return sent;
}

bool SendEventBatchList(uint32_t client, uint32_t call, uint32_t pointer_list) {
  vdk::guest::Enter<"SendEventBatchList">();
  std::vector<uint32_t> events;
  // Each element is the address of a word holding an event's address, hence the second load. Only
  // the pointers are gathered here; SendEventBatch copies the events and checks the call.
  for (const uint32_t element : connection_manager::OwnedListElements<vdk::be_u32>(pointer_list))
    events.push_back(At<vdk::be_u32>(element));
  return SendEventBatch(client, call, events);
}

namespace {
// Slot entries answer the guest with a word, so the bool becomes 1 or 0. The arguments pass
// through unchanged, and the checks stay in ClientRegisterUser, which native callers use directly.
uint32_t RegisterUserSlot(uint32_t client, uint32_t call, uint32_t user, uint32_t user_number,
                          uint32_t time) {
  vdk::guest::Enter(kClientRegisterUserEntry);
  return ClientRegisterUser(client, call, user, user_number, time) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kClientRegisterUserEntry, RegisterUserSlot);
uint32_t ReportEventsSlot(uint32_t client, uint32_t call, uint32_t pointer_list) {
  vdk::guest::Enter(kClientReportEventsEntry);
  return SendEventBatchList(client, call, pointer_list) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kClientReportEventsEntry, ReportEventsSlot);
// Like the other slots, this adds no check of its own; a call of 0 comes back as 0 from
// RequestAcceptedNames.
uint32_t AcceptedNamesSlot(uint32_t client, uint32_t call, uint32_t names) {
  vdk::guest::Enter(kClientRequestAcceptedNamesEntry);
  return RequestAcceptedNames(client, call, names) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kClientRequestAcceptedNamesEntry, AcceptedNamesSlot);
}  // namespace

}  // namespace tavo::online::protocol_types
