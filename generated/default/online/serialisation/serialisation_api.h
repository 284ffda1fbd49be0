// The message serialisation layer's public operations (online framework subsystem 48), one
// header per topic.
#pragma once

// The calling thread's last system error and selected instance.
#include "online/serialisation/system_error.h"
// The message stream: typed values on the wire.
#include "online/serialisation/message_stream.h"
// The hasher family: checksum, MD5, the keyed base, the digest fold (HMAC-MD5: strings/hmac_md5.h).
#include "online/serialisation/hashers.h"
// Signatures, repeated hashing, the default key and protected texts.
#include "online/serialisation/message_signatures.h"
// Byte arrays of random bytes from the secure source.
#include "online/serialisation/random_bytes.h"
// The transform stage: in-place forward and reverse transforms with byte counters.
#include "online/serialisation/transform_stage.h"
// The pausable stopwatch.
#include "online/serialisation/pausable_stopwatch.h"
// Registered statistics and their registry.
#include "online/serialisation/registered_statistics.h"
// The receive reorder buffer.
#include "online/serialisation/reorder_buffer.h"
