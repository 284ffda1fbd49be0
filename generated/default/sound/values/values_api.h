// The sound engine's typed values: what other subsystems call.
#pragma once

#include "sound/values/float_type_api.h"
#include "sound/values/plain_sound_object_api.h"
#include "sound/values/value_roots_api.h"
