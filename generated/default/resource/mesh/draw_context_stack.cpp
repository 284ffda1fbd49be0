// The draw-context stack. Its depth is bounded: a push onto a full stack and a pop of an empty
// one change nothing, and a top word outside the entries counts as an empty stack.
#include <vdk/guest/guest.h>

#include "resource/mesh/draw_context_records.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

// The number of values on the stack, from its top word.
uint32_t Depth() {
  const DrawContextStack& stack = *kDrawContextStack;
  const uint32_t first = kDrawContextStack.address();
  const uint32_t top = stack.top;
  if (top <= first || top > first + 4 * kDrawContextSlots || (top - first) % 4 != 0) return 0;
  return (top - first) / 4;
}

void SetDepth(uint32_t depth) {
  kDrawContextStack->top = kDrawContextStack.address() + 4 * depth;
}

}  // namespace

void PushDrawContext(uint32_t value) {
  vdk::guest::Enter(kPushDrawContext);
  const uint32_t depth = Depth();
  if (depth >= kDrawContextSlots) return;
  kDrawContextStack->entries[depth] = value;
  SetDepth(depth + 1);
}
VDK_GUEST_FUNCTION(kPushDrawContext, PushDrawContext);

void PopDrawContext() {
  vdk::guest::Enter(kPopDrawContext);
  const uint32_t depth = Depth();
  if (depth == 0) return;
  kDrawContextStack->entries[depth - 1] = 0;
  SetDepth(depth - 1);
}
VDK_GUEST_FUNCTION(kPopDrawContext, PopDrawContext);

uint32_t GetDrawContext() {
  vdk::guest::Enter<"GetDrawContext">();
  const uint32_t depth = Depth();
  return depth == 0 ? 0 : uint32_t{kDrawContextStack->entries[depth - 1]};
}

}  // namespace tavo::resource::mesh
