// The sound engine's script interpreter: what other subsystems call.
#pragma once

#include "sound/script/builtins_api.h"
