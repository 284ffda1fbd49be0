// The console image's tables that the interpreter dispatches through, and the typed signature of
// each kind of handler they hold. The tables are read-only data of the loaded image.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/calls.h>

#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_variable_records.h"

namespace tavo::script::interpreter {

// ---- Handler signatures

// A node handler: (owner, node, result value) -> the node at which evaluation continues.
using NodeHandlerFn = uint32_t(uint32_t owner, uint32_t node, uint32_t result);
// A procedure: (owner, first argument node, the caller's result value) -> next node; its status
// is left with SetProcedureStatus.
using ProcedureFn = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
// A function, or a value handler of table A or B: fills the result value.
using FunctionFn = uint32_t(uint32_t owner, uint32_t first, uint32_t result);
// A condition: stores 0 (false) or any other value (true) in the 32-bit truth word.
using ConditionFn = uint32_t(uint32_t owner, uint32_t first, uint32_t truth_word);
// An action's start handler: evaluates its arguments; the third and fourth arguments still carry
// the action index and the result value.
using ActionStartFn = uint32_t(uint32_t owner, uint32_t first, uint32_t index, uint32_t result);
// An action's step handler: a status byte, 0x04 when the action is finished.
using ActionStepFn = uint32_t(uint32_t owner, uint32_t index);

// ---- Tables (address, stride, count[, offset of the handler word])

inline constexpr vdk::guest::ImageTable kNodeHandlerTable{0x82839838, 4, kNodeTypeCount};
// +0 handler, +4 flag byte (non-zero: takes a pending target).
inline constexpr vdk::guest::ImageTable kProcedureTable{0x828398E8, 8, 879};
inline constexpr vdk::guest::ImageTable kFunctionTable{0x8283B460, 8, 452};
inline constexpr vdk::guest::ImageTable kConditionTable{0x8283C4D8, 8, 178};
inline constexpr vdk::guest::ImageTable kValueTableA{0x8283C440, 4, 37};
inline constexpr vdk::guest::ImageTable kValueTableB{0x8283CA68, 4, 29};
// 20-byte entries: +0 start handler, +4 step handler, +8 to +19 the argument signature (a
// zero-terminated string; only its first kSuspensionParameterSlots letters fill slots). Also the
// latent command table.
inline constexpr vdk::guest::ImageTable kActionStartTable{0x8283CAE0, 20, 13, 0};
inline constexpr vdk::guest::ImageTable kActionStepTable{0x8283CAE0, 20, 13, 4};
inline constexpr uint32_t kActionSignatureOffset = 8;
inline constexpr uint32_t kActionSignatureBytes = 12;
// 12-byte entries of the object variable types: +4 and +8 handlers.
inline constexpr vdk::guest::ImageTable kVariableTypeTable{0x8283C280, 12, kVariableTypes};
inline constexpr vdk::GuestPtr<VariableTypeEntry> kVariableTypeEntries{kVariableTypeTable.address};
// 12-byte entries of the field accessors: +0 kind, +4 read handler, +8 write handler.
inline constexpr vdk::guest::ImageTable kAccessorTable{0x8283CC40, 12, 20};
inline constexpr vdk::guest::ImageTable kAccessorReadTable{0x8283CC40, 12, 20, 4};
inline constexpr vdk::guest::ImageTable kAccessorWriteTable{0x8283CC40, 12, 20, 8};
// 12-byte kind entries: +0 word, +4 conversion after a read, +8 conversion before a write.
// Five entries fit before the next data of the image (0x8283CD6C).
inline constexpr vdk::guest::ImageTable kAccessorKindTable{0x8283CD30, 12, 5};

// The flag byte beside a handler word of the procedure, function and condition tables.
inline constexpr uint32_t kBuiltinFlagOffset = 4;

// The word offset bytes past the field of entry index, or 0 for an index past the table.
inline uint32_t TableWord(const vdk::guest::ImageTable& table, uint32_t index,
                          uint32_t offset = 0) {
  if (index >= table.count) return 0;
  return vdk::guest::At<vdk::be_u32>(table.EntryAddress(index) + offset);
}

// The flag byte of entry index of the procedure, function or condition table, or 0 for an index
// past the table.
inline uint32_t TableFlag(const vdk::guest::ImageTable& table, uint32_t index) {
  if (index >= table.count) return 0;
  return vdk::guest::At<vdk::be_u8>(table.EntryAddress(index) + kBuiltinFlagOffset);
}

// True when a function serves the handler address an entry holds. A player's image holds
// entries whose handler this program does not have; the call nodes refuse those as the script
// error of an index nobody serves instead of calling into nothing.
inline bool HandlerServed(uint32_t handler) {
  return vdk::ppc::HasFunction(vdk::guest::Base(), handler);
}

}  // namespace tavo::script::interpreter
