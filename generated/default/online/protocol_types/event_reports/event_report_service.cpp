// The serving side of the event-reporting service.
#include "online/protocol_types/event_reports/event_report_service.h"

#include <array>
#include <cstddef>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/results/members.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_methods.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::StackLocal;
namespace cp = client_proxies;

// Answers the event-reporting service's requests. The dispatcher reads the method number and picks
// a handler, which reads the parameters into locals, calls the matching operation through the
// endpoint's own table, and then writes the reply from those same locals. The operations bound
// here do nothing, so a serving class gives the service its behaviour by putting its own functions
// in those slots. Handlers must read and write fields in the order the client side uses, and
// whatever they hand to an operation lasts only until the handler returns.
constexpr auto ServiceSlots() {
  std::array<uint32_t, kEventReportServiceSlotCount> slots{};
  const auto base = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
  // The base table is shorter than this one, so its slots are copied one by one to the front; the
  // dispatcher and the operations are then put in place.
  for (size_t slot = 0; slot < base.size(); ++slot) slots[slot] = base[slot];
  slots[cp::kEndpointDispatchSlot] = kDispatchEventReportCallEntry.kAddress;
  // The operation slots follow the method numbers: methods 1 to 5 take slots 23 to 27, so user
  // registration, method 3, is in slot 25. The handlers use the same function to find the slot
  // again.
  slots[cp::EndpointMethodSlot(kReportEventMethod)] = kReportEventOperationEntry.kAddress;
  slots[cp::EndpointMethodSlot(kReportEventWithExtraMethod)] =
      kReportEventWithExtraOperationEntry.kAddress;
  slots[cp::EndpointMethodSlot(kRegisterUserMethod)] = kRegisterUserOperationEntry.kAddress;
  slots[cp::EndpointMethodSlot(kGetAcceptedNamesMethod)] =
      kGetAcceptedNamesOperationEntry.kAddress;
  slots[cp::EndpointMethodSlot(kReportEventsMethod)] = kReportEventsOperationEntry.kAddress;
  return slots;
}
constexpr auto kServiceSlots = ServiceSlots();
constinit const foundation::FrameworkClass kServiceClass{"EventReportService", kServiceSlots};

// A u32 local preset to 0, and a string local preset to the empty text (destroyed on leaving).
struct WordLocal {
  StackLocal<vdk::be_u32> word;
  // In HandleRegisterUser the number is not read from the request, so this 0 is what the reply
  // carries when the operation leaves it alone.
  WordLocal() { *word = 0; }
  uint32_t address() const { return word.address(); }
  uint32_t value() const { return *word; }
};
struct StringLocal {
  StackLocal<strings::FrameworkString> text;
  StringLocal() { strings::StringInitEmpty(text.address()); }
  // Releases whatever text the request or the operation left in the string, after the handler's
  // last use of it.
  ~StringLocal() { strings::StringDestroy(text.address()); }
  uint32_t address() const { return text.address(); }
};

// The local can be const although it is filled, because the read writes through its guest address.
bool ReadWord(uint32_t request, const WordLocal& local) {
  return ReadU32Array(request, local.address(), 1);
}
bool WriteWord(uint32_t reply, const WordLocal& local) {
  return serialisation::StreamWrite(reply, local.address(), 4, 1);
}

// The operations the serving class brings: nothing.
void ReportEventOperation(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kReportEventOperationEntry);
}
// Gives the slot a function to run even when a serving class brings none, so the handler's call
// through the table has somewhere to go and the reply is still written.
VDK_GUEST_FUNCTION(kReportEventOperationEntry, ReportEventOperation);
void ReportEventWithExtraOperation(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kReportEventWithExtraOperationEntry);
}
VDK_GUEST_FUNCTION(kReportEventWithExtraOperationEntry, ReportEventWithExtraOperation);
void RegisterUserOperation(uint32_t, uint32_t, uint32_t, uint32_t) {
  vdk::guest::Enter(kRegisterUserOperationEntry);
}
VDK_GUEST_FUNCTION(kRegisterUserOperationEntry, RegisterUserOperation);
void GetAcceptedNamesOperation(uint32_t, uint32_t) {
  vdk::guest::Enter(kGetAcceptedNamesOperationEntry);
}
// With this operation in place the list stays as constructed, and the client receives an empty
// list of names.
VDK_GUEST_FUNCTION(kGetAcceptedNamesOperationEntry, GetAcceptedNamesOperation);
void ReportEventsOperation(uint32_t, uint32_t) {
  vdk::guest::Enter(kReportEventsOperationEntry);
}
VDK_GUEST_FUNCTION(kReportEventsOperationEntry, ReportEventsOperation);

}  // namespace

uint32_t EventReportServiceTable() {
  return kServiceClass.Table();
}

uint32_t ConstructEventReportService(uint32_t endpoint, uint32_t id) {
  vdk::guest::Enter<"ConstructEventReportService">();
  cp::ConstructPeerProtocolClient(endpoint, cp::kEndpointDefaultFlags);
  // Stored after the base constructor, so that this class's table is the one that remains. A
  // serving class with its own operations has to store its table after this in turn.
  vdk::guest::At<cp::PeerProtocolClientRecord>(endpoint).base.base.table =
      EventReportServiceTable();
  // An id whose low 16 bits are 0 is not set at all. Unlike the proxy's constructor, this one
  // registers nothing.
  if ((id & 0xFFFF) != 0) cp::SetProtocolId(endpoint, id);
  return endpoint;
}

void DispatchEventReportCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchEventReportCallEntry);
  // Requests carry the plain method number, without the 0x8000 that marks a reply, so a reply
  // number arriving here falls to the default case.
  switch (cp::ReadMethodId(request) & 0xFFFF) {
    case kReportEventMethod: HandleReportEvent(request, reply, service); break;
    case kReportEventWithExtraMethod: HandleReportEventWithExtra(request, reply, service); break;
    case kRegisterUserMethod: HandleRegisterUser(request, reply, service); break;
    case kGetAcceptedNamesMethod: HandleGetAcceptedNames(request, reply, service); break;
    case kReportEventsMethod: HandleReportEvents(request, reply, service); break;
    default: {
      // The error is recorded on the service, and the early return leaves the reply flag as the
      // caller had it, since no reply was written.
      StackLocal<foundation::FrameworkResult> result;
      foundation::ResultStubUnknownMethod(result.address());
      cp::RecordDispatchError(service, result.address());
      return;
    }
  }
  // Reached only after a handler has run, so a set flag means that `reply` holds at least a reply
  // number. The flag is a single byte.
  vdk::guest::At<uint8_t>(reply_flag) = 1;
}
VDK_GUEST_FUNCTION(kDispatchEventReportCallEntry, DispatchEventReportCall);

void HandleReportEvent(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleReportEvent">();
  WordLocal kind, time;
  StringLocal name, value;
  // These four reads mirror WriteReportEvent on the client side: kind, name, value, time. Another
  // order would take one field's bytes for another's.
  ReadWord(request, kind);
  ReadStringField(request, name.address());
  ReadStringField(request, value.address());
  ReadWord(request, time);
  // The call goes through the endpoint's table and not to a function by name, which is what lets a
  // serving class replace the operation. It passes guest addresses, even for the two words, so an
  // operation must load the values itself.
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      cp::EndpointMethodSlot(kReportEventMethod), service, kind.address(), name.address(),
      value.address(), time.address());
  // The reply consists of its number alone; the client's dispatcher expects nothing more for this
  // method.
  cp::BeginMessage(reply, cp::ReplyNumber(kReportEventMethod));
}

void HandleReportEventWithExtra(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleReportEventWithExtra">();
  WordLocal kind, time;
  StringLocal name, value, extra;
  ReadWord(request, kind);
  ReadStringField(request, name.address());
  ReadStringField(request, value.address());
  ReadWord(request, time);
  // The extra text comes last in the request, after the time.
  ReadStringField(request, extra.address());
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
      cp::EndpointMethodSlot(kReportEventWithExtraMethod), service, kind.address(),
      name.address(), value.address(), time.address(), extra.address());
  cp::BeginMessage(reply, cp::ReplyNumber(kReportEventWithExtraMethod));
}

void HandleRegisterUser(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleRegisterUser">();
  StackLocal<UserRecord> user;
  // Reading fills an existing record, so it must be constructed first; unlike the string locals it
  // has no destructor to rely on and is destroyed by hand at the end.
  ConstructUserRecord(user.address());
  WordLocal time, user_number;
  ReadUserRecord(request, user.address());
  ReadWord(request, time);
  // The argument order differs from the request: the user number, an output, stands before the
  // time.
  vdk::guest::CallMethod<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      cp::EndpointMethodSlot(kRegisterUserMethod), service, user.address(),
      user_number.address(), time.address());
  cp::BeginMessage(reply, cp::ReplyNumber(kRegisterUserMethod));
  // The record goes back as the operation left it, followed by the number, the order
  // ReadRegisterUserReply depends on. With an operation that does nothing, the client gets its own
  // record back and the number 0.
  WriteUserRecord(reply, user.address());
  WriteWord(reply, user_number);
  DestroyUserRecord(user.address());
}

// The request is not read because the method has no parameters.
void HandleGetAcceptedNames(uint32_t /*request*/, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleGetAcceptedNames">();
  StackLocal<strings::LinkedList> names;
  ConstructStringList(names.address());
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(
      cp::EndpointMethodSlot(kGetAcceptedNamesMethod), service, names.address());
  cp::BeginMessage(reply, cp::ReplyNumber(kGetAcceptedNamesMethod));
  WriteStringListField(reply, names.address());
  // The list can go only now, after its strings have been written into the reply.
  DestroyStringList(names.address());
}

void HandleReportEvents(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleReportEvents">();
  StackLocal<strings::LinkedList> events;
  ConstructEventRecordList(events.address());
  ReadEventListField(request, events.address());
  // The events belong to this handler and are destroyed below, so an operation that wants to keep
  // one must copy it.
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(cp::EndpointMethodSlot(kReportEventsMethod),
                                                   service, events.address());
  cp::BeginMessage(reply, cp::ReplyNumber(kReportEventsMethod));
  DestroyEventRecordList(events.address());
}

}  // namespace tavo::online::protocol_types
