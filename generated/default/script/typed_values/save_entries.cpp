// The save-data procedure: the game's named save entries (the front end's script variables) that
// scripts define, fill from values or whole array variables, read back and delete, and the save
// files they write and read. One handler serves indices 715 to 733; every index but 717, 718,
// 728, 732 and 733 first takes the entry's name from its first argument, which is consumed even
// for an index the handler does not serve (those are passed over without a report).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/script_variables_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/arguments/variable_reference.h"
#include "script/builtins/builtins_api.h"
#include "script/builtins/text/room.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/typed_values/save_entry_records.h"

namespace tavo::script::typed_values {
namespace {

using builtins::ArgumentReader;
using vdk::guest::At;
using vdk::guest::StackLocal;

inline constexpr uint32_t kFirstIndex = 715;
inline constexpr uint32_t kLastIndex = 733;

bool ReadsName(uint32_t index) {
  return index != 717 && index != 718 && index != 728 && index != 732 && index != 733;
}

// The element count of the referenced variable: the byte +4 of its storage; 0 when the variable
// cannot be reached (reported by the look-up).
uint32_t ElementCount(const builtins::VariableReference& reference) {
  uint32_t storage = 0;
  uint32_t room = 0;
  if (reference.holder == 0 ||
      !interpreter::LocateVariable(reference.number, reference.object, reference.named, storage,
                                   room) ||
      room <= 4) {
    return 0;
  }
  return At<vdk::be_u8>(storage + 4);
}

// 725, 726: the entry defined from the variable (its first element's storage type, its count)
// and every element stored in order.
uint32_t StoreVariable(uint32_t owner, uint32_t node, uint32_t name, uint32_t value, bool saved) {
  const builtins::VariableReference reference = builtins::ReadVariableReference(owner, node);
  const uint32_t count = ElementCount(reference);
  if (reference.holder == 0) return reference.next;
  interpreter::kLoadObjectVariable(reference.number, 0, reference.holder, value);
  const uint32_t type = At<interpreter::ScriptValue>(value).type;
  frontend::menus::kDeclareScriptVariable(name, frontend::menus::kVarTypeForValueType(type), count,
                                          1, saved ? 1 : 0);
  for (uint32_t k = 0; k < count; ++k) {
    interpreter::kLoadObjectVariable(reference.number, k, reference.holder, value);
    frontend::menus::kSetScriptVariableElement(name, k, value);
  }
  return reference.next;
}

// 727: every element of the variable loaded from the entry (each element read first, so the value
// has the element's type), then the entry finished.
uint32_t LoadVariable(uint32_t owner, uint32_t node, uint32_t name, uint32_t value) {
  const builtins::VariableReference reference = builtins::ReadVariableReference(owner, node);
  const uint32_t count = ElementCount(reference);
  if (reference.holder != 0) {
    for (uint32_t k = 0; k < count; ++k) {
      interpreter::kLoadObjectVariable(reference.number, k, reference.holder, value);
      frontend::menus::GetScriptVariableElement(name, k, value);
      interpreter::kStoreObjectVariable(reference.number, k, reference.holder, value);
    }
  }
  frontend::menus::kDeleteUnkeptVariable(name);
  return reference.next;
}

// 728: with auto-saves on, the state prepared and the game saved under the auto-save name while
// the auto-save word is set.
void AutoSave() {
  if (*kAutoSaveEnabled != 1) return;
  frontend::menus::kCommitRevisitScores();
  *kAutoSaveWriting = 1;
  frontend::menus::kSaveGameToStorage(kAutoSaveName, 1);
  *kAutoSaveWriting = 0;
}

}  // namespace

uint32_t ProcSaveData(uint32_t owner, uint32_t first, uint32_t) {
  vdk::guest::Enter<"ProcSaveData">();
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  uint32_t name = 0;
  if (ReadsName(index)) {
    args.Any();
    name = args.TextOfValue();
  }
  if (index - kFirstIndex > kLastIndex - kFirstIndex) return args.next();
  const uint32_t value = args.value_address();
  namespace menus = frontend::menus;
  switch (index) {
    case 715: {
      args.Any();
      const uint32_t options = args.TextOfValue();
      const uint32_t count = static_cast<uint32_t>(args.Integer());
      const StackLocal<vdk::be_u32> type;
      const StackLocal<vdk::be_u8> kept;
      const StackLocal<vdk::be_u8> saved;
      menus::kParseVariableDeclaration(options, type.address(), kept.address(), saved.address());
      menus::kDeclareScriptVariable(name, *type, count, *kept, *saved);
      break;
    }
    case 716:
      menus::kDeleteScriptVariableByName(name);
      break;
    case 717:
      menus::DeleteUnkeptVariables();
      break;
    case 718:
      menus::ClearProgressAndVariables();
      break;
    case 719:
      args.Any();
      menus::kSetScriptVariableElement(name, 0, value);
      break;
    case 720: {
      const uint32_t element = static_cast<uint32_t>(args.Integer());
      args.Any();
      menus::kSetScriptVariableElement(name, element, value);
      break;
    }
    case 721:
    case 722:
      args.Any();
      menus::kDeclareScriptVariable(name, menus::kVarTypeForValueType(args.value().type), 1, 1,
                                    index == 722 ? 1 : 0);
      menus::kSetScriptVariableElement(name, 0, value);
      break;
    case 723:
      args.Any();
      menus::GetScriptVariableElement(name, 0, value);
      menus::kDeleteUnkeptVariable(name);
      break;
    case 724: {
      const uint32_t element = static_cast<uint32_t>(args.Integer());
      args.Any();
      menus::GetScriptVariableElement(name, element, value);
      break;
    }
    case 725:
    case 726:
      return StoreVariable(owner, args.next(), name, value, index == 726);
    case 727:
      return LoadVariable(owner, args.next(), name, value);
    case 728:
      AutoSave();
      break;
    // A save file under no name (a value that is no text) is not asked for.
    case 729:
      if (name != 0) menus::kSaveGameToStorage(name, 0);
      break;
    case 730:
      if (name != 0) menus::kLoadGameFromStorage(name);
      break;
    case 731:
      if (name != 0) menus::kCheckDataFileExists(name);
      break;
    case 732:
      menus::kListDataFiles();
      break;
    default: {  // 733: the listed file's name into the text argument, cut at its room
      const uint32_t listed = menus::GetDataFileName(static_cast<uint8_t>(args.Integer()));
      const builtins::TextToWrite destination = args.TextToWriteArgument();
      if (listed != 0) builtins::CopyScriptText(destination, listed);
      break;
    }
  }
  return args.next();
}
VDK_GUEST_SLOT(interpreter::kProcedureTable, 715, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 716, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 717, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 718, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 719, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 720, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 721, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 722, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 723, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 724, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 725, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 726, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 727, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 728, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 729, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 730, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 731, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 732, ProcSaveData);
VDK_GUEST_SLOT(interpreter::kProcedureTable, 733, ProcSaveData);

}  // namespace tavo::script::typed_values
