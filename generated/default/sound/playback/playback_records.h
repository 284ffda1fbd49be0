// Guest records of the sound engine's playback objects.
#pragma once
#include "sound/playback/output_services_records.h"
#include "sound/playback/sound_timers_records.h"
#include "sound/playback/sound_waves_records.h"
#include "sound/playback/wave_classes_records.h"
#include "sound/playback/sound_player_records.h"
#include "sound/playback/source_players_records.h"
#include "sound/playback/sound_placement_records.h"
#include "sound/playback/queued_entries_records.h"
#include "sound/playback/child_set_records.h"
#include "sound/playback/sound_emitter_records.h"
