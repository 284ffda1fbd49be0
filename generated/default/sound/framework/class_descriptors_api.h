// SoundClassInfo: the class descriptors and the messages they answer.
#pragma once

#include <cstdint>

#include "sound/framework/class_descriptors_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
