// The render-parameter instances: a draw item's instance built into a slot of the slot pool, the
// per-frame scratch buffers, and the small services: packing a draw item's nonzero scalars, the
// shared scalar every instance fill reads, the instance's vector count and the fill's tables.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/draw/draw_param_records.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

uint32_t PackNonzeroFloats(uint32_t out, uint32_t capacity, uint32_t source, uint32_t count) {
  vdk::guest::Enter<"PackNonzeroFloats">();
  uint32_t mask = 0;
  uint32_t packed = 0;
  const float unset = *image::kZero;
  for (uint32_t i = 0; i < count; ++i) {
    const float value = vdk::guest::At<vdk::be_f32>(source + 4 * i);
    // A NaN differs from every constant.
    if (!(value != unset)) continue;
    if (packed == capacity) break;
    vdk::guest::At<vdk::be_f32>(out + 4 * packed) = value;
    ++packed;
    if (i < 32) mask |= 1u << i;  // the mask has a bit for each of the first 32 floats
  }
  return mask;
}

void SetDrawParamScalar(float value) {
  vdk::guest::Enter<"SetDrawParamScalar">();
  *kDrawParamScalar = value;
}

uint32_t GetDrawParamVectorCount() {
  vdk::guest::Enter<"GetDrawParamVectorCount">();
  return kDrawParamVectorCount;
}

namespace {

// The effect object's kind.
inline constexpr vdk::guest::Method<2, uint32_t(uint32_t self)> kEffectKind;

struct OwnerVector {
  vdk::be_f32 value[3];
};
VDK_RECORD_SIZE(OwnerVector, 12);

}  // namespace

uint32_t BuildDrawParamInstance(uint32_t flags, uint32_t /*projection*/, uint32_t /*view*/,
                                uint32_t context, uint32_t /*record*/, uint32_t /*material_word*/,
                                uint32_t item, uint32_t owner) {
  vdk::guest::Enter<"BuildDrawParamInstance">();
  const vdk::GuestPtr<DrawItem> draw_item{item};
  const vdk::GuestPtr<DrawParamSource> source{draw_item->parameter_source};
  if (source.address() == 0) return 0;
  vdk::guest::StackLocal<PackedScalars> packed;
  PackNonzeroFloats(packed.address(), kPackedScalarCapacity,
                    vdk::guest::AddressOf(&source->extra_scalars), kDrawParamExtraScalars);
  const auto render_context = kRenderContextPointer->get();
  render_context->draw_material = draw_item->material;
  // The scene passes' PrepareRenderParameters() runs here once the scene passes have it.

  const uint32_t pool = parameters::DrawRecordPool();
  if (pool == 0) return 0;
  const uint32_t slot = parameters::AllocateDrawRecord(sizeof(parameters::DrawRecord), pool,
                                                       parameters::kDrawRecordPoolCount);
  if (slot == 0) return 0;
  const vdk::GuestPtr<DrawParamOwner> owner_record{owner};
  vdk::guest::StackLocal<OwnerVector> vector;
  vdk::crt::Memcpy(vector.address(), vdk::guest::AddressOf(&owner_record->vector),
                   sizeof(OwnerVector));
  const uint32_t effect = source->effect_object;
  // A source without an effect object (level data) makes no instance: nothing could draw it.
  if (effect == 0) return 0;
  const uint8_t second_group = (render_context->draw_flags & kDrawFlagSecondReplay) != 0 ? 1 : 0;
  // The instance is the slot, filled for this period.
  parameters::FillDrawRecord(slot, effect, item, flags, second_group, context, vector.address(),
                             owner_record->scalar);
  if (kEffectKind(effect) == kEffectKindExtraScalars) {
    // The resource format code's SetEffectExtraScalars(effect, extra scalars, 20) runs here
    // once that code has it.
  }
  // The four stage textures of the item's material go to the effect object through the resource
  // format code's SetEffectTextures(effect, textures, 4), and the instance's vectors are written
  // by its FillDrawParamInstance(slot vectors, 151, the shared scalar, packed, table A, table B,
  // 5, projection, view, context, record, material_word, item, buffer), once that code has them.
  // The owner's scratch buffer of this frame, taken for the fill.
  GetFrameScratchBuffer(owner);
  return 1;
}

uint32_t GetFrameScratchBuffer(uint32_t owner) {
  vdk::guest::Enter<"GetFrameScratchBuffer">();
  const uint32_t pool = parameters::MatrixPalettePool();
  if (pool == 0) return 0;
  const uint32_t slot = parameters::FindMatrixPalette(
      sizeof(parameters::MatrixPalette), pool, parameters::kMatrixPalettePoolCount, owner);
  if (slot == 0) return 0;
  parameters::BeginMatrixPalette(slot, owner);
  return vdk::guest::AddressOf(&vdk::GuestPtr<parameters::MatrixPalette>{slot}->slots);
}

void AdvanceScratchFrame() {
  vdk::guest::Enter(kAdvanceScratchFrame);
  parameters::AdvanceMatrixPaletteStamp();
}
VDK_GUEST_FUNCTION(kAdvanceScratchFrame, AdvanceScratchFrame);

void GetDrawParamTables(uint32_t out_a, uint32_t out_b) {
  vdk::guest::Enter<"GetDrawParamTables">();
  vdk::guest::At<vdk::be_u32>(out_a) = parameters::kDrawParamTableA;
  vdk::guest::At<vdk::be_u32>(out_b) = parameters::kDrawParamTableB;
}

}  // namespace tavo::render::core
