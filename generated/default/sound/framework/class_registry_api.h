// The class registry: data objects created by class name.
#pragma once

#include <cstdint>

#include "sound/framework/class_registry_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
