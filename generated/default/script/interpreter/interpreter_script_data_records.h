// Records of compiled script data that only its construction, the state switch and the script
// record copy use: the record a script cell holds, pair tables, the descriptor defaults and the
// two per-run script parameters.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace tavo::script::interpreter {

// The record a script cell holds: one state set of a script (16 bytes). Also StateSet.
struct CompiledScript {
  vdk::be_u32 states;       // the ScriptState array (268 bytes each)
  vdk::be_s32 state_count;  // non-zero for an instance to be made of it
  vdk::be_ptr<ScriptState> initial_state;
  // The pair table CreateModelPairTable stores here; its first byte is read as the suspension
  // capacity an instance of the set gets when script records are copied.
  vdk::be_u32 pair_table;
};
VDK_RECORD_SIZE(CompiledScript, 16);
VDK_RECORD_OFFSET(CompiledScript, state_count, 4);
VDK_RECORD_OFFSET(CompiledScript, initial_state, 8);
VDK_RECORD_OFFSET(CompiledScript, pair_table, 12);

// The suspension capacity byte of a script set (the first byte of its word +12).
inline uint8_t SuspensionCapacityOf(const CompiledScript& set) {
  return static_cast<uint8_t>(uint32_t{set.pair_table} >> 24);
}

// The script model of an object kind (addressed by the variable holder's word +0): its two
// script sets (one per instance of the holder: +0 for the holder's +4, +4 for its +8) and the
// cell of its variable model.
struct ScriptModel {
  vdk::be_ptr<CompiledScript> first_set;
  vdk::be_ptr<CompiledScript> second_set;
  vdk::be_u32 variable_model;  // a VariableModel, or 0 (the model cell)
};
VDK_RECORD_SIZE(ScriptModel, 12);
VDK_RECORD_OFFSET(ScriptModel, variable_model, 8);

// 8 bytes: count pairs of two words each.
struct PairTable {
  vdk::be_u32 pairs;
  vdk::be_u8 count;
  vdk::Pad<3> unused_05;
};
VDK_RECORD_SIZE(PairTable, 8);
VDK_RECORD_OFFSET(PairTable, count, 4);

// Limits of the counts and sizes script data gives its construction routines; no well-formed
// script reaches them, and a larger one is refused before anything is allocated.
// Script states of one set: the count is a 32-bit field, so the bound is our own.
inline constexpr uint32_t kMaxScriptStates = 0x1000;
// Nodes of one node array: the node array's count is 16-bit.
inline constexpr uint32_t kMaxArrayNodes = 0xFFFF;
// Variable storage of one object: at most 255 variables (the count is a byte), the largest of
// which is an array of 255 (a byte count) 12-byte vectors behind its 8-byte header.
inline constexpr uint32_t kMaxVariableStorage = 255 * (sizeof(VariableArrayHeader) + 255 * 12);
static_assert(kMaxVariableStorage == 782340);

// The type of a fresh variable descriptor: one past the last variable type.
inline constexpr uint32_t kFreshDescriptorType = 35;
// Console-image defaults of a fresh descriptor's +8 (16-bit) and +12 (word).
inline constexpr vdk::GuestPtr<vdk::be_u16> kDescriptorDefaultCode{0x8283C424};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDescriptorDefaultWord{0x8283C434};

// The two script parameters shared by all scripts, reset before each object's scripts run.
inline constexpr vdk::GuestPtr<vdk::be_f32> kScriptParameterA{0x82B3CB1C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kScriptParameterB{0x82B3CB20};

}  // namespace tavo::script::interpreter
