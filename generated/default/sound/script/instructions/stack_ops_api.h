// The argument stack of a run: the area a run hands to nested runs, built-ins and messages.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

namespace tavo::sound::script {

struct SoundScriptCursor;

// The argument area: stack base + argument base and the stack bytes from there to the stack's
// end, while the argument base is below the stack size; address 0 and size 0 otherwise (an
// argument base set past the stack top wraps and the area is absent).
struct ScriptArgumentArea {
  uint32_t address;
  uint32_t size;
};
ScriptArgumentArea GetScriptArgumentArea(vdk::GuestPtr<SoundScriptCursor> cursor);

// Ends the run because a push or a reservation of bytes does not fit the run's stack, or a pop
// of bytes takes more than the stack holds (logged once for the process).
void EndRunOnStackFault(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t bytes);

}  // namespace tavo::sound::script
