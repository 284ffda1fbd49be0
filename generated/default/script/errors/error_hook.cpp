// The fatal-error hook, the word kept beside it, and the debug trap on its own.
#include <vdkruntime/trap.h>

#include "script/errors/errors_api.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors {

// The argument stays in r3, so callers that read the installed hook back as a result get it.
void SetErrorHook(uint32_t hook) {
  vdk::guest::Enter(kSetErrorHook);
  *kErrorHook = hook;
}
VDK_GUEST_FUNCTION(kSetErrorHook, SetErrorHook);

// The three below are reached only through function tables of the game's data.
void SetErrorAuxWord(uint32_t value) {
  vdk::guest::Enter<"SetErrorAuxWord">();
  *kErrorAuxWord = value;
}

uint32_t GetErrorAuxWord() {
  vdk::guest::Enter<"GetErrorAuxWord">();
  return *kErrorAuxWord;
}

void RaiseDebugTrap() {
  vdk::guest::Enter<"RaiseDebugTrap">();
  vdk::ppc_trap(vdk::guest::Ctx(), vdk::guest::Base(), vdk::trap::kDebugBreak);
}

}  // namespace tavo::script::errors
