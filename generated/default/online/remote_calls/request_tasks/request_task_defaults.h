// The task makers the request tasks' issue functions (request_tasks.h) use unless a caller
// installs its own; every framework reset installs them again.
//
// The argument task is the client task (client_tasks/client_tasks.h) of the service facade's
// embedded client: its ten words are the client task's input, request text, word argument, text
// argument, result target, method kind, holders A to C and word target, so
// IssueTaskWithArguments(facade, caller, result, input, request text, word, text) runs the same
// task as StartResultMethodTask (a call of method 1 after the request provider's answer).
//
// The owner-settle task's steps (OwnerSettleSteps): the settle continues with OwnerSettleStep
// itself once the first slot's task is stopped (it looks at the slots again on the next pass),
// and the session start is StartHeldSessionStep: nothing else is left to start, so the holder's
// caller (BeginSessionCall's) ends as the holder's session stands. Without these the settle task
// finished with that caller still in progress and nothing left to end it. The first slot's task
// is stopped by the built-in stop (taken out of the scheduler and finished).
//
// The connect task is the title-server connect task (title_servers/title_server_connect_task.h).
//
// The parameter maker and the session retry services are left empty (the caller then ends
// Failed 0x8001000D; a failure is reported at once): the parameter task's record and the session
// sub-task have no task of the tree that takes them.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// A new client task (FrameworkNew) for the caller's call id, with the facade `service`'s embedded
// client and the ten words as above; 0 for a service of 0 or no block.
uint32_t MakeArgumentTask(uint32_t call_id, uint32_t service, const uint32_t (&words)[10]);

// The session-start step of an owner-settle task (OwnerSettleTaskRecord): the caller pending
// under the task's call id ends Succeeded {0x00010001} when the holder holds a session, Failed
// {0x80010004} (the session went away) when it holds none or the holder is not there; then the
// task is finished. A caller gone is left alone.
void StartHeldSessionStep(uint32_t task);

// SetArgumentTaskMaker(MakeArgumentTask), SetOwnerSettleSteps({OwnerSettleStep,
// StartHeldSessionStep, the built-in stop}) and SetConnectTaskMaker(MakeTitleServerConnectTask).
void InstallDefaultRequestTaskMakers();

}  // namespace tavo::online::remote_calls
