// Small set-up operations of the script machinery: the cursor's name scopes and the result slots
// a handler makes for one call.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

namespace tavo::sound::script {

struct SoundScriptCursor;
struct ResultSlot;

// Stores the cursor's first and second name scope.
void SetCursorNameScopes(vdk::GuestPtr<SoundScriptCursor> cursor, uint32_t first_scope,
                         uint32_t second_scope);
// A result slot of the cursor for a plain place: kind 0, the cursor, place 0; the parameter
// field is left as it is. (also: its seven identical copies)
void ResultSlotConstruct(ResultSlot& slot, vdk::GuestPtr<SoundScriptCursor> cursor);
// Kind 0 and the cursor only.
void ResultSlotConstructShort(ResultSlot& slot, vdk::GuestPtr<SoundScriptCursor> cursor);

}  // namespace tavo::sound::script
