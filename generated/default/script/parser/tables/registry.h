// The table registry: the named entry tables the game owns and registers, so that the parser can
// release their entries by memory block, compact them and tear them down with its own tables.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/parser/parser_records.h"

namespace tavo::script::parser {

struct NamedEntryTable;

// Public operation: registers the table (emptied, nothing it held freed) unless it is registered.
void RegisterNamedEntryTable(vdk::GuestPtr<NamedEntryTable> table);
// Frees the table's entries, their names, its nodes and slot arrays and unregisters it.
void ReleaseNamedEntryTable(vdk::GuestPtr<NamedEntryTable> table);
// 1 with the registry slot stored through slot_index (when not 0) for a registered table, else 0.
uint32_t FindRegisteredTable(vdk::GuestPtr<NamedEntryTable> table,
                             vdk::GuestPtr<vdk::be_u32> slot_index);

void InitTableRegistry();
void ResetTableRegistry();
void CompactTableRegistry();
void ReleaseRegistryBlocks(MemoryBlockId first, MemoryBlockId last);

}  // namespace tavo::script::parser
