// Console-image values the rig-style initialisers write into the state variables.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::view_control {

// Style 1: state floats 584 and 581.
inline constexpr vdk::GuestPtr<vdk::be_f32> kStyle1Float584{0x820151F4};
inline constexpr vdk::GuestPtr<vdk::be_f32> kStyle1Float581{0x820151F0};
// Style 3 (doubles, rounded to single): 584 without the aim lock; 581 without the aim lock, with
// transition byte 2 and otherwise. With the aim lock both take image::kImageDouble151C0.
inline constexpr vdk::GuestPtr<vdk::be_f64> kStyle3Double584{0x820152A0};
inline constexpr vdk::GuestPtr<vdk::be_f64> kStyle3Double581Split{0x82015298};
inline constexpr vdk::GuestPtr<vdk::be_f64> kStyle3Double581{0x82015290};

}  // namespace tavo::script::view_control
