// The section entry table: one entry per walked section (a copy of its header and five values),
// owned by a slot list and hashed by full name into fifty buckets of nodes.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/file_tables_records.h"

namespace tavo::script::parser {

// The table's registry routines, compaction and per-block release.
void InitSectionEntryTable();
void ResetSectionEntryTable();
void CompactSectionEntryTable();
void ReleaseSectionEntryBlocks(MemoryBlockId first, MemoryBlockId last);

// A new entry for the section the level is opening, its node in bucket (the HashEntryName of the
// level's full name, which the caller computes).
vdk::GuestPtr<SectionEntry> CreateSectionEntry(vdk::GuestPtr<ParseLevel> level, uint32_t bucket);
// The first entry of bucket named name (ignoring case) at line (0: any line), or 0.
vdk::GuestPtr<SectionEntry> FindSectionEntry(uint32_t name, uint32_t line, uint32_t bucket);
// Clears the entry links of every section record, in every listed script file, of the entry's
// full name.
void UnlinkSectionEntry(vdk::GuestPtr<SectionEntry> entry);
// Unlinks the entry, then frees its node and itself, releasing their slots.
void DeleteSectionEntry(vdk::GuestPtr<SectionEntry> entry);

// Public operation: the entry named name at line (0: any line); failure result 0.
vdk::GuestPtr<SectionEntry> LookupSectionEntry(uint32_t name, uint32_t line);
// Public operation: deletes every entry whose full name mode selects for pattern.
void DeleteSectionEntries(uint32_t pattern, uint8_t mode);

}  // namespace tavo::script::parser
