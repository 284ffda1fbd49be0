// Guest records of the sound engine's script interpreter.
#pragma once
#include "sound/script/handler_table_records.h"
