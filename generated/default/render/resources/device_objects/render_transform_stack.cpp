// The render transform stack: up to 100 transforms, its top published as the current transform
// that drawing applies (the word the scene transform stack publishes its top in as well).
#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "engine/transform/transform_api.h"
#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

namespace {

namespace transform = engine::transform;

transform::TransformPtr Entry(uint32_t index) {
  return transform::TransformPtr(vdk::guest::AddressOf(&kRenderTransformStack->entries[index]));
}

// The depth as stored, taken as full when it is past the capacity.
uint32_t Depth() {
  const uint32_t depth = kRenderTransformStack->depth;
  return depth < kRenderTransformCapacity ? depth : kRenderTransformCapacity;
}

void Publish(uint32_t depth) {
  kRenderTransformStack->depth = depth;
  if (depth == 0) kRenderTransformStack->ignored_pushes = 0;
  *engine::scene::kCurrentSceneTransform = depth == 0 ? transform::TransformPtr() : Entry(depth - 1);
}

// A push on the full stack changes nothing but is counted, so that the pop that pairs with it
// changes nothing too.
bool IgnoreWhenFull(uint32_t depth) {
  if (depth < kRenderTransformCapacity) return false;
  vdk::be_u32& ignored = kRenderTransformStack->ignored_pushes;
  if (ignored != 0xFFFFFFFFu) ignored = ignored + 1;
  return true;
}

// A product push on an empty stack has no top to compose with: it pushes a copy of the operand.
void PushProduct(transform::TransformPtr operand, bool reversed) {
  const uint32_t d = Depth();
  if (IgnoreWhenFull(d)) return;
  if (d == 0) {
    PushRenderTransformCopy(operand);
    return;
  }
  if (reversed) transform::kMultiplyTransforms(Entry(d), operand, Entry(d - 1));
  else transform::kMultiplyTransforms(Entry(d), Entry(d - 1), operand);
  Publish(d + 1);
}

}  // namespace

void InitRenderTransformStack() {
  vdk::guest::Enter<"InitRenderTransformStack">();
  RenderTransformStack& stack = *kRenderTransformStack;
  stack.depth = 0;
  stack.ignored_pushes = 0;
  for (uint32_t i = 0; i < kRenderTransformCapacity; ++i) transform::kSetTransformIdentity(Entry(i));
  Publish(1);
}

void PushRenderTransform(transform::TransformPtr operand) {
  vdk::guest::Enter<"PushRenderTransform">();
  PushProduct(operand, false);
}

void PushRenderTransformReversed(transform::TransformPtr operand) {
  vdk::guest::Enter<"PushRenderTransformReversed">();
  PushProduct(operand, true);
}

void PushRenderTransformCopy(transform::TransformPtr operand) {
  vdk::guest::Enter<"PushRenderTransformCopy">();
  const uint32_t d = Depth();
  if (IgnoreWhenFull(d)) return;
  kRenderTransformStack->entries[d] = *operand;
  Publish(d + 1);
}

// A pop first takes back an ignored push, leaving the stack as it is.
void PopRenderTransform() {
  vdk::guest::Enter<"PopRenderTransform">();
  vdk::be_u32& ignored = kRenderTransformStack->ignored_pushes;
  if (ignored != 0) {
    ignored = ignored - 1;
    return;
  }
  const uint32_t d = Depth();
  if (d == 0) return;
  Publish(d - 1);
}

void ClearRenderTransformStack() {
  vdk::guest::Enter<"ClearRenderTransformStack">();
  Publish(0);
}

void LoadRenderTransform(transform::TransformPtr operand) {
  vdk::guest::Enter<"LoadRenderTransform">();
  ClearRenderTransformStack();
  PushRenderTransformCopy(operand);
}

}  // namespace tavo::render::resources
