// Counted start-up and shutdown of the console network stack (the secure network layer, the
// online library and Winsock), and socket addresses from a host name and a port. The settings and
// state are the foundation's (foundation/sockets/network_settings.h). Callers serialise these calls.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// Starts the stack for the first user, counts the others: true on success. A failed start-up
// leaves the state stopped and the count unchanged.
bool NetworkStartup();
// Counts one user off; the last one tears the stack down (Winsock, online library, secure
// network layer). Always true.
bool NetworkShutdown();
// Clears the 16 bytes at `out`, family 2, resolves `host_name` into the address field (its result
// is not examined), stores `port`; returns `out`.
uint32_t MakeSocketAddress(uint32_t out, uint32_t host_name, uint16_t port);

}  // namespace tavo::online::core_runtime
