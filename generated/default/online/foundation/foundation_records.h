// The foundation's guest records (online framework subsystem 42), one header per topic.
#pragma once

// Objects, results and the call message.
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/results/results_records.h"
// Time and numbers.
#include "online/foundation/numbers/numbers_records.h"
// Cipher and state machines.
#include "online/foundation/machines/machines_records.h"
// Text.
#include "online/foundation/text/text_records.h"
// Sockets.
#include "online/foundation/sockets/sockets_records.h"
// HTTP transfers.
#include "online/foundation/http/http_records.h"
// Diagnostics.
#include "online/foundation/diagnostics/diagnostics_records.h"
// Packets and meters: the byte buffer's cursors.
#include "online/foundation/buffers/buffers_records.h"
// Small members.
#include "online/foundation/classes/classes_records.h"
