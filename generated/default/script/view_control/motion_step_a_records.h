// Console-image constants only dispatcher A's steps read: the pitch step, the aim ray and
// reticle, and the distance adjustments and turn following.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/view_control/motion_step_b_records.h"

namespace tavo::script::view_control {

// Pitch step: the gain of the squared subject-mode input (double).
inline constexpr vdk::GuestPtr<vdk::be_f64> kPitchInputGain{0x82015218};
// The dead band subtracted from input D in subject mode.
inline constexpr int32_t kPitchInputDeadBand = 12;

// Dispatcher A: the value of state variables 584 and 581 while input C turns the free mode.
inline constexpr vdk::GuestPtr<vdk::be_f32> kFreeTurnStateValue{0x820152B8};

// Turn following: the threshold angle (double), the blend slope, and the value of state
// variables 584, 581 and 587 during a turn (motion step B reads the same image data).
inline constexpr auto kTurnThreshold = step_b::kDistanceChangeThreshold;
inline constexpr auto kTurnBlendSlope = step_b::kAngleToIndex;
inline constexpr auto kTurnStateValue = step_b::kDistanceChangeValue;
// Side probes: the height added to the subject position (double).
inline constexpr auto kSideProbeLift = step_b::kProbeHeightOffset;

}  // namespace tavo::script::view_control
