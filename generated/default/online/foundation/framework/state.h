// Process-wide state of the online framework.
//
// The framework keeps its process-wide values (the allocator instance, the locking switch, the
// clock's offset, the class tables ...) on the host, each bound to the guest memory it was made
// in. ResetFrameworkState forgets all of them at once: a test gives each case fresh guest memory
// and calls it first; the program never needs it (one guest memory for the whole run).
#pragma once

#include <atomic>
#include <cstdint>

#include <vdkruntime/logging.h>

namespace tavo::online::foundation {

// Runs every reset function registered with OnFrameworkReset, in registration order, and
// advances the framework generation.
void ResetFrameworkState();

// Registers a function that ResetFrameworkState runs; for static registration beside the state
// it resets (`static const bool registered = OnFrameworkReset(&ResetMyState);`). Always true.
bool OnFrameworkReset(void (*reset)());

namespace state_detail {
inline std::atomic<uint32_t> g_generation{0};
}  // namespace state_detail

// The number of ResetFrameworkState calls so far: state built under another generation is stale.
inline uint32_t FrameworkGeneration() {
  return state_detail::g_generation.load(std::memory_order_acquire);
}

// The framework's log category, "online". Secrets (keys, login texts) are never logged.
vdk::LogCategoryId OnlineLog();

}  // namespace tavo::online::foundation
