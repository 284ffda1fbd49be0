// Owner-routine built-ins: a routine of the owner's script called when the reference names a
// routine of kind 10 that belongs to the owner, and four routines (each of the owner or of an
// object a prefix names) handed with a UI element number to the page service.
#include <vdk/guest/guest.h>

#include "frontend/ui/ui_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_variable_records.h"
#include "script/typed_values/owner_routines_internal.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using interpreter::kNodeSize;
using interpreter::ScriptHolder;
using interpreter::VariableBlock;
using interpreter::VariableDescriptor;
using interpreter::VariableModel;
using vdk::guest::At;
using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
using Procedure = uint32_t(uint32_t owner, uint32_t first);
inline constexpr Entry<0x8224EDF8, Procedure> kProcCallOwnerRoutine;
inline constexpr Entry<0x8224FC30, Procedure> kProcStartRoutinePage;

inline constexpr uint8_t kRoutineReferenceNode = 11;
inline constexpr uint8_t kObjectOperandNode = 2;
inline constexpr uint32_t kCallableKind = 10;
inline constexpr uint32_t kRoutineListEntrySize = 8;

uint32_t WordAt(uint32_t address) {
  return At<vdk::be_u32>(address);
}

// True when the routine's first word is the address of one of the first count entries of the
// owner's routine list (its script model's +12 record: +0 the entries, +4 the count byte).
bool BelongsToOwner(uint32_t holder, uint32_t routine_word) {
  uint32_t model = 0;
  uint32_t list = 0;
  uint32_t entries = 0;
  uint32_t count_word = 0;
  if (!interpreter::TryReadScriptWord(holder, model) ||
      !interpreter::TryReadScriptWord(model + 12, list) ||
      !interpreter::TryReadScriptWord(list, entries) ||
      !interpreter::TryReadScriptWord(list + 4, count_word)) {
    return false;
  }
  const uint32_t count = count_word >> 24;  // the byte at +4
  const uint32_t offset = routine_word - entries;
  return offset % kRoutineListEntrySize == 0 && offset / kRoutineListEntrySize < count;
}
}  // namespace

RoutineEntry FindRoutineEntry(uint32_t node, uint32_t n) {
  RoutineEntry entry;
  if (node == 0) return entry;
  const uint32_t holder = interpreter::VariableHolderOf(node);
  if (holder == 0) return entry;
  const uint32_t block = vdk::GuestPtr<VariableBlock>(vdk::GuestPtr<ScriptHolder>(holder)->variables).address();
  if (block == 0) return entry;
  const uint32_t cell = vdk::GuestPtr<vdk::be_ptr<VariableModel>>(vdk::GuestPtr<VariableBlock>(block)->model_cell).address();
  if (cell == 0) return entry;
  const vdk::GuestPtr<VariableModel> model(WordAt(cell));
  if (model.address() == 0) return entry;
  const uint32_t table = vdk::GuestPtr<VariableDescriptor>(model->descriptors).address();
  if (table == 0 || n >= model->variable_count) return entry;
  const vdk::GuestPtr<VariableDescriptor> descriptor = vdk::GuestPtr<VariableDescriptor>(table) + n;
  entry.found = true;
  entry.address = descriptor->offset + vdk::GuestPtr<VariableBlock>(block)->storage;
  entry.kind = descriptor->type;
  return entry;
}

uint32_t ProcCallOwnerRoutine(uint32_t owner, uint32_t first) {
  Enter(kProcCallOwnerRoutine);
  const interpreter::NodeView reference = interpreter::ReadScriptNode(first);
  if (reference.type != kRoutineReferenceNode) return first + kNodeSize;
  const uint32_t skipped = first + 2 * kNodeSize;
  const RoutineEntry entry = FindRoutineEntry(owner, reference.payload & 0xFF);
  if (!entry.found || entry.kind != kCallableKind) return skipped;
  uint32_t routine_word = 0;
  if (!interpreter::TryReadScriptWord(entry.address, routine_word)) return skipped;
  vdk::guest::StackLocal<interpreter::ScriptValue> value;
  interpreter::kMakeRoutineValue(entry.address, 0, value.address());
  if (!BelongsToOwner(interpreter::VariableHolderOf(owner), routine_word)) return skipped;
  return interpreter::kCallScriptRoutine(owner, first, value.address(), entry.address);
}
VDK_GUEST_FUNCTION(kProcCallOwnerRoutine, ProcCallOwnerRoutine);

// A reference to an entry the object's table does not have hands the page service no routine
// (0) in its place.
uint32_t ProcStartRoutinePage(uint32_t owner, uint32_t first) {
  Enter(kProcStartRoutinePage);
  ArgumentReader args(owner, first);
  const uint32_t element = args.RawWord();
  uint32_t pos = args.next();
  uint32_t routines[4] = {};
  vdk::guest::StackLocal<vdk::be_u32> handle;
  for (uint32_t& routine : routines) {
    uint32_t object = owner;
    if (interpreter::ReadScriptNode(pos).type == kObjectOperandNode) {
      *handle = 0;
      pos = interpreter::kEvaluateObjectOperand(owner, pos + kNodeSize, handle.address());
      object = *handle;
    }
    const uint32_t n = interpreter::ReadScriptNode(pos).payload & 0xFF;
    pos += kNodeSize;
    const RoutineEntry entry = FindRoutineEntry(object, n);
    routine = entry.found ? entry.address : 0;
  }
  frontend::ui::kStartUiElementRoutines(element, routines[0], routines[1], routines[2],
                                        routines[3]);
  return pos;
}
VDK_GUEST_FUNCTION(kProcStartRoutinePage, ProcStartRoutinePage);

}  // namespace tavo::script::typed_values
