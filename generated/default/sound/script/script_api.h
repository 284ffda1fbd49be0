// The sound engine's script interpreter: what other subsystems call.
#pragma once
#include "sound/script/block_calls_api.h"
#include "sound/script/cursor_setup_api.h"
#include "sound/script/handler_table_api.h"
#include "sound/script/typed_ops_api.h"
