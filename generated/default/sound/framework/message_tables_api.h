// Message tables, their registry and the message-handler entries.
#pragma once

#include <cstdint>

#include "sound/framework/message_tables_records.h"
namespace tavo::sound::framework {}  // namespace tavo::sound::framework
