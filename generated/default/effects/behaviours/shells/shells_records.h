// Object layout of the quad shell (id 25, 1352 bytes, table 0x8200FB64): up to 25 quads rebuilt
// every frame around the centre from the sine table and the effect clock, with a texture scroll
// eased over the lifetime. The ten numbered shells are kQuadShellSlots (behaviours_records.h).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kQuadShellVtable = 0x8200FB64;
inline constexpr uint32_t kQuadShellQuads = 25;

// p0 and p1 the outer corners, p2 and p3 the inner corners behind them.
struct QuadShellQuad {
  Vector3 p0;  // +0
  Vector3 p1;  // +12
  Vector3 p2;  // +24
  Vector3 p3;  // +36
};
VDK_RECORD_SIZE(QuadShellQuad, 48);

struct QuadShellBehaviour {
  EffectBehaviour base;                  // +0
  uint8_t unused_20[0x30];               // +32
  QuadShellQuad quads[kQuadShellQuads];  // +80
  uint8_t unused_500[0x10];              // +1280
  vdk::be_f32 scroll_start;              // +1296
  vdk::be_f32 scroll_end;                // +1300
  vdk::be_f32 exponent;                  // +1304 in mode 3 the exponent minus one
  vdk::be_u32 mode;                      // +1308 easing 0..3
  vdk::be_f32 elapsed;                   // +1312
  vdk::be_f32 remaining;                 // +1316
  vdk::be_f32 rate;                      // +1320 one over the lifetime
  vdk::be_f32 u_start;                   // +1324 never written
  vdk::be_f32 scroll;                    // +1328 v start of every quad
  vdk::be_u32 count;                     // +1332 quads built and drawn, 0..25
  vdk::be_f32 inner;                     // +1336
  vdk::be_f32 outer;                     // +1340
  vdk::be_u32 half_space;                // +1344 non-zero: directions' z made non-negative
  vdk::be_u32 slot;                      // +1348 entry in kQuadShellSlots
};
VDK_RECORD_SIZE(QuadShellBehaviour, 1352);
VDK_RECORD_OFFSET(QuadShellBehaviour, quads, 80);
VDK_RECORD_OFFSET(QuadShellBehaviour, scroll_start, 1296);
VDK_RECORD_OFFSET(QuadShellBehaviour, mode, 1308);
VDK_RECORD_OFFSET(QuadShellBehaviour, elapsed, 1312);
VDK_RECORD_OFFSET(QuadShellBehaviour, rate, 1320);
VDK_RECORD_OFFSET(QuadShellBehaviour, scroll, 1328);
VDK_RECORD_OFFSET(QuadShellBehaviour, count, 1332);
VDK_RECORD_OFFSET(QuadShellBehaviour, half_space, 1344);
VDK_RECORD_OFFSET(QuadShellBehaviour, slot, 1348);

// Easing multiplications of mode 3 beyond this many are not made (the exponent is image or spawn
// data; the power has long reached 0 or infinity for any scroll fraction away from 1).
inline constexpr uint32_t kQuadShellMaxPowerSteps = 1024;

}  // namespace tavo::effects::behaviours
