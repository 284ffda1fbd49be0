// The immediate buffers: their creation at the renderer's start-up (the batch's two buffers, the
// screen ring's two with their constant fields, the gauge fan and the quad index buffer), and the
// reservation of room in the batch for the vertices a routine is about to append, a new run when
// the material changes and the other buffer when the current one is full.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/passes/immediate_batch_internal.h"
#include "render/passes/passes_api.h"
#include "render/passes/passes_records.h"
#include "render/passes/screen_ring_records.h"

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

// Quads the shared index buffer describes, per unit of its creation's count.
constexpr uint32_t kQuadIndexUnits = 10000;

// A vertex buffer of the length into the word; false when the creation failed.
bool CreateBuffer(uint32_t length, uint32_t cell) {
  const int32_t status = static_cast<int32_t>(
      core::kCreateVertexBuffer(*core::kRenderDevice, length, cell, 0));
  return status >= 0;
}

uint32_t Cell(const vdk::be_u32& word) {
  return vdk::guest::AddressOf(&word);
}

// The depth and the fourth word of every vertex the ring uses, as the image holds them.
void FillScreenRingConstants(uint32_t data) {
  const uint32_t depth = vdk::guest::At<vdk::be_u32>(image::kZero.address());
  const uint32_t w = vdk::guest::At<vdk::be_u32>(kScreenVertexW.address());
  const vdk::GuestPtr<ScreenVertex> vertices(data);
  for (uint32_t i = 0; i < kScreenRingVertices; ++i) {
    const vdk::GuestPtr<vdk::be_u32> words((vertices + i).address());
    words[2] = depth;
    words[3] = w;
  }
}

}  // namespace

void CreateImmediateBuffers() {
  vdk::guest::Enter(kCreateImmediateBuffers);
  kClearMaterialSlotTables();
  // The ring's data pointer marks buffers made by an earlier call.
  if (*kScreenRingData != 0) return;
  ImmediateBatch& batch = *kImmediateBatch;
  for (const vdk::be_u32& slot : batch.buffers) {
    if (!CreateBuffer(kImmediateBufferBytes, Cell(slot))) return;
  }
  ScreenRingBuffers& ring = *kScreenRingBuffers;
  for (const vdk::be_u32& slot : ring.buffer) {
    if (!CreateBuffer(kScreenRingBufferBytes, Cell(slot))) return;
  }
  if (!CreateBuffer(kGaugeFanBufferBytes, kGaugeFanBuffer.address())) return;
  batch.count = 0;
  *kScreenRingCount = 0;
  *kScreenRingIndex = 0;
  batch.start = 0;
  // The ring's index is the loop's counter; a missing buffer leaves the data pointer 0, so that
  // the next call tries the whole creation again.
  while (*kScreenRingIndex < 2) {
    const uint32_t buffer = ring.buffer[*kScreenRingIndex];
    if (buffer == 0) {
      *kScreenRingData = 0;
      return;
    }
    const uint32_t data = vdk::graphics::LockVertexBuffer(buffer, 0, 0, kLockNoOverwrite);
    *kScreenRingData = data;
    if (data != 0) FillScreenRingConstants(data);
    vdk::graphics::UnlockVertexBuffer(buffer);
    *kScreenRingIndex = *kScreenRingIndex + 1;
  }
  *kScreenRingIndex = 0;
  *kQuadIndexBuffer = geometry::kCreateQuadIndexBuffer(kQuadIndexUnits);
}
VDK_GUEST_FUNCTION(kCreateImmediateBuffers, CreateImmediateBuffers);

void ReserveImmediateVertices(uint32_t n) {
  vdk::guest::Enter(kReserveImmediateVertices);
  ImmediateBatch& batch = *kImmediateBatch;
  const bool fits = batch.count + n < kImmediateBufferVertices;
  // Before the first lock there is no data to write at: a batch that never had a material (the
  // current one 0 as well) is locked as a new run.
  if (fits && batch.material == CurrentMaterial() && *kImmediateVertexData != 0) return;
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
