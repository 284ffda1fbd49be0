// The glow effect object: the captured scene's scratch targets, the saved render state and its
// two screen quads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::resource::level {

struct GlowEffect {
  vdk::be_f32 amount;     // the off value: the effect is off
  vdk::be_f32 variation;  // half-width of the flicker around the amount
  vdk::be_u32 texture_a;
  vdk::be_u32 texture_b;
  vdk::be_u32 surface_a;
  vdk::be_u32 surface_b;
  vdk::be_u32 saved_target;
  vdk::be_u32 saved_depth;
  vdk::be_u32 scratch_texture_c;
  vdk::be_u32 saved_viewport[6];
  vdk::be_u32 quad_buffer;  // 8 vertices of 24 bytes: two 4-vertex strips
};
VDK_RECORD_SIZE(GlowEffect, 64);
VDK_RECORD_OFFSET(GlowEffect, saved_viewport, 36);
VDK_RECORD_OFFSET(GlowEffect, quad_buffer, 60);

// The amount that means off (the image's constant).
inline constexpr float kGlowOff = 0.0f;

// The one glow effect, 0 when none. Placed by this port.
inline constexpr vdk::GuestPtr<vdk::be_u32> kActiveGlowEffect{
    placed::kGlowEffectCell.first};

}  // namespace tavo::resource::level
