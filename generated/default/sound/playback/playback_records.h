// Guest records of the sound engine's playback objects.
#pragma once
#include "sound/playback/sound_player_records.h"
#include "sound/playback/source_players_records.h"
