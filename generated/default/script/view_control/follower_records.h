// The follower placement's shared state: the travel direction along a route that every follower
// bound to a route shares.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::view_control {

// +1 or -1 (image data until the first follower turns).
inline constexpr vdk::GuestPtr<vdk::be_s32> kRouteTravelDirection{0x8283CC3C};

}  // namespace tavo::script::view_control
