// Web request tasks (remote_calls_web_request_records.h: WebRequestTaskRecord): the reply step,
// which waits for the task's HTTP call to end and turns the reply's status and body into the
// task's result. The task ends through its class's finishing operation (slot 14, called with the
// address of a FrameworkResult) exactly once; while the call runs and the deadline has not passed
// the step runs again after 100 ms. Outcomes:
//   0x800A0003  the call failed or was not in progress, status 404, or a status outside 200,
//               400 to 499 and 500 (and a task without a reply record);
//   0x800A0004  status 200 with a body that does not parse (or no body);
//   0x800A0005  status 200, parsed, but the target map then holds no name;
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

// Starts the list request of the task: the address from its two texts (list_request_address.h;
// each text read up to kListRequestTextLimit bytes) with the one header line, a GET through
// `client` (an HTTP client of the framework) whose body goes to the task's reply body, not
// following redirects, submitted on the task's request call with the reply record as its
// response and `owner_reference` as its owner. False (nothing sent) while no list host is set
// or when the client refuses it; the call, when begun and refused, has ended Failed.
bool StartListRequest(uint32_t task, uint32_t client, uint32_t owner_reference);
inline constexpr uint32_t kListRequestTextLimit = 1024;

// The reply step (above). The body is read with ParseStringListReply: a whole answer replaces
// the target map's contents, any other leaves the map as it was.
void HandleRequestReply(uint32_t task);

}  // namespace tavo::online::remote_calls
