// Guest records of the sound engine's script interpreter.
#pragma once

#include "sound/script/builtins_records.h"
#include "sound/script/cursor_records.h"
#include "sound/script/entry_table_records.h"
#include "sound/script/handler_table_records.h"
#include "sound/script/instance_timers_records.h"
#include "sound/script/message_ops_records.h"
#include "sound/script/monitor_records.h"
#include "sound/script/scratch_arena_records.h"
#include "sound/script/script_header_records.h"
#include "sound/script/script_instance_records.h"
#include "sound/script/sound_script_records.h"
