// The flag service's dispatcher, reply reader and call wrappers.
#include "online/client_proxies/small_protocols/flag_service.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/small_protocols/four_method_service.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"

namespace tavo::online::client_proxies {
namespace {

// Sizes the handler table and bounds both the method check and the reply check. Raising it alone
// would leave null pointers at the end of the table, so a handler must be added with it.
constexpr uint32_t kMethodCount = 4;

// A handler has no parameter for the method number, so the number is fixed in the template
// argument and each instance fits the table.
template <uint32_t kMethod>
void HandleFlagMethod(uint32_t request, uint32_t reply, uint32_t service) {
  HandleFourMethodServiceMethod(kMethod, request, reply, service);
}
constexpr std::array<ServiceHandler, kMethodCount> kHandlers{
    &HandleFlagMethod<1>, &HandleFlagMethod<2>, &HandleFlagMethod<3>, &HandleFlagMethod<4>};

bool IsFlagMethod(uint32_t method) { return method >= 1 && method <= kMethodCount; }

// The methods have no request parameters, but CallOrBuild still takes a function that writes them.
void WriteNoInputs(uint32_t) {}

}  // namespace

void DispatchFlagServiceCall(uint32_t service, uint32_t request, uint32_t reply,
                             uint32_t reply_flag, uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchFlagServiceCallEntry);
  DispatchServiceMethod(service, request, reply, reply_flag, kHandlers);
}
VDK_GUEST_FUNCTION(kDispatchFlagServiceCallEntry, DispatchFlagServiceCall);

void DispatchFlagServiceReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchFlagServiceReplyEntry);
  const uint32_t number = ReadReplyMethod(reply);
  // One range check is enough because the reply numbers are consecutive: 0x8001 to 0x8004 pass,
  // while 0x8005 or a bare 2 is reported.
  if (number < ReplyNumber(1) || number > ReplyNumber(kMethodCount)) {
    ReportUnservedReply(number);
    return;
  }
  ReadSingleBoolReply(reply, call);
}
VDK_GUEST_FUNCTION(kDispatchFlagServiceReplyEntry, DispatchFlagServiceReply);

void ReadSingleBoolReply(uint32_t reply, uint32_t call) {
  vdk::guest::Enter<"ReadSingleBoolReply">();
  ReadBoolReplyValue(reply, call, 0);
}

bool CallFlagServiceMethod(uint32_t proxy, uint32_t call, uint32_t method, uint32_t ok) {
  vdk::guest::Enter<"CallFlagServiceMethod">();
  // Checked before CallOrBuild, so a bad number such as 0 or 5 starts no message.
  if (!IsFlagMethod(method)) return false;
  return CallOrBuild(proxy, call, 0, method, std::array<uint32_t, 1>{ok}, &WriteNoInputs);
}

bool BuildFlagServiceMethod(uint32_t call, uint32_t message, uint32_t method, uint32_t ok) {
  vdk::guest::Enter<"BuildFlagServiceMethod">();
  // The same check as in the call wrapper; on a bad number the message is left as the caller gave
  // it.
  if (!IsFlagMethod(method)) return false;
  return CallOrBuild(0, call, message, method, std::array<uint32_t, 1>{ok}, &WriteNoInputs);
}

}  // namespace tavo::online::client_proxies
