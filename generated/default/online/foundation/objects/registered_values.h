// Registered values (named entries of the framework's named registry that can be changed until
// frozen) and the foundation's other guarded setters: a word filled only when empty or emptied
// only when full, option setters that pick their field by a kind number, and an interval with a
// lower bound. Refusals answer false and store nothing.
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// word 1, word 2, name (a FrameworkString word), value; frozen = 0.
void RegisteredValueInit(uint32_t entry, uint32_t word1, uint32_t word2, uint32_t name,
                         uint32_t value);
// False (nothing stored) when the entry is frozen.
bool SetRegisteredValue(uint32_t entry, uint32_t value);
bool RegisteredValueIsOpen(uint32_t entry);

// Stores `value` only when the word holds 0.
bool TrySetWord(uint32_t word, uint32_t value);
// Stores 0 only when the word is non-zero.
bool TryClearWord(uint32_t word);
// Stores `value`; always true.
bool StoreWordTrue(uint32_t word, uint32_t value);

// The value of a 64-bit argument slot: the slot address rounded up to a multiple of 8, the word
// in the second half of that 8-byte slot.
uint32_t OptionArgumentValue(uint32_t argument_slot);
// Kind 0: the object's third word; kind 2: its second word; else false.
bool SetOptionByKindA(uint32_t object, uint32_t kind, uint32_t argument_slot);
// Kind 1: the third word; kind 2: the second; kind 3: the fourth; else false.
bool SetOptionByKindB(uint32_t object, uint32_t kind, uint32_t argument_slot);

// The object's interval word (the word at `interval_word`) = interval, at least 5000.
void SetIntervalAtLeast5000(uint32_t interval_word, int32_t interval);

}  // namespace tavo::online::foundation
