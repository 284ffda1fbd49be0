// The service facade's construction and its call forwarders.
#include "online/remote_calls/service_objects/service_facade_forwarders.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/protocol_registry_user.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/remote_calls_protocol_records.h"
#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service30_lists.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr uint32_t kServiceFacadeKind = 14;
constexpr uint32_t kServiceFacadeProtocolId = 25;

// The forwarders' common guard: a facade and a call to work on.
bool Usable(uint32_t facade, uint32_t call) { return facade != 0 && call != 0; }

// A u32 input's own copy on the guest stack, passed by its address.
class U32Copy {
 public:
  explicit U32Copy(uint32_t value) { *local_ = value; }
  uint32_t address() const { return local_.address(); }

 private:
  vdk::guest::StackLocal<vdk::be_u32> local_;
};

// The with-result forms' targets, stored before the wrapper runs.
void SetFailureFlagTarget(uint32_t call, uint32_t result) {
  At<client_proxies::ClientCallRecord>(call).failure_flag = result;
}
void SetFailureResultTarget(uint32_t call, uint32_t result) {
  At<client_proxies::ClientCallRecord>(call).failure_result = result;
}

// Method 10, plain (result place 0, no target) or with its result place as the flag target.
bool SendMethod10(uint32_t facade, uint32_t call, bool with_result, uint32_t result,
                  uint32_t list, uint32_t out) {
  bool sent = false;
  if (Usable(facade, call)) {
    if (with_result) SetFailureFlagTarget(call, result);
    sent = CallMethod10(ServiceFacadeClient(facade), call, result, list, out);
  }
  // The by-value copy is the forwarder's: its nodes and head node go back on every path.
  if (list != 0) DestroyU32List(list);
  return sent;
}

}  // namespace

uint32_t ServiceFacadeClient(uint32_t facade) {
  return facade + offsetof(ServiceFacadeRecord, client);
}

uint32_t ConstructServiceFacade(uint32_t facade) {
  vdk::guest::Enter<"ConstructServiceFacadeRecord">();
  ConstructProtocolRegistryUser(facade, kServiceFacadeKind);
  At<ServiceFacadeRecord>(facade).user.table = ServiceFacadeTable();
  // The embedded client with id 25; building it with its id also registers a companion of id 25
  // in the protocol table (which then owns it; none without a registry, a table or a block).
  ConstructServiceCallClient(ServiceFacadeClient(facade), kServiceFacadeProtocolId);
  protocol_types::InstallDefaultHolderFactory();
  return facade;
}

// --- Methods 2, 3, 5, 7 to 13, 22, 29 and 30 ---------------------------------------------------

bool InvokeMethod2(uint32_t facade, uint32_t call, uint32_t a) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod2(ServiceFacadeClient(facade), call, copy.address());
}

bool InvokeMethod3WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a,
                             uint32_t value64, uint32_t text) {
  if (!Usable(facade, call)) return false;
  SetFailureResultTarget(call, result);
  const U32Copy copy(a);
  return CallMethod3(ServiceFacadeClient(facade), call, result, copy.address(), value64, text);
}

bool InvokeMethod3(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod3(ServiceFacadeClient(facade), call, 0, copy.address(), value64, text);
}

bool InvokeMethod5WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a) {
  if (!Usable(facade, call)) return false;
  SetFailureFlagTarget(call, result);
  const U32Copy copy(a);
  return CallMethod5(ServiceFacadeClient(facade), call, result, copy.address());
}

bool InvokeMethod7(uint32_t facade, uint32_t call, uint32_t out) {
  if (!Usable(facade, call)) return false;
  return CallMethod7(ServiceFacadeClient(facade), call, 0, out);
}

bool InvokeMethod8WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t out) {
  if (!Usable(facade, call)) return false;
  SetFailureFlagTarget(call, result);
  return CallMethod8(ServiceFacadeClient(facade), call, result, out);
}

bool InvokeMethod8(uint32_t facade, uint32_t call, uint32_t out) {
  if (!Usable(facade, call)) return false;
  return CallMethod8(ServiceFacadeClient(facade), call, 0, out);
}

bool InvokeMethod9WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t a,
                             uint32_t out) {
  if (!Usable(facade, call)) return false;
  SetFailureFlagTarget(call, result);
  const U32Copy copy(a);
  return CallMethod9(ServiceFacadeClient(facade), call, result, copy.address(), out);
}

bool InvokeMethod10(uint32_t facade, uint32_t call, uint32_t list, uint32_t out) {
  return SendMethod10(facade, call, false, 0, list, out);
}

bool InvokeMethod11WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t text) {
  if (!Usable(facade, call)) return false;
  SetFailureResultTarget(call, result);
  return CallMethod11(ServiceFacadeClient(facade), call, result, text);
}

bool InvokeMethod12(uint32_t facade, uint32_t call, uint32_t text) {
  if (!Usable(facade, call)) return false;
  return CallMethod12(ServiceFacadeClient(facade), call, 0, text);
}

bool InvokeMethod13WithResult(uint32_t facade, uint32_t call, uint32_t result, uint32_t holder1,
                              uint32_t holder2) {
  if (!Usable(facade, call)) return false;
  SetFailureResultTarget(call, result);
  return CallMethod13(ServiceFacadeClient(facade), call, result, holder1, holder2);
}

bool InvokeMethod13(uint32_t facade, uint32_t call, uint32_t holder1, uint32_t holder2) {
  if (!Usable(facade, call)) return false;
  return CallMethod13(ServiceFacadeClient(facade), call, 0, holder1, holder2);
}

bool InvokeMethod22(uint32_t facade, uint32_t call, uint32_t out1, uint32_t out2, uint32_t out3) {
  if (!Usable(facade, call)) return false;
  return CallMethod22(ServiceFacadeClient(facade), call, out1, out2, out3);
}

bool InvokeMethod29(uint32_t facade, uint32_t call, uint32_t a) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod29(ServiceFacadeClient(facade), call, 0, copy.address());
}

bool InvokeMethod30(uint32_t facade, uint32_t call) {
  if (!Usable(facade, call)) return false;
  return CallMethod30(ServiceFacadeClient(facade), call, 0);
}

// --- Methods 14 to 20 ------------------------------------------------------------------------

bool InvokeMethod14(uint32_t facade, uint32_t call, uint32_t a, uint32_t text, uint32_t pair,
                    uint32_t out) {
  if (!Usable(facade, call)) return false;
  // The statistics count this call would add has no statistics object in this framework: no
  // count is kept.
  const U32Copy copy(a);
  return CallMethod14(ServiceFacadeClient(facade), call, copy.address(), text, pair, out);
}

bool InvokeMethod15(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod15(ServiceFacadeClient(facade), call, copy.address(), value64, text);
}

bool InvokeMethod16(uint32_t facade, uint32_t call, uint32_t a, uint32_t value64, uint32_t text) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod16(ServiceFacadeClient(facade), call, copy.address(), value64, text);
}

bool InvokeMethod17(uint32_t facade, uint32_t call, uint32_t text) {
  if (!Usable(facade, call)) return false;
  return CallMethod17(ServiceFacadeClient(facade), call, text);
}

bool InvokeMethod18(uint32_t facade, uint32_t call, uint32_t a, uint32_t out) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod18(ServiceFacadeClient(facade), call, copy.address(), out);
}

bool InvokeMethod19(uint32_t facade, uint32_t call, uint32_t a, uint32_t out1, uint32_t out2,
                    uint32_t out3) {
  if (!Usable(facade, call)) return false;
  const U32Copy copy(a);
  return CallMethod19(ServiceFacadeClient(facade), call, copy.address(), out1, out2, out3);
}

bool InvokeMethod20(uint32_t facade, uint32_t call) {
  if (!Usable(facade, call)) return false;
  return CallMethod20(ServiceFacadeClient(facade), call, 0);
}

bool ForwardToRecordCall(uint32_t record, uint32_t call) {
  if (record == 0 || call == 0) return false;
  const RecordCallRecord& r = At<RecordCallRecord>(record);
  const uint32_t client = r.client;
  if (client == 0) return false;
  return CallMethod27(client, call, record + offsetof(RecordCallRecord, text_b),
                      record + offsetof(RecordCallRecord, text_a),
                      record + offsetof(RecordCallRecord, value),
                      record + offsetof(RecordCallRecord, text_c),
                      record + offsetof(RecordCallRecord, holder), r.out);
}

// --- The service endpoint's forms ---------------------------------------------------------------

bool ServiceMethod5Forwarder(uint32_t endpoint, uint32_t call, uint32_t a) {
  if (!Usable(endpoint, call)) return false;
  const U32Copy copy(a);
  return CallMethod5(ServiceFacadeClient(endpoint), call, 0, copy.address());
}

bool ServiceMethod6Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t out) {
  if (!Usable(endpoint, call)) return false;
  const U32Copy copy(a);
  return CallMethod6(ServiceFacadeClient(endpoint), call, copy.address(), out);
}

bool ServiceMethod7Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t out) {
  if (!Usable(endpoint, call)) return false;
  SetFailureResultTarget(call, result);
  return CallMethod7(ServiceFacadeClient(endpoint), call, result, out);
}

bool ServiceMethod9Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t out) {
  if (!Usable(endpoint, call)) return false;
  const U32Copy copy(a);
  return CallMethod9(ServiceFacadeClient(endpoint), call, 0, copy.address(), out);
}

bool ServiceMethod10Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t list,
                              uint32_t out) {
  return SendMethod10(endpoint, call, true, result, list, out);
}

bool ServiceMethod11Forwarder(uint32_t endpoint, uint32_t call, uint32_t text) {
  if (!Usable(endpoint, call)) return false;
  return CallMethod11(ServiceFacadeClient(endpoint), call, 0, text);
}

bool ServiceMethod12Forwarder(uint32_t endpoint, uint32_t call, uint32_t result, uint32_t text) {
  if (!Usable(endpoint, call)) return false;
  SetFailureResultTarget(call, result);
  return CallMethod12(ServiceFacadeClient(endpoint), call, result, text);
}

bool ServiceMethod25Forwarder(uint32_t endpoint, uint32_t call, uint32_t a, uint32_t text,
                              uint32_t pair, uint32_t out) {
  if (!Usable(endpoint, call)) return false;
  const U32Copy copy(a);
  return CallMethod25(ServiceFacadeClient(endpoint), call, copy.address(), text, pair, out);
}

}  // namespace tavo::online::remote_calls
