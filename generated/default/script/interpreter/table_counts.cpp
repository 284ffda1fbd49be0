// The one-statement functions beside the built-in tables: the procedure and function table
// counts, a constant, the first and second word of a record, and the empty hook.
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::interpreter {
namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;

inline constexpr Entry<0x82267860, uint32_t()> kProcedureCount;
inline constexpr Entry<0x82267898, uint32_t()> kFunctionCount;
inline constexpr Entry<0x822689D0, uint32_t()> kScriptConstantFour;
inline constexpr Entry<0x82268810, uint32_t(uint32_t record)> kReadRecordWord0;
inline constexpr EntrySet<kReadRecordWord0, 0x82266828> kReadRecordWord0Set;
inline constexpr Entry<0x82268818, uint32_t(uint32_t record)> kReadRecordWord1;
// Also the operand services' readers of a handle's game object (0x822642E8, 0x822654D8,
// 0x822662F0).
inline constexpr EntrySet<kReadRecordWord1, 0x82266830, 0x822642E8, 0x822654D8, 0x822662F0>
    kReadRecordWord1Set;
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

uint32_t ReadRecordWord0(uint32_t record) {
  vdk::guest::Enter(kReadRecordWord0Set);
  return vdk::guest::At<vdk::be_u32>(record);
}
VDK_GUEST_FUNCTION(kReadRecordWord0Set, ReadRecordWord0);

uint32_t ReadRecordWord1(uint32_t record) {
  vdk::guest::Enter(kReadRecordWord1Set);
  return vdk::guest::At<vdk::be_u32>(record + 4);
}
VDK_GUEST_FUNCTION(kReadRecordWord1Set, ReadRecordWord1);

void EmptyScriptHook() {
  vdk::guest::Enter(kEmptyScriptHooks);
}
VDK_GUEST_FUNCTION(kEmptyScriptHooks, EmptyScriptHook);

}  // namespace tavo::script::interpreter
