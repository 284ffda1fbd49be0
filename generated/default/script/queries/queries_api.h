// The entries of the second built-in family that other subsystems call: by topic, each block
// headed by its topic.
#pragma once

#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/queries/queries_records.h"

namespace tavo::script::queries {}  // namespace tavo::script::queries
