// String-holding data records of the connection manager (connection_manager_string_records.h):
// their construction and release, and two one-line operations on framework strings. Every string
// field owns its block (category 9). Addresses are guest addresses; a `string` is the address of
// a FrameworkString word.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connection_manager {

inline constexpr vdk::own::Block kValueMethods = MethodRun(50, MethodGroup::kCollectionsAndValues);
inline constexpr vdk::guest::Entry<kValueMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kDeleteFourStringRecordEntry;

// The classes' method tables: the four-string record's slot 0 is its deleting destructor; the
// three-string record's table has one slot, left empty (no operation of its own).
uint32_t FourStringRecordTable();
uint32_t ThreeStringRecordTable();

// The table, then the four strings made empty in member order. Returns the record.
uint32_t ConstructFourStringRecord(uint32_t record);
// The table, then the four strings' blocks freed from the last to the first. Returns the record.
uint32_t DestroyFourStringRecord(uint32_t record);
// Slot 0: DestroyFourStringRecord, then the record freed (FrameworkDelete) when bit 0 of the flags
// is set. Returns the record.
uint32_t DeleteFourStringRecord(uint32_t record, uint32_t flags);
// The table, then the three strings made empty in member order. Returns the record.
uint32_t ConstructThreeStringRecord(uint32_t record);

// True when the texts of the FrameworkStrings at `a` and `b` differ (StringEquals false); a null
// character pointer, or a null string address, counts as the empty text.
bool StringsDiffer(uint32_t a, uint32_t b);
// The object's first 32-bit word (for a FrameworkString, its character pointer).
uint32_t LoadFirstWord(uint32_t object);

}  // namespace tavo::online::connection_manager
