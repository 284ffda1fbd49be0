// The shared emitter's handlers of lights, screen effects, renderer switches, sound, delegated
// emitters and stored materials: EmitSharedScreenEffect of shared_emitter_call.h. The screen-effect
// ids build the renderer's settings record (render/context/screen_effect_records.h) on the stack:
// kind, enable = int(S), then up to five of P.x, P.y, P.z, D.x, D.y from its +8.
#pragma once

#include "effects/particles/emitters/shared/shared_emitter_call.h"
#include "render/context/screen_effect_records.h"
