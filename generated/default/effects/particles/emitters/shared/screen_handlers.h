// The shared emitter's handlers of lights, screen effects, renderer switches, sound, delegated
// emitters and stored materials (EmitSharedScreenEffect of shared_emitter_call.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "effects/particles/emitters/shared/shared_emitter_call.h"

namespace tavo::effects::particles {

// The settings record the screen-effect handlers build and pass by address.
struct ScreenEffectSettings {
  vdk::be_u32 kind;      // 0 off, 1, 2
  vdk::be_u32 enable;    // int(S); 0 is off
  vdk::be_f32 value[5];  // +8 .. +24
};
VDK_RECORD_SIZE(ScreenEffectSettings, 28);
VDK_RECORD_OFFSET(ScreenEffectSettings, value, 8);

}  // namespace tavo::effects::particles
