// Guest records of the sound engine's output back end.
#pragma once
#include "sound/backend/image_words_records.h"
#include "sound/backend/sound_voice_records.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_formats_records.h"
