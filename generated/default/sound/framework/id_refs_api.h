// SoundIdRef and SoundRef: the references objects keep to registered objects.
#pragma once

#include <cstdint>

#include "sound/framework/id_refs_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
