// The two one-method posting services: the text-post service (PostText, slot 23: (service, text
// string)) and the record-post service (PostRecord, slot 23: (service, PostedRecord)); neither
// answers a value. Their proxies are service_proxies.h's TextPostServiceProxy and
// RecordPostServiceProxy, whose protocol ids the attaching service layer gives.
//
//   request: method 1, then the text as a string field / the posted record (posted_records.h);
//   reply body: u32 0x8001.
//
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

namespace tavo::online::client_proxies {

// --- Serving side ---------------------------------------------------------------------------

// The serving endpoints' dispatchers (endpoint slot 22): method 1 runs its handler and sets the
// reply flag; any other number records 0x80010002 (small_protocol_dispatch.h).
void DispatchTextPostCall(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                          uint32_t connection);
void DispatchRecordPostCall(uint32_t service, uint32_t request, uint32_t reply,
                            uint32_t reply_flag, uint32_t connection);
// The handlers of method 1: a local empty string / default posted record read from the request,
// the service's slot 23 called with it, 0x8001 written, the local freed. A text or record that
// does not read whole is not handed on: the call's outcome becomes the default failure
// 0x80010001 (RecordRequestNotReadWhole) and nothing is written.
void HandlePostText(uint32_t request, uint32_t reply, uint32_t service);
void HandlePostRecord(uint32_t request, uint32_t reply, uint32_t service);

// --- Client side ----------------------------------------------------------------------------

// Both proxies' reply reader (slot 22): the reply number read; 0x8001 ends the reading (no
// values); any other number is reported (0x80010002, the debug-break hook) and nothing more is
// read. The call is not touched.
void CheckEmptyReply(uint32_t proxy, uint32_t reply, uint32_t call);

// The call wrappers: the text (a FrameworkString) / the posted record as the request's parameter,
// no out-parameter.
bool CallPostText(uint32_t proxy, uint32_t call, uint32_t text);
bool CallPostRecord(uint32_t proxy, uint32_t call, uint32_t record);
// The request builders' form into `message`, whose protocol header the caller wrote.
bool BuildPostText(uint32_t call, uint32_t message, uint32_t text);
bool BuildPostRecord(uint32_t call, uint32_t message, uint32_t record);

}  // namespace tavo::online::client_proxies
