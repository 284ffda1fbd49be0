// The message serialisation layer's public operations (online framework subsystem 48), one
// header per topic.
#pragma once

// The calling thread's last system error and selected instance.
#include "online/serialisation/system_error.h"
// The message stream: typed values on the wire.
#include "online/serialisation/message_stream.h"
// Typed values and counted strings on the message stream.
#include "online/serialisation/stream_values.h"
// The pausable stopwatch.
#include "online/serialisation/pausable_stopwatch.h"
// Registered statistics and their registry.
#include "online/serialisation/registered_statistics.h"
// The receive reorder buffer.
#include "online/serialisation/reorder_buffer.h"
