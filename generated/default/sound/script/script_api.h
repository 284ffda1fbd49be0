// The sound engine's script interpreter: what other subsystems call.
#pragma once

#include "sound/script/argument_readers_api.h"
#include "sound/script/cursor_api.h"
#include "sound/script/record_fields_api.h"
#include "sound/script/result_slots_api.h"
#include "sound/script/result_writers_api.h"
#include "sound/script/entry_table_api.h"
#include "sound/script/instance_timers_api.h"
#include "sound/script/script_header_api.h"
#include "sound/script/script_instance_api.h"
#include "sound/script/script_runs_api.h"
#include "sound/script/sound_script_api.h"
#include "sound/script/block_calls_api.h"
#include "sound/script/cursor_setup_api.h"
#include "sound/script/handler_table_api.h"
#include "sound/script/typed_ops_api.h"
