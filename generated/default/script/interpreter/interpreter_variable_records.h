// Object variables: the image's table of variable types, the descriptors of an object's model,
// the object's variable block and the storage layouts the type handlers interpret.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_list_records.h"

namespace tavo::script::interpreter {

// Variable types 0 to 34 index the image's table; a larger type describes nothing.
inline constexpr uint32_t kVariableTypes = 35;

// Types whose storage the handlers interpret beyond one word.
enum VariableType : uint32_t {
  kVectorVariable = 8,        // three words
  kListVariable = 9,          // a list header
  // One-word references to records of the game, each a live record of its kind or 0 (the
  // referenced-object sweeps move what they name): a game object's handle, a position record, a
  // node graph, an object's scene node.
  kObjectReferenceVariable = 18,
  kPositionVariable = 19,
  kGraphVariable = 20,
  kSceneNodeVariable = 22,
  kFirstArrayVariable = 24,   // 24 to 34: an array header and its elements
  kVectorArrayVariable = 26,  // elements of 12 bytes
  kLastArrayVariable = 34,
};

// 12 bytes, entry t of the image's variable type table (kVariableTypeEntries,
// interpreter_tables.h).
struct VariableTypeEntry {
  vdk::be_u32 value_type;  // the value type the variable type yields (42: an array)
  vdk::be_u32 load_handler;
  vdk::be_u32 store_handler;
};
VDK_RECORD_SIZE(VariableTypeEntry, 12);
VDK_RECORD_OFFSET(VariableTypeEntry, load_handler, 4);
VDK_RECORD_OFFSET(VariableTypeEntry, store_handler, 8);

// A read or write handler of the table: (storage, element index, value) -> 1 when the value is
// usable (reads) or stored (writes).
using VariableHandlerFn = uint32_t(uint32_t storage, uint32_t element, uint32_t value);

// 16 bytes, one per variable, indexed by variable number.
struct VariableDescriptor {
  vdk::be_u32 offset;    // within the object's storage block
  vdk::be_u32 type;      // 0 to 34 once set up; a fresh descriptor holds 35
  vdk::be_u16 save_tag;  // 0: not saved
  vdk::Pad<2> unused_0a;
  vdk::be_s32 reset_level;  // restored by level resets up to it; 0: the marked reset skips it
};
VDK_RECORD_SIZE(VariableDescriptor, 16);
VDK_RECORD_OFFSET(VariableDescriptor, type, 4);
VDK_RECORD_OFFSET(VariableDescriptor, save_tag, 8);
VDK_RECORD_OFFSET(VariableDescriptor, reset_level, 12);

// 16 bytes: what the object's variables look like.
struct VariableModel {
  vdk::be_u32 default_storage;
  vdk::be_ptr<VariableDescriptor> descriptors;
  vdk::be_u32 storage_size;
  vdk::be_u8 variable_count;
  vdk::Pad<3> unused_0d;
};
VDK_RECORD_SIZE(VariableModel, 16);
VDK_RECORD_OFFSET(VariableModel, descriptors, 4);
VDK_RECORD_OFFSET(VariableModel, storage_size, 8);
VDK_RECORD_OFFSET(VariableModel, variable_count, 12);

// 12 bytes, addressed by the variable holder's word +12.
struct VariableBlock {
  vdk::be_ptr<vdk::be_ptr<VariableModel>> model_cell;  // the word holding the model's address
  vdk::be_u32 initial_values;  // the values a reset copies from, or 0 (the model's defaults)
  vdk::be_u32 storage;         // variable n at storage + offset of n
};
VDK_RECORD_SIZE(VariableBlock, 12);
VDK_RECORD_OFFSET(VariableBlock, storage, 8);

// A list variable (type 9) holds a ScriptList header (interpreter_list_records.h).

// An array variable (types 24 to 34): header, then the elements (12 bytes each for element type
// 8, else 4).
struct VariableArrayHeader {
  vdk::be_u32 element_type;
  vdk::be_u8 count;
  vdk::Pad<3> unused_05;
};
VDK_RECORD_SIZE(VariableArrayHeader, 8);
VDK_RECORD_OFFSET(VariableArrayHeader, count, 4);

}  // namespace tavo::script::interpreter
