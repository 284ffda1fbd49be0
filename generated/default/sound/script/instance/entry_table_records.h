// The script entries of an instance and their table. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::sound::script {

// One entry of the running script: its record and name in the script's data block.
struct ScriptEntry {
  vdk::be_u32 table;
  vdk::be_u32 host;    // the SoundScriptInstance that owns it
  vdk::be_u32 record;  // its ScriptEntryRecord
  vdk::be_u32 name;    // its name text in the string pool
};
VDK_RECORD_OFFSET(ScriptEntry, host, 4);
VDK_RECORD_OFFSET(ScriptEntry, record, 8);
VDK_RECORD_OFFSET(ScriptEntry, name, 12);
VDK_RECORD_SIZE(ScriptEntry, 16);

// Every entry of the script, in record order.
struct ScriptEntryTable {
  vdk::be_u32 table;    // slot 0 finds an entry by name, slot 1 lists the entries
  vdk::be_u32 entries;  // ScriptEntry array from kSoundAlloc, or 0
  vdk::be_u32 header;   // the SoundScriptHeader it was built from
};
VDK_RECORD_OFFSET(ScriptEntryTable, entries, 4);
VDK_RECORD_OFFSET(ScriptEntryTable, header, 8);
VDK_RECORD_SIZE(ScriptEntryTable, 12);

// A circular list of entry addresses with a head node; nodes come from kSoundAlloc.
struct ScriptEntryListNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  vdk::be_u32 entry;
};
VDK_RECORD_SIZE(ScriptEntryListNode, 12);

struct ScriptEntryList {
  vdk::be_u32 head;  // a node whose links close the circle
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(ScriptEntryList, 8);

}  // namespace tavo::sound::script
