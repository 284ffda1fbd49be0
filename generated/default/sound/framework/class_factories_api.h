// Factories and class hooks.
#pragma once

#include <cstdint>

#include "sound/framework/class_factories_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
