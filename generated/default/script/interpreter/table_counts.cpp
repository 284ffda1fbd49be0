// The one-statement functions beside the built-in tables: the procedure and function table
// counts, a constant and the empty hook (the readers of a record's first and second word are the
// object layer's reader sets).
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;

inline constexpr Entry<0x82267860, uint32_t()> kProcedureCount;
inline constexpr Entry<0x82267898, uint32_t()> kFunctionCount;
inline constexpr Entry<0x822689D0, uint32_t()> kScriptConstantFour;
// Also reached as a node handler of the image's tables, with the handler's arguments unused.
inline constexpr Entry<0x82266F30, void()> kEmptyScriptHook;
inline constexpr EntrySet<kEmptyScriptHook, 0x82266F78, 0x822647E8> kEmptyScriptHooks;

}  // namespace

uint32_t ProcedureCount() {
  vdk::guest::Enter(kProcedureCount);
  return kProcedureTable.count;
}
VDK_GUEST_FUNCTION(kProcedureCount, ProcedureCount);

uint32_t FunctionCount() {
  vdk::guest::Enter(kFunctionCount);
  return kFunctionTable.count;
}
VDK_GUEST_FUNCTION(kFunctionCount, FunctionCount);

uint32_t ScriptConstantFour() {
  vdk::guest::Enter(kScriptConstantFour);
  return 4;
}
VDK_GUEST_FUNCTION(kScriptConstantFour, ScriptConstantFour);

void EmptyScriptHook() {
  vdk::guest::Enter(kEmptyScriptHooks);
}
VDK_GUEST_FUNCTION(kEmptyScriptHooks, EmptyScriptHook);

}  // namespace tavo::script::interpreter
