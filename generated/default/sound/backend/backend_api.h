// The sound engine's output back end: what other subsystems call.
#pragma once
#include "sound/backend/emitter_3d_api.h"
#include "sound/backend/level_conversions_api.h"
#include "sound/backend/sound_voice_api.h"
#include "sound/backend/speaker_levels_api.h"
#include "sound/backend/voice_operations_api.h"
#include "sound/backend/wave_formats_api.h"
