// The second copies of the id-reference and string operations.
#pragma once

#include <cstdint>

#include "sound/framework/id_ref_copies_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
