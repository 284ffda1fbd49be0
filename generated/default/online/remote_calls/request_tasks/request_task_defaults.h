// The task makers the request tasks' issue functions (request_tasks.h) use unless a caller
// installs its own; every framework reset installs them again.
//
// The argument task is the client task (client_tasks/client_tasks.h) of the service facade's
// embedded client: its ten words are the client task's input, request text, word argument, text
// argument, result target, method kind, holders A to C and word target, so
// IssueTaskWithArguments(facade, caller, result, input, request text, word, text) runs the same
// task as StartResultMethodTask (a call of method 1 after the request provider's answer).
//
// The parameter and connect makers are left empty (the caller then ends Failed 0x8001000D): the
// parameter task's record and the title-server connect task's nine words have no task of the
// tree that takes them.
#pragma once

#include <cstdint>

namespace tavo::online::remote_calls {

// A new client task (FrameworkNew) for the caller's call id, with the facade `service`'s embedded
// client and the ten words as above; 0 for a service of 0 or no block.
uint32_t MakeArgumentTask(uint32_t call_id, uint32_t service, const uint32_t (&words)[10]);

// SetArgumentTaskMaker(MakeArgumentTask).
void InstallDefaultRequestTaskMakers();

}  // namespace tavo::online::remote_calls
