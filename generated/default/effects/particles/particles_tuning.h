// Tuning values of the effects: the emitters', the dispatcher's and the particle programs'
// constants, by label. Each label is one value wherever it is used. Most are values this port
// chooses (plain floats); a label shown to be a float of the console image is an alias of its
// image constant instead and is read from guest memory (*tuning::kE6).
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "image_constants.h"

namespace tavo::effects::particles::tuning {

// A label's value whichever kind it is: a chosen float as it is, an image constant read from the
// image (so code reads tuning::Value(kE6) and keeps compiling when a label changes kind).
constexpr float Value(float label) { return label; }
inline float Value(vdk::GuestPtr<vdk::be_f32> label) { return *label; }

// ---- Emitter and particle constants
// range and base of draws; particle parameter; default b.x.
inline constexpr float kE2 = 0.5f;
// speed jitter offset; capped type-7 spin offset.
inline constexpr float kE4 = 0.25f;
// trail segment size.
inline constexpr float kE5 = 2.0f;
// orbit size base; type-8 y range; the image's value (read as *tuning::kE6).
inline constexpr auto kE6 = image::kImageFloat56A4;
// particle parameter; emission interval; type-7 x offset.
inline constexpr float kE7 = 0.1f;
// particle parameter; default a.z.
inline constexpr float kE8 = 0.05f;
// size-scale base; lower size factor; height offset; the image's value (read as *tuning::kE9).
inline constexpr auto kE9 = image::kImageFloat5D9C;
// offset along the direction; range; default a.y.
inline constexpr float kE10 = 4.0f;
// default alpha of a new particle; alpha-rate numerator.
inline constexpr float kE11 = 0.75f;
// range of a record parameter; default b.x.
inline constexpr float kE12 = 0.2f;
// height offset; alpha; alpha program 7's start alpha.
inline constexpr float kE13 = 10.0f;
// decal edge length; default a.z.
inline constexpr float kE14 = 8.0f;
// type-8 start alpha; jittered alpha.
inline constexpr float kE15 = 0.3f;
// pair burst record parameter base.
inline constexpr float kE16 = 0.6f;
// pair burst size base.
inline constexpr float kE17 = 1.25f;
// position range; size base and range; restart direction z.
inline constexpr float kE18 = 0.15f;
// record parameter base; default a.z.
inline constexpr float kE19 = 5.0f;
// companion alpha.
inline constexpr float kE20 = 0.4f;
// decal fade rate; gauge fill scale; size; the image's value (read as *tuning::kE21).
inline constexpr auto kE21 = image::kImageFloat92EC;
// speed base; jitter offset; velocity range; the strip reset's radius; the image's value (read as
// *tuning::kE22).
inline constexpr auto kE22 = image::kImageFloat9390;
// emission interval; type-8 y offset.
inline constexpr float kE23 = 0.02f;
// radius factor; speed jitter range; capped type-7 range.
inline constexpr float kE24 = 0.01f;
// velocity range; size base; height range.
inline constexpr float kE25 = 6.0f;
// offset range along the direction; velocity and height range; the image's value (read as *tuning::kE26).
inline constexpr auto kE26 = image::kImageFloat9990;
// position jitter range; record parameter.
inline constexpr float kE27 = 0.125f;
// jitter half-width; size range; record parameter.
inline constexpr float kE28 = 2.5f;
// trail alpha.
inline constexpr float kE29 = 0.35f;
// timed scatter velocity-y base.
inline constexpr float kE30 = 20.0f;
// velocity-y base.
inline constexpr float kE31 = 0.45f;
// addend of a record parameter.
inline constexpr float kE32 = 0.7f;
// stamp offset factor.
inline constexpr float kE33 = 1.75f;
// ring default b.y.
inline constexpr float kE34 = 0.06f;
// record parameter range.
inline constexpr float kE35 = 15.0f;
// pair burst velocity x.
inline constexpr float kE36 = 0.55f;
// jittered velocity-z base.
inline constexpr float kE37 = 7.0f;
// upper size factor; default a.y.
inline constexpr float kE38 = 0.5f;
// size-scale range.
inline constexpr float kE39 = 0.25f;
// speed range; velocity-z base.
inline constexpr float kE40 = 2.0f;
// trail phase rate factor.
inline constexpr float kE41 = 1.5f;
// orbit size range.
inline constexpr float kE42 = 0.1f;
// default a.y.
inline constexpr float kE43 = 0.05f;
// pair burst height range.
inline constexpr float kE44 = 3.0f;
// pair burst height base.
inline constexpr float kE45 = 4.0f;
// timed scatter size range.
inline constexpr float kE46 = 0.75f;
// timed scatter velocity-z range.
inline constexpr float kE47 = 0.2f;
// ring angle span.
inline constexpr float kE48 = 10.0f;
// ring default b.z.
inline constexpr float kE49 = 8.0f;
// ring default a.x.
inline constexpr float kE50 = 0.3f;
// column velocity-z and size range.
inline constexpr float kE51 = 0.6f;

// ---- Dispatcher recipe and out-of-line emitter constants
// dispatcher recipe constant.
inline constexpr float kS1 = 1.25f;
// dispatcher recipe constant.
inline constexpr float kS2 = 0.15f;
// dispatcher recipe constant.
inline constexpr float kS3 = 5.0f;
// dispatcher recipe constant.
inline constexpr float kS4 = 0.4f;
// dispatcher recipe constant.
inline constexpr float kS5 = 0.8f;
// dispatcher recipe constant.
inline constexpr float kS6 = 12.0f;
// dispatcher recipe constant.
inline constexpr float kS7 = 0.02f;
// dispatcher recipe constant.
inline constexpr float kS8 = 0.01f;
// dispatcher recipe constant.
inline constexpr float kS9 = 6.0f;
// dispatcher recipe constant.
inline constexpr float kS10 = 0.9f;
// dispatcher recipe constant.
inline constexpr float kS11 = 0.125f;
// dispatcher recipe constant.
inline constexpr float kS12 = 2.5f;
// dispatcher recipe constant.
inline constexpr float kS13 = 0.35f;
// type-6 and type-12 spin range.
inline constexpr float kS14 = 20.0f;
// dispatcher recipe constant; the image's value (read as *tuning::kS15).
inline constexpr auto kS15 = image::kImageFloatF3AC;
// dispatcher recipe constant.
inline constexpr float kS16 = 0.7f;
// dispatcher recipe constant.
inline constexpr float kS17 = 1.75f;
// dispatcher recipe constant.
inline constexpr float kS18 = 0.06f;
// dispatcher recipe constant.
inline constexpr float kS19 = 15.0f;
// dispatcher recipe constant.
inline constexpr float kS20 = 0.55f;
// dispatcher recipe constant.
inline constexpr float kS21 = 7.0f;
// dispatcher recipe constant.
inline constexpr float kS22 = 0.5f;
// dispatcher recipe constant.
inline constexpr float kS23 = 0.25f;
// dispatcher recipe constant.
inline constexpr float kS24 = 2.0f;
// dispatcher recipe constant.
inline constexpr float kS25 = 1.5f;
// dispatcher recipe constant.
inline constexpr float kS26 = 0.1f;
// dispatcher recipe constant.
inline constexpr float kS27 = 0.05f;
// dispatcher recipe constant.
inline constexpr float kS28 = 3.0f;
// dispatcher recipe constant.
inline constexpr float kS29 = 4.0f;
// dispatcher recipe constant.
inline constexpr float kS30 = 0.75f;
// dispatcher recipe constant.
inline constexpr float kS31 = 0.2f;
// dispatcher recipe constant.
inline constexpr float kS32 = 10.0f;
// dispatcher recipe constant.
inline constexpr float kS33 = 8.0f;
// dispatcher recipe constant.
inline constexpr float kS34 = 0.3f;
// dispatcher recipe constant.
inline constexpr float kS35 = 0.6f;
// dispatcher recipe constant.
inline constexpr float kS36 = 1.25f;

// ---- Named constants of the particle spawn and the table-reached routines
// Subtracted from each type-6 spin draw.
inline constexpr float kSpinOffset = 0.5f;
// Range of the type-8 sway draw.
inline constexpr float kSwayRange = 0.2f;
// Fraction of the way to its target a type-18 particle moves per frame.
inline constexpr float kHomingStep = 0.05f;
// Angle between the two axes of a draw-mode-9 particle.
inline constexpr float kSecondAxisAngle = 1.5707964f;
// x of the fixed direction of the kind-15 restart; truncated, the new shell's quad budget.
inline constexpr float kRestartDirX = 48.0f;
// Scale the kind-15 restart passes to the new instance.
inline constexpr float kRestartScale = 1.0f;

// ---- The particle step's motion and its size and alpha programs
// Fall rate of types 1 and 4.
inline constexpr float kGravityA = 30.0f;
// Fall rate of type 16.
inline constexpr float kGravityC = 12.0f;
// Per-step rise of every velocity component of type 9.
inline constexpr float kRiseRate = 2.0f;
// Loss of the type-6 orbit radius per unit of step.
inline constexpr float kOrbitShrinkRate = 0.5f;
// Weight of the up term of the type-6 orbit.
inline constexpr float kOrbitUpWeight = 0.25f;
// Type-8 radius pulse factors: the first radius below E38, the middle band, the second radius.
inline constexpr float kPulseFactorS1 = 1.125f;
inline constexpr float kPulseFactorMid = 1.0625f;
inline constexpr float kPulseFactorU2 = 0.9375f;
inline constexpr float kPulseFactorU3 = 0.875f;
// Gain of type 14's approach, type 12's angle and size program 3.
inline constexpr float kCommonGain = 4.0f;
// Growth of size programs 2 and 4.
inline constexpr float kSizeRate2 = 2.0f;
inline constexpr float kSizeRate4 = 8.0f;
// Width and height growth of size program 9.
inline constexpr float kWidthRate9 = 3.0f;
inline constexpr float kHeightRate9 = 1.5f;
// Height loss of size program 10 and width loss of size program 13.
inline constexpr float kHeightLoss = 2.0f;
// Height growth of size program 13.
inline constexpr float kHeightRate13 = 6.0f;
// Range of size program 15's random size.
inline constexpr float kRandomSizeSpread = 1.5f;
// Fades of alpha programs 3, 5 and 6.
inline constexpr float kFadeRate3 = 1.0f;
inline constexpr float kFadeRate5 = 0.5f;
inline constexpr float kFadeRate6 = 2.0f;
// Fade of alpha program 4 and fade-in of alpha program 7.
inline constexpr float kFadeInRate = 3.0f;
// Range of alpha program 9's flicker.
inline constexpr float kFlickerSpread = 0.5f;

// ---- Particle drawing
// Alpha step between the glow chain's first five quads.
inline constexpr float kChainAlphaStep = 0.125f;
// Alpha of the glow chain's sixth quad, lowered by the step for each one after it.
inline constexpr float kChainFadeBase = 0.5f;
// Range of the bolt's joint width draw (E28 its base).
inline constexpr float kJointWidthSpread = 1.5f;
// Anchored whirls: height of the top ring per unit of angle; angle between two rings.
inline constexpr float kWhirlRiseA = 0.5f;
inline constexpr float kWhirlAngleStepA = 0.375f;
// Drifting whirls: ring spacing factor; height of the top ring per unit of angle; angle between
// two rings.
inline constexpr float kWhirlDrop = 0.25f;
inline constexpr float kWhirlRiseB = 0.75f;
inline constexpr float kWhirlAngleStepB = 0.5f;
// Alpha a ripple strip gains per unit of time while it fades in.
inline constexpr float kRippleFadeIn = 2.0f;

// Top edge and right edge of the screen layer's full-screen overlay (its left edge is E13, its
// bottom edge E12).
inline constexpr float kOverlayY0 = 0.0f;
inline constexpr float kOverlayX1 = 640.0f;
}  // namespace tavo::effects::particles::tuning
