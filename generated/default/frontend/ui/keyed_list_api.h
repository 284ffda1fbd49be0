// The keyed value list's reset (the list itself, its add and find, belong to the object layer:
// engine/objects, kPushPairRecord and kFindKeyedListValue).
#pragma once

#include <cstdint>

namespace tavo::frontend::ui {

// Empties the keyed value list: every entry reached from the head is freed to the engine
// allocator (first channel) and the head becomes 0. The walk stops at an entry outside guest
// memory or one met before (a list that loops), so that no entry is freed twice.
void ClearKeyedValueList();

}  // namespace tavo::frontend::ui
