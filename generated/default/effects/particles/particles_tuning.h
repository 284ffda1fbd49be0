// Tuning values of the effects: the emitters', the dispatcher's and the particle programs'
// constants, by label. Each label is one value wherever it is used. Most are values this port
// chooses (plain floats); a label shown to be a float of the console image is an alias of its
// image constant instead and is read from guest memory (*tuning::kE6).
#pragma once

#include "image_constants.h"

namespace tavo::effects::particles::tuning {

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
// decal fade rate; gauge fill scale; size.
inline constexpr float kE21 = 0.8f;
// speed base; jitter offset; velocity range.
inline constexpr float kE22 = 12.0f;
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
// x of the fixed direction of the kind-15 restart.
inline constexpr float kRestartDirX = 0.0f;
// Scale the kind-15 restart passes to the new instance.
inline constexpr float kRestartScale = 1.0f;

// Top edge and right edge of the screen layer's full-screen overlay (its left edge is E13, its
// bottom edge E12).
inline constexpr float kOverlayY0 = 0.0f;
inline constexpr float kOverlayX1 = 640.0f;
}  // namespace tavo::effects::particles::tuning
