// The thirty-method service's id-string entry (call_handlers_value_records.h: IdStringEntry, also
// the list-element kind of EntryRecord): a u32 number and an owned text (category 9), with one
// slot, its deleting destructor. Wire form: the number (u32, little-endian), then the text as a
// string field. Addresses are guest addresses; `stream` is a message stream.
#pragma once

#include <cstdint>

namespace tavo::online::call_handlers {

uint32_t IdStringEntryTable();
// Its table, number 0, the text empty. Returns the entry.
uint32_t ConstructIdStringEntry(uint32_t entry);
// Its table, the number and a copy of the other's text. Returns the entry.
uint32_t CopyIdStringEntry(uint32_t entry, uint32_t other);
// CopyIdStringEntry into raw `storage`; nothing for null storage.
void CopyIdStringEntryInto(uint32_t storage, uint32_t other);
// The number copied and the text assigned. Returns the entry.
uint32_t AssignIdStringEntry(uint32_t entry, uint32_t other);
// Equal numbers and equal texts (a null text is the empty one).
bool IdStringEntriesEqual(uint32_t entry, uint32_t other);
// The text destroyed.
void DestroyIdStringEntry(uint32_t entry);
// Slot 0: the destructor, then FrameworkDelete on bit 0 of `flags`. Returns the entry.
uint32_t DeleteIdStringEntry(uint32_t entry, uint32_t flags);
// The wire form. A reader stores the number only when its four bytes are there and answers
// whether both fields were read (the stream's error flag records a shortfall).
bool WriteIdStringEntry(uint32_t stream, uint32_t entry);
bool ReadIdStringEntry(uint32_t stream, uint32_t entry);

}  // namespace tavo::online::call_handlers
