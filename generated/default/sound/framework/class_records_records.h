// SoundClassEntry: the run-time record that names, sizes, versions and creates each class. Guest
// records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
