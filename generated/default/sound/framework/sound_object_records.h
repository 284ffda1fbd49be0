// SoundObject: the root of the playback objects, its class descriptors and the creation observer.
// Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
