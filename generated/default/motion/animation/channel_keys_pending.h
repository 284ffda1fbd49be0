// Functions of other parts of the animation layer that the frame decoding, the transitions and
// the key evaluation call, declared here until their owners' headers declare them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "engine/transform/transform_records.h"

namespace tavo::motion::animation {

// The address of the animation's AnimationDesc: the bank's descriptor array plus 60 times the id.
inline constexpr vdk::guest::Entry<0x8213BC50, uint32_t(uint16_t animation)> kGetAnimationDesc;
// 1 when the object is nearer to an active view slot's object than its animation range.
inline constexpr vdk::guest::Entry<0x82118BB0, uint32_t(uint32_t object_node)>
    kIsObjectAnimationNear;
// Spherical interpolation of two quaternions by t (the shorter arc, linear when nearly parallel);
// out may be a or b.
void SlerpQuaternion(vdk::GuestPtr<engine::transform::Quaternion> out,
                     vdk::GuestPtr<engine::transform::Quaternion> a,
                     vdk::GuestPtr<engine::transform::Quaternion> b, float t);

}  // namespace tavo::motion::animation
