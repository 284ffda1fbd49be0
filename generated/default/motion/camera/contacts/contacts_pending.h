// Functions of the neighbouring parts of the motion code that the contact pipeline calls, with
// the signatures their descriptions give; replaced by their owners' headers when those land.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::motion::camera {

// Camera rig share (H): IsNearZeroVector. 1 when every component of the vector is below the
// near-zero tolerance in magnitude.
inline constexpr vdk::guest::Entry<0x821AE4F8, uint32_t(uint32_t vector)> kIsNearZeroVector;
// Contact resolution share (G): NotifyContactTarget / NotifyTouchedMover. Tells the touched
// object's motion status about the contact.
inline constexpr vdk::guest::Entry<0x821BAF60, void(uint32_t node, uint32_t contact)>
    kNotifyContactTarget;

}  // namespace tavo::motion::camera
