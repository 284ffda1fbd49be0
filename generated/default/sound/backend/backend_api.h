// The sound engine's output back end: what other subsystems call.
#pragma once
#include "sound/backend/audio_engine_api.h"
#include "sound/backend/backend_hooks_api.h"
#include "sound/backend/output_start_api.h"
#include "sound/backend/stream_buffers_api.h"
#include "sound/backend/mixer_thread_api.h"
#include "sound/backend/mixer_voices_api.h"
#include "sound/backend/wave_playback_api.h"
#include "sound/backend/buffer_back_end_api.h"
#include "sound/backend/wave_buffer_api.h"
