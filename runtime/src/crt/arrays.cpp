#include <vdk/guest/frame.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/crt/arrays.h>

#include "guest_call.h"

namespace vdk::crt {

namespace {

// Destroys elements [0, count) from the last; elements whose destructor raises are passed over,
// the remaining ones still destroyed; the last exception raised goes on once all are done.
void DestroyElements(PPCContext& ctx, uint8_t* base, uint32_t array, uint32_t size, int32_t count,
                     uint32_t destructor) {
  for (int32_t i = count; i-- > 0;) {
    try {
      detail::CallGuest(ctx, base, destructor, array + static_cast<uint32_t>(i) * size);
    } catch (...) {
      DestroyElements(ctx, base, array, size, i, destructor);
      throw;
    }
  }
}

}  // namespace

void ConstructArray(uint32_t array, uint32_t size, int32_t count, uint32_t constructor,
                    uint32_t destructor) {
  if (count <= 0 || !detail::CanCallGuest("array construction")) return;
  PPCContext& ctx = guest::Ctx();
  uint8_t* base = guest::Base();
  guest::StackFrame frame(ctx, base, 0);
  int32_t built = 0;
  try {
    for (; built < count; ++built) {
      detail::CallGuest(ctx, base, constructor, array + static_cast<uint32_t>(built) * size);
    }
  } catch (...) {
    if (destructor != 0) DestroyElements(ctx, base, array, size, built, destructor);
    throw;
  }
}

void DestroyArray(uint32_t array, uint32_t size, int32_t count, uint32_t destructor) {
  if (count <= 0 || !detail::CanCallGuest("array destruction")) return;
  PPCContext& ctx = guest::Ctx();
  uint8_t* base = guest::Base();
  guest::StackFrame frame(ctx, base, 0);
  DestroyElements(ctx, base, array, size, count, destructor);
}

}  // namespace vdk::crt
