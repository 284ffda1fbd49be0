// The sprite burst (id 26): twelve puffs and twenty sparks thrown out from a point, and the image
// tables its update and draw read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

inline constexpr uint32_t kSpriteBurstVtable = 0x8200FB8C;
inline constexpr uint32_t kBurstPuffCount = 12;
inline constexpr uint32_t kBurstSparkCount = 20;
inline constexpr uint32_t kBurstFrameCount = 12;    // puff texture frames 0..11
inline constexpr uint32_t kBurstSparkVariants = 4;  // spark k has variant k & 3
inline constexpr uint32_t kBurstCurveEntries = 10;

// One puff or spark, 36 bytes.
struct BurstSprite {
  vdk::be_f32 size;    // +0 billboard width and height
  vdk::be_f32 alpha;   // +4
  vdk::be_f32 angle;   // +8
  Vector3 position;    // +12
  Vector3 direction;   // +24
};
VDK_RECORD_SIZE(BurstSprite, 36);
VDK_RECORD_OFFSET(BurstSprite, position, 12);
VDK_RECORD_OFFSET(BurstSprite, direction, 24);

// SpriteBurstBehaviour, 1296 bytes.
struct SpriteBurstBehaviour {
  EffectBehaviour base;                           // +0
  vdk::be_u32 override_word;                      // +32 the spawn-override word; read by nothing
  Vector3 direction;                              // +36 the burst direction
  vdk::be_f32 burst_scale;                        // +48 sprite size and reach factor
  vdk::be_f32 age;                                // +52
  vdk::be_u32 first_update;                       // +56 1 until the first update
  vdk::be_u32 frame;                              // +60 the puffs' texture frame, 0..11
  BurstSprite puffs[kBurstPuffCount];             // +64
  BurstSprite sparks[kBurstSparkCount];           // +496
  vdk::be_u32 spark_variant[kBurstSparkCount];    // +1216
};
VDK_RECORD_SIZE(SpriteBurstBehaviour, 1296);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, override_word, 32);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, direction, 36);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, burst_scale, 48);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, age, 52);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, first_update, 56);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, frame, 60);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, puffs, 64);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, sparks, 496);
VDK_RECORD_OFFSET(SpriteBurstBehaviour, spark_variant, 1216);

// A texture rectangle of the image's tables: u and v of one corner, then of the other.
struct BurstTexRect {
  vdk::be_f32 u0, v0, u1, v1;
};
VDK_RECORD_SIZE(BurstTexRect, 16);

// Image tables: the reach curves of the even and odd puffs (10 floats each), the puffs' texture
// rectangle per frame and the sparks' per variant.
inline constexpr vdk::GuestPtr<vdk::be_f32> kBurstEvenPuffCurve{0x8200F6A4};
inline constexpr vdk::GuestPtr<vdk::be_f32> kBurstOddPuffCurve{0x8200F6CC};
inline constexpr vdk::GuestPtr<BurstTexRect> kBurstPuffFrames{0x8200F6F8};
inline constexpr vdk::GuestPtr<BurstTexRect> kBurstSparkRects{0x8200F7B8};

}  // namespace tavo::effects::behaviours
