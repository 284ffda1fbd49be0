// Where a listener or a positioned sound is and how it moves and faces: the placement record.
#pragma once

#include "sound/playback/listeners/sound_placement_records.h"
