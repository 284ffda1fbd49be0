// The sound engine's output back end: what other subsystems call.
#pragma once
#include "sound/backend/buffer_back_end_api.h"
#include "sound/backend/wave_buffer_api.h"
