// Platform services: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::frontend::services {

// The platform's reset step on its record at 0x82874F20.
inline constexpr vdk::guest::Entry<0x820F3138, void()> kPlatformResetStep;

}  // namespace tavo::frontend::services
