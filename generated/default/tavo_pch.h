// Precompiled header of the recompiled game: the guest-code model, the console image's shared
// constants and what every file uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <fmt/format.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdk/trace.h>

#include "image_constants.h"
