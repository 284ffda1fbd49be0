// The section type table: the handlers the game registers by section type name and level mode,
// kept in ascending name order and found by halving the range. A whole-file lookup that finds no
// dotted name tries the part of the name from its last dot on.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/pointer.h>

#include "script/parser/file_tables_records.h"

namespace tavo::script::parser {

// Where a search ended: found, and the slot position (of the match, of the entry the search
// stopped at, or where the name is to be inserted; -1 when no insertion place was asked for).
struct SectionTypeSearch {
  bool found;
  int32_t position;
};

// The table's registry routines and per-block release (released slots keep their places: the
// table is never compacted, which would break its order).
void InitSectionTypeList();
void ResetSectionTypeList();
void ReleaseSectionTypeBlocks(MemoryBlockId first, MemoryBlockId last);

// The text naming a section type in error and warning locations.
std::string SectionTypeText(uint32_t name);

// Searches the table for name under wanted_mode. report: give the insertion position when the
// name is not found. For mode 0 a dotted name not found is tried again from its last dot on.
SectionTypeSearch SearchSectionTypes(uint32_t name, uint8_t wanted_mode, bool report);
// The section walk's lookup: the entry serving name under mode, or 0.
vdk::GuestPtr<SectionType> FindSectionType(uint32_t name, uint8_t mode);
// Takes the entry's slot out of the table (the slots after it move down); the entry is not freed.
void UnlistSectionType(vdk::GuestPtr<SectionType> entry);

// Public operation: registers handler for name under mode (error 19 when another handler serves
// that name and mode; the same handler again changes nothing).
void RegisterSectionType(uint32_t name, uint32_t handler, uint8_t mode);
// Public operation: FindSectionType; failure result 0.
vdk::GuestPtr<SectionType> LookupSectionType(uint32_t name, uint8_t mode);
// Public operation: takes out every entry of mode whose name match_mode selects for pattern.
void RemoveSectionTypes(uint32_t pattern, uint8_t mode, uint8_t match_mode);

}  // namespace tavo::script::parser
