// The connection manager a real service host builds, as a double: its class (the deleting
// destructor in slot 0 and the networking start in slot 10, doubles at +61 and +62 of the service
// host's run) and its record size, so host tests plant a zeroed manager of that class.
#pragma once

#include <array>
#include <cstdint>

#include "online/foundation/framework/class.h"
#include "online/online_methods.h"

namespace manager_double {

inline constexpr uint32_t kSize = 2344;
inline constexpr uint32_t kDelete =
    tavo::online::MethodRun(50, tavo::online::MethodGroup::kObjectsAndResults).Address(61);
inline constexpr uint32_t kStart =
    tavo::online::MethodRun(50, tavo::online::MethodGroup::kObjectsAndResults).Address(62);
inline constexpr std::array<uint32_t, 11> kSlots{kDelete, 0, 0, 0, 0, 0, 0, 0, 0, 0, kStart};
inline constinit const tavo::online::foundation::FrameworkClass kClass{"ManagerDouble", kSlots};

}  // namespace manager_double
