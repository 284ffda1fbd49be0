// Guest records of the sound engine's script interpreter.
#pragma once
#include "sound/script/message_ops_records.h"
#include "sound/script/monitor_records.h"
#include "sound/script/scratch_arena_records.h"
