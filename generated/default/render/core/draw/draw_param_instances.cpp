// The render-parameter instances: a draw item's instance built into a slot of the slot pool, the
// per-frame scratch buffers, and the small services: packing a draw item's nonzero scalars, the
// shared scalar every instance fill reads, the instance's vector count and the fill's tables.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/core/draw/draw_param_records.h"
#include "render/geometry/geometry_records.h"
#include "render/parameters/parameters_api.h"
#include "render/parameters/parameters_records.h"
#include "render/resources/resources_records.h"
#include "resource/mesh/drawing/mesh_drawing_api.h"
#include "resource/mesh/morph_mesh/morph_mesh_api.h"
#include "resource/mesh/skinning/skinning_api.h"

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

// The texture words handed to the effect object, one per material stage.
struct StageTextures {
  vdk::be_u32 word[kDrawParamStageTextures];
};
VDK_RECORD_SIZE(StageTextures, 16);

// The constant the fill receives after the two tables (it does not read it).
inline constexpr uint32_t kDrawParamFillMode = 5;

}  // namespace

uint32_t BuildDrawParamInstance(uint32_t flags, uint32_t projection, uint32_t view,
                                uint32_t context, uint32_t record, uint32_t material_word,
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
  // A morph mesh takes the source's 20 optional scalars as its morph weights.
  if (kEffectKind(effect) == kEffectKindExtraScalars) {
    resource::mesh::SetMorphMask(effect, vdk::guest::AddressOf(&source->extra_scalars),
                                 kDrawParamExtraScalars);
  }
  // The effect object's textures: the texture of each of the material's four stages, 0 for a
  // stage without one (and for every stage when the item names no material).
  vdk::guest::StackLocal<StageTextures> textures;
  const vdk::GuestPtr<geometry::Material> material{draw_item->material};
  for (uint32_t k = 0; k < kDrawParamStageTextures; ++k) {
    const vdk::GuestPtr<resources::TextureRecord> texture =
        material.address() == 0 ? vdk::GuestPtr<resources::TextureRecord>{0}
                                : material->stages[k].texture.get();
    textures->word[k] = texture.address() == 0 ? 0u : texture->texture.get();
  }
  resource::mesh::SetMeshTextures(effect, textures.address(), kDrawParamStageTextures);
  // The owner's scratch buffer of this frame holds the instance's pose.
  const uint32_t buffer = GetFrameScratchBuffer(owner);
  // The fill reads every one of these; without one (no scratch buffer free this frame, no
  // material or light record in the caller's context) the instance keeps the zeroed constants
  // its record was filled with.
  if (buffer == 0 || projection == 0 || view == 0 || context == 0 || record == 0 ||
      material_word == 0) {
    return 1;
  }
  const uint32_t constants = vdk::guest::AddressOf(
      &vdk::GuestPtr<parameters::DrawRecord>{slot}->constants);
  resource::mesh::BuildInstanceConstants(
      vdk::GuestPtr<resource::mesh::InstanceConstantBlock>{constants}, kDrawParamVectorCount,
      kDrawParamScalar.address(), packed.address(), parameters::kDrawParamTableA,
      parameters::kDrawParamTableB, kDrawParamFillMode, projection, view, context, record,
      material_word, item, buffer);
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
