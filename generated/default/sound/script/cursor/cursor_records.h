// The run cursor of the script interpreter and the stored-argument format. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::sound::script {

// The state of one run of a code block. The first 21 words are the interpreter's; the words after
// them bound the run's areas and its work, so that no place a script names lies outside memory
// the run owns or borrows (a size of 0 means the area is empty: every place in it is refused).
struct SoundScriptCursor {
  vdk::be_u32 handler_lookup;   // record whose first word is the lookup (code -> handler)
  vdk::be_u32 variable_lookup;  // entry table: method 0 finds a script entry by name
  vdk::be_u32 block_table;      // code blocks: {code offset, code size, stack size} each
  vdk::be_u32 stack_top;        // bytes of the stack in use
  vdk::be_u32 read_position;    // offset from the code buffer of the next element
  vdk::be_u32 caller_argument_base;
  vdk::be_u32 stack_base;
  vdk::be_u32 string_pool;
  vdk::be_u32 data_area;
  vdk::be_u32 code_buffer;
  vdk::be_u32 code_base;  // the script's loaded data block
  vdk::be_u32 end_position;
  vdk::be_u32 stack_size;
  vdk::be_u32 source_record;
  vdk::be_u32 host_object;
  vdk::be_u32 locals_area;  // values and value references passed to this run, or 0
  vdk::be_u32 argument_base;
  vdk::be_u32 stack_block;  // second copy of the stack base; a reset leaves it
  vdk::be_u32 parent;       // the calling run's cursor, or 0
  vdk::be_u32 first_scope;  // method 0: name text -> parameter or 0
  vdk::be_u32 second_scope;
  // Bounds of the borrowed areas, set by whoever binds or prepares the run.
  vdk::be_u32 data_area_size;
  vdk::be_u32 string_pool_size;
  vdk::be_u32 locals_size;
  vdk::be_u32 block_count;        // entries of the block table
  vdk::be_u32 code_base_size;     // bytes of the loaded data block
  vdk::be_u32 instructions_left;  // the run's instruction budget, counted down by the loop
  vdk::be_u32 call_depth;         // 0 for a top-level run, the parent's + 1 for a nested one
  // Non-zero when scripts write the locals area (a caller's stack, a script-built message): its
  // value references then count only when a handler handed them out.
  vdk::be_u32 locals_from_script;
};
VDK_RECORD_SIZE(SoundScriptCursor, 116);
VDK_RECORD_OFFSET(SoundScriptCursor, stack_top, 12);
VDK_RECORD_OFFSET(SoundScriptCursor, read_position, 16);
VDK_RECORD_OFFSET(SoundScriptCursor, stack_base, 24);
VDK_RECORD_OFFSET(SoundScriptCursor, data_area, 32);
VDK_RECORD_OFFSET(SoundScriptCursor, code_buffer, 36);
VDK_RECORD_OFFSET(SoundScriptCursor, end_position, 44);
VDK_RECORD_OFFSET(SoundScriptCursor, stack_size, 48);
VDK_RECORD_OFFSET(SoundScriptCursor, locals_area, 60);
VDK_RECORD_OFFSET(SoundScriptCursor, argument_base, 64);
VDK_RECORD_OFFSET(SoundScriptCursor, parent, 72);
VDK_RECORD_OFFSET(SoundScriptCursor, second_scope, 80);
VDK_RECORD_OFFSET(SoundScriptCursor, data_area_size, 84);
VDK_RECORD_OFFSET(SoundScriptCursor, call_depth, 108);
VDK_RECORD_OFFSET(SoundScriptCursor, locals_from_script, 112);

using CursorPtr = vdk::GuestPtr<SoundScriptCursor>;

// The type code of a stored argument (a 32-bit code, then the operand).
enum class SoundArgType : uint32_t {
  kInt = 1,
  kFloat = 2,
  kByte = 3,
  kBool = 4,  // a 32-bit field; its first byte belongs to the argument
  kShort = 5,
  kString = 6,  // offset into the string pool
  kDataVar = 7,
  kDataConst = 8,
  kNamed1 = 9,  // offset of a name: the first name scope's parameter
  kNamed1Const = 10,
  kNamed2 = 11,
  kNamed2Const = 12,
  kStackVar = 13,  // distance below the stack top
  kStackConst = 14,
  kLocalRef = 15,  // offset of a value reference in the locals area
  kLocalValue = 16,
  kVarName = 17,  // offset of a script entry's name
  kLocalRefConst = 18,
  kId64 = 19,  // two words
};

// Kinds of a value reference held in the locals area (two words: kind, pointer).
inline constexpr uint32_t kScriptRefPlace = 1;
inline constexpr uint32_t kScriptRefParameter = 2;
inline constexpr uint32_t kScriptRefSize = 8;

// The readers' empty text: one zero byte nobody writes.
inline constexpr uint32_t kScriptEmptyText = placed::kSoundScriptCursorGlobals.first;
static_assert(placed::kSoundScriptCursorGlobals.size >= 1);

}  // namespace tavo::sound::script
