// Guest records of the sound engine's output back end.
#pragma once
#include "sound/backend/image_words_records.h"
#include "sound/backend/audio_engine_records.h"
#include "sound/backend/stream_buffers_records.h"
#include "sound/backend/mixer_thread_records.h"
#include "sound/backend/mixer_voices_records.h"
#include "sound/backend/buffer_back_end_records.h"
#include "sound/backend/wave_buffer_records.h"
#include "sound/backend/sound_voice_records.h"
#include "sound/backend/voice_operations_records.h"
#include "sound/backend/wave_formats_records.h"
#include "sound/backend/wave_playback_records.h"
