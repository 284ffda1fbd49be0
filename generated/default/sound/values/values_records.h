// Guest records of the sound engine's typed values.
#pragma once

#include "sound/values/float_type_records.h"
#include "sound/values/plain_sound_object_records.h"
#include "sound/values/value_roots_records.h"
