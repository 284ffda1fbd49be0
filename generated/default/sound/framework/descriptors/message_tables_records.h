// Message tables, their registry and the message-handler entries. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/tree/ordered_containers_records.h"

namespace tavo::sound::framework {

// One message a class answers: its id, its name (static text, not owned) and a mark byte that
// only decides the order in which an including table copies the entries (marked ones last).
// A class descriptor's handler map holds the same record with a handler address in place of the
// name (id, handler, flag).
struct MessageEntry {
  vdk::be_u32 id;
  vdk::be_u32 name;
  vdk::be_u8 flag;
  vdk::Pad<3> unused_9;
};
VDK_RECORD_SIZE(MessageEntry, 12);
VDK_RECORD_OFFSET(MessageEntry, name, 4);
VDK_RECORD_OFFSET(MessageEntry, flag, 8);

// A named set of messages: the entries keyed by id (unsigned), the tables included directly and
// the tables those had included directly (both keyed by the tables' names, compared as unsigned
// bytes; values are table addresses, not owned), and the name (stored, not copied).
struct MessageTable {
  SoundOrderedContainer entries;
  SoundOrderedContainer includes;
  SoundOrderedContainer nested_includes;
  vdk::be_u32 name;
};
VDK_RECORD_SIZE(MessageTable, 52);
VDK_RECORD_OFFSET(MessageTable, includes, 16);
VDK_RECORD_OFFSET(MessageTable, nested_includes, 32);
VDK_RECORD_OFFSET(MessageTable, name, 48);

// The process-wide registry of the shared tables: a map from a table's name (compared as unsigned
// bytes) to a whole MessageTable owned by the registry; the word after it guards its first-use
// construction (bit 0 set once construction has begun).
struct MessageTableRegistry {
  SoundOrderedContainer tables;
  vdk::be_u32 guard;
};
VDK_RECORD_SIZE(MessageTableRegistry, 20);
VDK_RECORD_OFFSET(MessageTableRegistry, guard, 16);

inline constexpr vdk::GuestPtr<MessageTableRegistry> kMessageTableRegistry{0x8288AE78};

// The elements of the three kinds of map, from +16 of their tree nodes: an entry under its id, a
// table address under the table's name, and a registered table (by value) under its name.
struct MessageEntryElement {
  vdk::be_u32 id;
  MessageEntry entry;
};
VDK_RECORD_SIZE(MessageEntryElement, 16);
VDK_RECORD_OFFSET(MessageEntryElement, entry, 4);

struct MessageTableNameElement {
  vdk::be_u32 name;
  vdk::be_u32 table;
};
VDK_RECORD_SIZE(MessageTableNameElement, 8);
VDK_RECORD_OFFSET(MessageTableNameElement, table, 4);

struct MessageTableRegistryElement {
  vdk::be_u32 name;
  MessageTable table;
};
VDK_RECORD_SIZE(MessageTableRegistryElement, 56);
VDK_RECORD_OFFSET(MessageTableRegistryElement, table, 4);

// The image's texts naming three of the standard tables, by the ids the tables hold: the class
// descriptors include the tables by these texts.
inline constexpr uint32_t kMessageTableName0To4 = 0x8200B6B4;   // ids 0 to 4
inline constexpr uint32_t kMessageTableName5 = 0x8200B6A0;      // id 5
inline constexpr uint32_t kMessageTableName6To23 = 0x8200B6AC;  // ids 6 to 19, 22, 23

// The texts naming the fourth standard table (ids 24 to 29), the standard messages and the class
// with messages 1100 and 1101 (the image does not reveal where it keeps them): fixed-size slots
// of zero-terminated text, written on first use.
inline constexpr uint32_t kSoundMessageNameSlot = 24;
inline constexpr uint32_t kSoundMessageNames = placed::kSoundMessageNames.first;

}  // namespace tavo::sound::framework
