// SoundString: one word pointing at an exactly sized text or at the shared empty buffer; formatted
// strings.
#pragma once

#include <cstdint>

#include "sound/framework/sound_string_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
