// The datagram port as it lies in guest memory (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include "online/connections/network_host/connections_host_records.h"

namespace tavo::online::connection_manager {

// A lightweight port that sends payloads as Unconnected transport packets through its connection
// manager and receives them with their sender's address: its class, its stream type (0 to 15),
// the owning ConnectionManager and its stream byte (0 to 15). It is a port registration, so the
// record is the port handler's (connections_host_records.h): the stream type is its class
// number, the manager its host, the stream byte its handler number.
using DatagramPort = connections::PortHandler;

}  // namespace tavo::online::connection_manager
