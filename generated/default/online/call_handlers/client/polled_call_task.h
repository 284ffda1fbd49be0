// The polled call task (call_handlers_client_records.h: PolledCallTaskFields): the base of the
// timed client tasks whose work is split into steps the framework runs one at a time. Each step is
// a step record {routine, 0, descriptor, 0} armed on the timed operation (its start time now); the
// class's step slot runs the armed routine with the task, and a routine calls one of the task's
// own operations (slots 10 and 11: the first and the second step). Scheduling the next step is
// the operation's business. The derived tasks add their fields and their teardown; a polled
// request's step (StepPolledRequest) is here. Addresses are guest addresses; texts are the
// addresses of FrameworkString words.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The step records' descriptors (their third word), one per step.
inline constexpr uint32_t kPolledFirstStepDescriptor = 1;
inline constexpr uint32_t kPolledSecondStepDescriptor = 2;
// The owner word of the timed operation part, and its trailing word after construction.
inline constexpr uint32_t kPolledTaskOwner = 2;
inline constexpr uint32_t kPolledTaskFinalWord = 4;
// The delay of a polled request waiting in its first state.
inline constexpr uint32_t kPolledRequestDelayMs = 100;

// The base class: the timed operation's slots with the armed-step runner in slot 3 and the base's
// deleting destructor in slot 0; slots 10 and 11 empty (the derived classes give them).
uint32_t PolledCallTaskTable();

// The task built in place: the timed operation part (owner 2), the class, copies of the first
// and the second text, the call (a call context), the handle (value 0), the text builder (empty),
// the two words, the auxiliary record (0 when it cannot be had), the deadline MakeDeadline(the
// framework's global time-out cell: -1 gives 0, none), the trailing word 4 and the first step
// armed. Returns the task.
uint32_t ConstructPolledCallTask(uint32_t task, uint32_t first_word, uint32_t second_word,
                                 uint32_t second_text, uint32_t first_text);
// The same with the time-out given (signed milliseconds, -1 none).
uint32_t ConstructPolledCallTaskWithTimeout(uint32_t task, uint32_t first_word,
                                            uint32_t second_word, uint32_t second_text,
                                            uint32_t first_text, int32_t timeout_ms);
// The base's teardown: the auxiliary record freed, the text builder, the call and both texts
// destroyed, the reference-counted base part reset.
void DestroyPolledCallTask(uint32_t task);
uint32_t DeletePolledCallTask(uint32_t task, uint32_t flags);

// The step slot: the armed routine (the step record's first word) called with the task; a
// routine that left the task running yields it to the scheduler's next pass; with none armed
// the task finishes. Returns 0.
uint32_t RunPolledTaskStep(uint32_t task);
// The step routines: the task's first (slot 10) or second (slot 11) own operation.
void CallFirstStep(uint32_t task);
void CallSecondStep(uint32_t task);
// Arms {CallSecondStep, 0, second descriptor, 0}.
void ScheduleSecondStep(uint32_t task);
// The first text becomes the dotted form of the address the derived task's address record names
// (its third word, most significant byte first), followed by " on " and the framework's name;
// then the second step is armed.
void NameTaskByAddress(uint32_t task);

// A polled request's step (PolledRequestTaskFields), by its request state: 1 waits 100 ms
// (state 1 with that delay); 2 arms the second step (start time now); any other calls the task's
// request operation (slot 14) with the address of a copy of its three request words.
void StepPolledRequest(uint32_t task);

}  // namespace tavo::online::call_handlers
