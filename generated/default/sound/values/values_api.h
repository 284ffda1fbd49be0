// The sound engine's typed values: what other subsystems call.
#pragma once

#include "sound/values/float_type_api.h"
#include "sound/values/handle_kinds_api.h"
#include "sound/values/integer_kinds_api.h"
#include "sound/values/plain_sound_object_api.h"
#include "sound/values/type_registry_api.h"
#include "sound/values/typed_value_reader_api.h"
#include "sound/values/value_roots_api.h"
#include "sound/values/value_types_api.h"
