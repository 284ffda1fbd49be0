// SoundClassEntry: the run-time record that names, sizes, versions and creates each class.
#pragma once

#include <cstdint>

#include "sound/framework/class_records_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
