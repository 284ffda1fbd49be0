// Guest records of the sound engine's playback objects.
#pragma once
#include "sound/playback/limit_group_records.h"
#include "sound/playback/output_services_records.h"
#include "sound/playback/parameter_overrides_records.h"
#include "sound/playback/sound_player_records.h"
#include "sound/playback/sound_timers_records.h"
#include "sound/playback/sound_waves_records.h"
#include "sound/playback/source_players_records.h"
#include "sound/playback/wave_classes_records.h"
