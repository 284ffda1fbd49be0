// An object's script record brought back to its start: the two instances restarted, the live
// variable values copied over from the initial values (or the model's defaults) wholly, for the
// variables of a reset level, or for the marked ones; and the tagged variables recorded in the
// saved-value registry. Every copy stays inside the values buffer the model sizes.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "engine/transform/saved_values_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_script_data_records.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/typed_values/script_records_api.h"
#include "script/vectors/vectors_api.h"

namespace tavo::script::typed_values {

namespace {

using interpreter::ScriptHolder;
using interpreter::VariableBlock;
using interpreter::VariableDescriptor;
using interpreter::VariableModel;

// The value type of a list-valued variable type.
inline constexpr uint32_t kListValueType = 42;
// A list value: +0 the element variable type, +4 the element count, elements from +8 (12 bytes
// for element type 8, else 4).
inline constexpr uint32_t kListCountOffset = 4;
inline constexpr uint32_t kListElementsOffset = 8;
inline constexpr uint32_t kVectorElementType = 8;
inline constexpr uint32_t kListVariableType = 9;

// The buffers a reset works on.
struct Values {
  vdk::GuestPtr<VariableModel> model;
  uint32_t source = 0;  // initial values, else the model's defaults
  uint32_t live = 0;
  uint32_t size = 0;
};

bool ValuesOf(uint32_t record, Values& v) {
  if (record == 0) return false;
  const ScriptHolder& holder = vdk::guest::At<ScriptHolder>(record);
  const vdk::GuestPtr<VariableBlock> block = holder.variables;
  if (block.address() == 0) return false;
  const vdk::GuestPtr<vdk::be_ptr<VariableModel>> cell = block->model_cell;
  if (cell.address() == 0) return false;
  v.model = *cell;
  if (v.model.address() == 0) return false;
  v.live = block->storage;
  v.source = block->initial_values != 0 ? uint32_t{block->initial_values}
                                        : uint32_t{v.model->default_storage};
  v.size = v.model->storage_size;
  return v.live != 0 && v.source != 0;
}

// True when bytes [offset, offset + size) lie inside the values buffer.
bool Fits(const Values& v, uint32_t offset, uint32_t size) {
  return offset <= v.size && size <= v.size - offset;
}

void ReportBadVariable() {
  interpreter::kReportScriptError(interpreter::kErrorBadVariable, 0);
}

// The bytes a variable's value takes: a list's size follows the count in the model's defaults.
uint32_t ValueSize(const Values& v, const VariableDescriptor& d) {
  uint32_t count = 0;
  if (vectors::kGetVariableValueType(d.type) == kListValueType) {
    if (!Fits(v, d.offset + kListCountOffset, 1)) return 0xFFFFFFFFu;
    count = vdk::guest::At<vdk::be_u8>(v.model->default_storage + d.offset + kListCountOffset);
  }
  return interpreter::kGetVariableTypeSize(d.type, count);
}

void CopyValue(const Values& v, uint32_t offset, uint32_t size) {
  if (size == 0) return;
  if (!Fits(v, offset, size)) {
    ReportBadVariable();
    return;
  }
  vdk::crt::Memcpy(v.live + offset, v.source + offset, size);
}

// Copies the variables the test selects (the count byte read again on each step); a type-9
// variable restored partly when partial_lists is set.
template <typename Selected>
void ResetVariables(uint32_t record, Selected selected, bool partial_lists) {
  Values v;
  if (!ValuesOf(record, v)) return;
  for (uint8_t i = 0; i < v.model->variable_count; ++i) {
    const VariableDescriptor d = v.model->descriptors.get()[i];
    if (partial_lists && d.type == kListVariableType) {
      if (!Fits(v, d.offset, 8)) {
        ReportBadVariable();
        continue;
      }
      vdk::guest::At<vdk::be_u8>(v.live + d.offset) = 0;
      vdk::guest::At<vdk::be_u8>(v.live + d.offset + 1) =
          vdk::guest::At<vdk::be_u8>(v.source + d.offset + 1);
      vdk::guest::At<vdk::be_u32>(v.live + d.offset + 4) =
          vdk::guest::At<vdk::be_u32>(v.source + d.offset + 4);
      continue;
    }
    if (selected(d.reset_level)) CopyValue(v, d.offset, ValueSize(v, d));
  }
}

// How the saved-value registry records a value of a variable type.
enum class SavedForm { kNothing, kEightBytes, kBlock };

SavedForm SavedFormOf(uint32_t type) {
  switch (type) {
    case 10:
    case 11:
    case 16:
    case 17:
    case 18:
    case 19:
      return SavedForm::kEightBytes;  // also SaveEightByteValue
    case 9:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 33:
      return SavedForm::kNothing;
    default:
      return SavedForm::kBlock;
  }
}

// The bytes the registry reads for a value of the type.
uint32_t SavedBytes(uint32_t type) {
  switch (SavedFormOf(type)) {
    case SavedForm::kEightBytes:
      return 8;
    case SavedForm::kBlock:
      return interpreter::kGetVariableTypeSize(type, 0);
    case SavedForm::kNothing:
      break;
  }
  return 0;
}

// Resets the record's instance at +4, then the one at +8, each when present.
void ResetInstances(uint32_t record) {
  const ScriptHolder& holder = vdk::guest::At<ScriptHolder>(record);
  for (const uint32_t instance :
       {holder.second_instance.get().address(), holder.first_instance.get().address()}) {
    if (instance != 0) interpreter::kResetScriptInstance(instance);
  }
}

}  // namespace

void RestartBothRunners(uint32_t record) {
  vdk::guest::Enter(kRestartBothRunners);
  if (record != 0) ResetInstances(record);
}
VDK_GUEST_FUNCTION(kRestartBothRunners, RestartBothRunners);

void ResetVariablesFromLevel(uint32_t record, int32_t level) {
  vdk::guest::Enter(kResetVariablesFromLevel);
  ResetVariables(
      record, [level](int32_t reset_level) { return reset_level >= level; }, true);
}
VDK_GUEST_FUNCTION(kResetVariablesFromLevel, ResetVariablesFromLevel);

void ResetAllVariables(uint32_t record) {
  vdk::guest::Enter(kResetAllVariables);
  Values v;
  if (!ValuesOf(record, v)) return;
  CopyValue(v, 0, v.size);
}
VDK_GUEST_FUNCTION(kResetAllVariables, ResetAllVariables);

void EmptyVariableHookA() {
  vdk::guest::Enter(kEmptyVariableHookA);
}
VDK_GUEST_FUNCTION(kEmptyVariableHookA, EmptyVariableHookA);

void ResetMarkedVariables(uint32_t record) {
  vdk::guest::Enter(kResetMarkedVariables);
  ResetVariables(
      record, [](int32_t reset_level) { return reset_level != 0; }, false);
}
VDK_GUEST_FUNCTION(kResetMarkedVariables, ResetMarkedVariables);

void SaveVariableValue(uint32_t address, uint32_t type, uint16_t tag) {
  vdk::guest::Enter(kSaveVariableValue);
  switch (SavedFormOf(type)) {
    case SavedForm::kEightBytes:
      engine::transform::kSavePoolPointerValue(address, tag);
      return;
    case SavedForm::kBlock:
      engine::transform::kSaveBlockValue(address, interpreter::kGetVariableTypeSize(type, 0), tag);
      return;
    case SavedForm::kNothing:
      return;
  }
}
VDK_GUEST_FUNCTION(kSaveVariableValue, SaveVariableValue);

void SaveObjectVariables(uint32_t record) {
  vdk::guest::Enter(kSaveObjectVariables);
  Values v;
  if (!ValuesOf(record, v)) return;
  for (uint8_t i = 0; i < v.model->variable_count; ++i) {
    const VariableDescriptor d = v.model->descriptors.get()[i];
    const uint16_t tag = d.save_tag;
    if (tag == 0) continue;
    const uint32_t a = v.live + d.offset;
    if (vectors::kGetVariableValueType(d.type) != kListValueType) {
      if (!Fits(v, d.offset, SavedBytes(d.type))) {
        ReportBadVariable();
        continue;
      }
      SaveVariableValue(a, d.type, tag);
      continue;
    }
    // A list: every element under the variable's tag, each inside the values buffer.
    if (!Fits(v, d.offset, kListElementsOffset)) {
      ReportBadVariable();
      continue;
    }
    const uint32_t element_type = vdk::guest::At<vdk::be_u32>(a);
    const uint32_t stride = element_type == kVectorElementType ? 12 : 4;
    // An element is read whole, also where it is longer than the step to the next one.
    const uint32_t element_bytes = std::max(stride, SavedBytes(element_type));
    for (uint8_t j = 0; j < vdk::guest::At<vdk::be_u8>(a + kListCountOffset); ++j) {
      const uint32_t offset = d.offset + kListElementsOffset + stride * j;
      if (!Fits(v, offset, element_bytes)) {
        ReportBadVariable();
        break;
      }
      SaveVariableValue(v.live + offset, element_type, tag);
    }
  }
}
VDK_GUEST_FUNCTION(kSaveObjectVariables, SaveObjectVariables);

void EmptyVariableHookB(uint32_t /*record*/, uint32_t /*persistent*/, uint32_t /*mode*/) {
  vdk::guest::Enter(kEmptyVariableHookB);
}
VDK_GUEST_FUNCTION(kEmptyVariableHookB, EmptyVariableHookB);

void RestartScriptRunners(uint32_t record) {
  vdk::guest::Enter(kRestartScriptRunners);
  interpreter::kSetPendingTarget(0, 0);
  if (record != 0) ResetInstances(record);
}
VDK_GUEST_FUNCTION(kRestartScriptRunners, RestartScriptRunners);

void ReinitialiseScriptRecord(uint32_t record) {
  vdk::guest::Enter(kReinitialiseScriptRecord);
  if (record == 0) return;
  RestartScriptRunners(record);
  ResetMarkedVariables(record);
}
VDK_GUEST_FUNCTION(kReinitialiseScriptRecord, ReinitialiseScriptRecord);

void ReinitialiseScriptRecordFully(uint32_t record) {
  vdk::guest::Enter(kReinitialiseScriptRecordFully);
  if (record == 0) return;
  RestartScriptRunners(record);
  ResetAllVariables(record);
}
VDK_GUEST_FUNCTION(kReinitialiseScriptRecordFully, ReinitialiseScriptRecordFully);

void RestartScriptRunnersAgain(uint32_t record) {
  vdk::guest::Enter(kRestartScriptRunnersAgain);
  RestartScriptRunners(record);
}
VDK_GUEST_FUNCTION(kRestartScriptRunnersAgain, RestartScriptRunnersAgain);

void ReinitialiseScriptRecordForLevel(uint32_t record, int32_t level) {
  vdk::guest::Enter(kReinitialiseScriptRecordForLevel);
  if (record == 0) return;
  RestartScriptRunnersAgain(record);
  ResetVariablesFromLevel(record, level);
}
VDK_GUEST_FUNCTION(kReinitialiseScriptRecordForLevel, ReinitialiseScriptRecordForLevel);

}  // namespace tavo::script::typed_values
