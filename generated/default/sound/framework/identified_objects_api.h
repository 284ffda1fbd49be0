// Identified and registered objects and the sound resource base.
#pragma once

#include <cstdint>

#include "sound/framework/identified_objects_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
