// The framework's two single-method services. Both take the same parameter record and answer
// with the bare reply number:
//
//   request: method 1 (only the low 16 bits of the word count), then the record: first, second,
//            third, fourth (u32 each), the text (a string field), the last word (u32);
//   reply body: u32 0x8001, nothing more.
//
// The record is the posted record (client_proxies/small_protocols/posted_records.h, PostedRecord): the names the
// single-method services give it and its operations are aliases below. The second service is the
// record-post service (client_proxies/small_protocols/post_services.h): its dispatcher is DispatchRecordPostCall
// and its method-1 handler HandleSingleMethodCall = HandlePostRecord, whose service operation is
// slot 23 with (service, record).
//
// The first service's dispatcher is DispatchSingleMethodCall (endpoint slot 22 of its serving
// endpoint); its method-1 operation is slot 24 (one operation of its base lies between the
// dispatcher and it) with (service, first caller value, second caller value, record). The caller
// values are the serving endpoint's two call tags, which the request's dispatch binds to the
// connection the request came on (its registration words) or to the local caller's pair.
//
// Addresses are guest addresses; messages are message streams.
#pragma once

#include <cstdint>

#include "online/client_proxies/small_protocols/post_services.h"
#include "online/client_proxies/small_protocols/posted_records.h"

namespace tavo::online::call_handlers {

// --- The parameter record ------------------------------------------------------------------------

// SingleCallRecordBase and SingleCallRecord are the posted record (one class): construction sets
// the five words 0 and makes the text empty; destruction frees the text.
inline uint32_t ConstructSingleCallRecord(uint32_t record) {
  return client_proxies::ConstructPostedRecord(record);
}
inline void DestroySingleCallRecordBase(uint32_t record) {
  client_proxies::DestroyPostedRecord(record);
}
inline uint32_t DeleteSingleCallRecord(uint32_t record, uint32_t flags) {
  return client_proxies::DeletePostedRecord(record, flags);
}
// The base's own constructor: the class and an empty text; the five words are left as they are.
uint32_t ConstructSingleCallRecordBase(uint32_t record);
// The record's wire form read; true when every field was there (a field that was not keeps its
// value and the stream's error flag is set).
inline bool ReadSingleCallRecord(uint32_t message, uint32_t record) {
  return client_proxies::ReadPostedRecord(message, record);
}

// --- The first service -----------------------------------------------------------------------

// The method-1 operation's slot in the first service's class.
inline constexpr uint32_t kSingleMethodOperationSlot = 24;
// The result a request whose record does not read whole is answered with.
inline constexpr uint32_t kSingleMethodUnreadRequest = 0x80010001;

// Method 1: a record (words 0, empty text) read from the request, the service's slot 24 called
// with the endpoint's two call tags and the record, 0x8001 written to the reply, the reply flag
// byte set to 1, the record destroyed. A record that does not read whole is not handed to the
// service: the call's outcome becomes 0x80010001 (a failure reply, no body) and the flag is set.
// Any other method records 0x80010002 (RecordDispatchError) and leaves the reply and the flag as
// they were. `connection` is not read: the tags carry the caller.
void DispatchSingleMethodCall(uint32_t service, uint32_t request, uint32_t reply,
                              uint32_t reply_flag, uint32_t connection);

// --- The second service ----------------------------------------------------------------------

// Method 1's handler of the second service (the record-post service's).
inline void HandleSingleMethodCall(uint32_t request, uint32_t reply, uint32_t service) {
  client_proxies::HandlePostRecord(request, reply, service);
}

}  // namespace tavo::online::call_handlers
