// The full-screen effect object: its parameters, the scratch targets it holds while it draws and
// its quad geometry.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::context {

struct ScreenEffect {
  vdk::be_s32 kind;     // 1 and 2 draw; any other value draws nothing
  vdk::be_f32 amount;
  vdk::be_u8 enabled;
  vdk::Pad<3> unused_9;
  vdk::be_f32 spread;
  vdk::be_f32 colour[3];
  vdk::be_u32 copy_texture;     // scratch texture A while drawing
  vdk::be_u32 reduced_texture;  // scratch texture B while drawing
  vdk::be_u32 reduced_surface;  // scratch surface B while drawing
  vdk::be_u32 saved_render_target;
  vdk::be_u32 saved_depth_surface;
  vdk::be_u32 quad_buffer;      // 8 vertices of 24 bytes: two screen strips
  vdk::Pad<24> unused_52;
};
VDK_RECORD_SIZE(ScreenEffect, 76);
VDK_RECORD_OFFSET(ScreenEffect, spread, 12);
VDK_RECORD_OFFSET(ScreenEffect, copy_texture, 28);
VDK_RECORD_OFFSET(ScreenEffect, quad_buffer, 48);

// The one effect, 0 before creation and after destruction. Placed by this port.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentScreenEffect{placed::kScreenEffectCell.first};

}  // namespace tavo::render::context
