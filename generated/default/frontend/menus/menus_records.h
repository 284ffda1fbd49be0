// The front end's records and words that other subsystems read and set: one include line per
// topic records header, then the records not yet in a topic header.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_material_records.h"
#include "frontend/menus/front_end_options_records.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/game_clock_records.h"
#include "frontend/menus/progress_records.h"
#include "frontend/menus/storage_records.h"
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
VDK_RECORD_OFFSET(ScriptVariable, value, 20);

inline constexpr uint8_t kVariableTypeMask = 0x0F;
inline constexpr uint8_t kVariableKept = 0x10;
enum VariableType : uint8_t {
  kVariableByte = 1,
  kVariableHalf = 2,
  kVariableWord = 3,
  kVariableFloat = 4,
  kVariableVector = 5,  // the address of three floats
  kVariableText = 6,    // the address of a text
};

struct ScriptVariableList {
  vdk::be_u32 head;
  vdk::be_u32 tail;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(ScriptVariableList, 12);

// The progress record's last twelve bytes (its first 0xE0 bytes are the saved progress).
inline constexpr vdk::GuestPtr<ScriptVariableList> kScriptVariables{0x82BF7680};

// The engine clock's frame duration: the renderer's frame period in seconds of the performance
// counter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEngineFrameDuration{placed::kEngineFrameDuration.first};
static_assert(sizeof(vdk::be_f32) <= placed::kEngineFrameDuration.size);

}  // namespace tavo::frontend::menus
