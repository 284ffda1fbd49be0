// The service client's ticket request operation.
#include "online/remote_calls/ticket_request_operation.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <set>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/call_handlers/calls/call_handlers_connection_records.h"
#include "online/call_handlers/tickets/call_handlers_ticket_records.h"
#include "online/call_handlers/client/client_task_methods.h"
#include "online/call_handlers/client/service_client_methods.h"
#include "online/call_handlers/tickets/ticket_request_steps.h"
#include "online/client_proxies/sealing/sealed_ticket.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/async_methods.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/machines/machines_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/service_client.h"
#include "online/remote_calls/ticket_source.h"
#include "online/serialisation/streams/bit_stream.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using Operation = call_handlers::TicketRequestOperationRecord;
namespace ch = call_handlers;

constexpr uint32_t kSuccess = 0x00010001;
constexpr uint32_t kDefaultFailure = 0x80010001;
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t object, uint32_t flags)> kDeleteObject;

// Slot 10, the operation's notice: nothing to do for this class.
void TicketRequestNotice(uint32_t op, uint32_t first, uint32_t second) {
  vdk::guest::Enter(ch::kTicketRequestNoticeEntry);
  (void)op;
  (void)first;
  (void)second;
}
VDK_GUEST_FUNCTION(ch::kTicketRequestNoticeEntry, TicketRequestNotice);

constexpr auto kSlots = [] {
  std::array<uint32_t, ch::kNotifySlot + 1> slots{};
  const auto base =
      core_runtime::AsyncOperationSlots(ch::kStepTicketRequestOperationEntry.kAddress,
                                        ch::kDeleteTicketRequestOperationEntry.kAddress);
  for (size_t i = 0; i < base.size(); ++i)
    slots[i] = base[i];
  slots[ch::kNotifySlot] = ch::kTicketRequestNoticeEntry.kAddress;
  return slots;
}();
constinit const foundation::FrameworkClass kClass{"TicketRequestOperation", kSlots};

std::atomic<TicketSource*> g_source{nullptr};

// The operations whose exchange is pending. A completion for any other address (an operation
// torn down, or one that never asked) is ignored: a source that answers late never reaches
// freed memory.
std::mutex g_exchanging_mutex;
std::set<uint32_t> g_exchanging;
void MarkExchanging(uint32_t op) {
  const std::lock_guard lock(g_exchanging_mutex);
  g_exchanging.insert(op);
}
// True when the operation's exchange was pending (it is not any more).
bool EndExchanging(uint32_t op) {
  const std::lock_guard lock(g_exchanging_mutex);
  return g_exchanging.erase(op) != 0;
}

// A pending exchange given up (the operation torn down, or its deadline passed): the source is
// told once, and a completion it still makes is ignored.
void AbandonExchange(uint32_t op) {
  if (!EndExchanging(op)) return;
  At<Operation>(op).exchanging = 0;
  if (TicketSource* source = g_source.load(); source != nullptr) source->Abandon(op);
}

void ForgetSource() {
  g_source.store(nullptr);
  const std::lock_guard lock(g_exchanging_mutex);
  g_exchanging.clear();
}
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetSource);

uint32_t Field(uint32_t op, size_t offset) {
  return op + static_cast<uint32_t>(offset);
}

// A stream word's stream: its buffer wiped (it held ticket bytes), released, the stream freed.
void FreeStream(uint32_t word) {
  const uint32_t stream = At<vdk::be_u32>(word);
  if (stream == 0) return;
  At<vdk::be_u32>(word) = 0;
  client_proxies::WipeAndReleaseStreamBuffer(stream);
  core_runtime::FrameworkDelete(stream);
}

// The operation's result stored as `code`, then the operation finished (its callback).
void FinishWith(uint32_t op, uint32_t code) {
  foundation::StoreResult(Field(op, offsetof(Operation, result)), code);
  ch::FinishTicketRequest(op);
}

// Waits for a pending answer: its completion resumes the operation. With a deadline the wait is
// looked at every retry interval, so a server that never answers cannot hold the login forever.
void WaitForAnswer(uint32_t op) {
  if (At<Operation>(op).deadline == 0) {
    core_runtime::AsyncOperationWaitCompletion(op);
  } else {
    core_runtime::AsyncOperationWaitDelay(op, kTicketRequestRetryMs);
  }
}

// Step 3: the request written and handed to the server.
void SendRequest(uint32_t op) {
  if (!ch::BeginTicketRequestMessage(op)) {
    // Nothing to send. A request that could not be sealed is finished there; one without storage
    // for its stream ends here with the default failure, rather than asking again every pass.
    if (At<Operation>(op).step != 5) FinishWith(op, kDefaultFailure);
    return;
  }
  TicketSource* source = g_source.load();
  const uint32_t answer = core_runtime::FrameworkNew(sizeof(foundation::BitStreamRecord),
                                                     core_runtime::kNoSourceFile, 0);
  if (source == nullptr || answer == 0) {
    if (answer != 0) core_runtime::FrameworkDelete(answer);
    FinishWith(op, kTicketRequestNotDelivered);
    return;
  }
  serialisation::BitStreamInit(answer);
  FreeStream(Field(op, offsetof(Operation, answer_stream)));
  At<Operation>(op).answer_stream = answer;
  At<Operation>(op).step = 4;
  const uint32_t request = At<Operation>(op).request_stream;
  At<Operation>(op).exchanging = 1;
  MarkExchanging(op);
  const TicketSource::Outcome outcome =
      source->Exchange(op, At<vdk::be_u32>(request + 4), At<vdk::be_u32>(answer + 4));
  if (outcome == TicketSource::Outcome::kPending) {
    WaitForAnswer(op);
    return;
  }
  CompleteTicketExchange(op, outcome == TicketSource::Outcome::kAnswered);
}

}  // namespace

void InstallTicketSource(TicketSource* source) {
  g_source.store(source);
}
TicketSource* InstalledTicketSource() {
  return g_source.load();
}

uint32_t TicketRequestOperationTable() {
  return kClass.Table();
}

uint32_t ConstructTicketRequestOperation(uint32_t op, uint32_t client, uint32_t context,
                                         uint32_t ticket, int32_t timeout_ms, uint32_t login_call) {
  vdk::guest::Enter<"ConstructTicketRequestOperation">();
  core_runtime::AsyncOperationInit(op, 0);
  Operation& record = At<Operation>(op);
  record.base.table = TicketRequestOperationTable();
  record.step = 0;
  record.request_stream = 0;
  record.ticket = ticket;
  record.first_prerequisite = 0;
  record.second_prerequisite = 0;
  record.answer_stream = 0;
  record.nonce = 0;
  foundation::StoreResult(Field(op, offsetof(Operation, result)), kSuccess);
  record.pending = 0;
  record.context = context;
  if (context != 0) foundation::RefCountedAddRef(context);
  record.address_entries.head = 0;  // no targets are resolved: the context carries them
  record.address_entries.size = 0;
  foundation::StoreResult(Field(op, offsetof(Operation, last_call_result)), kDefaultFailure);
  record.deadline = strings::MakeDeadlineValue(timeout_ms);
  record.auxiliary = 0;
  record.attached = 0;
  record.transports[0] = 0;
  record.transports[1] = 0;
  record.closed = 0;
  record.exchanging = 0;
  record.client = client;
  record.login_call = login_call;
  record.base.callback = ch::kOnTicketRequestFinishedEntry.kAddress;
  record.base.callback_context = client;
  return op;
}

void DestroyTicketRequestOperation(uint32_t op) {
  vdk::guest::Enter<"DestroyTicketRequestOperation">();
  Operation& record = At<Operation>(op);
  AbandonExchange(op);
  ch::CloseTicketRequest(op);
  FreeStream(Field(op, offsetof(Operation, request_stream)));
  FreeStream(Field(op, offsetof(Operation, answer_stream)));
  if (const uint32_t pending = record.pending; pending != 0) {
    record.pending = 0;
    foundation::RefCountedReleaseCall(pending);
  }
  if (const uint32_t ticket = record.ticket; ticket != 0) {
    record.ticket = 0;
    foundation::RefCountedReleaseCall(ticket);  // the ticket's value is wiped as it goes
  }
  if (const uint32_t context = record.context; context != 0) {
    record.context = 0;
    foundation::RefCountedRelease(context);
  }
  if (const uint32_t auxiliary = record.auxiliary; auxiliary != 0) {
    record.auxiliary = 0;
    kDeleteObject(auxiliary, 1);
  }
  record.login_call = 0;
  foundation::RefCountedDestroy(op);
}

uint32_t DeleteTicketRequestOperation(uint32_t op, uint32_t flags) {
  vdk::guest::Enter(ch::kDeleteTicketRequestOperationEntry);
  DestroyTicketRequestOperation(op);
  if ((flags & 1) != 0) core_runtime::FrameworkDelete(op);
  return op;
}
VDK_GUEST_FUNCTION(ch::kDeleteTicketRequestOperationEntry, DeleteTicketRequestOperation);

uint32_t StepTicketRequestOperation(uint32_t op) {
  vdk::guest::Enter(ch::kStepTicketRequestOperationEntry);
  Operation& record = At<Operation>(op);
  switch (static_cast<uint32_t>(record.step)) {
    case 0:
      record.step = 2;
      core_runtime::AsyncOperationMarkReady(op);
      break;
    case 1:
      if (record.deadline != 0 && ch::IsDeadlinePassed(op)) {
        FinishWith(op, kTicketRequestDeadlinePassed);
        break;
      }
      record.first_prerequisite = g_source.load() != nullptr ? 1u : 0u;
      record.second_prerequisite =
          record.context == 0
              ? 0u
              : static_cast<uint32_t>(At<ch::ConnectionContextRecord>(record.context).principal);
      record.step = 2;
      core_runtime::AsyncOperationWaitDelay(op, kTicketRequestRetryMs);
      break;
    case 2:
      if (ch::TicketRequestReady(op)) {
        record.step = 3;
        core_runtime::AsyncOperationMarkReady(op);
      } else {
        record.step = 1;
        core_runtime::AsyncOperationMarkReady(op);
      }
      break;
    case 3:
      SendRequest(op);
      break;
    case 4:
      if (record.exchanging != 0) {  // the answer is still to come
        if (record.deadline != 0 && ch::IsDeadlinePassed(op)) {
          AbandonExchange(op);  // the source must not answer a request that gave up
          FinishWith(op, kTicketRequestDeadlinePassed);
          break;
        }
        WaitForAnswer(op);
        break;
      }
      ch::FinishTicketRequest(op);
      break;
    default:
      break;
  }
  return 0;
}
VDK_GUEST_FUNCTION(ch::kStepTicketRequestOperationEntry, StepTicketRequestOperation);

void OnOperationCallCompleted(uint32_t op, uint32_t result) {
  vdk::guest::Enter<"OnOperationCallCompleted">();
  Operation& record = At<Operation>(op);
  record.last_call_result = At<foundation::FrameworkResult>(result);
  if (!foundation::ResultSucceeded(result)) record.result = At<foundation::FrameworkResult>(result);
  if (record.step >= 5) return;  // already over
  record.step = 4;
  core_runtime::AsyncOperationMarkReady(op);
}

void CompleteTicketExchange(uint32_t op, bool delivered) {
  vdk::guest::Enter<"CompleteTicketExchange">();
  if (!EndExchanging(op)) return;
  At<Operation>(op).exchanging = 0;
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), delivered ? kSuccess : kTicketRequestNotDelivered);
  OnOperationCallCompleted(op, result.address());
}

void OnTicketRequestFinished(uint32_t op, uint32_t context_word) {
  vdk::guest::Enter(ch::kOnTicketRequestFinishedEntry);
  (void)context_word;
  Operation& record = At<Operation>(op);
  const uint32_t call = record.login_call;
  record.login_call = 0;
  const uint32_t result = Field(op, offsetof(Operation, result));
  const bool succeeded = foundation::ResultSucceeded(result);
  EndServiceClientLogin(record.client, succeeded);
  if (call == 0 || At<foundation::CallContextRecord>(call).state !=
                       static_cast<uint32_t>(foundation::CallState::kInProgress))
    return;
  if (succeeded) {
    connections::MarkCallSucceeded(call, result);
  } else {
    connections::MarkCallFailed(call, result);
  }
}
VDK_GUEST_FUNCTION(ch::kOnTicketRequestFinishedEntry, OnTicketRequestFinished);

}  // namespace tavo::online::remote_calls
