// Named-entry tables: lookups by name and by value, creating, binding and deleting entries, the
// table's compaction and its files. Every operation but the compaction is a public parser
// operation that runs inside a recovery context of its own and returns its failure result (null,
// or nothing) when an error is raised inside it.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "script/parser/named/named_entry_records.h"

namespace tavo::script::parser {

using NamedEntryTablePtr = vdk::GuestPtr<NamedEntryTable>;
using NamedEntryPtr = vdk::GuestPtr<NamedEntry>;

// ---- Lookups ----------------------------------------------------------------------------------
// The entry whose name equals name ignoring the case of A to Z (the one met first in its name
// bucket), or null.
inline constexpr vdk::guest::Entry<0x822E3108,
                                   NamedEntryPtr(NamedEntryTablePtr table, uint32_t name)>
    kFindNamedEntry;
NamedEntryPtr FindNamedEntry(NamedEntryTablePtr table, uint32_t name);
// The value-hashed entry holding value (the one met first in its value bucket), or null.
NamedEntryPtr FindEntryByValue(NamedEntryTablePtr table, uint32_t value);

// ---- Creating, binding, deleting ----------------------------------------------------------------
// A new entry in the named-entry block with a copy of name; linked into a value bucket only when
// value_hashed is 1 (stored unchanged). No search for an entry of that name is made.
NamedEntryPtr CreateNamedEntry(NamedEntryTablePtr table, uint32_t name, uint32_t value,
                               uint32_t value_hashed);
// The entry of that name, made with kPlaceholderValue (not value-hashed) when there is none.
NamedEntryPtr FindOrCreateNamedEntry(NamedEntryTablePtr table, uint32_t name);
// The entry of that name bound to value (made value-hashed when there is none). Also
// AddNamedEntry, through which the object layer fills its table.
inline constexpr vdk::guest::Entry<0x822E57A0, NamedEntryPtr(NamedEntryTablePtr table,
                                                             uint32_t name, uint32_t value)>
    kAddNamedEntry;
NamedEntryPtr SetNamedEntryValue(NamedEntryTablePtr table, uint32_t name, uint32_t value);
// The table registry's RegisterNamedEntryTable (tables/registry.h) as the object layer calls it
// before its table's first use: registers the table, emptied, unless it is registered.
inline constexpr vdk::guest::Entry<0x822E29E0, void(NamedEntryTablePtr table)>
    kInitNamedEntryTable;
// Releases the entry's nodes, its name copy and the entry.
void DeleteNamedEntry(NamedEntryTablePtr table, NamedEntryPtr entry);

// ---- Compaction ---------------------------------------------------------------------------------
// Closes the released slots of the entries and of the 100 buckets, keeping every entry's slot and
// node indices in step. Not a public operation: runs inside one (it can raise error 18).
void CompactNamedEntryTable(NamedEntryTablePtr table);

// ---- Files --------------------------------------------------------------------------------------
// callback: a guest function taking one NamedEntry*, 0 for none. Saving compacts the table and
// writes every entry (nothing, and no file opened, when it has none; error 13 when the file cannot
// be opened). Loading adds the entries of the file whose names the table does not hold; a file
// that cannot be opened loads nothing.
void SaveNamedEntryTable(uint32_t file_name, NamedEntryTablePtr table);
void SaveNamedEntryTableWithCallback(uint32_t file_name, NamedEntryTablePtr table,
                                     uint32_t callback);
void LoadNamedEntryTable(uint32_t file_name, NamedEntryTablePtr table);
void LoadNamedEntryTableWithCallback(uint32_t file_name, NamedEntryTablePtr table,
                                     uint32_t callback);
// The bodies of the four above, raising into the operation that runs them.
void WriteNamedEntryFile(uint32_t file_name, NamedEntryTablePtr table, uint32_t callback);
void ReadNamedEntryFile(uint32_t file_name, NamedEntryTablePtr table, uint32_t callback);

}  // namespace tavo::script::parser
