// Scatter sprites and point accumulation: the scattered point and triangle records, the per-part
// point cache, the scatter globals and the constants of the scatter drawing.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/scene/scene_drawing_records.h"
#include "placed_globals.h"

namespace tavo::render::geometry {

// ---- Scattered points

// One corner's position (the fourth float is not set), colour and texture coordinates.
struct ScatterTriangle {
  vdk::be_f32 position[3][4];
  vdk::be_f32 colour[3][4];  // red, green, blue, alpha
  vdk::be_f32 uv[3][2];
};
VDK_RECORD_SIZE(ScatterTriangle, 120);
VDK_RECORD_OFFSET(ScatterTriangle, colour, 48);
VDK_RECORD_OFFSET(ScatterTriangle, uv, 96);

// The state value the surface-aligned and sheet variants skip.
inline constexpr uint8_t kScatterPointSkipped = 2;

struct ScatterPoint {
  vdk::be_f32 position[4];
  vdk::be_f32 colour[4];  // red, green, blue, alpha
  vdk::be_u8 state;
  vdk::be_u8 first_of_triangle;  // 1 on the first point scattered from a triangle
  vdk::Pad<2> unused_34;
  vdk::be_f32 normal[3];  // the unit normal of the point's triangle
  vdk::Pad<4> unused_48;
};
VDK_RECORD_SIZE(ScatterPoint, 52);
VDK_RECORD_OFFSET(ScatterPoint, colour, 16);
VDK_RECORD_OFFSET(ScatterPoint, state, 32);
VDK_RECORD_OFFSET(ScatterPoint, first_of_triangle, 33);
VDK_RECORD_OFFSET(ScatterPoint, normal, 36);

// Room of every point store; a build writes at most one point fewer.
inline constexpr uint32_t kScatterStorePoints = 8192;
inline constexpr uint32_t kScatterBuildCapacity = kScatterStorePoints - 1;
// The first byte of a cache's header.
inline constexpr uint8_t kScatterCacheTag = 3;

// A part's frozen points, hung on the part's cache word (second channel, never freed).
struct ScatterCache {
  vdk::be_u32 header[10];  // the first byte kScatterCacheTag, the rest 0
  vdk::be_u32 point_count;
  vdk::Pad<4> unused_44;
  ScatterPoint points[kScatterStorePoints];
};
VDK_RECORD_OFFSET(ScatterCache, point_count, 40);
VDK_RECORD_OFFSET(ScatterCache, points, 48);
VDK_RECORD_SIZE(ScatterCache, 48 + kScatterStorePoints * 52);

// ---- Scatter globals

// The scratch store of points that are rebuilt every draw (kScatterStorePoints records) is too
// large for the image's free data: scratch_points holds its block, taken from the C runtime's
// allocator on first use and kept for the run (0 until then).
struct ScatterGlobals {
  vdk::be_u32 scratch_points;
  vdk::be_u32 pass_count;     // passes; the variants' point stride
  vdk::be_u32 pass_index;     // the pass being drawn
  vdk::be_u32 sheet_flag;     // the material's two variant flags, 0 or 1
  vdk::be_u32 aligned_flag;
  vdk::be_f32 animation_clock;  // the engine's animation time
  vdk::be_u32 sprite_view;      // the view whose camera orients the sprites
  vdk::be_u8 drawing;           // 1 while the passes run
};
VDK_RECORD_OFFSET(ScatterGlobals, animation_clock, 20);
VDK_RECORD_OFFSET(ScatterGlobals, drawing, 28);
static_assert(sizeof(ScatterGlobals) <= placed::kScatterGlobals.size);
inline constexpr vdk::GuestPtr<ScatterGlobals> kScatter{placed::kScatterGlobals.first};

// The scene walk's node being drawn, whose attached record owns the vertex colours: the node word
// the draw lists snapshot into every item they queue.
inline constexpr auto kCurrentDrawNode = engine::scene::kDrawItemNodeTag;

// ---- Constants of the scatter drawing

// Beyond kScatterMaxDistance a part is not drawn; from kScatterFadeStart its point count falls by
// kScatterFadeRate per unit (to none at the maximum distance).
inline constexpr float kScatterMaxDistance = 60.0f;
inline constexpr float kScatterFadeStart = 20.0f;
inline constexpr float kScatterFadeRate = 1.0f / 40.0f;
// The floor of the grid spacings, and the alpha of points without vertex colours.
inline constexpr float kScatterMinSpacing = 0.0625f;
// Texture-coordinate scroll per clock unit and speed.
inline constexpr float kScatterScrollScale = 1.0f;
// Vertex colour components (signed 16-bit) to the 0..1 range.
inline constexpr float kVertexColourScale = 1.0f / 255.0f;

// Sprite size per colour component (a size not above zero becomes kSpriteMinSize), the colour
// channels to bytes, the near fade (a squared view depth up to one hides the sprite, then its
// alpha grows with it up to kNearFadeEnd), and the sheet cells per clock unit.
inline constexpr float kSpriteSizeScale = 1.0f;
inline constexpr float kSpriteMinSize = 0.05f;
inline constexpr float kColourByteScale = 255.0f;
inline constexpr float kNearFadeEnd = 4.0f;
inline constexpr float kNearFadeRate = 1.0f / 3.0f;
inline constexpr float kSheetFrameRate = 10.0f;

// ---- Point accumulation

// A weighted point: in a destination, weight is the sum of the weights it received.
struct WeightedPoint {
  vdk::be_f32 weight;
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
};
VDK_RECORD_SIZE(WeightedPoint, 16);
VDK_RECORD_OFFSET(WeightedPoint, x, 4);
VDK_RECORD_OFFSET(WeightedPoint, z, 12);

}  // namespace tavo::render::geometry
