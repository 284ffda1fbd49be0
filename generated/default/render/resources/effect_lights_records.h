// The effect light pool: twelve lights handed out in the current effects frame.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "render/context/context_records.h"

namespace tavo::render::resources {

inline constexpr uint32_t kEffectLightCapacity = 12;

struct EffectLightPool {
  context::Light lights[kEffectLightCapacity];  // in the order they were added
  vdk::be_u32 count;                            // entries in use, 0..12
  vdk::be_u32 frame;                            // the effects frame stamp at the last reset
};
VDK_RECORD_SIZE(EffectLightPool, 12 * 272 + 8);
VDK_RECORD_OFFSET(EffectLightPool, count, 0xCC0);
inline constexpr vdk::GuestPtr<EffectLightPool> kEffectLightPool{0x82B385E0};

}  // namespace tavo::render::resources
