// SoundObject: the root of the playback objects, its class descriptors and the creation observer.
#pragma once

#include <cstdint>

#include "sound/framework/sound_object_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
