// Object layouts of the sprite behaviour classes (ids 17, 18, 19, 20, 27 and 31), each after the
// 0x20-byte base record, and the globals and image tables they read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/behaviours/behaviours_records.h"

namespace tavo::effects::behaviours {

// ---- Id 17: the fade-in-out sprite (vtable 0x8200FAAC) ------------------------------------------

struct FadeInOutSpriteBehaviour {
  EffectBehaviour base;
  vdk::be_f32 size;           // +32 width and height
  vdk::be_f32 hold_end;       // +36 hold time plus fade-in time
  vdk::be_f32 fade_in;        // +40 fade-in time
  vdk::be_f32 fade_out;       // +44 fade-out time
  vdk::be_f32 elapsed;        // +48
  vdk::be_f32 alpha;          // +52
  vdk::Pad<4> unused;         // +56
  vdk::be_f32 faded;          // +60 time spent fading out
  vdk::be_f32 fade_in_rate;   // +64 the image's 255 over the fade-in time
  vdk::be_f32 fade_out_rate;  // +68 the image's 255 over the fade-out time
};
VDK_RECORD_SIZE(FadeInOutSpriteBehaviour, 72);
VDK_RECORD_OFFSET(FadeInOutSpriteBehaviour, size, 32);
VDK_RECORD_OFFSET(FadeInOutSpriteBehaviour, alpha, 52);
VDK_RECORD_OFFSET(FadeInOutSpriteBehaviour, faded, 60);
VDK_RECORD_OFFSET(FadeInOutSpriteBehaviour, fade_out_rate, 68);

// ---- Id 18: the scaling sprite, also the size-curve sprite (vtable 0x8200FAC0) ------------------

struct ScalingSpriteBehaviour {
  EffectBehaviour base;
  vdk::be_f32 start_size;  // +32
  vdk::be_f32 duration;    // +36
  vdk::be_f32 end_factor;  // +40
  vdk::be_f32 elapsed;     // +44
  vdk::be_f32 factor;      // +48 current factor
  vdk::be_f32 size;        // +52 current size, drawn as width and height
};
VDK_RECORD_SIZE(ScalingSpriteBehaviour, 56);
VDK_RECORD_OFFSET(ScalingSpriteBehaviour, elapsed, 44);
VDK_RECORD_OFFSET(ScalingSpriteBehaviour, size, 52);
using SizeCurveSprite = ScalingSpriteBehaviour;

// ---- Id 19: the material scroll, also the material UV animation (vtable 0x8200FAD4) -------------

// Easing kinds of a channel, chosen at creation from its easing value.
enum class ScrollEasing : uint32_t {
  kSavedValue = 0,  // easing value 0.0: e = the saved motion value
  kSquareRoot = 1,  // easing value 0.5: e = sqrt(t)
  kLinear = 2,      // easing value 1.0: e = t
  kPower = 3,       // any other: e = t multiplied by t n more times, n from the power offset
};

// One animated motion value of the material's stage 0.
struct ScrollChannel {
  vdk::be_f32 saved;         // +0 the material's value at creation
  vdk::be_f32 start;         // +4
  vdk::be_f32 end;           // +8
  vdk::be_f32 power_offset;  // +12 easing value minus 1.0 (power easing only)
  vdk::be_u32 easing;        // +16 ScrollEasing
};
VDK_RECORD_SIZE(ScrollChannel, 20);

struct MaterialScrollBehaviour {
  EffectBehaviour base;
  vdk::be_f32 elapsed;         // +32
  vdk::be_f32 duration;        // +36
  vdk::be_f32 rate;            // +40 1.0 over the duration
  ScrollChannel channels[2];   // +44, +64
};
VDK_RECORD_SIZE(MaterialScrollBehaviour, 84);
VDK_RECORD_OFFSET(MaterialScrollBehaviour, rate, 40);
VDK_RECORD_OFFSET(MaterialScrollBehaviour, channels, 44);
inline constexpr uint32_t kScrollChannelCount = 2;
using MaterialUvAnimation = MaterialScrollBehaviour;

// ---- Id 20: the segment quad, also the streak (vtable 0x8200FAE8) -------------------------------

struct SegmentQuadBehaviour {
  EffectBehaviour base;       // position: the start point, the second band's centre
  Vector3 midpoint;           // +32 centre of the first band
  Vector3 side_a;             // +44 first band's side axis
  Vector3 side_b;             // +56 second band's side axis
  Vector3 long_a;             // +68 unit direction start -> end
  Vector3 long_b;             // +80 unit direction previous start -> end
  vdk::be_f32 half_length_a;  // +92
  vdk::be_f32 half_length_b;  // +96
  vdk::be_f32 second_switch;  // +100 the spawn's float: a second band unless 0.0
  vdk::be_f32 width;          // +104
};
VDK_RECORD_SIZE(SegmentQuadBehaviour, 108);
VDK_RECORD_OFFSET(SegmentQuadBehaviour, midpoint, 32);
VDK_RECORD_OFFSET(SegmentQuadBehaviour, side_b, 56);
VDK_RECORD_OFFSET(SegmentQuadBehaviour, long_b, 80);
VDK_RECORD_OFFSET(SegmentQuadBehaviour, half_length_a, 92);
VDK_RECORD_OFFSET(SegmentQuadBehaviour, width, 104);
using StreakBehaviour = SegmentQuadBehaviour;

// The start point of the most recent segment quad: every set-up reads it for its second band,
// then stores its own start point there.
inline constexpr vdk::GuestPtr<Vector3> kPreviousSegmentStart{0x8288D540};

// ---- Id 27: the delayed fade sprite (vtable 0x8200FBBC) -----------------------------------------

struct DelayedFadeSpriteBehaviour {
  EffectBehaviour base;
  vdk::be_f32 size;       // +32 width; the height is size times the image's 0x8200FBD0
  vdk::be_f32 delay;      // +36 age after which the fade starts
  vdk::be_f32 fade_time;  // +40
  vdk::be_f32 age;        // +44
  vdk::be_f32 alpha;      // +48
  vdk::be_f32 fading;     // +52 time into the fade
  vdk::be_s32 frame;      // +56 row 0..11 of the frame tables
};
VDK_RECORD_SIZE(DelayedFadeSpriteBehaviour, 60);
VDK_RECORD_OFFSET(DelayedFadeSpriteBehaviour, age, 44);
VDK_RECORD_OFFSET(DelayedFadeSpriteBehaviour, frame, 56);

// The image's twelve frame ids (the spawn's float, truncated, picks the first equal one) and the
// texture origin (u, v) of each frame.
inline constexpr uint32_t kDelayedFadeFrameCount = 12;
inline constexpr vdk::GuestPtr<vdk::be_s32> kDelayedFadeFrameIds{0x8200F860};
struct TextureOrigin {
  vdk::be_f32 u;
  vdk::be_f32 v;
};
VDK_RECORD_SIZE(TextureOrigin, 8);
inline constexpr vdk::GuestPtr<TextureOrigin> kDelayedFadeFrameOrigins{0x8200F7F8};

// ---- Id 31: the fading sprite, a streak from the position down (vtable 0x8200FC18) --------------

struct FadingSpriteBehaviour {
  EffectBehaviour base;        // position: the streak's upper end
  vdk::be_f32 size;            // +32
  vdk::be_f32 hold;            // +36 elapsed time after which the fade starts
  vdk::be_f32 fade_time;       // +40
  vdk::be_f32 elapsed;         // +44
  vdk::be_f32 alpha;           // +48
  vdk::be_f32 fade_elapsed;    // +52
  Vector3 lower_end;           // +56 the position lowered by the spawn's float
  vdk::be_f32 scale_copy;      // +68 copy of the base scale
};
VDK_RECORD_SIZE(FadingSpriteBehaviour, 72);
VDK_RECORD_OFFSET(FadingSpriteBehaviour, fade_elapsed, 52);
VDK_RECORD_OFFSET(FadingSpriteBehaviour, lower_end, 56);
VDK_RECORD_OFFSET(FadingSpriteBehaviour, scale_copy, 68);

}  // namespace tavo::effects::behaviours
