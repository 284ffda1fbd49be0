/*
 * Vets script-supplied addresses: a bad one raises the same script error in either check, and the
 * caller gets false or 0 back.
 */
#include "script/queries/script_addresses.h"

#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "script/input/controls_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::queries {

bool ScriptAddressReadable(uint32_t address, uint32_t size) {
  if (address != 0 && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size))
    return true;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return false;
}

uint32_t ScriptControl(uint32_t control) {
  // Because 0 passes unreported, a 0 result alone doesn't tell the caller whether an error was
  // raised.
  if (control == 0 || input::IsTableControl(control)) return control;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

}  // namespace tavo::script::queries
