// The threading layer's two blocking primitives under the message layer's names: they are the
// thread objects' (shared_objects/threads/framework_threads.h), where the thread class lives.
#pragma once

#include "online/shared_objects/threads/framework_threads.h"

namespace tavo::online::serialisation {

// Waits (bounded: a time-out of 0xFFFFFFFF waits at most the join limit) for a framework
// thread to end and closes its handle.
inline constexpr auto JoinThread = &shared_objects::JoinThread;
// Waits for any event of a slot event table and answers the signalled slot's entry.
inline constexpr auto WaitForAnyEvent = &shared_objects::WaitForAnyEvent;
// The event object's wait of the threading layer is the same function.
inline constexpr auto EventObjectWait = &shared_objects::WaitForAnyEvent;

}  // namespace tavo::online::serialisation
