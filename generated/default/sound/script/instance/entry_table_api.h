// The script entries of an instance: one per entry record, found by name through the script's
// name index.
#pragma once

#include <cstdint>

#include <vdk/guest/method.h>
#include <vdk/guest/pointer.h>

#include "sound/script/instance/entry_table_records.h"
#include "sound/script/compiled_script/script_header_records.h"
#include "sound/script/instance/script_instance_api.h"

namespace tavo::sound::script {

// The entry's method table: slot 0 the locked run, 1 hold, 2 release, 3 the deleting destructor,
// 4 the host getter (result place first, the entry second). The base class's table has the same
// slots 3 and 4 and empty operations in slots 0 to 2.
inline constexpr ScriptInstanceMethodEntry<kMethodEntryGetHost,
                                           void(uint32_t place, uint32_t entry)>
    kScriptEntryGetHost;
inline constexpr ScriptInstanceMethodEntry<kMethodEntryBaseDelete,
                                           uint32_t(uint32_t entry, uint32_t flags)>
    kScriptEntryBaseDelete;
// The entry owns nothing, so its deleting destructor is the base's (both tables hold it).
inline constexpr auto kScriptEntryDelete = kScriptEntryBaseDelete;
inline constexpr ScriptInstanceMethodEntry<kMethodEntryBaseNoOp, void(uint32_t entry)>
    kScriptEntryBaseNoOp;
inline constexpr vdk::guest::Method<0, void(uint32_t entry, uint32_t argument_block)>
    kScriptEntryRunLockedSlot;
inline constexpr vdk::guest::Method<1, void(uint32_t entry)> kScriptEntryHoldSlot;
inline constexpr vdk::guest::Method<2, void(uint32_t entry)> kScriptEntryReleaseSlot;
inline constexpr vdk::guest::Method<3, uint32_t(uint32_t entry, uint32_t flags)>
    kScriptEntryDeleteSlot;

// The table's method table: slot 0 finds an entry by name (the cursor's variable lookup),
// slot 1 appends every entry to a list.
inline constexpr ScriptInstanceMethodEntry<kMethodFindEntryByName,
                                           uint32_t(uint32_t table, uint32_t name)>
    kFindScriptEntryByName;
inline constexpr ScriptInstanceMethodEntry<kMethodAppendEntriesToList,
                                           void(uint32_t table, uint32_t list)>
    kAppendScriptEntriesToList;
inline constexpr vdk::guest::Method<0, uint32_t(uint32_t table, uint32_t name)>
    kFindScriptEntryByNameSlot;
inline constexpr vdk::guest::Method<1, void(uint32_t table, uint32_t list)>
    kAppendScriptEntriesToListSlot;

// Table: its method table, no entries, no header.
void ScriptEntryTableConstruct(vdk::GuestPtr<ScriptEntryTable> table);
// Records the header; builds one entry per entry record (none without section 4, with count 0
// or when the array cannot be allocated). Returns 1.
uint32_t BuildScriptEntries(vdk::GuestPtr<ScriptEntryTable> table,
                            vdk::GuestPtr<SoundScriptHeader> header, uint32_t data,
                            uint32_t instance);
// The entry named by the text (unsigned bytes, case-sensitive), or 0.
uint32_t FindScriptEntryByName(uint32_t table, uint32_t name);
void AppendScriptEntriesToList(uint32_t table, uint32_t list);
// Destroys every entry in place, frees the array.
void ScriptEntryTableDestruct(vdk::GuestPtr<ScriptEntryTable> table);
// Restores the base table.
void ScriptEntryTableBaseDestruct(vdk::GuestPtr<ScriptEntryTable> table);
// The number of entries the table holds (0 without an array).
uint32_t ScriptEntryCount(vdk::GuestPtr<ScriptEntryTable> table);

void ScriptEntryBaseConstruct(vdk::GuestPtr<ScriptEntry> entry, uint32_t host);
void ScriptEntryConstruct(vdk::GuestPtr<ScriptEntry> entry, uint32_t record, uint32_t host,
                          uint32_t name);
void ScriptEntryBaseDestruct(vdk::GuestPtr<ScriptEntry> entry);
uint32_t ScriptEntryBaseDelete(uint32_t entry, uint32_t flags);
void ScriptEntryGetHost(uint32_t place, uint32_t entry);
void ScriptEntryBaseNoOp(uint32_t entry);

}  // namespace tavo::sound::script
