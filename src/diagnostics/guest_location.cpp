/*
 * Turns what the trace hook last recorded for the calling thread into a small value or one line of
 * text. FormatContextLine prints what CurrentGuestLocation gathers, while the installed callback
 * is separate process-wide state.
 */
#include "diagnostics/guest_location.h"

#include <atomic>

#include <vdk/trace.h>

#include "diagnostics/signal_safe_format.h"

namespace tavo::diagnostics {

namespace {
// Atomic, so the crash path reads it without taking a lock.
std::atomic<ContextLineCallback> g_context_line{nullptr};
}  // namespace

GuestLocation CurrentGuestLocation() {
  const char* function = vdk::trace::LastFunction();
  GuestLocation location{function != nullptr ? function : "host", 0, 0, 0};
  // A function name may be known without a context; the three numbers then stay 0.
  if (const vdk::PPCContext* ctx = vdk::trace::LastContext()) {
    location.lr = static_cast<uint32_t>(ctx->lr);
    location.indirect = ctx->indirect_target;
    location.sp = ctx->r1.u32;
  }
  return location;
}

int FormatContextLine(char* buffer, size_t size) {
  const GuestLocation location = CurrentGuestLocation();
  return static_cast<int>(
      SignalSafeFormat(buffer, size, "last_entered_function=%s lr=%08X indirect=%08X sp=%08X\n",
                       location.function, location.lr, location.indirect, location.sp));
}

void SetContextLineCallback(ContextLineCallback callback) {
  g_context_line.store(callback);
}

ContextLineCallback InstalledContextLineCallback() {
  return g_context_line.load();
}

}  // namespace tavo::diagnostics
