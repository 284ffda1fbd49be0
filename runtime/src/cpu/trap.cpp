#include <string>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/trap.h>

#include "cpu_log.h"

namespace vdk {

namespace {

// The debug-print service's text, read without trusting the guest's pointer or length.
void LogServiceText(LogCategoryId log, const PPCContext& ctx, const uint8_t* base) {
  const uint32_t address = ctx.r3.u32;
  const uint32_t length = ctx.r4.u32 & 0xFFFF;
  std::string text(length, '\0');
  if (!memory::TryReadGuest(base, address, text.data(), length)) {
    VDK_LOG_WARN(log, "(service trap) text at {:08X} ({} bytes) is not readable", address, length);
    return;
  }
  // The line break the console adds belongs to the log sink here.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0')) {
    text.pop_back();
  }
  VDK_LOG_DEBUG(log, "(service trap) {}", text);
}

}  // namespace

void ppc_trap(PPCContext& ctx, uint8_t* base, uint16_t type) {
  const LogCategoryId log = runtime::CpuLog();
  switch (type) {
    case trap::kRegisterForm:
    case trap::kDebugBreak:
      VDK_LOG_WARN(log, "tw/td trap hit (type {})", type);
      break;
    case trap::kDebugPrint:
    case trap::kDebugPrintAlt:
      if (GetLoggerRaw(log)->should_log(spdlog::level::debug)) LogServiceText(log, ctx, base);
      break;
    case trap::kSilent:
      break;
    default:
      VDK_LOG_WARN(log, "Unknown trap type {}", type);
      break;
  }
}

}  // namespace vdk
