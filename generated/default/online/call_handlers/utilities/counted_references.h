// Counted references: a 32-bit guest word that holds 0 or a counted object (atomic_words.h) and
// owns exactly one of that object's references. Threads hand such words to each other without a
// framework lock: every change of the word and of a count is one atomic step.
//
// Taking a reference out of a word (AcquireCountedRef) reads the object's count after reading the
// word; so that the object cannot lose its last reference (and its storage) in between, the words'
// changes of holder (Init, Assign, Exchange) and the acquisition's read-and-count run under one
// process-wide host mutex, a leaf of every lock order. The word's own reference keeps the object
// alive while the mutex is held; releases (and self-destruction) run after it is left.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

// The word holds `object` (0 included) with one new reference; the value it held before is not
// released (the word is taken as uninitialised). Returns the word.
uint32_t InitCountedRef(uint32_t ref, uint32_t object);
// The object the word holds with one more reference, which the caller owns; 0 for an empty word.
uint32_t AcquireCountedRef(uint32_t ref);
// The destination holds the source's object (a reference of its own); the object it held before
// loses the destination's reference. Two words holding the same object (a word and itself among
// them) change nothing. Returns the destination.
uint32_t AssignCountedRef(uint32_t destination, uint32_t source);
// The word emptied and the object it held released.
void ExchangeCountedRef(uint32_t ref);

}  // namespace tavo::online::call_handlers
