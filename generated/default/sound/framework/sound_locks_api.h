// Sound locks: the lock block, its guard and its holder.
#pragma once

#include <cstdint>

#include "sound/framework/sound_locks_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
