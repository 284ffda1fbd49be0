// Web request tasks (remote_calls_web_request_records.h: WebRequestTaskRecord): the reply step,
// which waits for the task's HTTP call to end and turns the reply's status and body into the
// task's result. The task ends through its class's finishing operation (slot 14, called with the
// address of a FrameworkResult) exactly once; while the call runs and the deadline has not passed
// the step runs again after 100 ms. Outcomes:
//   0x800A0003  the call failed or was not in progress, status 404, or a status outside 200,
//               400 to 499 and 500 (and a task without a reply record);
//   0x800A0004  status 200 with a body that does not parse (or no body);
//   0x800A0005  status 200, parsed, but the target holds no data;
//   0x800A0006  status 400 to 499 other than 404;
//   0x800A0008  status 500;
//   0x8001000B  the deadline passed first (a deadline equal to the current time waits once more);
//   otherwise the call's own result (a success).
// Addresses are guest addresses.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kWebRequestFailed = 0x800A0003;
inline constexpr uint32_t kWebRequestUnreadable = 0x800A0004;
inline constexpr uint32_t kWebRequestEmpty = 0x800A0005;
inline constexpr uint32_t kWebRequestRefused = 0x800A0006;
inline constexpr uint32_t kWebRequestServerError = 0x800A0008;
inline constexpr uint32_t kWebRequestTimedOut = 0x8001000B;

// The task class's finishing operation: (task, FrameworkResult address).
inline constexpr uint32_t kWebRequestFinishSlot = 14;
// The reply step's poll while the call runs.
inline constexpr uint32_t kWebRequestPollMs = 100;

// The outcome of a call that ended Succeeded with `status`, given whether the body parsed and
// whether the target then holds data: the code above, or 0 for the call's own result.
uint32_t WebReplyOutcome(uint32_t status, bool parsed, bool holds_data);

// The reply step (above). The body is parsed into the target with ParseStringListReply.
void HandleRequestReply(uint32_t task);

}  // namespace tavo::online::remote_calls
