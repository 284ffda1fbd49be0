// Small text utilities and release routines: the dotted text of an IPv4 socket address, the
// case-insensitive search of C texts, the release of a per-instance entry table and of the clock
// record, and the deleting destructor of records without members (category 2). Addresses are
// guest addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"
#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::collections {

// The two operations reached through tables, at addresses of our own (the text run of subsystem
// 45 after the text builder's callbacks).
inline constexpr vdk::guest::Entry<MethodRun(45, MethodGroup::kText).Address(3),
                                   uint32_t(uint32_t record, uint32_t flags)>
    kDeleteCategory2RecordEntry;
inline constexpr vdk::guest::Entry<MethodRun(45, MethodGroup::kText).Address(4), void()>
    kReleaseClockRecordEntry;

// text (unconstructed) = the four address bytes of the socket-address block (at +4, first byte
// first) as unsigned decimals joined by full stops ("10.0.0.1"; at most 15 characters). Returns
// text.
uint32_t FormatDottedAddress(uint32_t text, uint32_t address);
// The index of the first occurrence of `needle` in `haystack` (C texts) when the ASCII letters
// a..z and A..Z match each other (other bytes match only themselves); -1 when there is none or
// either text is null or empty.
int32_t FindTextNoCase(uint32_t haystack, uint32_t needle);

// The release of an entry-table owner's table (the per-instance settings entries of
// strings/instances/per_instance_variables.h: the table has one entry per framework instance, category 10):
// frees it and forgets it; nothing without a table. The entries' embedded members hold nothing
// to release. Name of the same routine: strings::PerInstanceEntryReleaseInstances.
inline void ReleaseEntryTable(uint32_t owner) {
  strings::PerInstanceEntryReleaseInstances(owner);
}
// Frees the framework's clock record (the start-time record, category 3) and clears its pointer;
// nothing when there is none: strings::ReleaseStartTimeRecord at an address of its own.
void ReleaseClockRecord();
// With flags bit 0: frees the record (category 2). Returns the record.
uint32_t DeleteCategory2Record(uint32_t record, uint32_t flags);

}  // namespace tavo::online::collections
