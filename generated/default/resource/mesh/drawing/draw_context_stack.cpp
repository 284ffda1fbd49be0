// The draw-context stack. Its depth is bounded: the entries hold the first ten values; a push onto
// the full stack stores nothing but still moves the top word on, so that the pop that pairs with
// it moves it back and the values below stay in place. A pop of an empty stack changes nothing,
// and a top word below the entries, past the deepest depth kept or between entries counts as an
// empty stack.
#include <algorithm>

#include <vdk/guest/guest.h>

#include "resource/mesh/drawing/draw_context_records.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

// Pushes the top word counts beyond the entries before further ones change nothing.
constexpr uint32_t kMaxDrawContextDepth = 0x10000;

// The number of values pushed and not popped, from the top word.
uint32_t Depth() {
  const DrawContextStack& stack = *kDrawContextStack;
  const uint32_t first = kDrawContextStack.address();
  const uint32_t top = stack.top;
  if (top <= first || top - first > 4 * kMaxDrawContextDepth || (top - first) % 4 != 0) return 0;
  return (top - first) / 4;
}

void SetDepth(uint32_t depth) {
  kDrawContextStack->top = kDrawContextStack.address() + 4 * depth;
}

}  // namespace

void PushDrawContext(uint32_t value) {
  vdk::guest::Enter(kPushDrawContext);
  const uint32_t depth = Depth();
  if (depth >= kMaxDrawContextDepth) return;
  if (depth < kDrawContextSlots) kDrawContextStack->entries[depth] = value;
  SetDepth(depth + 1);
}
VDK_GUEST_FUNCTION(kPushDrawContext, PushDrawContext);

void PopDrawContext() {
  vdk::guest::Enter(kPopDrawContext);
  const uint32_t depth = Depth();
  if (depth == 0) return;
  if (depth <= kDrawContextSlots) kDrawContextStack->entries[depth - 1] = 0;
  SetDepth(depth - 1);
}
VDK_GUEST_FUNCTION(kPopDrawContext, PopDrawContext);

// Past the entries, the deepest value kept.
uint32_t GetDrawContext() {
  vdk::guest::Enter<"GetDrawContext">();
  const uint32_t depth = std::min(Depth(), kDrawContextSlots);
  return depth == 0 ? 0 : uint32_t{kDrawContextStack->entries[depth - 1]};
}

}  // namespace tavo::resource::mesh
