// The completion of the session-bound tasks (SessionTaskRecordFirst / SessionTaskRecordSecond):
// a failure while the holder (SessionHolderRecord) has a session is not reported before the
// holder's session sub-task has run once more; the task waits on its retry context and the
// family's retry method re-evaluates the stored final result when the sub-task has ended. A
// success gives the caller the holder's session through its out slot (no reference added). The
// caller's result slot, when set, receives the final result either way. A caller that has gone
// gets nothing; the task is finished all the same.
//
// The session sub-task, the session handler, the refresh and the families' next steps belong to
// the session family; they are installable (SessionRetryServices). Without a sub-task starter a
// failure is reported at once.
#pragma once

#include <cstdint>
#include <functional>

namespace tavo::online::remote_calls {

inline constexpr uint32_t kSessionGoneCode = 0x80010004;
// The most session sub-task runs one task asks for (counted in a word of the family's own, +100
// in the first and +96 in the second, never the owner word; 0 at construction); the failure is
// reported once they are spent.
inline constexpr uint32_t kMostSessionRetries = 8;

struct SessionRetryServices {
  // (holder, retry context, session) -> started: false while the retry slot runs a sub-task, or
  // when the retry context cannot begin.
  std::function<bool(uint32_t holder, uint32_t retry_context, uint32_t session)> start_subtask;
  // (holder) -> the session handler (SessionHandlerRecord), or 0.
  std::function<uint32_t(uint32_t holder)> session_handler;
  // (the sub-record's word or 0, the session record).
  std::function<void(uint32_t word, uint32_t session)> refresh_session;
  // Code addresses of the families' next steps after a good reply (0: the task is finished with
  // the reply's result instead).
  uint32_t first_next_step = 0;
  uint32_t second_next_step = 0;
};
SessionRetryServices SetSessionRetryServices(SessionRetryServices services);

// The first family's completion with `result` (a FrameworkResult's guest address, read at once).
void CompleteWithSessionRetry(uint32_t task, uint32_t result);
// The second family's.
void CompleteWithSessionRetryB(uint32_t task, uint32_t result);
// The retry methods: the family's completion again with the stored final result.
void RetryMethodFirstFamily(uint32_t task);
void RetryMethodSecondFamily(uint32_t task);
// The reply checks: an aborted task completes with 0x80010004; a Succeeded request call with a
// successful reply result refreshes the session (the handler's marker into the session's first
// marker) and arms the family's next step; anything else completes with the reply's result.
void CheckSessionReplyStep(uint32_t task);
void CheckSessionReplyStepB(uint32_t task);

}  // namespace tavo::online::remote_calls
