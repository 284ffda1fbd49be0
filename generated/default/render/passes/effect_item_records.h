// The sprite item of the effect code that the effect item drawing places on a view: its size
// and texture-coordinate rectangle.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::render::passes {

struct EffectSpriteItem {
  vdk::be_f32 width;   // view pixels to the right of the placement point
  vdk::be_f32 height;  // view pixels below it
  vdk::be_f32 u_left;
  vdk::be_f32 v_top;
  vdk::be_f32 u_right;
  vdk::be_f32 v_bottom;
  vdk::be_u32 user_word;  // the item owner's; not read by the drawing
};
VDK_RECORD_SIZE(EffectSpriteItem, 28);
VDK_RECORD_OFFSET(EffectSpriteItem, u_left, 8);
VDK_RECORD_OFFSET(EffectSpriteItem, v_bottom, 20);

}  // namespace tavo::render::passes
