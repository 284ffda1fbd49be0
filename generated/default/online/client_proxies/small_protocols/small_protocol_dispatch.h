// The steps every small protocol's serving dispatcher and reply reader share.
//
// Serving: the u32 at the request's position is the method number (only its low 16 bits count);
// method n of a protocol of `handlers.size()` methods runs handlers[n - 1] with (request, reply,
// service) and then sets the caller's reply flag byte to 1. Any other number (0 included) records
// 0x80010002 as the outcome of the service's current incoming call (RecordDispatchError): nothing
// is written and the flag keeps its value, so no reply is sent.
//
// Replies: the u32 at the body's position is the reply number 0x8000 | n (low 16 bits). A number a
// reader does not serve forms 0x80010002 and calls the framework's debug-break hook (logged, the
// program goes on); nothing more is read and the call's out-parameters are not touched.
//
// Scratch places of the reply values (a null out-parameter reads into one of these and drops it,
// so the reply is always read whole) are made and destroyed here too. Addresses are guest
// addresses.
#pragma once

#include <cstdint>
#include <span>

#include <vdk/guest/frame.h>

#include "online/client_proxies/calls/client_call_sending.h"

#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"

namespace tavo::online::client_proxies {

using ServiceHandler = void (*)(uint32_t request, uint32_t reply, uint32_t service);

// The method number of the request (low 16 bits of the u32 read; 0 when it is not there).
uint32_t ReadServedMethod(uint32_t request);
// 0x80010002 as the outcome of the service's current incoming call.
void RecordMethodNotServed(uint32_t service);
// A request whose parameters did not read whole: the default failure 0x80010001 as the outcome of
// the service's current incoming call (its reply carries status 0 and the code, no body). The
// handler calls no service operation then.
inline constexpr uint32_t kUnreadRequestCode = 0x80010001;
void RecordRequestNotReadWhole(uint32_t service);
// The whole dispatch described above.
void DispatchServiceMethod(uint32_t service, uint32_t request, uint32_t reply,
                           uint32_t reply_flag, std::span<const ServiceHandler> handlers);

// The reply number's low 16 bits (0 when the u32 is not there).
uint32_t ReadReplyMethod(uint32_t reply);
// The unserved reply number reported (0x80010002 formed, the debug-break hook called).
void ReportUnservedReply(uint32_t reply_number);

// The service operation of method n (slot 22 + n) of a service whose result comes back by value:
// the result's place first, then the service.
inline constexpr uint32_t ServiceOperationSlot(uint32_t method) { return 22 + method; }
// That slot's code address (for an operation called with its result's place first).
uint32_t ServiceOperationAddress(uint32_t service, uint32_t method);

// --- Data objects of requests ------------------------------------------------------------------

// The request's data object read into a local owning pointer (protocol_types
// FillHolderFromFactory) that deletes it when the handler ends.
class RequestDataObject {
 public:
  explicit RequestDataObject(uint32_t request);
  ~RequestDataObject();
  RequestDataObject(const RequestDataObject&) = delete;
  RequestDataObject& operator=(const RequestDataObject&) = delete;
  uint32_t holder() const { return holder_.address(); }

 private:
  vdk::guest::StackLocal<protocol_types::OwningPointerRecord> holder_;
};
// The data object of the owning pointer `holder` as a request parameter (call_values.h
// WriteDataObjectParameter); a holder of none (or 0) writes nothing.
void WriteHolderParameter(uint32_t message, uint32_t holder);

// --- Call wrappers and request builders -----------------------------------------------------

// A client method's one body for both of its forms: with a `message` of 0 the call wrapper
// (RunCallWrapper on `proxy`), else the request builder into `message` (BuildCallRequest).
template <typename WriteInputs>
bool CallOrBuild(uint32_t proxy, uint32_t call, uint32_t message, uint32_t method,
                 std::span<const uint32_t> outputs, WriteInputs&& write_inputs) {
  if (message == 0) return RunCallWrapper(proxy, call, method, outputs, write_inputs);
  return BuildCallRequest(call, message, method, outputs, write_inputs);
}

// --- Reply values the call values (call_values.h) do not read --------------------------------
// Each reads value `index` into out-parameter `index` (its type fixed by the method), or into
// scratch of the same type that is destroyed at once. True when the whole value was there.

// A result code into a FrameworkResult (scratch preset to the default failure).
bool ReadResultReplyValue(uint32_t message, uint32_t call, uint32_t index);
// A buffer field (u32 count, then the bytes) appended to a PooledBuffer (scratch: a buffer of
// capacity 1,024).
bool ReadBufferReplyValue(uint32_t message, uint32_t call, uint32_t index);
// An address-pair record (scratch: a default record).
bool ReadAddressPairReplyValue(uint32_t message, uint32_t call, uint32_t index);
// An endpoint address as its text (scratch: a default address).
bool ReadAddressReplyValue(uint32_t message, uint32_t call, uint32_t index);
// An address list (emptied first; scratch: a temporary list).
bool ReadAddressListReplyValue(uint32_t message, uint32_t call, uint32_t index);
// An address-value list (emptied first; scratch: a temporary list).
bool ReadAddressValueListReplyValue(uint32_t message, uint32_t call, uint32_t index);

}  // namespace tavo::online::client_proxies
