// The web request task's class: the request task the session's refresh and the list request run
// as (web_request_records.h: WebRequestTaskRecord). Its slots: 0 the deleting destructor, 1 and 2
// the counted base's, 3 the step runner (the armed step, request_tasks.h RunRequestTaskStep), 14
// the finish (FinishRequestTask, what the reply step ends the task with). Its maker (the client
// task family's CreateRequestTask) builds the base part, sets the class, clears the result
// object, constructs the task's call, stores the flag byte and arms the first step.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/remote_calls/request_tasks/request_tasks.h"

namespace tavo::online::remote_calls {

inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(20), uint32_t(uint32_t, uint32_t)>
    kDeleteWebRequestTaskEntry;
inline constexpr vdk::guest::Entry<kRequestTaskMethods.Address(21), void(uint32_t, uint32_t)>
    kFinishRequestTaskEntry;
inline constexpr uint32_t kWebRequestTaskSlotCount = 15;

uint32_t WebRequestTaskTable();

// The base part: the timed operation (its final word 4), the caller's call id, no owner, copies of
// the FrameworkStrings at `first_text` and `second_text` (either may be 0: an empty string), the
// reply target `target`, no body, record, deadline or result object, the flag byte 0. The task's
// call is not touched. Returns the task.
uint32_t ConstructRequestTaskBase(uint32_t task, uint32_t call_id, uint32_t target,
                                  uint32_t first_text, uint32_t second_text);
// The base part's teardown: the two texts destroyed.
void DestroyRequestTaskBase(uint32_t task);

// The caller (by the task's call id, when still pending) Succeeded or Failed by the result's
// code with it; then the task finished.
void CompleteRequestTaskCaller(uint32_t task, uint32_t result);
// CompleteRequestTaskCaller, then the result object's reference given back (the word 0).
void FinishRequestTask(uint32_t task, uint32_t result);
// The parts the first step made, each given back and its word cleared: the HTTP client in the
// owner word (through its slot 0; only the maker's tasks keep their own client there), the body
// sink and the response with its header lines. Words of 0 are passed over.
void ReleaseWebRequestParts(uint32_t task);
// The class back, the task's call destroyed (cancelled when pending), the parts the first step
// made given back (ReleaseWebRequestParts), the result object taken out and released, the base
// part destroyed. Slot 0 frees the block with bit 0 of its flags.
void DestroyRequestTask(uint32_t task);

}  // namespace tavo::online::remote_calls
