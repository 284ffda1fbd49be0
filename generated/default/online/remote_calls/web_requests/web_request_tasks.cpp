// Web request tasks: the reply step.
#include "online/remote_calls/web_requests/web_request_tasks.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/secret_strings.h"
#include "online/connections/http/http_requests.h"
#include "online/connections/http/http_transfers.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/http/transfer_setters.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/web_requests/list_request_address.h"
#include "online/remote_calls/web_requests/web_request_records.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/http/http_clients.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;

// HandleRequestReply treats a call state other than these two as a failure.
constexpr uint32_t kCallSucceeded = 2;
constexpr uint32_t kCallInProgress = 1;
constexpr uint32_t kStatusOk = 200;
constexpr uint32_t kStatusNotFound = 404;
constexpr uint32_t kStatusServerError = 500;

// The call is embedded in the task record, so its address is valid only as long as the task's
// block.
uint32_t RequestCallOf(uint32_t task) {
  return task + offsetof(WebRequestTaskRecord, request_call);
}

// The task's finishing operation with a copy of the result at `result`.
void FinishWith(uint32_t task, uint32_t result) {
  // The result passed in may lie inside the task's own call record, so the finishing operation
  // works on a separate copy in this stack frame.
  vdk::guest::StackLocal<foundation::FrameworkResult> copy;
  foundation::CopyResult(copy.address(), result);
  vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kWebRequestFinishSlot, task, copy.address());
}

// Wraps a bare code in a result, so failures end through the same slot as the call's own success.
void FinishWithCode(uint32_t task, uint32_t code) {
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code);
  FinishWith(task, result.address());
}

// The body's text read into the target map: {parsed, the answer named something}. A task
// without a body, a text or a target has nothing readable.
std::pair<bool, bool> ParseBody(const WebRequestTaskRecord& t) {
  // The body must hold 8 bytes because its text pointer is read from offset 4.
  const uint32_t body = t.reply_body;
  const uint32_t target = t.reply_target;
  if (body == 0 || target == 0 || !vdk::guest::HoldsBytes(body, 8) ||
      !vdk::guest::Holds<strings::OrderedTree>(target))
    return {false, false};
  const uint32_t text = At<vdk::be_u32>(body + 4);
  if (text == 0) return {false, false};
  vdk::guest::StackLocal<strings::FrameworkString> copy;
  // Parsing runs on a private duplicate, which is destroyed whatever the parser returns.
  strings::DuplicateString(copy.address(), text);
  const int32_t parsed = ParseStringListReply(copy.address(), target);
  strings::StringDestroy(copy.address());
  // A return of -1 gives {false, false}, 0 gives {true, false} and 3 gives {true, true}; with
  // status 200 these become unreadable, empty and success.
  return {parsed != -1, parsed > 0};
}

}  // namespace

uint32_t WebReplyOutcome(uint32_t status, bool parsed, bool holds_data) {
  if (status == kStatusOk) {
    if (!parsed) return kWebRequestUnreadable;
    return holds_data ? 0 : kWebRequestEmpty;
  }
  // Must come before the range test, which would otherwise report 404 as refused. So 403 is
  // refused and 404 failed, while 302 and 503 match no test and reach the last return as failed.
  if (status == kStatusNotFound) return kWebRequestFailed;
  if (status >= 400 && status <= 499) return kWebRequestRefused;
  if (status == kStatusServerError) return kWebRequestServerError;
  return kWebRequestFailed;
}

bool StartListRequest(uint32_t task, uint32_t client, uint32_t owner_reference) {
  vdk::guest::Enter<"StartListRequest">();
  const std::string address = BuildListRequestAddress(
      collections::HostTextOfString(task + offsetof(WebRequestTaskRecord, first_text),
                                    kListRequestTextLimit),
      collections::HostTextOfString(task + offsetof(WebRequestTaskRecord, second_text),
                                    kListRequestTextLimit));
  // Leaves before any guest string exists, so there is nothing to release on this path.
  if (address.empty() || client == 0) return false;
  const WebRequestTaskRecord& t = At<WebRequestTaskRecord>(task);
  vdk::guest::StackLocal<strings::FrameworkString> url;
  collections::StringFromHostText(url.address(), address);
  vdk::guest::StackLocal<strings::Vector> headers;
  *headers = {};
  vdk::guest::StackLocal<strings::FrameworkString> line;
  collections::StringFromHostText(line.address(), kListRequestHeaderLine);
  // Once pushed, the line's characters belong to the vector and are freed with the header lines
  // below. Only a failed push leaves them to be destroyed here; doing it in both cases would free
  // them twice.
  if (!containers::ContainerVectorPushBack32(headers.address(), line->chars))
    strings::StringDestroy(line.address());
  // The request is prepared without being sent, which leaves room to change its redirect setting
  // before it is submitted.
  const uint32_t id =
      connections::PrepareHttpGetRequest(client, url.address(), headers.address(), t.reply_body);
  // The list host alone answers: a redirect ends the call with its status instead.
  if (const uint32_t request = serialisation::FindHttpRequest(client, id); request != 0)
    core_runtime::HttpTransferSetFollowLocation(request, 0);
  const bool started = connections::SubmitHttpRequestWithJob(client, RequestCallOf(task), id,
                                                             t.reply_record, owner_reference);
  // The header lines, their vector and the URL are kept until the submission has returned, then
  // released whether or not it was accepted.
  connections::ClearHttpHeaderLines(headers.address());
  containers::ContainerVectorRelease(headers.address());
  strings::StringDestroy(url.address());
  return started;
}

// Each run either finishes the task or arms another wait, never both, hence the returns after
// every outcome.
void HandleRequestReply(uint32_t task) {
  vdk::guest::Enter<"HandleRequestReply">();
  const WebRequestTaskRecord& t = At<WebRequestTaskRecord>(task);
  const uint32_t call = RequestCallOf(task);
  const uint32_t call_result = call + offsetof(foundation::CallContextRecord, result);
  const uint32_t state = t.request_call.state;
  if (state == kCallSucceeded) {
    // The call's state and its result are separate: a call that ended as succeeded may still carry
    // a failing result, and its reply is then not looked at.
    if (!foundation::ResultSucceeded(call_result)) return FinishWithCode(task, kWebRequestFailed);
    const uint32_t record = t.reply_record;
    if (record == 0 || !vdk::guest::Holds<vdk::be_u32>(record))
      return FinishWithCode(task, kWebRequestFailed);
    // The status is the first word of the reply record.
    const uint32_t status = At<vdk::be_u32>(record);
    uint32_t outcome = 0;
    // The body is parsed for status 200 alone, so the text of an error page never reaches the
    // target map.
    if (status == kStatusOk) {
      const auto [parsed, holds_data] = ParseBody(t);
      outcome = WebReplyOutcome(status, parsed, holds_data);
    } else {
      outcome = WebReplyOutcome(status, false, false);
    }
    // Success passes on the call's own result, not a fresh code of 0, so whatever else that result
    // carries is kept.
    if (outcome == 0) return FinishWith(task, call_result);
    return FinishWithCode(task, outcome);
  }
  if (state == kCallInProgress) {
    // Only a deadline strictly earlier than now has passed.
    if (!(t.deadline < strings::CurrentTime()))
      return core_runtime::AsyncOperationWaitDelay(task, kWebRequestPollMs);
    // With a deadline of 5000, a poll at 5000 waits again and one at 5001 ends here. The deadline
    // is looked at only when the step runs, so a timeout can be noticed about one poll late. The
    // call is still in progress at this point and is ended later, when DestroyRequestTask destroys
    // it.
    return FinishWithCode(task, kWebRequestTimedOut);
  }
  // Reached when the call is neither succeeded nor in progress, for instance when it failed or was
  // never started.
  FinishWithCode(task, kWebRequestFailed);
}

}  // namespace tavo::online::remote_calls
