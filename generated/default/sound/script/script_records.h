// Guest records of the sound engine's script interpreter.
#pragma once

#include "sound/script/cursor_records.h"
