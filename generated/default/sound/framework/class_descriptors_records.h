// SoundClassInfo: the class descriptors and the messages they answer. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
