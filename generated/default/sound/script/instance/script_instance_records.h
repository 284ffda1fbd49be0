// SoundScriptInstance: one running copy of a compiled script. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/framework/memory/sound_locks_records.h"
#include "sound/framework/objects/sound_object_records.h"
#include "sound/script/instance/entry_table_records.h"
#include "sound/script/instance/instance_timers_records.h"

namespace tavo::sound::script {

// What an instance's runs need of the script that is not shared between copies.
struct ScriptInstanceRecord {
  vdk::be_u32 data_area;    // header word 7 zeroed bytes, or 0
  vdk::be_u32 block_table;  // CodeBlockRecords after the entry records, or 0
  ScriptEntryTable entries;
};
VDK_RECORD_OFFSET(ScriptInstanceRecord, block_table, 4);
VDK_RECORD_OFFSET(ScriptInstanceRecord, entries, 8);
VDK_RECORD_SIZE(ScriptInstanceRecord, 20);

struct SoundScriptInstance {
  framework::SoundObject base;  // owner: the SoundScript
  ScriptTimerTable timers;
  framework::SoundLockHolder lock;
  ScriptInstanceRecord record;
  vdk::be_u32 handler_lookup;  // the function mapping an operation code to its handler
  vdk::be_u8 active;
  vdk::Pad<3> unused_57;
  vdk::be_u32 held_handles;  // plain places of its runs that hold a handle
  vdk::be_u8 done;
  vdk::Pad<3> unused_65;
  vdk::be_u32 context;  // words 1 and 2: the runs' name scopes
};
VDK_RECORD_OFFSET(SoundScriptInstance, timers, 12);
VDK_RECORD_OFFSET(SoundScriptInstance, lock, 28);
VDK_RECORD_OFFSET(SoundScriptInstance, record, 32);
VDK_RECORD_OFFSET(SoundScriptInstance, handler_lookup, 52);
VDK_RECORD_OFFSET(SoundScriptInstance, active, 56);
VDK_RECORD_OFFSET(SoundScriptInstance, held_handles, 60);
VDK_RECORD_OFFSET(SoundScriptInstance, done, 64);
VDK_RECORD_OFFSET(SoundScriptInstance, context, 68);
VDK_RECORD_SIZE(SoundScriptInstance, 72);

// The method tables of the script classes and the event names, in this program's placed data.
inline constexpr uint32_t kScriptInstanceTable = placed::kSoundScriptInstanceGlobals.first;
inline constexpr uint32_t kScriptInstanceTableSlots = 4;
inline constexpr uint32_t kScriptEntryTableOfEntry = kScriptInstanceTable + 0x10;
inline constexpr uint32_t kScriptEntryBaseTable = kScriptInstanceTable + 0x30;
inline constexpr uint32_t kScriptEntrySlots = 5;
inline constexpr uint32_t kScriptEntryTableTable = kScriptInstanceTable + 0x50;
inline constexpr uint32_t kScriptEntryTableSlots = 2;
inline constexpr uint32_t kSoundScriptTable = kScriptInstanceTable + 0x60;
inline constexpr uint32_t kSoundScriptTableSlots = 2;
// Eight words holding the addresses of the eight event name texts, then the texts (16 bytes
// each).
inline constexpr uint32_t kScriptEventNameWords = kScriptInstanceTable + 0x100;
inline constexpr uint32_t kScriptEventNameTexts = kScriptInstanceTable + 0x120;
inline constexpr uint32_t kScriptEventNameSize = 16;
static_assert(placed::kSoundScriptInstanceGlobals.Holds(kScriptEventNameTexts,
                                                        8 * kScriptEventNameSize));

// The own entries of the script classes' methods (block kSoundScriptInstanceMethods), by index.
enum ScriptInstanceMethod : uint32_t {
  kMethodInstanceDelete = 0,        // SoundScriptInstanceDelete
  kMethodInstanceMessage = 1,       // HandleScriptInstanceMessage
  kMethodSelectHandlerLookup = 2,   // SelectHandlerLookup
  kMethodRunExtraBlock = 3,         // RunScriptExtraBlock
  kMethodEntryRunLocked = 4,        // ScriptEntryRunLocked
  kMethodEntryHold = 5,             // ScriptEntryHold
  kMethodEntryRelease = 6,          // ScriptEntryRelease
  kMethodEntryUnused = 7,           // (free)
  kMethodEntryGetHost = 8,          // ScriptEntryGetHost
  kMethodEntryBaseDelete = 9,       // ScriptEntryBaseDelete
  kMethodFindEntryByName = 10,      // FindScriptEntryByName
  kMethodAppendEntriesToList = 11,  // AppendScriptEntriesToList
  kMethodTimerExpired = 12,         // TimerRecordExpired (the engine timer's callback)
  kMethodScriptDelete = 13,         // SoundScriptDelete
  kMethodScriptMessage = 14,        // SoundScriptHandleMessage
  kMethodEntryBaseNoOp = 15,        // ScriptEntryBaseNoOp (the base entry's open slots)
  kScriptInstanceMethodsUsed = 16,
};

}  // namespace tavo::sound::script
