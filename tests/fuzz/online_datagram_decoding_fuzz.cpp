// Received datagrams of any bytes cut into transport packets, on a prefixed socket or not, with
// the input choosing which stream types pack and their check seeds. Every run: the queue holds
// exactly the packets counted, each linked in order with the socket's key and a payload no longer
// than the datagram, the datagram only ever shrinks, every packet re-encodes and decodes to the
// same fields, and every packet and buffer is given back. Packets and buffers come from the
// framework's pools over the checking heap.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/datagram_decoding.h"
#include "online/connections/packets/transport_codec.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
namespace shared = tavo::online::shared_objects;
using vdk::guest::At;

constexpr uint32_t kSocketKey = 0x0203;
constexpr size_t kHeaderBytes = 4;  // prefixed, packing bits of types 0..7, seed, packing of 8

class OnlineDatagramDecodingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineDatagramDecodingWorld() {
    static constexpr uint8_t kWarmUp[] = {0x00, 0xFF, 0x00, 0x00, 0x31, 0x32, 0x04, 0x5A,
                                          0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x18};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Decode(data, size);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  uint32_t BufferOf(const uint8_t* bytes, size_t count) {
    return tavo::fuzz::PooledBufferOf(blocks_, bytes, count);
  }

  void Decode(const uint8_t* data, size_t size) {
    const bool prefixed = (data[0] & 1) != 0;
    tavo::fuzz::PlantStreamTypeSettings(data);
    const uint32_t datagram = BufferOf(data + kHeaderBytes, size - kHeaderBytes);
    const uint32_t before = static_cast<uint32_t>(size - kHeaderBytes);
    const uint32_t source = blocks_.Block(sizeof(fnd::SocketAddressBlock));
    for (uint32_t i = 0; i < 32; ++i) At<uint8_t>(source + i) = static_cast<uint8_t>(i);
    const uint32_t queue = blocks_.Block(sizeof(core::IntrusiveList));
    At<core::IntrusiveList>(queue) = core::IntrusiveList{};

    const uint32_t count = conn::DecodeDatagram({kSocketKey, prefixed}, datagram, source, queue, 0);
    FuzzCheck(At<core::IntrusiveList>(queue).count == count, "the queue counts the packets");
    FuzzCheck(fnd::PooledBufferSize(datagram) <= before, "the datagram only shrinks");
    uint32_t packet = At<core::IntrusiveList>(queue).head;
    uint32_t seen = 0;
    while (packet != 0) {
      FuzzCheck(++seen <= count, "no more packets linked than counted");
      const auto& record = At<conn::TransportPacketRecord>(packet);
      FuzzCheck(record.plain.half0 == kSocketKey, "the socket's key");
      FuzzCheck((record.plain.flag_byte_a >> 4) <= conn::kHighestDecodedStreamType,
                "a stream type a decode accepts");
      const uint32_t payload = record.plain.payload;
      FuzzCheck(payload != 0 && fnd::PooledBufferSize(payload) <= before,
                "a payload within the datagram");
      Reencode(packet);
      const uint32_t next = record.plain.word0;
      fnd::RefCountedReleaseCall(packet);
      packet = next;
    }
    FuzzCheck(seen == count, "every counted packet linked");
    fnd::RefCountedReleaseCall(datagram);
  }

  // The packet written again and read back: the same header fields and payload.
  void Reencode(uint32_t packet) {
    const auto& record = At<conn::TransportPacketRecord>(packet);
    const uint8_t type = record.plain.type_flags & conn::kPacketTypeBits;
    if (type == conn::kPacketRaw) return;
    const uint32_t stream = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    At<fnd::MessageStreamRecord>(stream) = fnd::MessageStreamRecord{};
    At<fnd::MessageStreamRecord>(stream).buffer = BufferOf(nullptr, 0);
    // The encoder sets the length flag only where the type packs; a decoded packet may carry it.
    FuzzCheck(conn::EncodeTransportPacket(packet, stream), "a decoded packet encodes");
    const uint32_t again = shared::Alloc192();
    FuzzCheck(again != 0, "a packet block");
    shared::BufferedDatagramInit(again);
    FuzzCheck(conn::DecodeTransportPacket(again, stream, 0), "an encoded packet decodes");
    const auto& other = At<conn::TransportPacketRecord>(again);
    FuzzCheck(other.plain.flag_byte_a == record.plain.flag_byte_a &&
                  other.plain.flag_byte_b == record.plain.flag_byte_b &&
                  other.plain.type_flags == record.plain.type_flags &&
                  other.plain.epoch == record.plain.epoch &&
                  other.plain.sequence == record.plain.sequence &&
                  other.plain.destination_id == record.plain.destination_id,
              "the header read back");
    if (type == conn::kPacketSyn || type == conn::kPacketConnect)
      FuzzCheck(other.plain.source_id == record.plain.source_id, "the handshake read back");
    if (type == conn::kPacketData)
      FuzzCheck(other.plain.tag_byte == record.plain.tag_byte, "the fragment read back");
    const uint32_t n = fnd::PooledBufferSize(record.plain.payload);
    FuzzCheck(fnd::PooledBufferSize(other.plain.payload) == n, "the payload's size read back");
    for (uint32_t i = 0; i < n; ++i) {
      FuzzCheck(At<uint8_t>(fnd::PooledBufferData(other.plain.payload) + i) ==
                    At<uint8_t>(fnd::PooledBufferData(record.plain.payload) + i),
                "the payload read back");
    }
    fnd::RefCountedReleaseCall(again);
    fnd::RefCountedReleaseCall(At<fnd::MessageStreamRecord>(stream).buffer);
  }

  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineDatagramDecodingWorld>(data, size);
}
