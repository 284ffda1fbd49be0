// SerialConfig: the serial configuration and its records.
#pragma once

#include <cstdint>

#include "sound/streams/serial_config_records.h"
namespace tavo::sound::streams {}  // namespace tavo::sound::streams
