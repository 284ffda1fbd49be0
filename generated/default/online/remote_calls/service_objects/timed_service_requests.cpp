// Timed service requests.
#include "online/remote_calls/service_objects/timed_service_requests.h"

#include <cstddef>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/value_records/record_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/containers/container_allocator.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/builder.h"
#include "online/remote_calls/service_objects/service_object_methods.h"
#include "online/remote_calls/service_objects/service_object_records.h"
#include "online/remote_calls/singleton_access.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// The step entry is the shared one of asynchronous operations; only the deleting destructor is
// this class's own. Entry addresses are compile-time constants, so the table can name functions
// that are defined further down.
constexpr auto kRequestSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteTimedServiceRequestEntry.kAddress);
constinit const foundation::FrameworkClass kRequestClass{"TimedServiceRequest", kRequestSlots};
// Differs from kRequestSlots only in the deleting destructor. Deleting an extended request through
// its table therefore also destroys its second call record, which the plain destructor does not
// know.
constexpr auto kRequestExSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteTimedServiceRequestExEntry.kAddress);
constinit const foundation::FrameworkClass kRequestExClass{"TimedServiceRequestEx",
                                                           kRequestExSlots};

constexpr auto kContextSlots = core_runtime::AsyncOperationSlots(
    core_runtime::kAsyncOperationStepEntry.kAddress, kDeleteRequestContextEntry.kAddress);
constinit const foundation::FrameworkClass kContextClass{"RequestContext", kContextSlots};

}  // namespace

uint32_t TimedServiceRequestTable() {
  return kRequestClass.Table();
}
uint32_t TimedServiceRequestExTable() {
  return kRequestExClass.Table();
}

uint32_t ConstructTimedServiceRequest(uint32_t request, uint32_t first_text, uint32_t second_text,
                                      uint32_t first_value, uint32_t second_value) {
  vdk::guest::Enter<"ConstructTimedServiceRequest">();
  // The base is set up first and the class table written after it, so that the table left in the
  // object is this class's and not the base's.
  core_runtime::TimedOperationInit(request, 0);
  TimedServiceRequestRecord& record = At<TimedServiceRequestRecord>(request);
  record.timed.base.table = TimedServiceRequestTable();
  record.first_text = 0;
  record.second_text = 0;
  strings::StringCopy(request + offsetof(TimedServiceRequestRecord, first_text), first_text);
  strings::StringCopy(request + offsetof(TimedServiceRequestRecord, second_text), second_text);
  connections::ConstructCallContext(request + offsetof(TimedServiceRequestRecord, call));
  foundation::TextBuilderInit(request + offsetof(TimedServiceRequestRecord, text_buffer));
  TimedServiceRequestRecord& built = At<TimedServiceRequestRecord>(request);
  // Starts without storage, so the destructor can release the container even if nothing was ever
  // put in it.
  built.container = {};
  built.first_value = first_value;
  built.second_value = second_value;
  built.wide_value = 0;
  // The destructor takes any nonzero word here as an object it owns and must delete, so this has
  // to be 0 until one is attached.
  built.auxiliary = 0;
  return request;
}

// Builds the plain request in place and then extends it. The first four arguments are passed
// straight through: a and b are the texts, c and d the two values.
uint32_t ConstructTimedServiceRequestEx(uint32_t request, uint32_t a, uint32_t b, uint32_t c,
                                        uint32_t d, uint8_t flag) {
  vdk::guest::Enter<"ConstructTimedServiceRequestEx">();
  ConstructTimedServiceRequest(request, a, b, c, d);
  // Must follow the base construction, which has just written the plain request's table into the
  // same word.
  At<TimedServiceRequestExRecord>(request).base.timed.base.table = TimedServiceRequestExTable();
  At<TimedServiceRequestExRecord>(request).word = 0;
  connections::ConstructCallContext(request + offsetof(TimedServiceRequestExRecord, second_call));
  At<TimedServiceRequestExRecord>(request).flag = flag;
  // Set after the base construction as well, since that initialises the timed operation this word
  // belongs to.
  At<TimedServiceRequestExRecord>(request).base.timed.final_word = kTimedServiceRequestExFinalWord;
  return request;
}

void DestroyTimedServiceRequest(uint32_t request) {
  vdk::guest::Enter<"DestroyTimedServiceRequest">();
  // When reached from DestroyTimedServiceRequestEx, the object still carries the extended table.
  // Putting the plain one back keeps later slot calls away from a destructor whose extra members
  // are already gone.
  At<TimedServiceRequestRecord>(request).timed.base.table = TimedServiceRequestTable();
  if (const uint32_t auxiliary = At<TimedServiceRequestRecord>(request).auxiliary;
      auxiliary != 0) {
    // The field is cleared before the object is freed, so the request does not name freed storage
    // while the rest of the teardown runs.
    At<TimedServiceRequestRecord>(request).auxiliary = 0;
    // The container lies inside the auxiliary block, so its storage has to be released before the
    // block itself is deleted.
    containers::ContainerVectorRelease(auxiliary +
                                       offsetof(TimedServiceAuxiliaryRecord, container));
    core_runtime::FrameworkDelete(auxiliary);
  }
  const uint32_t call = request + offsetof(TimedServiceRequestRecord, call);
  // After the framework's shutdown there is no core to take the lock of: the step is skipped.
  if (GetFrameworkCore() != 0) {
    // Cancelling comes before the members below are destroyed, so the call changes state while the
    // text buffer, the container and both texts are still whole.
    connections::RequestCallState(call, static_cast<uint32_t>(foundation::CallState::kCancelled));
  }
  foundation::TextBuilderDestroy(request + offsetof(TimedServiceRequestRecord, text_buffer));
  containers::ContainerVectorRelease(request + offsetof(TimedServiceRequestRecord, container));
  connections::DestroyCallContext(call);
  strings::StringDestroy(request + offsetof(TimedServiceRequestRecord, second_text));
  strings::StringDestroy(request + offsetof(TimedServiceRequestRecord, first_text));
  // The text words are zeroed once their strings are destroyed, leaving no stale string address in
  // the record.
  At<TimedServiceRequestRecord>(request).second_text = 0;
  At<TimedServiceRequestRecord>(request).first_text = 0;
  foundation::RefCountedDestroy(request);
}

void DestroyTimedServiceRequestEx(uint32_t request) {
  vdk::guest::Enter<"DestroyTimedServiceRequestEx">();
  At<TimedServiceRequestExRecord>(request).base.timed.base.table = TimedServiceRequestExTable();
  // The second call record goes first, while the object is still an extended request; the call
  // below turns it back into a plain one and then takes the base apart.
  connections::DestroyCallContext(request + offsetof(TimedServiceRequestExRecord, second_call));
  DestroyTimedServiceRequest(request);
}

uint32_t DeleteTimedServiceRequest(uint32_t request, uint32_t flags) {
  vdk::guest::Enter(kDeleteTimedServiceRequestEntry);
  DestroyTimedServiceRequest(request);
  // Only bit 0 counts: flags of 1 or 3 free the block, while 0 or 2 destroy the request in place
  // and leave its storage to the caller. After a free, the returned address is just a number and
  // must not be read through.
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(request);
  return request;
}
// Ties the function to the entry whose address kRequestSlots holds, which is how a call through
// the class table arrives here.
VDK_GUEST_FUNCTION(kDeleteTimedServiceRequestEntry, DeleteTimedServiceRequest);

// Same flag rule as DeleteTimedServiceRequest, but it starts from the extended destructor, which
// ends by running the plain one; calling both would destroy the base twice.
uint32_t DeleteTimedServiceRequestEx(uint32_t request, uint32_t flags) {
  vdk::guest::Enter(kDeleteTimedServiceRequestExEntry);
  DestroyTimedServiceRequestEx(request);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(request);
  return request;
}
VDK_GUEST_FUNCTION(kDeleteTimedServiceRequestExEntry, DeleteTimedServiceRequestEx);

// --- Request contexts ---------------------------------------------------------------------------

uint32_t RequestContextTable() {
  return kContextClass.Table();
}

// The two texts come in different forms: first_text is the address of a framework string,
// second_text that of C text. Swapping them would compile, as both are plain words.
uint32_t ConstructRequestContext(uint32_t context, uint32_t first_text, uint32_t second_text) {
  vdk::guest::Enter<"ConstructRequestContext">();
  core_runtime::TimedOperationInit(context, 0);
  {
    RequestContextRecord& record = At<RequestContextRecord>(context);
    record.timed.base.table = RequestContextTable();
    record.first_text = 0;
    record.second_text = 0;
    // Zero means nothing is owned. DestroyRequestContext frees a nonzero byte block and releases a
    // nonzero attached object, so both words need a value before the context can be torn down.
    record.bytes = 0;
    record.attached = 0;
  }
  strings::StringCopy(context + offsetof(RequestContextRecord, first_text), first_text);
  strings::StringFromCString(context + offsetof(RequestContextRecord, second_text), second_text);
  connections::ConstructCallContext(context + offsetof(RequestContextRecord, call));
  client_proxies::ConstructClientCall(context + offsetof(RequestContextRecord, client_call), 0);
  // Both results start out as failures, so a context read before an outcome has been stored does
  // not pass for a success.
  foundation::InitResultFailure(context + offsetof(RequestContextRecord, first_result));
  foundation::InitResultFailure(context + offsetof(RequestContextRecord, second_result));
  shared_objects::PooledBufferCreate(context + offsetof(RequestContextRecord, buffer), 0);
  connection_manager::ConstructEndpointAddress(context + offsetof(RequestContextRecord, address));
  client_proxies::ConstructAddressPairRecord(context + offsetof(RequestContextRecord, pair));
  return context;
}

void DestroyRequestContext(uint32_t context) {
  vdk::guest::Enter<"DestroyRequestContext">();
  // Restores this class's table for the length of the teardown, as the request destructors do.
  At<RequestContextRecord>(context).timed.base.table = RequestContextTable();
  if (const uint32_t attached = At<RequestContextRecord>(context).attached; attached != 0) {
    // Cleared before the release, which may end the attached object and run its code; by then the
    // context no longer names it, and the one reference is given back once.
    At<RequestContextRecord>(context).attached = 0;
    vdk::guest::CallMethod<void(uint32_t)>(foundation::kReleaseSlot, attached);
  }
  if (const uint32_t bytes = At<RequestContextRecord>(context).bytes; bytes != 0) {
    At<RequestContextRecord>(context).bytes = 0;
    strings::FreeCountedArray(bytes);
  }
  // From here the members go in the reverse of the order in which ConstructRequestContext built
  // them.
  client_proxies::DestroyAddressPairRecord(context + offsetof(RequestContextRecord, pair));
  connection_manager::DestroyEndpointAddress(context + offsetof(RequestContextRecord, address));
  shared_objects::PooledBufferDestroy(context + offsetof(RequestContextRecord, buffer));
  client_proxies::DestroyClientCall(context + offsetof(RequestContextRecord, client_call));
  connections::DestroyCallContext(context + offsetof(RequestContextRecord, call));
  strings::StringDestroy(context + offsetof(RequestContextRecord, second_text));
  strings::StringDestroy(context + offsetof(RequestContextRecord, first_text));
  At<RequestContextRecord>(context).second_text = 0;
  At<RequestContextRecord>(context).first_text = 0;
  // Comes last, since it takes down the reference-counted base that the members above were built
  // on.
  foundation::RefCountedDestroy(context);
}

// Follows the flag rule of DeleteTimedServiceRequest: bit 0 decides whether the block is freed
// after the teardown.
uint32_t DeleteRequestContext(uint32_t context, uint32_t flags) {
  vdk::guest::Enter(kDeleteRequestContextEntry);
  DestroyRequestContext(context);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(context);
  return context;
}
VDK_GUEST_FUNCTION(kDeleteRequestContextEntry, DeleteRequestContext);

}  // namespace tavo::online::remote_calls
