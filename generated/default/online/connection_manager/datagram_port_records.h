// The datagram port as it lies in guest memory (big-endian fields, 32-bit guest pointers).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::online::connection_manager {

// A lightweight port that sends payloads as Unconnected transport packets through its connection
// manager and receives them with their sender's address: its class, its stream type (0 to 15),
// the owning ConnectionManager and its stream byte (0 to 15).
struct DatagramPort {
  vdk::be_u32 table;
  vdk::be_u32 stream_type;
  vdk::be_u32 manager;
  vdk::be_u8 stream_byte;
  vdk::Pad<3> pad0;
};
VDK_RECORD_SIZE(DatagramPort, 16);
VDK_RECORD_OFFSET(DatagramPort, stream_type, 4);
VDK_RECORD_OFFSET(DatagramPort, manager, 8);
VDK_RECORD_OFFSET(DatagramPort, stream_byte, 12);

}  // namespace tavo::online::connection_manager
