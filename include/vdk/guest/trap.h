// Trap instructions from typed guest code: the engine assertion and the console's debug services.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdkruntime/trap.h>

namespace vdk::guest {

// Raises the trap of the given type on the current guest thread; the handler logs and returns.
inline void Trap(uint16_t type) { ppc_trap(Ctx(), Base(), type); }

}  // namespace vdk::guest
