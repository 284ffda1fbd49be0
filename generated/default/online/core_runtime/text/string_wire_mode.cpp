// The wire mode, its lock byte and their reset.
#include "online/core_runtime/text/string_wire_mode.h"

#include <atomic>

#include "online/foundation/framework/state.h"

namespace tavo::online::core_runtime {
namespace {

// The wire mode and its lock byte: 1 and 0 at start and after a framework reset.
std::atomic<uint32_t> g_wire_mode{1};
std::atomic<uint8_t> g_wire_mode_lock{0};

void ResetStringWireMode() {
  g_wire_mode = 1;
  g_wire_mode_lock = 0;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetStringWireMode);

}  // namespace

void SetStringWireMode(uint32_t mode) {
  if (g_wire_mode_lock.load() != 0) return;
  g_wire_mode = mode;
}

uint32_t GetStringWireMode() {
  return g_wire_mode;
}

void SetStringWireModeLock(uint8_t locked) {
  g_wire_mode_lock = locked;
}

}  // namespace tavo::online::core_runtime
