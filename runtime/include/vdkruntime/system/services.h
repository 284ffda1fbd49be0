// The XGI service: title contexts, presence, statistics, achievements and sessions, with the local achievement record.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

}  // namespace vdk::system
