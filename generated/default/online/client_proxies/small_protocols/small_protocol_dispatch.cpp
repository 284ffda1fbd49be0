// The shared steps of the small protocols' dispatchers and reply readers.
#include "online/client_proxies/small_protocols/small_protocol_dispatch.h"

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/framework_result.h"
#include "online/protocol_types/fields/buffer_fields.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/small_types/small_shared_types.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/shared_objects/network/shared_objects_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::StackLocal;

// Both ends of a small protocol's call are handled here: a service picks its handler by the
// request's method number, and a client reads reply values into the caller's out-parameters.
// Method numbers start at 1 and are cut to 16 bits before use; a request without a handler is
// recorded as an error on the service. The reply readers ask the call for the out-parameter's
// place and, when there is none, decode into a scratch object, so that the message still moves on
// to the next value. Their bool tells whether the value was read.
constexpr uint32_t kMethodMask = 0xFFFF;
constexpr uint32_t kScratchBufferCapacity = 1024;

// The result 0x80010002 made at `out` (MakeResult takes the code's place).
void MakeNotServedResult(uint32_t out) {
  StackLocal<vdk::be_u32> code;
  *code = kNotServedCode;
  foundation::MakeResult(out, code.address());
}

}  // namespace

uint32_t ReadServedMethod(uint32_t request) {
  // A method id of 0x10003 is served as method 3, because the upper half is dropped before the
  // range check in DispatchServiceMethod.
  return ReadMethodId(request) & kMethodMask;
}

void RecordMethodNotServed(uint32_t service) {
  vdk::guest::Enter<"RecordMethodNotServed">();
  StackLocal<foundation::FrameworkResult> result;
  MakeNotServedResult(result.address());
  RecordDispatchError(service, result.address());
}

void RecordRequestNotReadWhole(uint32_t service) {
  vdk::guest::Enter<"RecordRequestNotReadWhole">();
  StackLocal<foundation::FrameworkResult> result;
  // StoreResult is given the code itself, so no guest stack slot for it is needed here, unlike
  // with MakeResult.
  foundation::StoreResult(result.address(), kUnreadRequestCode);
  RecordDispatchError(service, result.address());
}

void DispatchServiceMethod(uint32_t service, uint32_t request, uint32_t reply,
                           uint32_t reply_flag, std::span<const ServiceHandler> handlers) {
  vdk::guest::Enter<"DispatchServiceMethod">();
  const uint32_t method = ReadServedMethod(request);
  // Zero must be turned away before the subtraction below, where it would wrap to 0xFFFFFFFF and
  // index far outside the span. With four handlers, methods 1 to 4 pass and 5 is recorded as not
  // served.
  if (method == 0 || method > handlers.size()) {
    RecordMethodNotServed(service);
    return;
  }
  handlers[method - 1](request, reply, service);
  // Set once the handler has returned, so it says that a handler ran, not that it succeeded. The
  // not-served path leaves the byte alone, so the caller must give it a starting value.
  vdk::guest::At<uint8_t>(reply_flag) = 1;
}

uint32_t ServiceOperationAddress(uint32_t service, uint32_t method) {
  // The address is found through the object, so `service` must already be constructed, with its
  // class's table in place.
  return vdk::guest::MethodAddress(service, ServiceOperationSlot(method));
}

RequestDataObject::RequestDataObject(uint32_t request) {
  // The holder is made empty before the factory fills it, so the destructor has a proper owning
  // pointer to destroy even if no object was put in.
  protocol_types::ConstructOwningPointer(holder_.address(), 0);
  protocol_types::FillHolderFromFactory(holder_.address(), request);
}

RequestDataObject::~RequestDataObject() {
  // An object address taken from this holder must not be used beyond this point unless another
  // owner keeps the object alive.
  protocol_types::DestroyOwningPointer(holder_.address());
}

void WriteHolderParameter(uint32_t message, uint32_t holder) {
  // A null holder and a holder without an object are treated alike: nothing is written, not even a
  // marker for the absent parameter.
  const uint32_t object = holder != 0 ? protocol_types::OwnedObject(holder) : 0;
  if (object != 0) WriteDataObjectParameter(message, object);
}

uint32_t ReadReplyMethod(uint32_t reply) {
  return ReadMethodId(reply) & kMethodMask;
}

void ReportUnservedReply(uint32_t reply_number) {
  vdk::guest::Enter<"ReportUnservedReply">();
  StackLocal<foundation::FrameworkResult> result;
  MakeNotServedResult(result.address());
  // Logged before the stop, so the reply number is on record even if AssertionStop does not
  // return.
  VDK_LOG_WARN(foundation::OnlineLog(), "reply number {:#x} is not served: {:#x}", reply_number,
               kNotServedCode);
  protocol_types::AssertionStop();
}

bool ReadResultReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadResultReplyValue">();
  StackLocal<foundation::FrameworkResult> scratch;
  // The scratch is a proper failure result before it is offered as the fallback place, so the read
  // below has somewhere valid to write.
  foundation::InitResultFailure(scratch.address());
  const uint32_t place = ReplyValuePlace(call, index, scratch.address());
  // Asked before the read, which uses up the four bytes; asked afterwards, it would test the bytes
  // of the next value. With three bytes left this gives false, yet ReadResultCode still runs and
  // only the return value reports the shortage.
  const bool there = foundation::MessageStreamRequireBytes(message, 4);
  protocol_types::ReadResultCode(message, place);
  return there;
}

bool ReadBufferReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadBufferReplyValue">();
  // The field is read straight into the caller's object with no construction step here, so a
  // non-null place must already hold a constructed buffer.
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return protocol_types::ReadBufferField(message, place);
  }
  StackLocal<foundation::PooledBufferView> scratch;
  shared_objects::PooledBufferCreate(scratch.address(), kScratchBufferCapacity);
  // The outcome is kept in a local so that the scratch buffer is destroyed whether or not the read
  // succeeded.
  const bool read = protocol_types::ReadBufferField(message, scratch.address());
  shared_objects::PooledBufferDestroy(scratch.address());
  return read;
}

bool ReadAddressPairReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadAddressPairReplyValue">();
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return ReadAddressPairRecord(message, place);
  }
  StackLocal<AddressPairRecord> scratch;
  // Construction and destruction are explicit calls, so a return added between them would leave
  // the pair undestroyed.
  ConstructAddressPairRecord(scratch.address());
  const bool read = ReadAddressPairRecord(message, scratch.address());
  DestroyAddressPairRecord(scratch.address());
  return read;
}

bool ReadAddressReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadAddressReplyValue">();
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return protocol_types::ReadAddressField(message, place);
  }
  StackLocal<shared_objects::EndpointAddressRecord> scratch;
  connection_manager::ConstructEndpointAddress(scratch.address());
  // The address is decoded even though nobody wants it; skipping it would make the next reader
  // start on this value's bytes.
  const bool read = protocol_types::ReadAddressField(message, scratch.address());
  connection_manager::DestroyEndpointAddress(scratch.address());
  return read;
}

bool ReadAddressListReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadAddressListReplyValue">();
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return ReadAddressList(message, place);
  }
  StackLocal<strings::LinkedList> scratch;
  connection_manager::ConstructAddressList(scratch.address());
  const bool read = ReadAddressList(message, scratch.address());
  // Gives back whatever entries the read added, including those of a list that broke off partway.
  connection_manager::DestroyAddressList(scratch.address());
  return read;
}

bool ReadAddressValueListReplyValue(uint32_t message, uint32_t call, uint32_t index) {
  vdk::guest::Enter<"ReadAddressValueListReplyValue">();
  if (const uint32_t place = GetOutParameterPointer(call, index); place != 0) {
    return ReadAddressValueList(message, place);
  }
  StackLocal<strings::LinkedList> scratch;
  // Address lists and address-value lists both use the strings::LinkedList layout, so the compiler
  // cannot tell them apart; the construct, read and destroy calls must all be of the same kind.
  ConstructAddressValueList(scratch.address());
  const bool read = ReadAddressValueList(message, scratch.address());
  DestroyAddressValueList(scratch.address());
  return read;
}

}  // namespace tavo::online::client_proxies
