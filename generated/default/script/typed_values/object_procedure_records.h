// The globals of the object flag, animation, routine and save-data procedures and of the script
// globals (the per-run float pair and marker the other built-in families read).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::typed_values {

// The key the selecting procedure (index 14) chose; the value procedure (index 15) sets it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSelectedObjectKey{0x82B3CAA8};
// 1 only while the animation start of procedure index 870 runs.
inline constexpr vdk::GuestPtr<vdk::be_u8> kAnimationStart870{0x82B3CA19};

// Reset before each object's scripts run: the float pair to the image's zero, the marker to 0.
inline constexpr vdk::GuestPtr<vdk::be_f32> kScriptFloatA{0x82B3CB04};
inline constexpr vdk::GuestPtr<vdk::be_f32> kScriptFloatB{0x82B3CB08};
inline constexpr vdk::GuestPtr<vdk::be_u32> kScriptMarker{0x82C7F754};

}  // namespace tavo::script::typed_values
