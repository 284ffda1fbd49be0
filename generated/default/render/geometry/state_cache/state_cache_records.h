// The render-state and texture-stage caches: the last value the renderer's draw code set for each
// device state it keeps, so that a routine calls the device only when the value it wants differs.
// Also the stage being applied, the stage blend modes in device terms and the blend description
// of a draw item.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// Markers the invalidations store: no real factor, enable or cull value equals either, so the
// next cached set of the slot reaches the device.
inline constexpr uint32_t kStateUnknown = 0x0000F0F0;
inline constexpr uint32_t kBlendFactorUnknown = 0xFFFFFFFF;
inline constexpr uint32_t kSamplerStateUnknown = 0xFFFFFFFF;

// Words from +16 to +48 that the material state code keeps and the invalidations reset.
inline constexpr uint32_t kFurtherStateCount = 9;

struct RenderStateCache {
  vdk::be_u32 source_blend;          // +0
  vdk::be_u32 destination_blend;     // +4
  vdk::be_u32 alpha_test_enable;     // +8
  vdk::be_u32 alpha_blend_enable;    // +12
  vdk::be_u32 further_states[kFurtherStateCount];  // +16, kept by the material state code
  // +52. The stencil pass presets switch the winding here as well (6 and 2).
  vdk::be_u32 cull_mode;
  // +56: the depth-write enable of the material state code; the screen passes store here the
  // depth-enable state they switch off and on again.
  vdk::be_u32 depth_write_enable;
  vdk::be_u32 depth_enable;          // +60, the depth-test enable
  vdk::be_u32 vertex_shader;         // +64
  vdk::be_u32 pixel_shader;          // +68, recorded after every bind, never compared before one
  vdk::be_u32 vertex_declaration;    // +72
  vdk::be_u32 colour_write_mask;     // +76, of render target 0
  vdk::Pad<4> unused_80;
  vdk::be_u32 screen_drop_density;   // +84, spawn percentage of the screen drops (0..100)
  vdk::Pad<76> unused_88;
  vdk::be_u32 current_view;          // +164, the RenderView being drawn
  vdk::Pad<4> unused_168;
};
VDK_RECORD_SIZE(RenderStateCache, 172);
VDK_RECORD_OFFSET(RenderStateCache, alpha_test_enable, 8);
VDK_RECORD_OFFSET(RenderStateCache, alpha_blend_enable, 12);
VDK_RECORD_OFFSET(RenderStateCache, further_states, 16);
VDK_RECORD_OFFSET(RenderStateCache, cull_mode, 52);
VDK_RECORD_OFFSET(RenderStateCache, depth_write_enable, 56);
VDK_RECORD_OFFSET(RenderStateCache, depth_enable, 60);
VDK_RECORD_OFFSET(RenderStateCache, vertex_shader, 64);
VDK_RECORD_OFFSET(RenderStateCache, pixel_shader, 68);
VDK_RECORD_OFFSET(RenderStateCache, vertex_declaration, 72);
VDK_RECORD_OFFSET(RenderStateCache, colour_write_mask, 76);
VDK_RECORD_OFFSET(RenderStateCache, screen_drop_density, 84);
VDK_RECORD_OFFSET(RenderStateCache, current_view, 164);

// Words of a sampler's block that the material state code keeps and the invalidations reset.
inline constexpr uint32_t kFurtherSamplerStateCount = 6;

// One sampler's block of the texture-stage (sampler-state) cache.
struct TextureStageState {
  vdk::be_u32 sampler_states[kFurtherSamplerStateCount];  // +0, kept by the material state code
  vdk::be_u32 address_u;  // +24
  vdk::be_u32 address_v;  // +28
  vdk::be_u32 texture;    // +32, the GPU texture bound to the sampler (0: none)
};
VDK_RECORD_SIZE(TextureStageState, 36);
VDK_RECORD_OFFSET(TextureStageState, address_u, 24);
VDK_RECORD_OFFSET(TextureStageState, address_v, 28);
VDK_RECORD_OFFSET(TextureStageState, texture, 32);

inline constexpr uint32_t kTextureStageCount = 8;

inline constexpr vdk::GuestPtr<RenderStateCache> kRenderStateCache{0x82AABCD8};
// Eight blocks, one per sampler.
inline constexpr vdk::GuestPtr<TextureStageState> kTextureStageCache{0x82AABB70};
inline constexpr auto kSamplerStateCache = kTextureStageCache;

// The address of the material stage (72 bytes) whose states are being applied: stage 0 of the
// material being drawn, moved along its stages by the pass and stage walks.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentMaterialStage{0x82AABB68};
inline constexpr auto kStageCursor = kCurrentMaterialStage;

// The byte the known-state reset sets to 255.
inline constexpr vdk::GuestPtr<vdk::be_u8> kStateResetMarker{placed::kStateResetMarker.first};
// Non-zero: blended draws without alpha test write depth (kept by the scene code).
inline constexpr vdk::GuestPtr<vdk::be_u8> kBlendDepthWriteFlag{placed::kBlendDepthWriteFlag.first};
inline constexpr auto kBlendedDepthWrite = kBlendDepthWriteFlag;

// The scene shader constants' words: whether the constants of an enabled object shader-parameter
// block are on the device (1) or the defaults (0), which the fog code also reads as "object fog
// active"; and the two scene constants of vertex constant c4 that the block processing keeps.
struct SceneShaderWords {
  vdk::be_u16 object_params_uploaded;
  vdk::Pad<2> unused_2;
  vdk::be_f32 constant_y;
  vdk::be_f32 constant_z;
};
VDK_RECORD_SIZE(SceneShaderWords, 12);
inline constexpr vdk::GuestPtr<SceneShaderWords> kSceneShaderWords{placed::kSceneShaderWords.first};
static_assert(sizeof(SceneShaderWords) <= placed::kSceneShaderWords.size);

// The material draw parameters the passes upload: the light colour with the alpha, a copy of the
// two, four floats other code writes, the ambient colour with the alpha again. Beside them the
// fixed ambient colour of the ambient override (a byte not read, then red, green, blue bytes) and
// the offset added to a material's ambient colour.
struct MaterialDrawParams {
  vdk::be_f32 light_colour[3];
  vdk::be_f32 alpha;
  vdk::be_f32 light_colour_copy[3];
  vdk::be_f32 alpha_copy;
  vdk::Pad<16> unused_32;
  vdk::be_f32 ambient_colour[3];
  vdk::be_f32 ambient_alpha;
};
VDK_RECORD_SIZE(MaterialDrawParams, 64);
VDK_RECORD_OFFSET(MaterialDrawParams, ambient_colour, 48);
struct MaterialDrawGlobals {
  MaterialDrawParams params;
  vdk::Pad<1> unused_64;
  vdk::be_u8 fixed_ambient[3];
  vdk::be_f32 ambient_offset;
};
VDK_RECORD_SIZE(MaterialDrawGlobals, 72);
inline constexpr vdk::GuestPtr<MaterialDrawGlobals> kMaterialDrawGlobals{
    placed::kMaterialDrawGlobals.first};
static_assert(sizeof(MaterialDrawGlobals) <= placed::kMaterialDrawGlobals.size);

// Constants of the game's data whose addresses are not known: the light level of the ambient
// override and the scale from a colour byte to 0..1.
inline constexpr float kOverrideLightLevel = 1.0f;
inline constexpr float kColourByteToUnit = 1.0f / 255.0f;

// Device values the cache rules use.
inline constexpr uint32_t kCullNone = 0;
inline constexpr uint32_t kCullClockwise = 2;
inline constexpr uint32_t kCullCounterClockwise = 6;
inline constexpr uint32_t kAddressWrap = 0;
inline constexpr uint32_t kAddressClamp = 2;
inline constexpr uint32_t kBlendZero = 0, kBlendOne = 1, kBlendSourceColour = 4,
                          kBlendSourceAlpha = 6, kBlendInverseSourceAlpha = 7,
                          kBlendDestinationColour = 8, kBlendDestinationAlpha = 10;

// A stage's blend mode (its blendMode byte) in device terms. A mode that applies nothing leaves
// every state as it is; kDepthWriteUnchanged leaves depth writing as it is.
inline constexpr uint8_t kDepthWriteUnchanged = 0xFF;
struct StageBlendStates {
  bool applies;
  uint8_t blend_enable;
  uint8_t source_blend;
  uint8_t destination_blend;
  uint8_t alpha_test_enable;
  uint8_t depth_write;  // 0, 1 or kDepthWriteUnchanged
};
// Values of a stage's blend mode byte (kStageNotApplied, 255: the stage is not applied).
inline constexpr uint8_t kBlendModeModulate = 0;
inline constexpr uint8_t kBlendModeAdditive = 1;
inline constexpr uint8_t kBlendModeOpaque = 2;
inline constexpr uint8_t kBlendModeTranslucent = 3;
inline constexpr uint8_t kBlendModeDoubleModulate = 5;
inline constexpr uint8_t kBlendModeCutOut = 8;
inline constexpr uint8_t kBlendModeAdditive2D = 11;
// Modes 0 to 11; 4, 6, 7, 9 and 10 apply nothing, 11 applies nothing unless an operation lists it
// (then as mode 1). Modes from 12 up (kStageNotApplied included) are not in the table.
inline constexpr uint32_t kStageBlendModeCount = 12;
inline constexpr StageBlendStates kStageBlendModes[kStageBlendModeCount] = {
    {true, 1, kBlendDestinationColour, kBlendZero, 0, kDepthWriteUnchanged},       // 0
    {true, 1, kBlendSourceAlpha, kBlendOne, 0, 0},                                 // 1
    {true, 0, kBlendOne, kBlendZero, 0, 1},                                        // 2
    {true, 1, kBlendSourceAlpha, kBlendInverseSourceAlpha, 0, 0},                  // 3
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 4
    {true, 1, kBlendDestinationColour, kBlendSourceColour, 0, kDepthWriteUnchanged},  // 5
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 6
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 7
    {true, 0, kBlendOne, kBlendZero, 1, 1},                                        // 8
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 9
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 10
    {false, 0, 0, 0, 0, kDepthWriteUnchanged},                                     // 11
};

// The blend description of a draw item (the item holds its address at +72).
struct BlendDesc {
  vdk::Pad<8> unused_0;
  vdk::be_u32 flags;              // kBlendDesc...
  vdk::be_u32 source_blend;       // +12
  vdk::be_u32 destination_blend;  // +16
};
VDK_RECORD_SIZE(BlendDesc, 20);
VDK_RECORD_OFFSET(BlendDesc, flags, 8);
inline constexpr uint32_t kBlendDescAlphaBlend = 0x1;
inline constexpr uint32_t kBlendDescAlphaTest = 0x2;
// Bits 2 and 3: the value 1 there asks for the default scene shader constants.
inline constexpr uint32_t kBlendDescSceneMask = 0xC;
inline constexpr uint32_t kBlendDescSceneDefaults = 0x4;

}  // namespace tavo::render::geometry
