// The records and globals of the material state application, the pass sequence and the object
// fog: the fog parameter block and the fog values derived from it, the pass flags, the source of
// the second sampler's texture, the mesh's per-pass overrides and the constants they read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {

// An object's fog parameter block (its object shader-parameter block): the depth range, the
// densities at both ends before scaling, and the colour the scene constants upload.
struct FogParameterBlock {
  vdk::be_f32 start;          // +0, fog start depth
  vdk::be_f32 end;            // +4, fog end depth
  vdk::be_f32 draw_distance;  // +8, not read by the fog
  vdk::be_f32 density_start;  // +12
  vdk::be_f32 density_end;    // +16
  vdk::be_f32 colour[3];      // +20, red, green, blue; clamped in place
  vdk::be_f32 colour_w;       // +32, uploaded with the colour
};
VDK_RECORD_SIZE(FogParameterBlock, 36);
VDK_RECORD_OFFSET(FogParameterBlock, density_start, 12);
VDK_RECORD_OFFSET(FogParameterBlock, colour, 20);

// The fog values derived from the block besides the depth range (whose start and end are the
// scene constants Y and Z of SceneShaderWords, and whose upload mark there says the scene
// constants hold an object's values).
struct ObjectFogValues {
  vdk::be_f32 scale;       // the density's slope over the depth range
  vdk::be_f32 zero_depth;  // the depth at which the density reaches zero
  vdk::be_u32 colour;      // 0x00RRGGBB; 0 for additive materials
};
VDK_RECORD_SIZE(ObjectFogValues, 12);
inline constexpr vdk::GuestPtr<ObjectFogValues> kObjectFogValues{placed::kObjectFogValues.first};
static_assert(sizeof(ObjectFogValues) <= placed::kObjectFogValues.size);

// The pass flag: the depth compare is EQUAL because a cut-out stage came before (restored to
// LESSEQUAL when the sequence ends).
struct MaterialPassFlags {
  vdk::be_u8 depth_equal_active;
};
VDK_RECORD_SIZE(MaterialPassFlags, 1);
inline constexpr vdk::GuestPtr<MaterialPassFlags> kMaterialPassFlags{
    placed::kMaterialPassFlags.first};
static_assert(sizeof(MaterialPassFlags) <= placed::kMaterialPassFlags.size);

// The second sampler's source (built at renderer start-up): its target record's first word is
// the texture record sampled on sampler 1.
struct SecondSamplerTarget {
  vdk::be_ptr<resources::TextureRecord> source_texture;
};
struct SecondSamplerSource {
  vdk::be_ptr<SecondSamplerTarget> target;
};
VDK_RECORD_SIZE(SecondSamplerSource, 4);
inline constexpr vdk::GuestPtr<SecondSamplerSource> kSecondSamplerSource{
    placed::kSecondSamplerSource.first};
static_assert(sizeof(SecondSamplerSource) <= placed::kSecondSamplerSource.size);

// The words of a mesh record the state application reads: the per-pass table (a word per pass
// number, non-zero forcing translucent blending for that pass; 0 for none) and the byte after it
// (non-zero disables the overrides).
struct MeshPassOverrides {
  vdk::Pad<8> unused_0;
  vdk::be_u32 pass_table;
  vdk::be_u8 overrides_disabled;
};
VDK_RECORD_OFFSET(MeshPassOverrides, pass_table, 8);
VDK_RECORD_OFFSET(MeshPassOverrides, overrides_disabled, 12);

// The GPU buffer record of a mesh part: its third word is the vertex format record, -1 when the
// part takes no final pass.
struct PartBufferRecord {
  vdk::Pad<8> unused_0;
  vdk::be_u32 vertex_format;
};
VDK_RECORD_OFFSET(PartBufferRecord, vertex_format, 8);
inline constexpr uint32_t kNoVertexFormat = 0xFFFFFFFF;

// Pixel-shader table slots the state application binds.
inline constexpr uint32_t kMaterialPixelShader = 41;
inline constexpr uint32_t kUntexturedPixelShader = 43;
inline constexpr uint32_t kSecondSamplerPixelShader = 45;

// blendParam 2 turns blending on for the translucent mode.
inline constexpr uint8_t kTranslucentBlendParam = 2;
// Stage modes the pass walk skips.
inline constexpr uint8_t kStageBlendSkipped = 9;

// Render flag bits read here: 0x8 the draw is opaque whatever its alpha; texture flag 0x8 the
// texture is not translucent.
inline constexpr uint32_t kRenderFlagOpaque = 0x8;
inline constexpr uint32_t kTextureFlagOpaque = 0x8;

// ---- Constants of the image
// The render alpha below which an immediate draw counts as translucent.
inline constexpr auto kOpaqueAlpha = image::kOpaqueRenderAlpha;
// The fog colour's 0..1 components to bytes.
inline constexpr auto kFogColourScale = image::kColourByteScale;
// The lower and upper colour bounds, also the zero a depth range and a density are compared with.
inline constexpr auto kFogLow = image::kZero;
inline constexpr auto kFogHigh = image::kOne;
// The scale of the block's two densities: the console's data, address not known (densities are
// given in percent).
inline constexpr float kFogDensityScale = 0.01f;

}  // namespace tavo::render::geometry
