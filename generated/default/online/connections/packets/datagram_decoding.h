// Received datagrams cut into transport packets: each packet is a buffered datagram record (the
// 192-byte pool, a fresh 1,024-byte payload) queued on the manager's received-packet queue (an
// intrusive list linked through the packets' link words, core_runtime::ListLinks::kWords3And4).
#pragma once

#include <cstdint>

#include "online/serialisation/links/serialisation_links_records.h"

namespace tavo::online::connections {

// Meters of the manager's statistics block the decoder counts in (received bits and datagrams).
inline constexpr uint32_t kReceivedBitsMeter = 1;
inline constexpr uint32_t kReceivedDatagramsMeter = 3;
// Every datagram is counted with serialisation::kDatagramHeaderBytes (28) of IPv4 and UDP header.
// Bytes in front of every datagram of a prefixed socket.
inline constexpr uint32_t kDatagramPrefixBytes = 2;

// Where a datagram came in: the socket's 16-bit key and whether its datagrams carry the prefix.
struct DatagramSocket {
  uint32_t key;
  bool prefixed;
};

// One packet cut from the front of `datagram` (a PooledBuffer): a new received packet holding
// the 32-byte socket-address block at `source`, the datagram compacted past its bytes. 0, the
// datagram's bytes left as they are, when the pool yields no block or the bytes do not decode.
// Also `ReadNextPacket`.
uint32_t DecodeNextPacket(uint32_t source, uint32_t datagram);
inline constexpr auto ReadNextPacket = &DecodeNextPacket;

// Counts the datagram in the meters (the guest address of the manager's first RateMeterRecord of
// its block; 0: none) as (size + 28) x 8 bits and one datagram, strips a prefixed socket's two
// bytes (a datagram of fewer than 3 bytes there yields nothing), then queues every packet it
// decodes, each with the socket's key and a reference of the queue's, until one does not decode.
// Returns the number of packets queued (0 for no datagram).
uint32_t DecodeDatagram(DatagramSocket socket, uint32_t datagram, uint32_t source, uint32_t queue,
                        uint32_t meters);

}  // namespace tavo::online::connections
