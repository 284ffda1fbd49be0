// Console-image constants only dispatcher A's steps read: the pitch step, the aim ray and
// reticle, and the distance adjustments and turn following.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::view_control {

// Pitch step: the gain of the squared subject-mode input (double).
inline constexpr vdk::GuestPtr<vdk::be_f64> kPitchInputGain{0x82015218};
// The dead band subtracted from input D in subject mode.
inline constexpr int32_t kPitchInputDeadBand = 12;

// Dispatcher A: the value of state variables 584 and 581 while input C turns the free mode.
inline constexpr vdk::GuestPtr<vdk::be_f32> kFreeTurnStateValue{0x820152B8};

// Turn following: the threshold angle (double), the blend slope, and the value of state
// variables 584, 581 and 587 during a turn.
inline constexpr vdk::GuestPtr<vdk::be_f64> kTurnThreshold{0x82015220};
inline constexpr vdk::GuestPtr<vdk::be_f32> kTurnBlendSlope{0x82015228};
inline constexpr vdk::GuestPtr<vdk::be_f32> kTurnStateValue{0x82009C94};
// Side probes: the height added to the subject position (double).
inline constexpr vdk::GuestPtr<vdk::be_f64> kSideProbeLift{0x82009B98};

}  // namespace tavo::script::view_control
