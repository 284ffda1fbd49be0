// The core runtime's guest records (online framework subsystem 43), one header per topic.
#pragma once

// Allocation and locks.
#include "online/core_runtime/core_runtime_allocation_records.h"
// Collections and values.
#include "online/core_runtime/core_runtime_list_records.h"
#include "online/core_runtime/core_runtime_value_records.h"
// Cipher and state machines.
#include "online/core_runtime/core_runtime_cipher_records.h"
// Time and numbers.
#include "online/core_runtime/core_runtime_thread_records.h"
// Rate meters.
#include "online/core_runtime/core_runtime_meter_records.h"
// Packets and delay lines.
#include "online/core_runtime/core_runtime_packet_records.h"
// Sockets.
#include "online/core_runtime/core_runtime_socket_records.h"
// Small members.
#include "online/core_runtime/core_runtime_small_records.h"
