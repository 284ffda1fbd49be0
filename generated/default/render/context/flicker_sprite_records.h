// The flicker sprite groups that scripts fill and the per-view drawing step draws, and the word
// that suppresses the overlays.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "render/passes/effect_item_records.h"

namespace tavo::render::context {

inline constexpr uint32_t kFlickerSpriteCapacity = 40;

// One sprite: the item the effect item drawing reads, then its visible byte.
struct FlickerSprite {
  passes::EffectSpriteItem item;
  vdk::be_u8 visible;  // 0: not drawn
  vdk::Pad<3> unused_29;
};
VDK_RECORD_SIZE(FlickerSprite, 32);
VDK_RECORD_OFFSET(FlickerSprite, visible, 28);

struct FlickerSpriteGroup {
  vdk::be_u32 owner_word;  // the script built-ins'
  FlickerSprite sprites[kFlickerSpriteCapacity];
  vdk::be_u32 sprite_count;  // 0..40 in use; more are not drawn
  vdk::be_u32 sprite_limit;  // the script built-ins'
  vdk::be_u32 material;      // 0: the group is not drawn
  vdk::be_f32 base_x;
  vdk::be_f32 base_y;
  vdk::be_f32 jitter_amplitude;  // half width of the jitter of x and y
  vdk::be_f32 base_alpha;
  vdk::be_f32 alpha_amplitude;  // half width of the flicker of the alpha
  vdk::be_u32 draw_request;     // not 0: drawn at the next step, which clears it
};
VDK_RECORD_SIZE(FlickerSpriteGroup, 1320);
VDK_RECORD_OFFSET(FlickerSpriteGroup, sprites, 4);
VDK_RECORD_OFFSET(FlickerSpriteGroup, sprite_count, 1284);
VDK_RECORD_OFFSET(FlickerSpriteGroup, material, 1292);
VDK_RECORD_OFFSET(FlickerSpriteGroup, draw_request, 1316);

// The groups the scripts can fill; a count above it draws only these.
inline constexpr uint32_t kFlickerSpriteGroupCapacity = 3;
struct FlickerSpriteGroups {
  FlickerSpriteGroup group[kFlickerSpriteGroupCapacity];
};
inline constexpr vdk::GuestPtr<FlickerSpriteGroups> kFlickerSpriteGroups{
    placed::kFlickerSpriteGroups.first};
static_assert(sizeof(FlickerSpriteGroups) <= placed::kFlickerSpriteGroups.size);

struct FlickerSpriteWords {
  vdk::be_u32 group_count;       // FlickerSpriteGroupCount: groups in use
  vdk::be_u32 overlay_suppress;  // OverlaySuppressWord: not 0, no groups are drawn
};
VDK_RECORD_SIZE(FlickerSpriteWords, 8);
inline constexpr vdk::GuestPtr<FlickerSpriteWords> kFlickerSpriteWords{
    placed::kFlickerSpriteWords.first};
static_assert(sizeof(FlickerSpriteWords) <= placed::kFlickerSpriteWords.size);

}  // namespace tavo::render::context
