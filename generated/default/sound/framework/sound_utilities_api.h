// Small routines of the sound engine: vectors, id equality, string lengths, the wildcard character.
#pragma once

#include <cstdint>

#include "sound/framework/sound_utilities_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
