// The sound engine's playback objects: what other subsystems call.
#pragma once
#include "sound/playback/limit_group_api.h"
#include "sound/playback/limit_group_registry_api.h"
#include "sound/playback/output_services_api.h"
#include "sound/playback/parameter_overrides_api.h"
#include "sound/playback/sample_resources_api.h"
#include "sound/playback/sound_player_api.h"
#include "sound/playback/sound_timers_api.h"
#include "sound/playback/sound_waves_api.h"
#include "sound/playback/source_players_api.h"
#include "sound/playback/start_queue_api.h"
#include "sound/playback/wave_classes_api.h"
