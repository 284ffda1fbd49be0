// The core runtime's guest records (online framework subsystem 43), one header per topic.
#pragma once

// Allocation and locks.
#include "online/core_runtime/allocation/allocation_records.h"
// Collections and values.
#include "online/core_runtime/lists/lists_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
// Cipher and state machines.
#include "online/core_runtime/cipher/cipher_records.h"
// Time and numbers.
#include "online/core_runtime/threads/threads_records.h"
// Rate meters.
#include "online/core_runtime/statistics/statistics_records.h"
// Packets and delay lines.
#include "online/core_runtime/packets/packets_records.h"
// Sockets.
#include "online/core_runtime/sockets/sockets_records.h"
// Small members.
#include "online/core_runtime/members/members_records.h"
