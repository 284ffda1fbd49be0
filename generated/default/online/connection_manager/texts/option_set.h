// Option texts: a word names an option and the words after it, up to the next word starting with
// '-', are its values (option_set_records.h). A set is filled from one line of text, split as a
// program's command line is (strings/text/argument_splitting.h), or from a word array whose first word
// is skipped as a program's own name. A value cannot start with '-': it starts a new option.
// Addresses are guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kOptionSetMethods = MethodRun(50, MethodGroup::kText);
// Slot 0: the deleting destructor (set, flags) -> set; bit 0 of flags frees the set (category 3).
inline constexpr vdk::guest::Entry<kOptionSetMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kOptionSetDeleteEntry;
uint32_t OptionSetTable();
// The longest option text a parse reads; the rest of a longer text is not read.
inline constexpr uint32_t kLongestOptionText = 65535;

// An empty set of its class.
void ConstructOptionSet(uint32_t set);
// Clears the set, then fills it from the FrameworkString at `text`: "** " and the text are split
// into words and the first word (the two asterisks) skipped.
void ParseOptionText(uint32_t set, uint32_t text);
// Clears the set, then fills it from the `count` character words at `words` (word 0 skipped); a
// word array that guest memory does not hold adds nothing.
void ParseOptionWords(uint32_t set, uint32_t words, uint32_t count);
// Appends a copy of the option record at `record` (its name and values copied) to the vector of
// option records at `vector`; a record inside the vector itself is copied correctly.
void AppendOptionRecord(uint32_t vector, uint32_t record);
// Every record's name and values freed, then the records removed.
void ClearOptionSet(uint32_t set);
// ClearOptionSet, then the records' storage given back.
void DestroyOptionSet(uint32_t set);
uint32_t DeleteOptionSet(uint32_t set, uint32_t flags);

// The set's option count, and the address of option `index`'s record (0 past the end).
uint32_t OptionCount(uint32_t set);
uint32_t OptionAt(uint32_t set, uint32_t index);

}  // namespace tavo::online::connection_manager
