// The web request task's class, its base part, its finish and its destructor.
#include "online/remote_calls/web_requests/web_request_task_class.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/call_handlers/utilities/counted_references.h"
#include "online/connections/http/connections_http_records.h"
#include "online/connections/http/http_requests.h"
#include "online/containers/container_allocator.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/framework/class.h"
#include "online/shared_objects/texts/text_sink.h"
#include "online/remote_calls/request_completion.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/web_requests/web_request_tasks.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

constexpr uint32_t kFinalWordOfRequestTasks = 4;

// The table takes guest entry addresses, not host function pointers, so guest callers and
// CallMethod reach the same handlers. The finish sits at slot 14, the last of 15, which the
// assertion below checks at compile time.
constexpr auto WebRequestTaskSlots() {
  return core_runtime::AsyncOperationSlotsWith<kWebRequestFinishSlot>(
      kRunRequestTaskStepEntry.kAddress, kDeleteWebRequestTaskEntry.kAddress,
      kFinishRequestTaskEntry.kAddress);
}
constexpr auto kWebRequestTaskSlots = WebRequestTaskSlots();
static_assert(kWebRequestTaskSlots.size() == kWebRequestTaskSlotCount);
// Constant initialisation is enforced by constinit, so the class can be used during start-up
// whatever the order of static initialisers.
constinit const foundation::FrameworkClass kWebRequestTaskClass{"WebRequestTask",
                                                                kWebRequestTaskSlots};

uint32_t Field(uint32_t task, size_t offset) { return task + static_cast<uint32_t>(offset); }

// Leaves a constructed string at the destination in either case, so the base teardown can destroy
// both texts unconditionally. The first word of the source is its character pointer: a source
// address of 0, one outside guest memory or a pointer of 0 gives an empty string.
void CopyText(uint32_t destination, uint32_t source) {
  if (source != 0 && vdk::guest::Holds<vdk::be_u32>(source) && At<vdk::be_u32>(source) != 0) {
    strings::StringCopy(destination, source);
  } else {
    strings::StringInitEmpty(destination);
  }
}

// With flags 1 the block is freed after teardown and the returned address is only a value; with
// flags 0 the storage stays with the caller.
uint32_t DeleteWebRequestTask(uint32_t task, uint32_t flags) {
  vdk::guest::Enter(kDeleteWebRequestTaskEntry);
  DestroyRequestTask(task);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(task);
  return task;
}

// The reply step arrives here through slot 14 of the task's table, not by a direct call.
void FinishRequestTaskSlot(uint32_t task, uint32_t result) {
  vdk::guest::Enter(kFinishRequestTaskEntry);
  FinishRequestTask(task, result);
}

}  // namespace

// The slot table holds only the entries' addresses; these lines pair each entry with its handler.
VDK_GUEST_FUNCTION(kDeleteWebRequestTaskEntry, DeleteWebRequestTask);
VDK_GUEST_FUNCTION(kFinishRequestTaskEntry, FinishRequestTaskSlot);

uint32_t WebRequestTaskTable() { return kWebRequestTaskClass.Table(); }

uint32_t ConstructRequestTaskBase(uint32_t task, uint32_t call_id, uint32_t target,
                                  uint32_t first_text, uint32_t second_text) {
  vdk::guest::Enter<"ConstructRequestTaskBase">();
  // The timed operation is set up first, and the fields after it are then written over raw
  // storage. The zeros matter later: the release and teardown functions read them as nothing held.
  core_runtime::TimedOperationInit(task, 0);
  auto& t = At<WebRequestTaskRecord>(task);
  t.task.base.final_word = kFinalWordOfRequestTasks;
  t.task.call_id = call_id;
  t.task.owner = 0;
  CopyText(Field(task, offsetof(WebRequestTaskRecord, first_text)), first_text);
  CopyText(Field(task, offsetof(WebRequestTaskRecord, second_text)), second_text);
  t.reply_body = 0;
  t.reply_record = 0;
  t.reply_target = target;
  t.flag = 0;
  t.deadline = 0;
  t.result_object = 0;
  return task;
}

// Counterpart of the two CopyText calls in ConstructRequestTaskBase. It frees neither the block
// nor the parts made by the first step.
void DestroyRequestTaskBase(uint32_t task) {
  vdk::guest::Enter<"DestroyRequestTaskBase">();
  strings::StringDestroy(Field(task, offsetof(WebRequestTaskRecord, first_text)));
  strings::StringDestroy(Field(task, offsetof(WebRequestTaskRecord, second_text)));
}

void CompleteRequestTaskCaller(uint32_t task, uint32_t result) {
  vdk::guest::Enter<"CompleteRequestTaskCaller">();
  CompleteOperationCallWithResult(task, kTimedRequestOperation, result);
}

void FinishRequestTask(uint32_t task, uint32_t result) {
  vdk::guest::Enter<"FinishRequestTask">();
  // The caller is completed while the task still holds its result object; the reference is dropped
  // only afterwards.
  CompleteRequestTaskCaller(task, result);
  // AssignCountedRef takes the address of a word holding the new reference, so a zero word on the
  // guest stack serves as the null reference.
  vdk::guest::StackLocal<vdk::be_u32> none;
  *none = 0;
  call_handlers::AssignCountedRef(Field(task, offsetof(WebRequestTaskRecord, result_object)),
                                  none.address());
}

// Each word is cleared before its object is destroyed, so a second call, or code that looks at the
// task during the teardown, finds 0 and not a dying object.
void ReleaseWebRequestParts(uint32_t task) {
  auto& record = At<WebRequestTaskRecord>(task);
  if (const uint32_t client = record.task.owner; client != 0) {
    record.task.owner = 0;
    // Flag 1 makes the client's slot 0 free its own block, so no FrameworkDelete follows here,
    // unlike for the sink and the response.
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, client, 1u);
  }
  if (const uint32_t sink = record.reply_body; sink != 0) {
    record.reply_body = 0;
    shared_objects::TextSinkDestroy(sink);
    core_runtime::FrameworkDelete(sink);
  }
  if (const uint32_t response = record.reply_record; response != 0) {
    record.reply_record = 0;
    // The header lines live inside the response: first the lines, then the vector's storage, then
    // the block that contains the vector.
    const uint32_t lines = Field(response, offsetof(connections::HttpResponse, header_lines));
    connections::ClearHttpHeaderLines(lines);
    containers::ContainerVectorRelease(lines);
    core_runtime::FrameworkDelete(response);
  }
}

void DestroyRequestTask(uint32_t task) {
  vdk::guest::Enter<"DestroyRequestTask">();
  // As in a C++ destructor, the table is set back to this class so that slot calls made during the
  // teardown use its own slots.
  At<WebRequestTaskRecord>(task).task.base.base.table = WebRequestTaskTable();
  connections::DestroyCallContext(Field(task, offsetof(WebRequestTaskRecord, request_call)));
  // A task ended before its reply step (cancelled with its owner) still holds what its first
  // step made; the call is gone first, so no request of the client refers to the task any more.
  ReleaseWebRequestParts(task);
  // The word is already 0 when FinishRequestTask has run; it still holds a reference when the task
  // ends without finishing.
  call_handlers::ExchangeCountedRef(Field(task, offsetof(WebRequestTaskRecord, result_object)));
  DestroyRequestTaskBase(task);
}

}  // namespace tavo::online::remote_calls
