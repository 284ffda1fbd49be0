// The render-parameter instances' globals: the shared scalar handed to every instance fill.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/parameters/parameters_records.h"

namespace tavo::render::core {

// Parameter vectors (four floats each) of a render-parameter instance: the constants of its
// deferred draw record.
inline constexpr uint32_t kDrawParamVectorCount = parameters::kDrawRecordVectorCount;

// The scalar every instance fill reads by address; the per-object render effect sets it.
inline constexpr vdk::GuestPtr<vdk::be_f32> kDrawParamScalar{placed::kDrawParamScalar.first};
static_assert(sizeof(vdk::be_f32) <= placed::kDrawParamScalar.size);

// A draw-list record: the fields the render-parameter code reads.
struct DrawItem {
  vdk::be_u32 material;  // its Material (whose first word is its render flags)
  vdk::Pad<40> unused_4;
  vdk::be_u32 parameter_source;  // DrawParamSource, 0: none
  vdk::Pad<24> unused_48;
  vdk::be_u32 blend_desc;  // its blend description
};
VDK_RECORD_SIZE(DrawItem, 76);
VDK_RECORD_OFFSET(DrawItem, parameter_source, 44);
VDK_RECORD_OFFSET(DrawItem, blend_desc, 72);

// A draw item's parameter source: the fields read here.
inline constexpr uint32_t kDrawParamExtraScalars = 20;
struct DrawParamSource {
  vdk::Pad<96> unused_0;
  vdk::be_f32 extra_scalars[kDrawParamExtraScalars];  // optional scalars
  vdk::be_u32 effect_object;  // the object that draws (method slot 2: its kind)
};
VDK_RECORD_SIZE(DrawParamSource, 180);
VDK_RECORD_OFFSET(DrawParamSource, extra_scalars, 96);
VDK_RECORD_OFFSET(DrawParamSource, effect_object, 176);
// The effect object kind that takes the extra scalars.
inline constexpr uint32_t kEffectKindExtraScalars = 31;

// The owner record of an instance build: its scalar and vector handed to the instance creation.
struct DrawParamOwner {
  vdk::Pad<44> unused_0;
  vdk::be_f32 scalar;
  vdk::be_f32 vector[3];
};
VDK_RECORD_SIZE(DrawParamOwner, 60);
VDK_RECORD_OFFSET(DrawParamOwner, scalar, 44);

// Packed scalars of an instance: at most five floats.
inline constexpr uint32_t kPackedScalarCapacity = 5;
struct PackedScalars {
  vdk::be_f32 value[kPackedScalarCapacity];
};
VDK_RECORD_SIZE(PackedScalars, 20);
// The stage textures handed to an instance's effect object.
inline constexpr uint32_t kDrawParamStageTextures = 4;
// Bit 15 of the context's draw flags: the instance replays in the second group.
inline constexpr uint32_t kDrawFlagSecondReplay = 0x8000;

// The render-parameter slot callbacks' switch of the extra uploads (a byte).
inline constexpr vdk::GuestPtr<vdk::be_u8> kDrawParamExtraEnabled{
    placed::kDrawParamExtraEnabled.first};
static_assert(sizeof(vdk::be_u8) <= placed::kDrawParamExtraEnabled.size);

// The five callbacks every slot pass receives, in their order.
struct DrawParamSlotCallbackTable {
  vdk::be_u32 callback[5];
};
VDK_RECORD_SIZE(DrawParamSlotCallbackTable, 20);
// The parameter image the extra and flagged uploads build (2048 bytes).
struct ParameterImage {
  vdk::Pad<2048> bytes;
};
VDK_RECORD_SIZE(ParameterImage, 2048);
// The vertex declaration the slots draw with: slot 10 (+40) of the declaration table.
inline constexpr uint32_t kDrawParamDeclarationSlot = 10;

}  // namespace tavo::render::core
