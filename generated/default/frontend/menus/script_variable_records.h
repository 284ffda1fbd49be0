// The script variables: the variable nodes, the one list that holds them (the last twelve bytes
// of the progress record) and the heap, pool and element-size table behind them.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/memory/memory_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

// A script variable: a named, typed value (or array of values) that outlives the script that
// declared it, on one list. Also called a save entry or a named record.
struct ScriptVariable {
  vdk::be_u32 next;   // the next variable, 0 at the tail
  vdk::be_u32 prev;   // the previous variable, 0 at the head
  vdk::be_u32 list;   // the list that holds it, 0 while unlinked
  vdk::be_u32 name;   // the name text
  vdk::be_u8 flags;   // bits 0..3 the type (1..6), 0x10 kept, 0x20 saved
  vdk::be_u8 count;   // the element count; 1 is a single value
  vdk::Pad<2> pad;
  vdk::be_u32 value;  // the value itself when count is 1, else the address of the elements
};
VDK_RECORD_SIZE(ScriptVariable, 24);
VDK_RECORD_OFFSET(ScriptVariable, name, 12);
VDK_RECORD_OFFSET(ScriptVariable, flags, 16);
VDK_RECORD_OFFSET(ScriptVariable, count, 17);
VDK_RECORD_OFFSET(ScriptVariable, value, 20);

inline constexpr uint8_t kVariableTypeMask = 0x0F;
inline constexpr uint8_t kVariableKept = 0x10;
// A saved variable is always kept too: a saved declaration sets both bits.
inline constexpr uint8_t kVariableSavedBit = 0x20;
inline constexpr uint8_t kVariableSaved = 0x30;
enum VariableType : uint8_t {
  kVariableByte = 1,
  kVariableHalf = 2,
  kVariableWord = 3,
  kVariableFloat = 4,
  kVariableVector = 5,  // the address of three floats
  kVariableText = 6,    // the address of a text
};
inline constexpr uint32_t kVariableTypeCount = 7;  // types 1..6 and the 0 of no type
inline constexpr uint32_t kVectorBytes = 12;

struct ScriptVariableList {
  vdk::be_u32 head;
  vdk::be_u32 tail;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(ScriptVariableList, 12);

// The progress record's last twelve bytes (its first 0xE0 bytes are the saved progress).
inline constexpr vdk::GuestPtr<ScriptVariableList> kScriptVariables{0x82BF7680};

// The variables' memory: one pool of 131,072 bytes (alignment 4) in a heap of its own.
inline constexpr uint32_t kVariablePoolBytes = 131072;
inline constexpr uint32_t kVariablePoolAlignment = 4;
inline constexpr uint8_t kVariableSlot = 0;

// The variables' globals, placed in the save game's block (zero at start): whether the module
// set-up took a heap number yet and that number, the heap's one pool record and the element
// sizes of types 0..6.
struct ScriptVariableGlobals {
  vdk::be_u8 heap_id_taken;
  vdk::be_u8 heap_id;
  vdk::Pad<2> pad;
  engine::memory::PoolRecord pool;
  vdk::be_u8 element_size[kVariableTypeCount];
  vdk::Pad<1> pad_end;
};
VDK_RECORD_SIZE(ScriptVariableGlobals, 28);
VDK_RECORD_OFFSET(ScriptVariableGlobals, pool, 4);
VDK_RECORD_OFFSET(ScriptVariableGlobals, element_size, 20);
inline constexpr vdk::GuestPtr<ScriptVariableGlobals> kScriptVariableGlobals{
    placed::kSaveGameGlobals.first};

}  // namespace tavo::frontend::menus
