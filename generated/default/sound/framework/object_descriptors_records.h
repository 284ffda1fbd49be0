// Descriptors of the built-in object classes: the classes that answer message 1004, those that answer none, the sound object's own, and their teardown. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
