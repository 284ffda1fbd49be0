// SoundId: 64-bit ids, high word first, their generation and their text form.
#pragma once

#include <cstdint>

#include "sound/framework/sound_ids_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
