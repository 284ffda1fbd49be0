// Script errors: the one report every interpreter fault goes through, and the two checkpoints
// that turn a pending error of the game's core module into a script error or a notice.
#include <bitset>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "engine/memory/memory_records.h"
#include "script/errors/errors_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"
#include "script/interpreter/interpreter_internal.h"

namespace tavo::script::interpreter {

namespace {

// The report's three unused words, as every caller passes them.
inline constexpr uint32_t kUnusedA = 0xFFFFFFFFu;
inline constexpr uint32_t kUnusedB = 255;
inline constexpr uint32_t kUnusedC = 255;

vdk::LogCategoryId ScriptLog() {
  static const vdk::LogCategoryId id = vdk::RegisterLogCategory("script");
  return id;
}

// True when the core module has a pending error of context 0, which is then cleared.
bool TakeCoreError() {
  if (errors::kGetErrorCode(*engine::memory::kHeapModule, 0) == 0) return false;
  errors::kClearError(0);
  return true;
}

}  // namespace

void ReportScriptError(uint16_t code, uint32_t extra) {
  vdk::guest::Enter(kReportScriptError);
  // Each code is logged as a warning the first time (a faulty script may repeat it every frame).
  static std::bitset<0x10000> seen;
  const auto level = seen.test(code) ? spdlog::level::debug : spdlog::level::warn;
  seen.set(code);
  VDK_LOG(ScriptLog(), level, "script error {} (extra {:08X}): recorded, the script goes on", code,
          extra);
  errors::kRaiseError(kScriptFaultFatalBelow, *kInterpreterErrorModule, 0, code, kUnusedA, kUnusedB,
                      kUnusedC, extra);
}
VDK_GUEST_FUNCTION(kReportScriptError, ReportScriptError);

void CheckCoreErrorAsScriptError() {
  vdk::guest::Enter(kCheckCoreErrorAsScriptError);
  if (TakeCoreError()) ReportScriptError(kErrorCoreModule, 0);
}
VDK_GUEST_FUNCTION(kCheckCoreErrorAsScriptError, CheckCoreErrorAsScriptError);

void CheckCoreErrorAsScriptNotice() {
  vdk::guest::Enter(kCheckCoreErrorAsScriptNotice);
  if (!TakeCoreError()) return;
  errors::kRaiseError(kConsoleFatalBelow, *kInterpreterErrorModule, 0, kNoticeCoreModule, kUnusedA,
                      kUnusedB, kUnusedC, 0);
}
VDK_GUEST_FUNCTION(kCheckCoreErrorAsScriptNotice, CheckCoreErrorAsScriptNotice);

}  // namespace tavo::script::interpreter
