// The globals and the console-image constants of the controller-driven movement procedure that no
// other subsystem reads.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::typed_values {

// The low byte of the last controller number the movement procedure was given (unclamped).
inline constexpr vdk::GuestPtr<vdk::be_u8> kLastMovementController{0x82B3CA18};
// Per controller slot, the smoothed button values of axis 0 and of axis 1.
inline constexpr uint32_t kMovementSlotCount = 16;
inline constexpr vdk::GuestPtr<vdk::be_f32> kSmoothedButtonAxis0{0x82B3CA20};
inline constexpr vdk::GuestPtr<vdk::be_f32> kSmoothedButtonAxis1{0x82B3CA60};

// The squared percentage radius beyond which the stick is clamped to the circle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kStickRadiusSquaredLimit{0x82014FA8};
// The exponent (a double) of the target-frame axis alignment weights.
inline constexpr vdk::GuestPtr<vdk::be_f64> kAlignmentExponent{0x82014FA0};
// The upper limit of the scaled facing angle of the side sectors.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSideSectorLimit{0x82014F9C};

}  // namespace tavo::script::typed_values
