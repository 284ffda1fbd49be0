// Message tables, their registry and the message-handler entries. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/sound_tree_records.h"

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
// bytes; values are table addresses, not owned), and the name (stored, not copied). Each map is
// a 16-byte ordered container: the tree head and count, then a spare word.
struct MessageTable {
  SoundTree entries;
  vdk::Pad<4> entries_spare;
  SoundTree includes;
  vdk::Pad<4> includes_spare;
  SoundTree nested_includes;
  vdk::Pad<4> nested_includes_spare;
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
  SoundTree tables;
  vdk::Pad<4> tables_spare;
  vdk::be_u32 guard;
};
VDK_RECORD_SIZE(MessageTableRegistry, 20);
VDK_RECORD_OFFSET(MessageTableRegistry, guard, 16);

inline constexpr vdk::GuestPtr<MessageTableRegistry> kMessageTableRegistry{0x8288AE78};

}  // namespace tavo::sound::framework
