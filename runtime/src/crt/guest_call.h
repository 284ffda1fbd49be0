// Calls from the C runtime into guest code (comparators, element constructors, exit routines).
#pragma once

#include <cstdint>

#include <vdk/guest/convention.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/calls.h>
#include <vdk/ppc/context.h>

#include "crt_log.h"

namespace vdk::crt::detail {

// Calls the guest function at target with r3 and r4 set, on the context's registers, with LR
// the host return address; returns r3 as the callee left it.
inline uint64_t CallGuest(PPCContext& ctx, uint8_t* base, uint32_t target, uint32_t r3,
                          uint32_t r4 = 0) {
  ctx.r3.u64 = r3;
  ctx.r4.u64 = r4;
  ppc::CallIndirect(ctx, base, target, guest::kHostReturnAddress);
  return ctx.r3.u64;
}

// True when the calling host thread runs a guest thread (needed to call guest code); otherwise
// logs that routine could not call back and returns false.
inline bool CanCallGuest(const char* routine) {
  if (guest::HasCurrentThread()) return true;
  VDK_LOG_ERROR(CrtLog(), "{} needs a guest thread to call guest code; nothing done", routine);
  return false;
}

}  // namespace vdk::crt::detail
