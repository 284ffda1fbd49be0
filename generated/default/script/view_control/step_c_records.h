// Console-image constants and codes of motion dispatcher C: its pitch, the aim-input smoothing,
// the aim point and the reticle.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "script/view_control/motion_step_b_records.h"
#include "script/view_control/view_control_records.h"

namespace tavo::script::view_control {

// The step's answer while the gate byte is zero.
inline constexpr uint32_t kStepCGateClosed = 2;

// The base pitch without a target, and added to the target's elevation.
inline constexpr auto kAimPitchOffset = image::kImageFloatF470;
// The smoothing: the default rate per frame time unit (double), the axis scale and the response
// gain (double); axis values within the dead zone (bounds included) give no response.
inline constexpr auto kAimSmoothingRate = image::kImageDouble151B0;
inline constexpr vdk::GuestPtr<vdk::be_f32> kAimAxisScale{0x820152A8};
inline constexpr vdk::GuestPtr<vdk::be_f64> kAimResponseGain{0x820152B0};
inline constexpr int32_t kAimDeadZone = 25;

// The aim point: the length of the free aim, the screen bounds of the projected point's x (and
// y from zero up), the reticle position of an off-screen point (motion step B's aim marker reads the
// same image data), and the reticle quad's size.
inline constexpr auto kFreeAimLength = image::kImageFloat5DCC;
inline constexpr auto kScreenBoundLow = step_b::kAimScreenLow;
inline constexpr auto kScreenBoundHigh = step_b::kAimScreenHigh;
inline constexpr auto kOffScreenReticle = step_b::kAimOffScreen;
inline constexpr auto kReticleQuadSize = image::kColourByteScale;
// The effect fired at every aim step.
inline constexpr int32_t kAimEffectId = 50;

// The aim target (the word its variable slot points to) when the target switch is set, stored
// into +160; 0 otherwise (+160 unchanged).
uint32_t ReadAimTarget(MotionRecordRef r);
// The target when it can be aimed at (a live object node with a global transform), else 0.
uint32_t UsableAimTarget(uint32_t target);
// The address of the translation row of the node's global transform, 0 without one.
uint32_t AimTargetPosition(uint32_t target);

}  // namespace tavo::script::view_control
