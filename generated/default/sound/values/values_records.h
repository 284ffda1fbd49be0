// Guest records of the sound engine's typed values.
#pragma once

#include "sound/values/float_type_records.h"
#include "sound/values/plain_sound_object_records.h"
#include "sound/values/type_registry_records.h"
#include "sound/values/typed_value_reader_records.h"
#include "sound/values/value_roots_records.h"
#include "sound/values/value_types_records.h"
