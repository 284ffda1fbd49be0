// The cursor's name scopes and the construction of result slots.
#include <vdk/guest/guest.h>

#include "sound/script/cursor/cursor_records.h"
#include "sound/script/cursor/cursor_setup_api.h"
#include "sound/script/cursor/result_slots_api.h"

namespace tavo::sound::script {

// A scope of 0 is allowed: lookups through it give 0, and the binders refuse a named argument.
void SetCursorNameScopes(CursorPtr cursor, uint32_t first_scope, uint32_t second_scope) {
  vdk::guest::Enter<"SetCursorNameScopes">();
  cursor->first_scope = first_scope;
  cursor->second_scope = second_scope;
}

// Must run before any binder, which reaches the run's arguments through slot.cursor.
void ResultSlotConstruct(ResultSlot& slot, CursorPtr cursor) {
  vdk::guest::Enter<"ResultSlotConstruct">();
  slot.kind = kResultToPlace;
  slot.cursor = cursor;
  // A binder that passes over a reference of another kind leaves the slot unchanged, so place
  // still reads 0.
  slot.place = 0;
}

// place keeps its earlier content until a binder writes it.
void ResultSlotConstructShort(ResultSlot& slot, CursorPtr cursor) {
  vdk::guest::Enter<"ResultSlotConstructShort">();
  slot.kind = kResultToPlace;
  slot.cursor = cursor;
}

}  // namespace tavo::sound::script
