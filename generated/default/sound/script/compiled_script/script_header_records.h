// The compiled script's header: its 25 words, the entry name index and the event table. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "sound/framework/tree/sound_tree_records.h"

namespace tavo::sound::script {

inline constexpr uint32_t kScriptHeaderWords = 25;
inline constexpr uint32_t kScriptSectionCount = 8;
inline constexpr uint32_t kScriptEventCount = 33;
inline constexpr uint32_t kSectionAbsent = 0xFFFFFFFF;

// The sections of the data block.
enum ScriptSection : uint32_t {
  kSectionStringPool = 0,
  kSectionStopCode = 1,
  kSectionStartCode = 2,
  kSectionRunCode = 3,
  kSectionEntries = 4,  // entry records, then the block table when the header asks for one
  kSectionExtraCode = 7,
};

struct ScriptSectionDescriptor {
  vdk::be_u32 offset;  // from the data block's start; kSectionAbsent when there is none
  vdk::be_u32 size;    // bytes
};
VDK_RECORD_SIZE(ScriptSectionDescriptor, 8);

// The header member of a SoundScript.
struct SoundScriptHeader {
  vdk::be_u32 word0;  // carried, not interpreted
  vdk::be_u32 word1;  // carried, not interpreted
  vdk::be_u32 run_stack_size;
  vdk::be_u32 start_stack_size;
  vdk::be_u32 stop_stack_size;
  vdk::be_u32 entry_count;
  vdk::be_u32 has_block_table;  // non-zero: the block table follows the entry records
  vdk::be_u32 data_area_size;   // bytes of each instance's data area
  ScriptSectionDescriptor sections[kScriptSectionCount];
  vdk::be_u32 child_offset_count;  // 16-bit child offsets the script keeps
  // Entry name -> entry index: 24-byte nodes, key a text address into the string pool.
  framework::SoundTree name_index;
  vdk::be_s32 event_entries[kScriptEventCount];  // entry index serving each event, or -1
};
VDK_RECORD_OFFSET(SoundScriptHeader, run_stack_size, 8);
VDK_RECORD_OFFSET(SoundScriptHeader, entry_count, 20);
VDK_RECORD_OFFSET(SoundScriptHeader, has_block_table, 24);
VDK_RECORD_OFFSET(SoundScriptHeader, data_area_size, 28);
VDK_RECORD_OFFSET(SoundScriptHeader, sections, 32);
VDK_RECORD_OFFSET(SoundScriptHeader, child_offset_count, 96);
VDK_RECORD_OFFSET(SoundScriptHeader, name_index, 100);
VDK_RECORD_OFFSET(SoundScriptHeader, event_entries, 112);
VDK_RECORD_SIZE(SoundScriptHeader, 244);

// A code block: where its code lies and how much stack a run of it takes.
struct CodeBlockRecord {
  vdk::be_u32 code_offset;  // from the data block's start
  vdk::be_u32 code_size;    // bytes: the run's end position
  vdk::be_u32 stack_size;   // bytes
};
VDK_RECORD_SIZE(CodeBlockRecord, 12);

// One script entry in section 4: its code block and its name.
struct ScriptEntryRecord {
  CodeBlockRecord block;
  vdk::be_u32 name_offset;  // from the string pool's start
};
VDK_RECORD_SIZE(ScriptEntryRecord, 16);
VDK_RECORD_OFFSET(ScriptEntryRecord, name_offset, 12);

// The events that have a name (and so an entry) in compiled scripts.
inline constexpr uint32_t kNamedScriptEvents[] = {0, 1, 2, 3, 4, 6, 12, 22};

}  // namespace tavo::sound::script
