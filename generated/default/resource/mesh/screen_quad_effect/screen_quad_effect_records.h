// The screen quad effect (the full-screen glow): its 64-byte record and global, the image's
// constants of its quad and its passes, and the flicker words of the composite pass.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"
#include "placed_globals.h"

namespace tavo::resource::mesh {

// Also called GlowEffect. Scratch target A holds the captured scene, B the blurred image.
struct ScreenQuadEffect {
  vdk::be_f32 param_a;          // the amount: the base intensity; 0.0 means off
  vdk::be_f32 param_b;          // the variation: half-width of the flicker around the amount
  vdk::be_u32 resolve_target;   // texture of scratch target A, which the draw pass resolves into
  vdk::be_u32 texture_b;        // texture of scratch target B
  vdk::be_u32 surface_a;        // render surface of scratch target A
  vdk::be_u32 surface_b;        // render surface of scratch target B
  vdk::be_u32 saved_target;     // render target 0 saved by the composite pass
  vdk::be_u32 saved_depth;      // depth-stencil surface saved by the composite pass
  vdk::be_u32 scratch_texture;  // the scratch set's third item, taken by the preparation
  vdk::be_u32 viewport[6];      // x, y, width, height, then min and max z as floats
  vdk::be_u32 quad_buffer;      // 8 vertices of 24 bytes: two 4-vertex strips
};
VDK_RECORD_SIZE(ScreenQuadEffect, 64);
VDK_RECORD_OFFSET(ScreenQuadEffect, resolve_target, 8);
VDK_RECORD_OFFSET(ScreenQuadEffect, saved_target, 24);
VDK_RECORD_OFFSET(ScreenQuadEffect, scratch_texture, 32);
VDK_RECORD_OFFSET(ScreenQuadEffect, viewport, 36);
VDK_RECORD_OFFSET(ScreenQuadEffect, quad_buffer, 60);

// The one effect, 0 when none (also called ActiveGlowEffect).
inline constexpr vdk::GuestPtr<vdk::be_u32> kScreenQuadEffect{0x82B3C20C};
inline constexpr auto kActiveGlowEffect = kScreenQuadEffect;

// ---- The quad buffer

inline constexpr uint32_t kQuadVertexFloats = 6;  // x, y, z, w, u, v
inline constexpr uint32_t kQuadVertexBytes = kQuadVertexFloats * 4;
inline constexpr uint32_t kQuadBufferVertices = 8;
inline constexpr uint32_t kQuadBufferBytes = kQuadBufferVertices * kQuadVertexBytes;
// The image's constants the quad is built from (cD and cF are tavo::image::kOne and tavo::image::kMinusOne).
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadHeightScale{0x82010578};  // cA
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadWidthScale{0x82010574};   // cB
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadWidthOffset{0x82010B6C};  // cC
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadLowU{0x82010A2C};         // cE
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadDepth{0x82010A30};        // cG
inline constexpr vdk::GuestPtr<vdk::be_f32> kQuadLowV{0x82010A24};         // cH

// ---- The draw pass

// Six 16-bit indices of the image: two triangles over the renderer's four quad vertices.
inline constexpr vdk::GuestPtr<vdk::be_u16> kQuadIndices{0x82837F90};
inline constexpr uint32_t kQuadIndexCount = 6;
inline constexpr uint32_t kQuadVertexCount = 4;
// The shader table slots the draw pass binds.
inline constexpr uint32_t kDrawPassVertexShader = 22;
inline constexpr uint32_t kDrawPassPixelShader = 57;

// ---- The composite pass

// Its function-local statics and the enable byte, which code outside the effect sets.
struct GlowFlickerWords {
  vdk::be_f32 level;   // the flickering intensity level
  vdk::be_u32 ready;   // bit 0: the level has its first value
  vdk::be_u32 phase;   // frame phase, 0 .. period - 1
  vdk::be_u32 period;  // flicker period in frames
  vdk::be_u8 enabled;  // non-zero: the blur and composite passes run
  vdk::Pad<3> unused_17;
};
VDK_RECORD_SIZE(GlowFlickerWords, 20);
static_assert(sizeof(GlowFlickerWords) <= placed::kGlowFlickerWords.size);
inline constexpr vdk::GuestPtr<GlowFlickerWords> kGlowFlicker{placed::kGlowFlickerWords.first};

// The image's initial flicker period, which the placed words (zero at start) take when the
// effect is created.
inline constexpr uint32_t kGlowInitialPeriod = 4;

// The composite pass's constants of the image, whose addresses are not known: the smoothing
// factor (C2), the scale of a random integer (C3, to 0..1), the fourth component of c5 (C4) and
// the eight tap offsets T0..T7 (a texel of the 1280 x 720 target along y, then x).
inline constexpr float kGlowSmoothing = 0.5f;
inline constexpr float kGlowRandomScale = 1.0f / 32767.0f;
inline constexpr float kGlowConstantC4 = 2.0f;
inline constexpr float kGlowTaps[8] = {1.0f / 360.0f,  -1.0f / 360.0f, 1.0f / 640.0f,
                                       -1.0f / 640.0f, 1.0f / 360.0f,  1.0f / 640.0f,
                                       -1.0f / 360.0f, -1.0f / 640.0f};

// Device values of the composite pass.
inline constexpr uint32_t kClearAllTargets = 15;
inline constexpr uint32_t kAddressClamp = 2;
inline constexpr uint32_t kBlendOne = 1;
inline constexpr uint32_t kBlendSourceAlpha = 6;
inline constexpr uint32_t kQuadStreamStride = kQuadVertexBytes;
inline constexpr uint32_t kGlowSamplers = 4;

}  // namespace tavo::resource::mesh
