// Message tables, their registry and the message-handler entries.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/descriptors/message_tables_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::framework {

// Adds the message (id, name, flag) unless the table already has the id (the first one stays).
// also: SoundClassInfoAddMessage
inline constexpr vdk::guest::Entry<0x8216DF90, void(vdk::GuestPtr<MessageTable> table, uint32_t id,
                                                    uint32_t name, uint8_t flag)>
    kMessageTableAddMessage;
// Copies the source's entries (unmarked ones first, ids already present keep theirs) and records
// the source under its name in includes, and the source's own includes in nested_includes. A
// source of 0 changes nothing. also: SoundClassInfoAddProperty
inline constexpr vdk::guest::Entry<0x8216DFD8, void(vdk::GuestPtr<MessageTable> table,
                                                    vdk::GuestPtr<MessageTable> source)>
    kMessageTableInclude;
// The registered table of that name (exact, case-sensitive), or 0. also: FindSoundProperty
inline constexpr vdk::guest::Entry<0x8216E7B8,
                                   vdk::GuestPtr<MessageTable>(
                                       vdk::GuestPtr<MessageTableRegistry> registry, uint32_t name)>
    kFindRegisteredMessageTable;
// The registry, built with its four standard tables on the first call.
// also: GetSoundPropertyRegistry
inline constexpr vdk::guest::Entry<0x8216F628, vdk::GuestPtr<MessageTableRegistry>()>
    kGetMessageTableRegistry;

// The trees of the tables' maps (nothing in them is owned): entries under unsigned 32-bit ids
// (also the handler map of a class descriptor), and table addresses under the tables' names.
inline constexpr SoundTreeDescriptor kMessageEntryMapTree{
    SoundTreeKeyKind::kUnsigned32, kSoundTreeKeyOffset + sizeof(MessageEntryElement)};
inline constexpr SoundTreeDescriptor kMessageTableNameMapTree{
    SoundTreeKeyKind::kName, kSoundTreeKeyOffset + sizeof(MessageTableNameElement)};

// The registry's standard tables (built and registered in index order).
inline constexpr uint32_t kStandardMessageTableCount = 4;

// Stores id, name (or handler) and flag. also: MessageHandlerEntryInit
void MessageEntryConstruct(vdk::GuestPtr<MessageEntry> entry, uint32_t id, uint32_t name,
                           uint8_t flag);
// Copies id, name (or handler) and flag. also: MessageHandlerEntryCopy
void MessageEntryCopy(vdk::GuestPtr<MessageEntry> destination, vdk::GuestPtr<MessageEntry> source);

// The three maps empty, then the name pointer stored. False (the table left with empty maps that
// own no block) when the sound heap refused a head block.
bool MessageTableConstruct(vdk::GuestPtr<MessageTable> table, uint32_t name);
// Inserts a copy of the entry under its id unless the id is present. False when the id was
// present or the node could not be allocated.
bool MessageTableAddEntry(vdk::GuestPtr<MessageTable> table, vdk::GuestPtr<MessageEntry> entry);
// Element-by-element copies of an entry map / a name map into raw memory (names map: the same
// table pointers). False when an allocation failed (the copy then holds what was copied).
bool MessageEntryMapCopyConstruct(uint32_t destination, uint32_t source);
bool MessageTableNameMapCopyConstruct(uint32_t destination, uint32_t source);
// Destroys the table of a registry value pair (name word at +0, MessageTable at +4).
void RegistryEntryDestruct(uint32_t pair);
// Replaces the destination's entries, name and includes by the source's (nested includes kept).
vdk::GuestPtr<MessageTable> MessageTableAssign(vdk::GuestPtr<MessageTable> destination,
                                               vdk::GuestPtr<MessageTable> source);
// The stored entry of the id, or 0.
vdk::GuestPtr<MessageEntry> MessageTableFindMessage(vdk::GuestPtr<MessageTable> table, uint32_t id);
// The table itself when the name is its own, else the table recorded under the name in includes,
// else in nested_includes, else 0.
vdk::GuestPtr<MessageTable> MessageTableFindTable(vdk::GuestPtr<MessageTable> table, uint32_t name);
// Appends the table addresses of includes (name order), then, when deep, of nested_includes, to a
// list of 32-bit values.
void MessageTableCollectIncluded(vdk::GuestPtr<MessageTable> table, uint32_t list, bool deep);

// Constructs the empty registry map in place and registers the four standard tables.
void BuildMessageTableRegistry(vdk::GuestPtr<MessageTableRegistry> registry);
// Inserts a copy of the table under its own name; a name already present keeps its table.
void RegisterMessageTable(vdk::GuestPtr<MessageTableRegistry> registry,
                          vdk::GuestPtr<MessageTable> table);
// A new table equal to the source (entries copied, include maps pointing at the same tables).
vdk::GuestPtr<MessageTable> MessageTableCopyConstruct(vdk::GuestPtr<MessageTable> destination,
                                                      vdk::GuestPtr<MessageTable> source);
// The names of the standard tables, by their index (0 to 3: the image's texts for the first three,
// a text of our own for the fourth), and of their messages (ids 0 to 29): guest texts; 0 beyond
// them.
uint32_t StandardMessageTableName(uint32_t index);
uint32_t StandardMessageName(uint32_t id);

}  // namespace tavo::sound::framework
