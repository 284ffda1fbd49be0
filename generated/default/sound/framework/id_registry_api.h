// The id registry: every registered object filed under its id, counted references from pools of 64.
#pragma once

#include <cstdint>

#include "sound/framework/id_registry_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
