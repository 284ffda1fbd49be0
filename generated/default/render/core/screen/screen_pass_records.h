// The records and globals of the full-view post passes, the screen effect command and the screen
// drops: the screen-space quad vertex, the per-view post flag words and glow intensities, the
// screen rectangle list and the drop pool.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/engine_state_records.h"
#include "placed_globals.h"

namespace tavo::render::core {

// The vertex of every screen-space quad (52 bytes): position, colour with alpha in the top byte,
// and up to four texture-coordinate pairs. A quad is four of them drawn as the indices
// 0, 1, 2, 0, 2, 3.
struct ScreenQuadVertex {
  vdk::be_f32 x;
  vdk::be_f32 y;
  vdk::be_f32 z;
  vdk::be_f32 w;
  vdk::be_u32 colour;
  vdk::be_f32 uv[4][2];
};
VDK_RECORD_SIZE(ScreenQuadVertex, 52);
VDK_RECORD_OFFSET(ScreenQuadVertex, colour, 16);
VDK_RECORD_OFFSET(ScreenQuadVertex, uv, 20);

inline constexpr uint32_t kScreenQuadVertices = 4;
inline constexpr uint32_t kScreenQuadIndices = 6;

// The filtered passes' intensity word (set by every filtered pass, read back for its alpha); the
// texture the passes draw from is the post-processing frame's screen copy (frame_records.h).
struct PostPassWords {
  vdk::be_f32 filter_pass_intensity;
};
VDK_RECORD_SIZE(PostPassWords, 4);
inline constexpr vdk::GuestPtr<PostPassWords> kPostPassWords{placed::kPostPassWords.first};
static_assert(sizeof(PostPassWords) <= placed::kPostPassWords.size);

// A screen rectangle the screen effect command records (28 bytes).
struct ScreenRect {
  vdk::be_s32 left;
  vdk::be_s32 top;
  vdk::be_s32 right;
  vdk::be_s32 bottom;
  vdk::be_s32 second_z;
  vdk::be_s32 first_z;
  vdk::be_u32 value;
};
VDK_RECORD_SIZE(ScreenRect, 28);

inline constexpr uint32_t kScreenRectCapacity = 10;

struct ScreenRectWords {
  ScreenRect list[kScreenRectCapacity];  // ScreenRectList, filled in order
  vdk::be_u32 count;                     // ScreenRectCount, 0..10; reset at the end of a frame
};
VDK_RECORD_SIZE(ScreenRectWords, 284);
inline constexpr vdk::GuestPtr<ScreenRectWords> kScreenRectWords{placed::kScreenRectWords.first};
static_assert(sizeof(ScreenRectWords) <= placed::kScreenRectWords.size);

// One screen drop (20 bytes): alive while age < lifetime.
struct ScreenDrop {
  vdk::be_u32 lifetime;  // updates the drop lives, 0..99
  vdk::be_u32 age;       // updates since the drop was spawned
  vdk::be_s32 vertical;  // in a 480-unit view space, 0 at the top
  vdk::be_s32 horizontal;  // in a 640-unit view space, 0 at the left
  vdk::be_u8 opacity;
  vdk::Pad<3> unused_17;
};
VDK_RECORD_SIZE(ScreenDrop, 20);

inline constexpr uint32_t kScreenDropCount = 60;

struct ScreenDropWords {
  ScreenDrop drops[kScreenDropCount];  // ScreenDropTable
  vdk::be_u8 idle;                     // ScreenDropsIdle
  vdk::Pad<3> unused_1201;
  vdk::be_u32 spawn_enable;            // ScreenDropSpawnEnable: nonzero allows respawning
  vdk::be_u32 texture;                 // ScreenDropTexture: the 16 x 16 offset texture
  vdk::be_u32 surface;                 // ScreenDropSurface: its level-0 surface
};
VDK_RECORD_SIZE(ScreenDropWords, 1216);
inline constexpr vdk::GuestPtr<ScreenDropWords> kScreenDropWords{placed::kScreenDropWords.first};
static_assert(sizeof(ScreenDropWords) <= placed::kScreenDropWords.size);

// The engine's copies of the active views (112 bytes each), by view number: the view's height
// and width in pixels and its pixel rectangle are read from them.
inline constexpr uint32_t kEngineViewCopies =
    engine::game::EngineStateFieldAddress(offsetof(engine::game::EngineStateBlock, primary_views));
inline constexpr uint32_t kEngineViewCopyStride = 112;

// ---- Constants of the passes --------------------------------------------------------------------

// The depth of every full clear (kDepthMax, also the corner coordinate E1 and the numerator of
// the texel steps). The viewport's minimum depth, the intensity that means no glow, is the
// image's 0.0 (image::kZero).
// The other corner coordinate of the full-view quad.
inline constexpr float kQuadFarCorner = -1.0f;
// The z and w of every screen quad corner.
inline constexpr float kQuadZ = 0.0f;
inline constexpr float kQuadW = 1.0f;
// Texel factors of the full-view quad: of the corners on the far side, and of the offsets.
inline constexpr float kTexelFactor = 0.5f;
inline constexpr float kTexelOffsetFactor = 0.5f;
// Intensity to alpha.
inline constexpr float kAlphaScale = 255.0f;
// The intensity of every filtered pass.
inline constexpr float kFilterPassIntensity = 0.75f;

// The screen effect command's rectangle scales (x and y).
inline constexpr float kScreenRectScaleX = 640.0f;
inline constexpr float kScreenRectScaleY = 480.0f;

// The screen drops: spawn scales of the random values into the 480 x 640 view space and their
// common range factor; the fade scale; the two opacity factors of the drawing (the second only on
// the top corners); the drop height; the disc radius and the cosine terms of the offset texture;
// the texture coordinates of the quad's corners.
inline constexpr float kDropSpawnScaleY = 480.0f / 32768.0f;
inline constexpr float kDropSpawnScaleX = 640.0f / 32768.0f;
inline constexpr float kDropSpawnRange = 1.0f;
inline constexpr float kDropFadeScale = 255.0f;
inline constexpr float kDropOpacityFactor = 1.0f / 255.0f;
inline constexpr float kDropTopOpacityFactor = 0.5f;
inline constexpr double kDropHeight = 24.0;
inline constexpr float kDropRadius = 7.5f;
inline constexpr double kDropAngleScale = 0.19634954084936207;  // pi / 16
inline constexpr float kDropAmplitude = 127.0f;
inline constexpr float kQuadTexelLow = 0.0f;   // T0
inline constexpr float kQuadTexelHigh = 1.0f;  // T1
inline constexpr uint32_t kDropTextureFormat = 0x2D20AA4A;  // linear, two signed bytes a texel
inline constexpr uint32_t kDropTextureSize = 16;

}  // namespace tavo::render::core
