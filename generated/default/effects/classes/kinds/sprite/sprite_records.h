// The plain sprite record that DrawSpriteRecords walks (the stride between records is the
// caller's, so records may sit inside larger structures).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "effects/classes/classes_records.h"

namespace tavo::effects::classes {

struct SpriteRecord {
  vdk::be_f32 position[3];
  vdk::Pad<4> unused_0c;
  vdk::be_f32 alpha;
  vdk::be_f32 width;
  vdk::be_f32 height;
  vdk::be_s32 start_time;
  vdk::be_u32 flags;  // bit 0: the sprite has finished
};
VDK_RECORD_SIZE(SpriteRecord, 0x24);
VDK_RECORD_OFFSET(SpriteRecord, alpha, 0x10);
VDK_RECORD_OFFSET(SpriteRecord, width, 0x14);
VDK_RECORD_OFFSET(SpriteRecord, height, 0x18);
VDK_RECORD_OFFSET(SpriteRecord, start_time, 0x1C);
VDK_RECORD_OFFSET(SpriteRecord, flags, 0x20);

// The words of a kind-1 instance that FadeInHoldOutSprite keeps, from +0x90 of the instance.
struct SpriteHold {
  vdk::be_u32 state;       // +0x90 0 fade in, 1 hold, 2 or more fade out
  vdk::be_f32 hold_time;   // +0x94
  vdk::be_f32 hold_start;  // +0x98 the effect clock when the hold began
};
VDK_RECORD_SIZE(SpriteHold, 12);
inline constexpr uint32_t kSpriteHoldOffset = offsetof(EffectInstance, setup_float1);
static_assert(kSpriteHoldOffset == 0x90);

inline vdk::GuestPtr<SpriteHold> SpriteHoldOf(vdk::GuestPtr<EffectInstance> e) {
  return vdk::GuestPtr<SpriteHold>(e.address() + kSpriteHoldOffset);
}

}  // namespace tavo::effects::classes
