// The sound id record initialisers.
#pragma once

#include <cstdint>

#include "sound/framework/id_records_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
