// What the scene wave and scene noise routines share: the table read by a masked index, the two
// ways of turning a sum into an index, and the choice of the index offset.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/core/core_records.h"
#include "render/geometry/scene_waves/scene_wave_records.h"

namespace tavo::render::geometry::wave {

// The table entry of an index: masked, so that any value reads one of the 64 entries.
inline float Table(uint32_t index) {
  return kWaveTable[index & kWaveIndexMask];
}

// The index of a sum truncated toward zero (saturating; a NaN gives the most negative integer).
inline uint32_t TruncationIndex(float sum) {
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(sum)) & kWaveIndexMask;
}

// The low six bits of the sum's single-precision pattern.
inline uint32_t BitIndex(float sum) {
  return std::bit_cast<uint32_t>(sum) & kWaveIndexMask;
}

// The index offset of the displacements and the normal: the alternative one while the render
// context's override word is set (no render context yet: the state's own).
inline float SelectedIndexOffset() {
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  if (context.address() != 0 && context->noise_override != 0)
    return *kWaveIndexOffsetAlt;
  return kSceneWaveState->index_offset;
}

}  // namespace tavo::render::geometry::wave
