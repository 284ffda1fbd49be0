// A rate meter's life cycle under the names the meter's construction and destruction also go by:
// the landed RateMeterInit and RateMeterDestroy (connection_meters.h) are that life cycle
// (construction with the meter, its name, the start time, the static byte and the flag byte;
// destruction that unlinks a dynamic meter and frees the name).
#pragma once

#include "online/shared_objects/meters/connection_meters.h"

namespace tavo::online::shared_objects {

inline constexpr auto ConstructRateMeter = &RateMeterInit;
inline constexpr auto DestroyRateMeter = &RateMeterDestroy;

}  // namespace tavo::online::shared_objects
