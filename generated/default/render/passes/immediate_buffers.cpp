// The immediate buffers' reservation: room in the batch for the vertices a routine is about to
// append, a new run when the material changes and the other buffer when the current one is full.
#include <vdk/guest/guest.h>

#include "render/core/core_records.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"

namespace tavo::render::passes {

namespace {

uint32_t CurrentMaterial() {
  return vdk::GuestPtr<core::RenderContext>(*core::kRenderContextPointer)->draw_material;
}

// The batch takes the context's current material and its stage-0 texture (none without a
// material: there is no record to read it from).
void TakeCurrentMaterial(ImmediateBatch& batch) {
  const uint32_t material = CurrentMaterial();
  batch.material = material;
  batch.texture =
      material == 0 ? 0u : vdk::GuestPtr<geometry::Material>(material)->stages[0].texture.get().address();
}

}  // namespace

void ReserveImmediateVertices(uint32_t n) {
  vdk::guest::Enter(kReserveImmediateVertices);
  ImmediateBatch& batch = *kImmediateBatch;
  const bool fits = batch.count + n < kImmediateBufferVertices;
  if (fits && batch.material == CurrentMaterial()) return;
  FlushImmediateBatch();
  if (fits) {
    TakeCurrentMaterial(batch);
    LockImmediateBuffer(kLockNoOverwrite);
  } else {
    SwitchImmediateBuffer();
    TakeCurrentMaterial(batch);
  }
}
VDK_GUEST_FUNCTION(kReserveImmediateVertices, ReserveImmediateVertices);

}  // namespace tavo::render::passes
