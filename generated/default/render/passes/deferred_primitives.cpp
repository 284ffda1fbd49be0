// The deferred primitives: translucent quads and billboards that effect code hands to the draw
// list outside its drawing phase, one fixed array of records emptied with the draw lists.
#include <vdk/guest/guest.h>
#include <vdk/guest/trap.h>
#include <vdkruntime/trap.h>

#include "render/context/context_api.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {

namespace {

// The next free record, or none (with the debug break) when all are in use.
vdk::GuestPtr<DeferredPrimitive> TakeRecord() {
  const uint32_t count = *kDeferredPrimitiveCount;
  if (count >= kDeferredPrimitiveCapacity) {
    vdk::guest::Trap(vdk::trap::kDebugBreak);
    return vdk::GuestPtr<DeferredPrimitive>();
  }
  *kDeferredPrimitiveCount = count + 1;
  return kDeferredPrimitives + count;
}

// Three words of a point or vector, moved as they are.
void CopyPoint(vdk::be_u32 (&to)[3], uint32_t from) {
  const vdk::GuestPtr<vdk::be_u32> source(from);
  for (uint32_t i = 0; i < 3; ++i) to[i] = source[i].get();
}

}  // namespace

void QueueDeferredQuad(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t material,
                       uint32_t colour) {
  vdk::guest::Enter(kQueueDeferredQuad);
  const vdk::GuestPtr<DeferredPrimitive> record = TakeRecord();
  if (!record) return;
  record->kind = kDeferredQuad;
  const uint32_t points[4] = {p0, p1, p2, p3};
  for (uint32_t k = 0; k < 4; ++k) CopyPoint(record->points[k], points[k]);
  record->material = material;
  record->colour = colour;
  context::kQueueDrawItem(record.address(), kDeferredPrimitiveItemKind);
}
VDK_GUEST_FUNCTION(kQueueDeferredQuad, QueueDeferredQuad);

void QueueDeferredBillboard(uint32_t kind, uint32_t position, uint32_t material, float half_a,
                            float half_b, uint32_t axis_a, uint32_t axis_b, uint32_t colour) {
  vdk::guest::Enter(kQueueDeferredBillboard);
  const vdk::GuestPtr<DeferredPrimitive> record = TakeRecord();
  if (!record) return;
  const uint8_t low_kind = static_cast<uint8_t>(kind);
  record->kind = low_kind;
  CopyPoint(record->points[0], position);
  // The half extents follow the centre; for an oriented quad the first axis takes the next three
  // words and the second the three after them.
  vdk::GuestPtr<vdk::be_f32> extents(record.Field(&DeferredPrimitive::points).address() + 12);
  extents[0] = half_a;
  extents[1] = half_b;
  record->material = material;
  if (low_kind == kDeferredOrientedQuad) {
    const vdk::GuestPtr<vdk::be_u32> words(record.Field(&DeferredPrimitive::points).address());
    const vdk::GuestPtr<vdk::be_u32> a(axis_a);
    const vdk::GuestPtr<vdk::be_u32> b(axis_b);
    for (uint32_t i = 0; i < 3; ++i) words[5 + i] = a[i].get();
    for (uint32_t i = 0; i < 3; ++i) words[8 + i] = b[i].get();
  }
  record->colour = colour;
  context::kQueueDrawItem(record.address(), kDeferredPrimitiveItemKind);
}
VDK_GUEST_FUNCTION(kQueueDeferredBillboard, QueueDeferredBillboard);

void ResetDeferredPrimitiveCount() {
  vdk::guest::Enter(kResetDeferredPrimitiveCount);
  *kDeferredPrimitiveCount = 0;
}
VDK_GUEST_FUNCTION(kResetDeferredPrimitiveCount, ResetDeferredPrimitiveCount);

}  // namespace tavo::render::passes
