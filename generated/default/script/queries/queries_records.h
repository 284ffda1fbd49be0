// The records and globals of the second built-in family, by topic.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {}  // namespace tavo::script::queries
