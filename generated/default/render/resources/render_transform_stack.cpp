// The render transform stack's start-up state.
#include <vdk/guest/guest.h>

#include "engine/transform/transform_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

// Resets every entry to identity and leaves entry 0 current at depth 1, so calling it again
// discards the stack's earlier contents.
void InitRenderTransformStack() {
  vdk::guest::Enter<"InitRenderTransformStack">();
  RenderTransformStack& stack = *kRenderTransformStack;
  stack.depth = 0;
  for (engine::transform::Transform& entry : stack.entries)
    engine::transform::kSetTransformIdentity(engine::transform::TransformPtr(vdk::guest::AddressOf(&entry)));
  // This is the address of entry 0 itself, not a copy of its transform.
  kRenderObjectWords->current_transform = vdk::guest::AddressOf(&stack.entries[0]);
  stack.depth = 1;
}

}  // namespace tavo::render::resources
