// Records of the object layer's small mesh effects: the quad strips and the trail of shrinking
// sprites.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::objects {

inline constexpr uint32_t kMostQuadStrips = 8;

// Up to eight strips of textured quads, each a dynamic mesh of one part with its own copy of the
// effect's material (strip 0 uses the material itself) whose alpha is the strip's.
struct QuadStripState {
  vdk::be_u16 strip_count;
  vdk::Pad<2> unused_02;
  vdk::be_f32 alpha[kMostQuadStrips];
  vdk::be_u16 vertex_count[kMostQuadStrips];  // four per quad
  vdk::be_u16 triangle_count[kMostQuadStrips];
  vdk::be_u16 counter_a[kMostQuadStrips];
  vdk::be_u16 counter_b[kMostQuadStrips];
  vdk::Pad<32> unused_64;
  vdk::be_u32 mesh[kMostQuadStrips];  // 0: not built
  vdk::be_u32 material;
};
VDK_RECORD_SIZE(QuadStripState, 168);
VDK_RECORD_OFFSET(QuadStripState, alpha, 4);
VDK_RECORD_OFFSET(QuadStripState, vertex_count, 36);
VDK_RECORD_OFFSET(QuadStripState, triangle_count, 52);
VDK_RECORD_OFFSET(QuadStripState, counter_a, 68);
VDK_RECORD_OFFSET(QuadStripState, counter_b, 84);
VDK_RECORD_OFFSET(QuadStripState, mesh, 132);
VDK_RECORD_OFFSET(QuadStripState, material, 164);

// One sprite of a trail: where it stands, whether it is shown and when it started.
struct SpriteTrailEntry {
  vdk::be_f32 position[3];
  vdk::be_u8 active;
  vdk::Pad<3> unused_0d;
  vdk::be_u32 start_time;
};
VDK_RECORD_SIZE(SpriteTrailEntry, 20);
VDK_RECORD_OFFSET(SpriteTrailEntry, active, 12);
VDK_RECORD_OFFSET(SpriteTrailEntry, start_time, 16);

// The trail of sprites the shrinking-sprite effect draws (its caller's).
struct SpriteTrail {
  vdk::be_s32 entry_count;
  vdk::be_s32 frame_count;
  vdk::be_u32 entries;  // entry_count SpriteTrailEntry records
  vdk::Pad<4> unused_0c;
  vdk::be_f32 shrink_rate;
  vdk::Pad<4> unused_14;
  vdk::be_s32 frame_offset;
  vdk::be_u32 frames;  // frame_count four-vertex meshes
  vdk::Pad<4> unused_20;
  vdk::be_f32 time_unit;
  vdk::be_u32 current_time;
};
VDK_RECORD_SIZE(SpriteTrail, 44);
VDK_RECORD_OFFSET(SpriteTrail, shrink_rate, 16);
VDK_RECORD_OFFSET(SpriteTrail, frame_offset, 24);
VDK_RECORD_OFFSET(SpriteTrail, frames, 28);
VDK_RECORD_OFFSET(SpriteTrail, time_unit, 36);
VDK_RECORD_OFFSET(SpriteTrail, current_time, 40);

// The draw flag the scaled sprite drops for its draw.
inline constexpr uint32_t kScaledDrawClearedFlag = 0x40000;

}  // namespace tavo::engine::objects
