// The scene frame driver's globals, the global shader-parameter block and the per-call surface
// table that the view-surface collection fills.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "placed_globals.h"

namespace tavo::render::scene_driver {

// The driver's words: the pass flags the effect system, the scene walk and the render passes
// read, the switches that script built-ins set, and the byte the object drawing may change.
struct SceneFrameWords {
  vdk::be_u32 surface_pass_active;  // 1 from the surface collection until just before the main pass
  vdk::be_u32 effects_pass_active;  // 1 while the effects run for a surface view
  vdk::be_u8 main_pass_disabled;    // non-zero: the main pass is not drawn
  vdk::be_u8 surface_draw_active;   // 1 while a surface itself is drawn
  vdk::be_u8 shader_param_override; // non-zero: the global block replaces every parameter light
  vdk::be_u8 objects_only_mode;     // non-zero: only flagged objects, no volume geometry
  vdk::be_u8 object_draw_scratch;   // saved and restored around each object drawn
  vdk::Pad<3> unused_13;
};
VDK_RECORD_SIZE(SceneFrameWords, 16);
VDK_RECORD_OFFSET(SceneFrameWords, main_pass_disabled, 8);
VDK_RECORD_OFFSET(SceneFrameWords, objects_only_mode, 11);
inline constexpr vdk::GuestPtr<SceneFrameWords> kSceneFrameWords{placed::kSceneFrameWords.first};
static_assert(sizeof(SceneFrameWords) <= placed::kSceneFrameWords.size);

// The global shader-parameter block (set with the override byte by a script built-in): the colour
// first, then the five parameters at their offsets.
struct GlobalShaderParamBlock {
  vdk::be_u32 colour[4];
  vdk::be_u32 unused_16;
  vdk::be_f32 a;  // +20
  vdk::be_f32 e;  // +24
  vdk::be_f32 c;  // +28
  vdk::be_f32 d;  // +32
  vdk::Pad<64> unused_36;
  vdk::be_f32 b;  // +100
};
VDK_RECORD_SIZE(GlobalShaderParamBlock, 104);
VDK_RECORD_OFFSET(GlobalShaderParamBlock, a, 20);
VDK_RECORD_OFFSET(GlobalShaderParamBlock, e, 24);
VDK_RECORD_OFFSET(GlobalShaderParamBlock, c, 28);
VDK_RECORD_OFFSET(GlobalShaderParamBlock, d, 32);
VDK_RECORD_OFFSET(GlobalShaderParamBlock, b, 100);
inline constexpr vdk::GuestPtr<GlobalShaderParamBlock> kGlobalShaderParamBlock{
    placed::kGlobalShaderParamBlock.first};
static_assert(sizeof(GlobalShaderParamBlock) <= placed::kGlobalShaderParamBlock.size);

// The engine state block's byte +0x1B3C: while 1, the seam links drawn only on override are
// drawn like any other (the level reset clears it).
inline constexpr auto kLinkOverride = engine::game::kScriptEngineByte;

// A copy of a light's colour words, handed to the shader-parameter fill.
struct ColourWords {
  vdk::be_u32 words[4];
};
VDK_RECORD_SIZE(ColourWords, 16);

// The surfaces a frame handles: room for one, in three parallel arrays and a count.
inline constexpr int16_t kSurfaceTableCapacity = 1;
struct SurfaceTable {
  vdk::be_u32 nodes[kSurfaceTableCapacity];         // the surface scene nodes
  vdk::be_u32 meshes[kSurfaceTableCapacity];        // their surface meshes
  vdk::be_u32 volume_nodes[kSurfaceTableCapacity];  // the volume node each was found in
  vdk::be_u16 count;
  vdk::Pad<2> unused_14;
};
VDK_RECORD_SIZE(SurfaceTable, 16);
VDK_RECORD_OFFSET(SurfaceTable, count, 12);

// Scene node draw flag (+44) bits the driver reads.
inline constexpr uint32_t kDrawFlagNoSurfaceBelow = 0x10000000;  // volume node: no surface in it
inline constexpr uint32_t kDrawFlagOwnLights = 0x8000;           // volume node: push own lights
inline constexpr uint32_t kDrawFlagVolumeObject = 0x200000;      // object node: drawn by the volume
inline constexpr uint32_t kDrawFlagSurfaceSubtree = 0x08000000;  // cleared while a surface is drawn
// What the mirror and window views take off the caller's draw flags (subtracted, not masked).
inline constexpr uint32_t kMirrorViewFlags = 0x2100000;
inline constexpr uint32_t kWindowViewFlags = 0x100000;
// Object flag word bits.
inline constexpr uint32_t kObjectFlagObjectsOnly = 0x100000;  // drawn in objects-only mode
inline constexpr uint32_t kObjectFlagWindowDirect = 0x4;      // a window placing the viewer
// Light kind of the parameter light; light list flag of a light the lists push.
inline constexpr uint16_t kParameterLightKind = 6;
inline constexpr uint8_t kLightPushedByLists = 0x2;
// Surface and geometry node types.
inline constexpr uint32_t kSurfaceWindowNodeType = 0x40;
inline constexpr uint32_t kDestinationGeometryType = 0x20;
// The outcome an object of a volume without a view test receives: wholly inside the view.
inline constexpr uint32_t kOutcomeWhollyInside = 127;
// The two boxes of a volume count as the same when both corner distances are below this.
inline constexpr float kBoxMatchTolerance = 0.01f;
// The vertex marking of a window mesh (its 12-entry table).
inline constexpr uint32_t kWindowVertexLimit = 12;
// A bound on every walk of a list or chain from level data.
inline constexpr uint32_t kMaxListWalk = 16384;

}  // namespace tavo::render::scene_driver
