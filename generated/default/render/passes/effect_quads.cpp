// The effect quads' shared steps.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/device.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/materials/material_animation_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/passes/effect_quads_internal.h"
#include "render/passes/immediate_batch_internal.h"

namespace tavo::render::passes {
namespace {

// The stream's fetch mask of the immediate draws.
constexpr uint32_t kImmediateStreamMask = 1;

}  // namespace

// The position moves as 32-bit words, so its bit patterns arrive unchanged. Neither the index nor
// the address is checked here.
void WriteVertexCopied(uint32_t index, uint32_t position, uint32_t colour, float u, float v) {
  const auto words = ImmediateVertexAt(index).As<vdk::be_u32>();
  const vdk::GuestPtr<vdk::be_u32> from{position};
  words[0] = from[0].get();
  words[1] = from[1].get();
  words[2] = from[2].get();
  ImmediateVertex& vertex = *ImmediateVertexAt(index);
  vertex.colour = colour;
  vertex.u = u;
  vertex.v = v;
}

// The stream is bound at offset 0, so first counts from the start of the buffer, not from the
// batch's start. All vertices must be written before this call, because it unlocks the buffer.
void DrawImmediateTriangles(uint32_t first, uint32_t count) {
  namespace g = vdk::graphics;
  const uint32_t device = *core::kRenderDevice;
  const uint32_t buffer = CurrentImmediateBuffer();
  g::UnlockVertexBuffer(buffer);
  g::SetStreamSource(device, 0, buffer, 0, sizeof(ImmediateVertex), kImmediateStreamMask);
  BindImmediateShaders(kImmediateVertexShader);
  g::DrawVertices(device, kTriangleList, first, count);
}

// Moving both by the same n keeps their distance: 40 and 40 with n = 6 become 46 and 46, and the
// next writer that starts at count lands behind the drawn vertices.
void StepPastDrawn(uint32_t n) {
  ImmediateBatch& batch = *kImmediateBatch;
  batch.count = batch.count + n;
  batch.start = batch.start + n;
}

void PinAnimation() {
  *geometry::kSequenceTime = float{*image::kOne};
  *geometry::kSequencedAnimation = 1;
  *geometry::kSequenceHoldLast = 1;
  *geometry::kSequenceEnded = 0;
}

// Clears two of the four words PinAnimation sets; the sequence time and the ended flag are not put
// back.
void ReleaseAnimation() {
  *geometry::kSequencedAnimation = 0;
  *geometry::kSequenceHoldLast = 0;
}

}  // namespace tavo::render::passes
