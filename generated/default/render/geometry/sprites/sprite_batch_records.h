// The sprite batch: the double-buffered dynamic vertex buffers every camera-built quad (sprites,
// effect particles, beams, fins, scatter sprites) is written into four vertices at a time, the
// shared quad index buffer, the batch's counts and write pointer, the axes and camera of the
// current quads, and the particle records the effect drawers read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"
#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::render::geometry {

// One vertex of the batch (also the effect quad vertex): a world position, a colour word with
// alpha in the top byte and red, green, blue below it, and the texture coordinates.
struct SpriteVertex {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_u32 colour;
  vdk::be_f32 u;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(SpriteVertex, 24);
VDK_RECORD_OFFSET(SpriteVertex, colour, 12);
VDK_RECORD_OFFSET(SpriteVertex, u, 16);

// Four consecutive vertices, corners 0 to 3 around the quad.
inline constexpr uint32_t kQuadVertices = 4;
inline constexpr uint32_t kQuadIndices = 6;
struct SpriteQuad {
  SpriteVertex corner[kQuadVertices];
};
VDK_RECORD_SIZE(SpriteQuad, 96);

// Every vertex buffer of the batch holds this many vertices (7,500 quads).
inline constexpr uint32_t kSpriteBatchCapacity = 30000;
inline constexpr uint32_t kSpriteVertexStride = sizeof(SpriteVertex);
inline constexpr uint32_t kSpriteBatchSlots = 2;

struct SpriteVertexBufferSlots {
  vdk::be_u32 slot[kSpriteBatchSlots];  // 0 until first used
};
VDK_RECORD_SIZE(SpriteVertexBufferSlots, 8);

// The slot used this frame (0 or 1), the two vertex buffers and the quad index buffer both
// slots (and the scene passes' immediate quads) draw with.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpriteBatchSlot{0x82B13DAC};
inline constexpr vdk::GuestPtr<SpriteVertexBufferSlots> kSpriteVertexBuffers{0x82B13DB8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpriteIndexBuffer{0x82B13DC0};
// Where the next vertex goes; 0 while no buffer is open for writing (the word writers test).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpriteWritePointer{0x82AABD70};
// The two half-axes of the current quads, already scaled: the up (height, along) axis and the
// right (width, across) axis.
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kSpriteAxisUp{0x82AABD60};
inline constexpr vdk::GuestPtr<engine::transform::Vector3> kSpriteAxisRight{0x82B13D80};

// The rest of the batch's words. Not placed by the console image's known data: placed by this
// port.
struct SpriteBatchWords {
  vdk::be_u32 vertex_count;        // vertices written into this frame's buffer since the reset
  vdk::be_u32 pending_count;       // vertices written since the last draw (<= vertex_count)
  vdk::be_u32 material;            // the batch's private Material (a copy of the current one)
  vdk::be_u32 position_pointer;    // the write pointer's twin, always the same address
  vdk::be_u32 camera;              // the Camera of the current sprite view
  vdk::be_u32 axial_sprite_count;  // the particle count of the last axial draw
  vdk::be_u32 viewer_range;        // 10000 after each viewer distance
  vdk::be_u32 viewer_count;        // 0 after each viewer distance; its caller's count then
};
VDK_RECORD_SIZE(SpriteBatchWords, 32);
inline constexpr vdk::GuestPtr<SpriteBatchWords> kSpriteBatchWords{placed::kSpriteBatchWords.first};
static_assert(sizeof(SpriteBatchWords) <= placed::kSpriteBatchWords.size);

inline constexpr uint32_t kViewerRange = 10000;

// A particle of the axial and facing drawers (48 bytes a record).
struct EffectParticle {
  engine::transform::Vector3 position;  // the quad's centre
  vdk::Pad<4> unused_12;
  engine::transform::Vector3 direction;  // the axial drawer reads the first record's only
  vdk::Pad<4> unused_28;
  vdk::be_f32 alpha;   // 0..255
  vdk::be_u32 hidden;  // not 0: skipped
  vdk::Pad<8> unused_40;
};
VDK_RECORD_SIZE(EffectParticle, 48);
VDK_RECORD_OFFSET(EffectParticle, direction, 16);
VDK_RECORD_OFFSET(EffectParticle, alpha, 32);
VDK_RECORD_OFFSET(EffectParticle, hidden, 36);

// A particle that carries its own two half-axes, already scaled (144 bytes a record).
struct OrientedEffectParticle {
  engine::transform::Vector3 position;
  vdk::Pad<68> unused_12;
  engine::transform::Vector3 axis_a;
  vdk::Pad<4> unused_92;
  engine::transform::Vector3 axis_b;
  vdk::Pad<20> unused_108;
  vdk::be_f32 alpha;
  vdk::be_u32 hidden;
  vdk::Pad<8> unused_136;
};
VDK_RECORD_SIZE(OrientedEffectParticle, 144);
VDK_RECORD_OFFSET(OrientedEffectParticle, axis_a, 80);
VDK_RECORD_OFFSET(OrientedEffectParticle, axis_b, 96);
VDK_RECORD_OFFSET(OrientedEffectParticle, alpha, 128);
VDK_RECORD_OFFSET(OrientedEffectParticle, hidden, 132);

// A point of the point-list effect: a sprite at p and two fins rising from the base segment
// p - a .. p + a and spreading to both sides of the direction (80 bytes a record).
struct EffectPointRecord {
  engine::transform::Vector3 position;
  vdk::Pad<4> unused_12;
  engine::transform::Vector3 half_extent;  // A, the fin base
  vdk::Pad<8> unused_28;
  vdk::be_u32 active;  // 0: not drawn
  vdk::Pad<8> unused_40;
  engine::transform::Vector3 direction;  // B, the fin spread
  vdk::Pad<20> unused_60;
};
VDK_RECORD_SIZE(EffectPointRecord, 80);
VDK_RECORD_OFFSET(EffectPointRecord, half_extent, 16);
VDK_RECORD_OFFSET(EffectPointRecord, active, 36);
VDK_RECORD_OFFSET(EffectPointRecord, direction, 48);

// The image's constants of the effect quads: the third component of the camera's depth direction
// (also the fins' fixed axis and the lower bound of their height as a fraction of the size), and
// the factor that turns a rand() result into a fraction.
inline constexpr auto kSpriteForwardAxis = image::kMinusOne;
inline constexpr auto kEffectRandScale = image::kRandomScale;
// The fins' sideways spread, a factor of the game's data whose address is not known.
inline constexpr float kFinSpreadFactor = 1.0f;

// The jagged beam's factors of the game's data whose addresses are not known: the advance of the
// straight joint per segment (a seventh of the beam, so the seventh joint is the end), the jitter
// amplitude per beam length, rand() x the rand scale to the main alpha, the branch tips' share of
// it, the main alpha to the render alpha, and the bounds of a branch offset per jitter amplitude.
inline constexpr uint32_t kBeamSegments = 7;
inline constexpr float kBeamStepFraction = 1.0f / 7.0f;
inline constexpr float kBeamJitterFraction = 0.1f;
inline constexpr float kBeamAlphaScale = 255.0f;
inline constexpr float kBeamBranchAlphaFactor = 0.5f;
inline constexpr float kBeamRenderAlphaFactor = 1.0f;
inline constexpr float kBeamBranchHighFraction = 0.5f;
inline constexpr float kBeamBranchLowFraction = -0.5f;

}  // namespace tavo::render::geometry
