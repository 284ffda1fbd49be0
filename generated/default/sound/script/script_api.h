// The sound engine's script interpreter: what other subsystems call.
#pragma once
#include "sound/script/message_ops_api.h"
#include "sound/script/monitor_api.h"
#include "sound/script/operator_entries_api.h"
#include "sound/script/operator_ops_api.h"
#include "sound/script/scratch_arena_api.h"
