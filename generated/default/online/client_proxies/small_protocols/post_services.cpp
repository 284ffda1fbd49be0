// The text-post and record-post services: dispatchers, handlers, the empty-reply reader and the
// call wrappers.
#include "online/client_proxies/small_protocols/post_services.h"

#include <array>
#include <span>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/small_protocols/client_proxies_small_protocol_records.h"
#include "online/client_proxies/small_protocols/posted_records.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// The one method number both services share. It yields slot 23 on the service and 0x8001 as the
// reply number, so handlers, reply check and request builders stay in step through it.
constexpr uint32_t kPostMethod = 1;
// One entry means that only method 1 is accepted. The two services use the same method number, so
// what tells a text from a record is which dispatcher the request reaches.
constexpr std::array<ServiceHandler, 1> kTextPostHandlers{&HandlePostText};
constexpr std::array<ServiceHandler, 1> kRecordPostHandlers{&HandlePostRecord};
// Neither method returns a value, so no out-places are registered and CheckEmptyReply has nothing
// to fill.
constexpr std::span<const uint32_t> kNoOutputs{};

}  // namespace

void DispatchTextPostCall(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                          uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchTextPostCallEntry);
  // The handler reports an unreadable text by recording a failure on the service, not through a
  // return value, so the dispatcher has no outcome to pass on here.
  DispatchServiceMethod(service, request, reply, reply_flag, kTextPostHandlers);
}
VDK_GUEST_FUNCTION(kDispatchTextPostCallEntry, DispatchTextPostCall);

void DispatchRecordPostCall(uint32_t service, uint32_t request, uint32_t reply,
                            uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchRecordPostCallEntry);
  DispatchServiceMethod(service, request, reply, reply_flag, kRecordPostHandlers);
}
VDK_GUEST_FUNCTION(kDispatchRecordPostCallEntry, DispatchRecordPostCall);

void HandlePostText(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandlePostText">();
  StackLocal<strings::FrameworkString> text;
  // The field reader fills an existing string, and the destroy at the end runs on both paths, so
  // the string must be valid even when reading fails at once.
  strings::StringInitEmpty(text.address());
  // A text cut short (its count or bytes not all there) never reaches the service.
  if (protocol_types::ReadStringField(request, text.address())) {
    // The service gets the address of a local that is destroyed before this handler returns, so
    // the string at that address is valid only for the duration of the call.
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(ServiceOperationSlot(kPostMethod), service,
                                                     text.address());
    // Written after the service call, so the reply number follows the finished operation. It is
    // the entire body: there is no result code.
    BeginMessage(reply, ReplyNumber(kPostMethod));
  } else {
    RecordRequestNotReadWhole(service);
  }
  strings::StringDestroy(text.address());
}

void HandlePostRecord(uint32_t request, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandlePostRecord">();
  StackLocal<PostedRecord> record;
  // Sets the record's table and empty text before reading. A read that stops halfway then still
  // leaves a record that DestroyPostedRecord can take apart.
  ConstructPostedRecord(record.address());
  // A record cut short or with a count beyond the bytes left never reaches the service.
  if (ReadPostedRecord(request, record.address())) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(ServiceOperationSlot(kPostMethod), service,
                                                     record.address());
    BeginMessage(reply, ReplyNumber(kPostMethod));
  } else {
    RecordRequestNotReadWhole(service);
  }
  // Outside the branch so that the text read so far is given back on the failure path as well.
  DestroyPostedRecord(record.address());
}

// Serves both proxies, since the two replies are identical. It takes the same three arguments as
// the other reply readers although it uses only the reply.
void CheckEmptyReply(uint32_t /*proxy*/, uint32_t reply, uint32_t /*call*/) {
  vdk::guest::Enter(kCheckEmptyReplyEntry);
  const uint32_t number = ReadReplyMethod(reply);
  if (number != ReplyNumber(kPostMethod)) ReportUnservedReply(number);
}
VDK_GUEST_FUNCTION(kCheckEmptyReplyEntry, CheckEmptyReply);

namespace {

// One body for sending and building, so both forms put the same bytes on the wire: with message 0
// the request is sent through the proxy, otherwise it is written into the message.
bool PostText(uint32_t proxy, uint32_t call, uint32_t message, uint32_t text) {
  return CallOrBuild(proxy, call, message, kPostMethod, kNoOutputs, [text](uint32_t request) {
    protocol_types::WriteStringField(request, text);
  });
}

bool PostRecord(uint32_t proxy, uint32_t call, uint32_t message, uint32_t record) {
  // The bool from WritePostedRecord is dropped inside the lambda; what the caller gets is
  // CallOrBuild's own result.
  return CallOrBuild(proxy, call, message, kPostMethod, kNoOutputs,
                     [record](uint32_t request) { WritePostedRecord(request, record); });
}

}  // namespace

bool CallPostText(uint32_t proxy, uint32_t call, uint32_t text) {
  vdk::guest::Enter<"CallPostText">();
  return PostText(proxy, call, 0, text);
}

bool CallPostRecord(uint32_t proxy, uint32_t call, uint32_t record) {
  vdk::guest::Enter<"CallPostRecord">();
  return PostRecord(proxy, call, 0, record);
}

bool BuildPostText(uint32_t call, uint32_t message, uint32_t text) {
  vdk::guest::Enter<"BuildPostText">();
  return PostText(0, call, message, text);
}

bool BuildPostRecord(uint32_t call, uint32_t message, uint32_t record) {
  vdk::guest::Enter<"BuildPostRecord">();
  return PostRecord(0, call, message, record);
}

}  // namespace tavo::online::client_proxies
