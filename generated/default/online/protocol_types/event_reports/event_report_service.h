// The serving side of the event-reporting service (protocol 36, also the entry service): the
// serving endpoint's class, its dispatcher (DispatchEventReportCall, also
// DispatchEntryServiceCall) and one incoming-call handler per method.
//
// Methods (method n is the service object's slot 22 + n; requests after the method number, replies
// after 0x8000 | n; records and lists as event_records.h and event_list_fields.h write them):
//  1 ReportEvent (PostShortEntry): u32 kind, name, value, u32 time; no reply values;
//    the operation gets (&kind, &name, &value, &time);
//  2 ReportEventWithExtra (PostEntry): the same and extra; (&kind, &name, &value, &time, &extra);
//  3 RegisterUser (ExchangeIdentity): the user record, u32 time; the reply carries the record as
//    the operation left it and the u32 user number; (&record, &user number, &time);
//  4 GetAcceptedNames (GetEnabledKeys): nothing; the reply carries the string list the operation
//    filled (empty on entry); (&list);
//  5 ReportEvents (PostEntryBatch): the event list; no reply values; (&list).
// A handler reads its parameters into locals (numbers 0, strings and lists empty: a parameter that
// does not read stays so), calls the operation, begins the reply and writes its values whatever
// the request's error flag or the operation's answer, then destroys the locals.
//
// The serving endpoint is a peer-shaped endpoint (the framework's request path counts its calls
// in the peer client's meters) whose class has this dispatcher at slot 22 and, at 23 to 27,
// operations that do nothing: a server derives its own class from the table and replaces them.
// The client side is event_report_client.h. Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::protocol_types {

inline constexpr uint16_t kEventReportProtocolId = 36;
inline constexpr uint32_t kEventReportMethodCount = 5;
enum EventReportMethod : uint32_t {
  kReportEventMethod = 1,
  kReportEventWithExtraMethod = 2,
  kRegisterUserMethod = 3,
  kGetAcceptedNamesMethod = 4,
  kReportEventsMethod = 5,
};

// The serving endpoint's class: the endpoint base's slots, slot 0 the peer client's deleting
// destructor, 22 the dispatcher, 23 to 27 the operations that do nothing.
uint32_t EventReportServiceTable();
inline constexpr uint32_t kEventReportServiceSlotCount = 28;
// ConstructPeerProtocolClient (flags 1), the class, and protocol id `id` when it is not 0 (nothing
// is registered: a server adds the endpoint to its host). Returns the endpoint (68 bytes).
uint32_t ConstructEventReportService(uint32_t endpoint, uint32_t id);

// Slot 22: the method number's low 16 bits choose; 1 to 5 run their handler with (request,
// reply, service) and set the reply flag byte; any other records 0x80010002 as the current
// incoming call's outcome (RecordDispatchError), nothing written, the flag left as it was. Also
// DispatchEntryServiceCall.
void DispatchEventReportCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t connection);

// The handlers (also HandlePostShortEntry, HandlePostEntry, HandleExchangeIdentity,
// HandleGetEnabledKeys, HandlePostEntryBatch).
void HandleReportEvent(uint32_t request, uint32_t reply, uint32_t service);
void HandleReportEventWithExtra(uint32_t request, uint32_t reply, uint32_t service);
void HandleRegisterUser(uint32_t request, uint32_t reply, uint32_t service);
void HandleGetAcceptedNames(uint32_t request, uint32_t reply, uint32_t service);
void HandleReportEvents(uint32_t request, uint32_t reply, uint32_t service);

}  // namespace tavo::online::protocol_types
