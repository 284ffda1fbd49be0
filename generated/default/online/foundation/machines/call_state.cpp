// Call state rules, names and the call record's accessors.
#include "online/foundation/machines/call_state.h"

#include <vdk/guest/guest.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/machines/machines_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Holds the state rules of an asynchronous call and reads or writes single fields of its record in
// guest memory. The rule functions take bare state numbers, so a requested state can be tested
// before anything is stored, while the accessors take the record's guest address and look the
// record up anew on every call. Nothing here writes the state word, so the rules bind only a
// caller that asks first. The flag updates are a plain read followed by a write, without a lock.
CallContextRecord& Call(uint32_t call) {
  return At<CallContextRecord>(call);
}

constexpr uint32_t State(CallState state) {
  return static_cast<uint32_t>(state);
}

constinit const FrameworkConstantText kIdleName{"Idle"};
constinit const FrameworkConstantText kInProgressName{"InProgress"};
constinit const FrameworkConstantText kSucceededName{"Succeeded"};
constinit const FrameworkConstantText kFailedName{"Failed"};
constinit const FrameworkConstantText kCancelledName{"Cancelled"};
constinit const FrameworkConstantText kUnknownCallStateName{"UnknownCallState"};

}  // namespace

bool IsCallStateTransitionAllowed(uint32_t from, uint32_t to) {
  switch (static_cast<CallState>(from)) {
    case CallState::kIdle:
      return to == State(CallState::kInProgress);
    case CallState::kInProgress:
      // A running call can only end: 1 to 3 is allowed, while 1 to 0 and 1 to 1 are refused.
      return IsCallStateEnded(to);
    case CallState::kSucceeded:
    case CallState::kFailed:
    case CallState::kCancelled:
      // An ended call has to pass through Idle before it can run again, and one outcome cannot
      // replace another: 2 to 0 is allowed, 2 to 1 and 2 to 3 are not.
      return to == State(CallState::kIdle);
  }
  return false;
}

bool IsCallStateEnded(uint32_t state) {
  return state == State(CallState::kSucceeded) || state == State(CallState::kFailed) ||
         state == State(CallState::kCancelled);
}

bool CallContextHasEnded(uint32_t call) {
  return IsCallStateEnded(Call(call).state);
}

uint32_t CallStateName(uint32_t state) {
  vdk::guest::Enter<"CallStateName">();
  switch (static_cast<CallState>(state)) {
    case CallState::kIdle:
      return kIdleName.Address();
    case CallState::kInProgress:
      return kInProgressName.Address();
    case CallState::kSucceeded:
      return kSucceededName.Address();
    case CallState::kFailed:
      return kFailedName.Address();
    case CallState::kCancelled:
      return kCancelledName.Address();
  }
  return kUnknownCallStateName.Address();
}

bool CallContextHasCallId(uint32_t call) {
  return Call(call).call_id != 0;
}

uint32_t CallContextGetCallId(uint32_t call) {
  return Call(call).call_id;
}

// Storing 0 makes CallContextHasCallId answer false again.
void CallContextSetCallId(uint32_t call, uint32_t id) {
  Call(call).call_id = id;
}

uint32_t CallContextGetConnection(uint32_t call) {
  return Call(call).connection;
}

uint32_t CallContextGetConnectionTag(uint32_t call) {
  return Call(call).connection_tag;
}

void CallContextBindConnection(uint32_t call, uint32_t connection, uint32_t tag) {
  CallContextRecord& record = Call(call);
  record.connection = connection;
  record.connection_tag = tag;
}

uint32_t CallContextSetFlags(uint32_t call, uint32_t bits) {
  CallContextRecord& record = Call(call);
  record.flags = record.flags | bits;
  return record.flags;
}

void CallContextClearFlags(uint32_t call, uint32_t bits) {
  CallContextRecord& record = Call(call);
  record.flags = record.flags & ~bits;
}

bool CallContextHasFlags(uint32_t call, uint32_t bits) {
  // Comparing with bits rather than with 0 demands the whole set: flags 0x1 tested for 0x3 give
  // 0x1, so the answer is false.
  return (Call(call).flags & bits) == bits;
}

bool CallContextIsStampedBefore(uint32_t call, uint64_t time) {
  const uint64_t stamp = Call(call).time_stamp;
  // The test for 0 keeps a record without a stamp from counting as earlier than every time. The
  // comparison is strict: a stamp of 500 is before 501 but not before 500.
  return stamp != 0 && stamp < time;
}

}  // namespace tavo::online::foundation
