// The sound engine's playback objects: what other subsystems call.
#pragma once
#include "sound/playback/sound_player_api.h"
#include "sound/playback/source_players_api.h"
