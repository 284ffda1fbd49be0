// The foundation's guest records (online framework subsystem 42), one header per topic.
#pragma once

// Objects and results.
#include "online/foundation/foundation_object_records.h"
// Time and numbers.
#include "online/foundation/foundation_numbers_records.h"
// Cipher and state machines.
#include "online/foundation/foundation_state_machine_records.h"
// Text.
#include "online/foundation/foundation_text_records.h"
// Sockets.
#include "online/foundation/foundation_socket_records.h"
// HTTP transfers.
#include "online/foundation/foundation_http_records.h"
// Diagnostics.
#include "online/foundation/foundation_diagnostics_records.h"
// Packets and meters: the byte buffer's cursors.
#include "online/foundation/foundation_buffer_records.h"
// Small members.
#include "online/foundation/foundation_small_records.h"
