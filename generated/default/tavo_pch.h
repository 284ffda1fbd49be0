// Precompiled header of the recompiled game: the guest-code model, the console image's shared
// constants and what every file uses. The floating-point model (with the x86 intrinsics), the log
// interface, the guest C runtime's memory and string routines and held guest objects are here too:
// a third to a half of the files read them, and parsing them costs such a file more than loading
// the larger header costs the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/image.h>
#include <vdk/ppc/memory.h>
#include <vdk/trace.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/own_entries.h>

#include "image_constants.h"
