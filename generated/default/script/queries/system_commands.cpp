// The numbered system command built-in (console language, pad state, front-end words, one-shot
// flags, a debug break) and the game region built-in.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/kernel/exports_config.h>
#include <vdkruntime/trap.h>

#include "frontend/menus/menus_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/input_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/queries_records.h"
#include "script/typed_values/motion_procedure_records.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

using builtins::ArgumentReader;
using interpreter::ValueRef;

inline constexpr vdk::guest::Entry<0x822558C8, interpreter::FunctionFn> kFnSystemCommand;
inline constexpr vdk::guest::Entry<0x82256A10, interpreter::FunctionFn> kFnGameRegion;

inline constexpr uint32_t kCommandIndex = 237;
inline constexpr uint32_t kRegionIndex = 376;
// Raised only by the region built-in; the system command built-in passes over an index it does not
// serve without reporting it.
inline constexpr uint16_t kWrongIndexError = 39;


// Only code 999 uses the value. An unknown code answers 0, so a script cannot tell it from a
// command that ran and answered 0.
uint32_t RunCommand(uint32_t code, uint32_t value) {
  switch (code) {
    case 999:
      // Only the low 8 bits are kept: a value of 0x1FF sets 0xFF.
      input::SetPadSettingByte(static_cast<uint8_t>(value));
      return 0;
    case 1000:
      return render::scene_driver::IsValueRegistered(*typed_values::kLastFlaggedNode);
    case 4000: {
      // The flag is copied before it is cleared, so a set flag is answered once and later calls
      // get 0 until something sets it again.
      const uint32_t flag = *kOneShotFlagA;
      *kOneShotFlagA = 0;
      return flag;
    }
    case 4001:
    case 6000:
      return 1;
    case 6001:
      frontend::menus::ShowPromptSlot1();
      return 0;
    case 6002:
      return frontend::menus::GetRevisitWorld();
    case 6003:  // the front end's sequence start: not run here
      return 0;
    case 8888:
      vdk::ppc_trap(vdk::guest::Ctx(), vdk::guest::Base(), vdk::trap::kDebugBreak);
      return 0;
    case 8889:
      return vdk::kernel::XGetLanguage();
    case 8890:
      return input::GetPadWordA();
    case 8891:
      return input::GetFirstActivePad();
    default:
      return 0;
  }
}

}  // namespace

// The index decides how many arguments are stepped over, and the returned position must match:
// three for 237, one for 235 and 440, none for 236. Any other index leaves the result unwritten.
uint32_t FnSystemCommand(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnSystemCommand);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case kCommandIndex: {
      const uint32_t code = args.RawWord();
      const uint32_t value = args.RawWord();
      // The third argument has no effect on the command, but must be read so that next() lies past
      // it.
      args.Any();
      // The command runs after all three arguments are read, so its side effects cannot change
      // what they evaluate to.
      StoreInteger(result, RunCommand(code, value));
      return args.next();
    }
    case 235:
    case 440:
      args.Any();
      StoreInteger(result, 0);
      return args.next();
    case 236:
      StoreInteger(result, 0);
      return first;
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kFnSystemCommand, FnSystemCommand);

// Takes no arguments, hence the unchanged position returned. A wrong index is reported and still
// stores an integer, 0.
uint32_t FnGameRegion(uint32_t /*owner*/, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnGameRegion);
  uint32_t region = 0;
  if (builtins::OwnIndex(first) == kRegionIndex)
    region = vdk::kernel::XGetGameRegion();
  else
    interpreter::kReportScriptError(kWrongIndexError, 0);
  StoreInteger(result, region);
  return first;
}
VDK_GUEST_FUNCTION(kFnGameRegion, FnGameRegion);

}  // namespace tavo::script::queries
