// The versioned object with a text property.
#pragma once

#include <cstdint>

#include "sound/framework/string_property_object_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
