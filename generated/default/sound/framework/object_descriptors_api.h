// Descriptors of the built-in object classes: those answering message 1004, those answering none,
// the sound object's own, and their teardown.
#pragma once

#include <cstdint>

#include "sound/framework/object_descriptors_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
