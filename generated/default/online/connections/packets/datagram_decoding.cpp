// Received datagrams cut into transport packets.
#include "online/connections/packets/datagram_decoding.h"

#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/collections/fixed_block_pools.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/transport_codec.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::connections {
namespace {

using foundation::PooledBufferView;
using vdk::guest::At;


// Drops the first `count` bytes of the buffer, moving the rest to its start.
void DropDatagramFront(uint32_t buffer, uint32_t count) {
  const uint32_t size = foundation::PooledBufferSize(buffer);
  if (count > size) count = size;
  if (size > count)
    shared_objects::PooledBufferWrite(buffer, At<PooledBufferView>(buffer).data + count,
                                      size - count, 0);
  At<PooledBufferView>(buffer).size = size - count;
}

void CountReceived(uint32_t meters, uint32_t index, uint32_t amount) {
  if (meters == 0) return;
  core_runtime::RateMeterAdd(
      meters + index * static_cast<uint32_t>(sizeof(core_runtime::RateMeterRecord)),
      strings::CurrentTime(), amount);
}

}  // namespace

uint32_t DecodeNextPacket(uint32_t source, uint32_t datagram) {
  vdk::guest::Enter<"DecodeNextPacket">();
  const uint32_t packet = shared_objects::Alloc192();
  if (packet == 0) return 0;
  shared_objects::BufferedDatagramInit(packet);
  // The source's socket address; the rest of the packet's 128-byte address block cleared:
  // connections are keyed by the block's leading bytes beyond the address proper, which neither
  // the source nor the packet's allocation clears.
  std::memset(vdk::guest::HostOf(packet + kPacketPeerAddressOffset), 0,
              sizeof(core_runtime::NetPacketRecord::address) +
                  sizeof(core_runtime::NetPacketRecord::address_rest));
  At<foundation::SockAddr>(packet + kPacketPeerAddressOffset) =
      At<foundation::SocketAddressBlock>(source).address;
  vdk::guest::StackLocal<foundation::MessageStreamRecord> stream;  // zero: no error, position 0
  stream->buffer = datagram;
  foundation::RefCountedAddRefCall(datagram);
  vdk::guest::StackLocal<vdk::be_u32> consumed;
  uint32_t result = packet;
  if (DecodeTransportPacket(packet, stream.address(), consumed.address())) {
    DropDatagramFront(datagram, *consumed);
  } else {
    foundation::RefCountedReleaseCall(packet);
    result = 0;
  }
  foundation::RefCountedReleaseCall(datagram);
  return result;
}

uint32_t DecodeDatagram(DatagramSocket socket, uint32_t datagram, uint32_t source, uint32_t queue,
                        uint32_t meters) {
  vdk::guest::Enter<"DecodeDatagram">();
  if (datagram == 0) return 0;
  const uint32_t size = foundation::PooledBufferSize(datagram);
  CountReceived(meters, kReceivedBitsMeter, (size + serialisation::kDatagramHeaderBytes) * 8);
  CountReceived(meters, kReceivedDatagramsMeter, 1);
  if (socket.prefixed) {
    if (size <= kDatagramPrefixBytes) return 0;
    DropDatagramFront(datagram, kDatagramPrefixBytes);
  }
  // Every decoded packet takes at least its fixed header and check byte off the datagram, so the
  // loop ends within size / 11 rounds.
  uint32_t count = 0;
  for (;;) {
    const uint32_t packet = DecodeNextPacket(source, datagram);
    if (packet == 0) break;
    ++count;
    At<TransportPacketRecord>(packet).plain.half0 = static_cast<uint16_t>(socket.key);
    // The new packet's one reference is the queue's from here on.
    core_runtime::IntrusiveListPushBack<core_runtime::ListLinks::kWords3And4>(queue, packet);
  }
  return count;
}

}  // namespace tavo::online::connections
