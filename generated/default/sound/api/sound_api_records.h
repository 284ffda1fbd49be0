// Guest records of the sound engine's API: it gathers the topic records headers of this folder,
// for tests. The game's files include the topic records headers they read.
#pragma once

#include "sound/api/emitter_callbacks_records.h"
#include "sound/api/engine_records.h"
#include "sound/api/game_voice_records.h"
#include "sound/api/instances_records.h"
#include "sound/api/parameters_records.h"
#include "sound/api/play_records.h"
#include "sound/api/sound_categories_records.h"
#include "sound/api/start_queue_records.h"
#include "sound/api/voice_callbacks_records.h"
