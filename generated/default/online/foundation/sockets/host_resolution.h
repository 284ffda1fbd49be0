// Host names to IPv4 addresses: two special names, dotted addresses, else the network layer's
// name lookup, waited for until it ends (the layer bounds a lookup by its time-out).
#pragma once

#include <cstdint>

namespace tavo::online::foundation {

// The special names: the broadcast host (255.255.255.255) and the local host (127.0.0.1).
inline constexpr const char* kBroadcastHostName = "broadcasthost";
inline constexpr const char* kLocalHostName = "localhost";
// Longest name taken (the console's working buffer holds 256 bytes with the terminator).
inline constexpr uint32_t kMaxHostNameLength = 255;

// Stores the address of the NUL-terminated `name` at `out` (the word of a socket address's
// address field, network order): 1 when an address was stored, 0 otherwise. A name that is not
// special and not dotted leaves 0xFFFFFFFF at `out` unless the lookup finds an address; a name
// longer than kMaxHostNameLength is refused (0xFFFFFFFF, 0) without a lookup.
uint32_t ResolveHostAddress(uint32_t out, uint32_t name);
// The same without the lookup: the special names and dotted addresses only (1), anything else
// 0xFFFFFFFF at `out` and 0. For callers that must not wait on the network (under the master
// lock).
uint32_t ResolveLiteralHostAddress(uint32_t out, uint32_t name);

}  // namespace tavo::online::foundation
