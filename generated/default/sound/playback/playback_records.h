// Guest records of the sound engine's playback objects.
#pragma once
#include "sound/playback/output_services_records.h"
#include "sound/playback/sound_timers_records.h"
#include "sound/playback/sound_waves_records.h"
#include "sound/playback/wave_classes_records.h"
#include "sound/playback/sound_player_records.h"
#include "sound/playback/source_players_records.h"
#include "sound/playback/listener_pose_records.h"
#include "sound/playback/listener_records.h"
#include "sound/playback/listener_manager_records.h"
#include "sound/playback/distance_curve_records.h"
#include "sound/playback/position_binding_records.h"
#include "sound/playback/game_listeners_records.h"
