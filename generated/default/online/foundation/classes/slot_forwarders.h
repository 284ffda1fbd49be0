// Members of the framework's objects that pass a call on to a method slot: of an owned object,
// of the owner, of sub-objects, of the object itself.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// When the owned-object word (+4) is set, that object's slot 0 with flag 1; the word is kept.
// Always true.
bool DeleteOwnedObject(uint32_t object);
// Only on the first call (the done byte, +4, set first): when slot 1 of the first sub-object
// (+8) answers true, its slot 19 with 0; then slot 10 of the second sub-object (+12) when there
// is one.
void CloseOnce(uint32_t object);
// The object its first word points to: slot 5, 8 or 9 (no argument); the object in its seventh
// word (+24): AddRef or Release. Results passed through.
uint32_t ForwardToOwnerSlot5(uint32_t object);
uint32_t ForwardToOwnerSlot8(uint32_t object);
uint32_t ForwardToOwnerSlot9(uint32_t object);
uint32_t ForwardAddRef(uint32_t object);
void ForwardRelease(uint32_t object);
// The record the word at `record_pointer` holds: target (+4) and value (+8). While the object's
// lifecycle state is Running, the target's slot 7 with the value; then in every state its slot 6
// with the value.
void RunWhenRunning(uint32_t object, uint32_t record_pointer);
// The object's own slot 13 / slot 23 (filling `out`).
uint32_t CallSlot13(uint32_t object);
void GetBySlot23(uint32_t out, uint32_t object);

}  // namespace tavo::online::foundation
