// The tuning constants of the motion steps: game data whose values the image holds at addresses
// no description gives, so they are the program's own values (one home each).
#pragma once

#include "image_constants.h"

namespace tavo::motion::camera {

// The damping grid's step at the update rate r = 1 / dt is E * (D * (r - B) + C * (A - r)), B the
// image's rate constant (the exponent factor of kEaseOutFraction). A, C, D and E give a grid of
// r * 2^-20: fine enough to keep a frame's displacement to within a few millionths.
inline constexpr auto& kGridRateConstant = image::kImageFloat9C2C;
inline constexpr float kGridRateA = 0.0f;
inline constexpr float kGridFactorC = -0x1p-20f;
inline constexpr float kGridFactorD = 0.0f;
inline constexpr float kGridFactorE = 1.0f;

// The factor of the lean's target angle (the target is speed * turn of the axes * gain * it).
inline constexpr float kLeanFactor = 1.0f;

}  // namespace tavo::motion::camera
