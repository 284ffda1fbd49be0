// The ground quads' shared state: ten reusable quad meshes, the shared material, the object nodes
// that received a quad in the current frame, and the settings the probes and the quad builder
// read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_queries_records.h"
#include "placed_globals.h"

namespace tavo::render::scene_driver {

inline constexpr int32_t kGroundQuadSlots = 10;

struct GroundQuadState {
  vdk::be_u32 quad_objects[kGroundQuadSlots];  // members: the first quad_count entries
  vdk::be_u32 default_quad_texture;            // put on the shared material at set-up
  vdk::be_u32 quad_meshes[kGroundQuadSlots];   // DynamicMesh pointers, 0 until created
  vdk::be_u16 quad_part_index[kGroundQuadSlots];
  vdk::be_u32 current_quad_material;  // the shared material, or the material last drawn
  vdk::be_s16 quad_count;
  vdk::Pad<2> unused_110;
  vdk::be_u8 quad_view_group[96];  // the level's view group header, copied at set-up
};
VDK_RECORD_SIZE(GroundQuadState, 208);
VDK_RECORD_OFFSET(GroundQuadState, default_quad_texture, 40);
VDK_RECORD_OFFSET(GroundQuadState, quad_meshes, 44);
VDK_RECORD_OFFSET(GroundQuadState, quad_part_index, 84);
VDK_RECORD_OFFSET(GroundQuadState, current_quad_material, 104);
VDK_RECORD_OFFSET(GroundQuadState, quad_count, 108);
VDK_RECORD_OFFSET(GroundQuadState, quad_view_group, 112);

inline constexpr vdk::GuestPtr<GroundQuadState> kGroundQuadState{placed::kGroundQuadState.first};
static_assert(sizeof(GroundQuadState) <= placed::kGroundQuadState.size);

// The shared material, kept apart because every quad draw overwrites current_quad_material.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedGroundQuadMaterial{
    placed::kSavedGroundQuadMaterial.first};
// Non-zero: objects whose ground quad mode is above 2 get no quad. Nothing in the game writes it.
inline constexpr vdk::GuestPtr<vdk::be_u8> kQuadModeSwitch{placed::kQuadModeSwitch.first};
// A mesh part without a material (one zero word): what the height shader's texture-name test
// sees for a probing object, whose volume node is no mesh part.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPartWithoutMaterial{
    placed::kPartWithoutMaterial.first};

// 1 while a quad is built or drawn: the nearest-hit walk then also tests nodes with flag 0x1.
inline constexpr auto kGroundQuadBuildFlag = engine::scene::kIncludeHiddenNodes;
// The node flags the nearest-hit walk leaves out (set by the quad builder).
inline vdk::GuestPtr<vdk::be_u32> SegmentExclusionMask() {
  return engine::scene::kNearestHitScratch.Field(&engine::scene::NearestHitScratch::exclusion_mask);
}

// ---- Object fields the ground effect reads

// Scene node flag word (+48): marked, gets no quad and does not probe.
inline constexpr uint32_t kNodeMarked = 0x20;
// Scene node draw flag word (+44): the quad is drawn with the fixed alpha.
inline constexpr uint32_t kNodeFixedQuadAlpha = 0x8;
// The parent's type word bit of an object carried by a game object node.
inline constexpr uint32_t kCarriedByObject = 0x2;
// Object flag word: a ground effect is wanted; the object can be ground for others' probes; it
// fades with the global fade value.
inline constexpr uint32_t kObjectWantsGroundEffect = 0x100;
inline constexpr uint32_t kObjectIsGround = 0x200;
inline constexpr uint32_t kObjectFades = 0x200000;
// Class record byte +41: takes part in ground probing.
inline constexpr uint8_t kClassProbes = 0x4;
// The hit surface's draw flag word bit the scene flag's modes 1 and 2 tell apart.
inline constexpr uint32_t kSurfaceTopBit = 0x80000000u;

// Ground quad modes: none, and the mode built as 2 unless the switch is set.
inline constexpr int16_t kQuadModeNone = 0;
inline constexpr int16_t kQuadModeBuiltAsTwo = 3;

// A surface whose normal z is this or less is too steep to stand on.
inline constexpr float kSlopeLimit = 0.5f;
// The quad part's sizes as the set-up creates it, and each mesh's room.
inline constexpr int16_t kQuadMeshVertices = 100;
inline constexpr int16_t kQuadPartTriangles = 48;
inline constexpr int16_t kQuadPartCoordinates = 100;
inline constexpr int16_t kQuadPartTextureSets = 1;
// The node segment test's mask for the volume's own geometry and the neighbours.
inline constexpr uint32_t kGroundExclusionMask = 0x80;
// The fixed-alpha quad's draw flags: added, and the bits cleared for the other quads.
inline constexpr uint32_t kFixedAlphaDrawFlags = 0xF7FC0000u;
inline constexpr uint32_t kQuadClearedDrawFlags = 0x40000u | 0x8u;

// ---- Distances and factors of the probes and the quad (this port's values)

// How far above an object's origin its probes start; also the quad size's height factor.
inline constexpr float kGroundProbeLift = 0.25f;
// The height value's probe length, the gap below the first surface where the second probe
// starts (counted with the lift), and the smallest gap between two surfaces that counts.
inline constexpr float kHeightProbeDistance = 10.0f;
inline constexpr float kHeightProbeGap = 0.5f;
inline constexpr float kMinLayerThickness = 0.25f;
// The quad probe's segment z (downwards), how far above the surface the quad lies, the heading
// component below which (on x and y) the heading is undefined, the fallback heading's x and y,
// and the fixed quad alpha.
inline constexpr float kQuadProbeDepth = -20.0f;
inline constexpr float kQuadLift = 0.02f;
inline constexpr float kAxisMinComponent = 0.001f;
inline constexpr float kAxisFallbackComponent = 1.0f;
inline constexpr float kFixedQuadAlpha = 0.5f;

// Entries a walk of a volume's lists visits at most (level data may hold a loop or a wild count),
// and the cells one probe visits at most over all its lists: the member lists of the group
// volumes would otherwise multiply the bound of the group list.
inline constexpr uint32_t kProbeListLimit = 4096;
inline constexpr uint32_t kProbeWalkLimit = 4 * kProbeListLimit;

}  // namespace tavo::render::scene_driver
