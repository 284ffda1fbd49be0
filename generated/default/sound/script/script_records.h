// Guest records of the sound engine's script interpreter.
#pragma once

#include "sound/script/builtins/builtins_records.h"
#include "sound/script/cursor/cursor_records.h"
#include "sound/script/instance/entry_table_records.h"
#include "sound/script/instructions/handler_table_records.h"
#include "sound/script/instance/instance_timers_records.h"
#include "sound/script/instructions/message_ops_records.h"
#include "sound/script/runs/monitor_records.h"
#include "sound/script/runs/scratch_arena_records.h"
#include "sound/script/compiled_script/script_header_records.h"
#include "sound/script/instance/script_instance_records.h"
#include "sound/script/compiled_script/sound_script_records.h"
