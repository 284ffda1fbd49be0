// The name-list service: dispatcher, handlers, reply reader and call wrappers.
#include "online/client_proxies/small_protocols/name_list_service.h"

#include <array>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/small_protocols/four_method_service.h"
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"
#include "online/client_proxies/small_protocols/small_protocol_methods.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// These two numbers select the handler, the service's slot and the reply number together, so they
// must agree with the order of kHandlers.
constexpr uint32_t kGetFlag = 1;
constexpr uint32_t kListNames = 2;

// Method 1 is the four-method service's bool method 1: slot 23, 0x8001 and the bool byte.
void HandleGetFlag(uint32_t request, uint32_t reply, uint32_t service) {
  HandleFourMethodServiceMethod(kGetFlag, request, reply, service);
}
// Index 0 is method 1 and index 1 is method 2. HandleListNames is defined further down, outside
// the unnamed namespace.
constexpr std::array<ServiceHandler, 2> kHandlers{&HandleGetFlag, &HandleListNames};

// Neither method has request parameters, so both requests carry the method number alone.
void WriteNoInputs(uint32_t) {}

}  // namespace

void DispatchNameListCall(uint32_t service, uint32_t request, uint32_t reply, uint32_t reply_flag,
                          uint32_t /*connection*/) {
  vdk::guest::Enter(kDispatchNameListCallEntry);
  DispatchServiceMethod(service, request, reply, reply_flag, kHandlers);
}
VDK_GUEST_FUNCTION(kDispatchNameListCallEntry, DispatchNameListCall);

void HandleListNames(uint32_t /*request*/, uint32_t reply, uint32_t service) {
  vdk::guest::Enter<"HandleListNames">();
  StackLocal<strings::LinkedList> names;
  // The operation returns nothing and answers through this list, so it must be constructed before
  // the call. If no name is added, the list is written as it was constructed.
  protocol_types::ConstructStringList(names.address());
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(ServiceOperationSlot(kListNames), service,
                                                   names.address());
  BeginMessage(reply, ReplyNumber(kListNames));
  protocol_types::WriteStringListField(reply, names.address());
  // Comes after the write, which still needs the strings.
  protocol_types::DestroyStringList(names.address());
}

void DispatchNameListServiceReply(uint32_t /*proxy*/, uint32_t reply, uint32_t call) {
  vdk::guest::Enter(kDispatchNameListServiceReplyEntry);
  const uint32_t number = ReadReplyMethod(reply);
  // Both methods have a single output, so each stores into out-parameter 0; the reply number
  // decides whether that is a bool byte or a string list.
  if (number == ReplyNumber(kGetFlag)) {
    ReadBoolReplyValue(reply, call, 0);
    return;
  }
  if (number != ReplyNumber(kListNames)) {
    ReportUnservedReply(number);
    return;
  }
  // A caller that wants the names gave a list at place 0, and the reply is read straight into it.
  if (const uint32_t names = GetOutParameterPointer(call, 0); names != 0) {
    protocol_types::ReadStringListField(reply, names);
    return;
  }
  // With no list to fill, the names are still read, into a local list that is then destroyed. This
  // moves the stream past the body just as in the other case.
  StackLocal<strings::LinkedList> scratch;
  protocol_types::ConstructStringList(scratch.address());
  protocol_types::ReadStringListField(reply, scratch.address());
  protocol_types::DestroyStringList(scratch.address());
}
VDK_GUEST_FUNCTION(kDispatchNameListServiceReplyEntry, DispatchNameListServiceReply);

// The ok pointer becomes out-parameter 0, where the reply reader stores the bool.
bool CallGetFlag(uint32_t proxy, uint32_t call, uint32_t ok) {
  vdk::guest::Enter<"CallGetFlag">();
  return CallOrBuild(proxy, call, 0, kGetFlag, std::array<uint32_t, 1>{ok}, &WriteNoInputs);
}

// Takes no proxy because it writes into the given message, which must not be 0: a message of 0
// selects sending.
bool BuildGetFlag(uint32_t call, uint32_t message, uint32_t ok) {
  vdk::guest::Enter<"BuildGetFlag">();
  return CallOrBuild(0, call, message, kGetFlag, std::array<uint32_t, 1>{ok}, &WriteNoInputs);
}

// A names pointer of 0 is allowed; the reply reader then drops the list. Otherwise it must name a
// constructed string list that lasts until the reply has been read.
bool CallListNames(uint32_t proxy, uint32_t call, uint32_t names) {
  vdk::guest::Enter<"CallListNames">();
  return CallOrBuild(proxy, call, 0, kListNames, std::array<uint32_t, 1>{names}, &WriteNoInputs);
}

// Records names as out-parameter 0, just as CallListNames does, so the same reply reader serves
// both forms.
bool BuildListNames(uint32_t call, uint32_t message, uint32_t names) {
  vdk::guest::Enter<"BuildListNames">();
  return CallOrBuild(0, call, message, kListNames, std::array<uint32_t, 1>{names},
                     &WriteNoInputs);
}

}  // namespace tavo::online::client_proxies
