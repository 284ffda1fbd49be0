// Call completion: the common step by call id, the job and reply completions, and the two sweeps
// over the pending-call table.
#include "online/connections/calls/call_completion.h"

#include <vector>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/async/operation.h"
#include "online/core_runtime/numbers/byte_array.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

inline constexpr vdk::guest::Method<kReplyOwnerHandBackSlot, void(uint32_t, uint32_t)> kHandBack;

// The registered calls a sweep ends: each entry's id and context as the walk met them.
struct SweptCall {
  uint32_t call_id;
  uint32_t context;
};

// The sweeps' one walk. The entries that `matches` picks are taken under the master lock in one
// bounded walk (the tree's count, the loop guard); each is then ended under its own hold of the
// lock, once its id still names the same context and it still matches. Ending a call unregisters
// it and its callbacks may end or destroy others, so the walk never stands on a node across a
// change.
template <typename Matches>
void FailMatchingCalls(uint32_t table, uint32_t code, Matches&& matches) {
  if (table == 0 || !vdk::guest::Holds<serialisation::PendingCallTableRecord>(table)) return;
  const uint32_t calls = table + offsetof(serialisation::PendingCallTableRecord, calls);
  std::vector<SweptCall> swept;
  {
    const MasterLockScope lock;
    strings::ForEachInTree(calls, [&](uint32_t node) {
      // The walk vouches for the node's links and key only: an entry that does not lie whole in
      // guest memory names no call.
      const uint32_t element = strings::TreeElement(node);
      if (!vdk::guest::Holds<serialisation::PendingCallEntry>(element)) return;
      const auto& entry = At<serialisation::PendingCallEntry>(element);
      const uint32_t context = entry.context;
      if (vdk::guest::Holds<CallContextRecord>(context) && matches(At<CallContextRecord>(context)))
        swept.push_back({entry.call_id, context});
    });
  }
  vdk::guest::StackLocal<foundation::FrameworkResult> result;
  foundation::StoreResult(result.address(), code, foundation::kResultLineCode);
  for (const SweptCall& call : swept) {
    const MasterLockScope lock;
    if (serialisation::LookUpPendingCall(table, call.call_id) != call.context) continue;
    if (!matches(At<CallContextRecord>(call.context))) continue;
    SetCallContextState(call.context, static_cast<uint32_t>(CallState::kFailed), result.address(),
                        true);
  }
}

bool InProgress(const CallContextRecord& context) {
  return context.state == static_cast<uint32_t>(CallState::kInProgress);
}

}  // namespace

bool SetPendingCallState(uint32_t call_id, uint32_t state, uint32_t result) {
  vdk::guest::Enter<"SetPendingCallState">();
  const MasterLockScope lock;
  const uint32_t call =
      serialisation::LookUpPendingCall(remote_calls::GetPendingCallTable(), call_id);
  if (call == 0 || !vdk::guest::Holds<CallContextRecord>(call)) return false;
  SetCallContextState(call, state, result, true);
  return true;
}

bool CompletePendingCall(uint32_t call_id, uint32_t result) {
  vdk::guest::Enter<"CompletePendingCall">();
  const bool succeeded = foundation::ResultSucceeded(result);
  return SetPendingCallState(
      call_id, static_cast<uint32_t>(succeeded ? CallState::kSucceeded : CallState::kFailed),
      result);
}

void HandReplyToOwner(uint32_t record) {
  vdk::guest::Enter<"HandReplyToOwner">();
  if (!vdk::guest::Holds<ReplyRecord>(record)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "reply {:#x} is not in guest memory", record);
    return;
  }
  const uint32_t owner = At<ReplyRecord>(record).owner;
  // The owner and the slot of its class the hand-back calls must both be in guest memory.
  const uint32_t table = vdk::guest::HoldsBytes(owner, 4) ? At<vdk::be_u32>(owner) : 0u;
  if (table == 0 || !vdk::guest::HoldsBytes(table + 4 * kReplyOwnerHandBackSlot, 4)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "reply {:#x} has no owner to hand it to", record);
    return;
  }
  kHandBack(owner, record);
}

void CompleteJobCall(uint32_t job, uint32_t result) {
  vdk::guest::Enter<"CompleteJobCall">();
  CompletePendingCall(At<PollingJobRecord>(job).call_id, result);
  core_runtime::AsyncOperationFinish(job);
}

void CompleteReplyCall(uint32_t record, uint32_t result, uint32_t id_pointer) {
  vdk::guest::Enter(kCompleteReplyCallEntry);
  const MasterLockScope lock;
  // An id word outside guest memory names no call; the record still goes back.
  if (vdk::guest::Holds<vdk::be_u32>(id_pointer)) {
    CompletePendingCall(At<vdk::be_u32>(id_pointer), result);
  }
  HandReplyToOwner(record);
}
VDK_GUEST_FUNCTION(kCompleteReplyCallEntry, CompleteReplyCall);

void CompleteCallFromReply(uint32_t operation, uint32_t holder) {
  vdk::guest::Enter<"CompleteCallFromReply">();
  {
    const MasterLockScope lock;
    const ReplyOperationRecord& record = At<ReplyOperationRecord>(operation);
    const uint32_t call =
        serialisation::LookUpPendingCall(remote_calls::GetPendingCallTable(), record.call_id);
    if (call != 0 && vdk::guest::Holds<CallContextRecord>(call)) {
      const uint32_t output = record.output;
      bool copied = false;
      if (vdk::guest::Holds<core_runtime::ByteArrayRecord>(output) &&
          vdk::guest::Holds<core_runtime::ByteArrayRecord>(holder)) {
        const auto& payload = At<core_runtime::ByteArrayRecord>(holder);
        copied = core_runtime::ByteArrayAssign(output, payload.first,
                                               core_runtime::ByteArrayLength(payload));
      }
      vdk::guest::StackLocal<foundation::FrameworkResult> result;
      foundation::StoreResult(result.address(),
                              copied ? foundation::kResultSuccess : foundation::kResultFailure,
                              foundation::kResultLineCode);
      if (!copied) {
        VDK_LOG_WARN(foundation::OnlineLog(), "call {:#x}: its reply could not be kept", call);
      }
      SetCallContextState(
          call, static_cast<uint32_t>(copied ? CallState::kSucceeded : CallState::kFailed),
          result.address(), true);
    }
  }
  core_runtime::AsyncOperationFinish(operation);
}

void ExpireTimedOutCalls(uint32_t table) {
  vdk::guest::Enter<"ExpireTimedOutCalls">();
  const uint64_t now = strings::CurrentTime();
  FailMatchingCalls(table, kResultCallTimedOut, [now](const CallContextRecord& context) {
    const uint64_t deadline = context.time_stamp;
    return InProgress(context) && deadline != 0 && now > deadline;
  });
}

void FailCallsOnConnection(uint32_t table, uint32_t connection, uint32_t second_binding) {
  vdk::guest::Enter<"FailCallsOnConnection">();
  FailMatchingCalls(table, kResultConnectionGone, [=](const CallContextRecord& context) {
    if (!InProgress(context)) return false;
    // A null connection names no connection: only the binding is compared then (calls not sent
    // on a connection are not failed because the caller gave none).
    return (connection != 0 && context.connection == connection) ||
           (second_binding != 0 && context.connection_tag == second_binding);
  });
}

}  // namespace tavo::online::connections
