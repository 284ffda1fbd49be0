// The IP address object (sockets_records.h): a reference-counted object of its own class holding
// an IPv4 socket address.
#pragma once

#include <cstdint>

namespace tavo::online::core_runtime {

// A reference-counted object of its own class with count 0 holding the socket address {family 2,
// the other 14 bytes 0}; the word before the address is not set. Returns the object.
uint32_t IpAddressObjectInit(uint32_t object);
// Its class's table (the reference-counted base's three methods).
uint32_t IpAddressObjectTable();

}  // namespace tavo::online::core_runtime
