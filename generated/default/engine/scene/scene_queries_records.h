// The records and globals of the segment queries over the scene tree: the caller's nearest-hit
// result, the two walks' working records (one global record each, rewritten per node, so the
// queries are not re-entrant) and the two words callers set around a query.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/game_records.h"
#include "engine/scene/scene_drawing_records.h"
#include "engine/transform/transform_records.h"
#include "render/collision/queries/hits_records.h"

namespace tavo::engine::scene {

struct SceneNode;  // engine/scene/scene_records.h

using render::collision::SegmentHitList;

// What the nearest-hit walk fills for its caller (written only when a hit is accepted).
struct NearestHitResult {
  vdk::be_ptr<SceneNode> node;
  vdk::be_u32 zero;  // always written 0
  vdk::be_u32 mesh;  // the CollisionMesh hit
  SegmentHitList hits;
};
VDK_RECORD_SIZE(NearestHitResult, 92);
VDK_RECORD_OFFSET(NearestHitResult, mesh, 8);
VDK_RECORD_OFFSET(NearestHitResult, hits, 12);

// The nearest-hit walk's state for the node being tested.
struct NearestHitScratch {
  SegmentHitList hits;
  transform::Transform inverse;  // of the node's global transform
  transform::Vector3 direction;  // in node space
  transform::Vector3 start;      // in node space
  transform::Vector3 box_max;    // the collision box moved by the node's translation
  transform::Vector3 box_min;
  vdk::be_u32 mesh;
  vdk::be_u32 box;
  vdk::be_u32 sphere;
  vdk::be_u32 owner_kind;
  vdk::be_u32 exclusion_mask;  // node flags that leave a node and its subtree out; callers set it
};
VDK_RECORD_SIZE(NearestHitScratch, 232);
VDK_RECORD_OFFSET(NearestHitScratch, inverse, 80);
VDK_RECORD_OFFSET(NearestHitScratch, direction, 164);
VDK_RECORD_OFFSET(NearestHitScratch, start, 176);
VDK_RECORD_OFFSET(NearestHitScratch, box_max, 188);
VDK_RECORD_OFFSET(NearestHitScratch, box_min, 200);
VDK_RECORD_OFFSET(NearestHitScratch, mesh, 212);
VDK_RECORD_OFFSET(NearestHitScratch, owner_kind, 224);
VDK_RECORD_OFFSET(NearestHitScratch, exclusion_mask, 228);

// The hit collection's state for the node being tested.
struct HitCollectScratch {
  transform::Transform inverse;
  transform::Vector3 direction;
  transform::Vector3 start;
  vdk::be_u32 owner_kind;
  vdk::be_u8 volume_hit;
  vdk::be_u8 box_flag;
  vdk::Pad<2> unused_114;
  transform::Vector3 box_max;
  transform::Vector3 box_min;
  vdk::be_u32 translation;  // address of the node's global translation
  vdk::be_u32 mesh;
  vdk::be_u32 word_148;
  vdk::be_u32 box;
  vdk::be_u32 sphere;
};
VDK_RECORD_SIZE(HitCollectScratch, 160);
VDK_RECORD_OFFSET(HitCollectScratch, direction, 84);
VDK_RECORD_OFFSET(HitCollectScratch, start, 96);
VDK_RECORD_OFFSET(HitCollectScratch, owner_kind, 108);
VDK_RECORD_OFFSET(HitCollectScratch, volume_hit, 112);
VDK_RECORD_OFFSET(HitCollectScratch, box_max, 116);
VDK_RECORD_OFFSET(HitCollectScratch, box_min, 128);
VDK_RECORD_OFFSET(HitCollectScratch, translation, 140);
VDK_RECORD_OFFSET(HitCollectScratch, mesh, 144);
VDK_RECORD_OFFSET(HitCollectScratch, sphere, 156);

inline constexpr vdk::GuestPtr<NearestHitScratch> kNearestHitScratch{0x82B92058};
inline constexpr vdk::GuestPtr<vdk::be_u8> kNearestVolumeHit{0x82B9202A};
inline constexpr vdk::GuestPtr<vdk::be_u8> kNearestBoxFlag{0x82B9202B};
inline constexpr vdk::GuestPtr<HitCollectScratch> kHitCollectScratch{0x82B91FB8};
// 1 while a caller wants nodes with flag 0x1 included in the nearest-hit walk.
inline constexpr vdk::GuestPtr<vdk::be_u8> kIncludeHiddenNodes{0x82B3CDA0};

// The key and value cells the scene walks read level tables' entries into.
inline constexpr auto kLevelTableKey = kCollectKeyCell;
inline constexpr auto kLevelTableValue = kCollectValueCell;

// The index (0 .. 4) of the view slot being drawn.
using engine::game::kCurrentViewSlot;

// Owner kinds the queries read meshes from (bits of the owner kind word).
inline constexpr uint32_t kOwnerMeshKinds = 0x600;       // 512, 1024: the owner is a mesh
inline constexpr uint32_t kOwnerModelKinds = 0x18;       // 8, 16: the owner is a ModelRecord
inline constexpr uint32_t kOwnerModelFirstKinds = 0x60;  // 32, 64: the owner's first word is one
// The channel whose collision items make a game object's collision mesh.
inline constexpr uint32_t kCollisionChannel = 3;

// ModelRecord (level table, collision holder whose word +12 is the CollisionMesh, two spheres):
// scene_blend_records.h.

}  // namespace tavo::engine::scene
