// SoundIdRef and SoundRef: the references objects keep to registered objects. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
