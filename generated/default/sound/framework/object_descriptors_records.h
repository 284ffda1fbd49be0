// Descriptors of the built-in object classes: those answering message 1004, those answering none,
// the sound object's own, and their teardown. Guest records.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {}  // namespace tavo::sound::framework
