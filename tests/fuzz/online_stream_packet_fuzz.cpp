// Received datagrams of any bytes cut into transport packets (on a prefixed socket or not), every
// packet then offered to the receive entry of a transport stream that holds one connection in
// each state (0 to 6, the peer stream bytes 0 to 6 of one source address). The source address is
// the one the first packet's signature names, so packets signed right reach the connections. Every
// run: no packet escapes the stream (each is released), the stream's table stays within its
// bound, and the stream's teardown gives every connection, packet and window back. The sends,
// the acknowledgement and the termination are inert doubles at their entries.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/packets/connections_transport_records.h"
#include "online/connections/packets/datagram_decoding.h"
#include "online/core_runtime/lists/lists_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace cm = tavo::online::connection_manager;
namespace conn = tavo::online::connections;
namespace core = tavo::online::core_runtime;
namespace fnd = tavo::online::foundation;
using vdk::guest::At;

constexpr uint32_t kSocketKey = 0x0203;
constexpr uint32_t kStates = 7;
constexpr uint32_t kTableBound = 12;
// Input: prefixed bit and session byte, packing bits of types 0..7, check seed, packing of 8.
constexpr size_t kHeaderBytes = 4;

uint32_t SendDouble(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  return 1;
}
void UnconnectedDouble(uint32_t, uint32_t, uint32_t) {}
uint32_t ConnectionSendDouble(uint32_t, uint32_t) { return 1; }
void AckDouble(uint32_t, uint32_t) {}
void TerminateDouble(uint32_t, uint32_t) {}

class OnlineStreamPacketWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineStreamPacketWorld() {
    vdk::runtime::WriteFunctionTable(world_.base(), cm::kSendTransportPacketEntry.kAddress,
                                     vdk::guest::HostFunction<&SendDouble>());
    vdk::runtime::WriteFunctionTable(world_.base(), cm::kHandleUnconnectedPacketEntry.kAddress,
                                     vdk::guest::HostFunction<&UnconnectedDouble>());
    vdk::runtime::WriteFunctionTable(world_.base(), cm::kSendConnectionPacketEntry.kAddress,
                                     vdk::guest::HostFunction<&ConnectionSendDouble>());
    vdk::runtime::WriteFunctionTable(world_.base(), cm::kHandleTransportAckEntry.kAddress,
                                     vdk::guest::HostFunction<&AckDouble>());
    vdk::runtime::WriteFunctionTable(world_.base(), cm::kTerminateConnectionEntry.kAddress,
                                     vdk::guest::HostFunction<&TerminateDouble>());
    static constexpr uint8_t kWarmUp[] = {0x00, 0xFF, 0x00, 0x00, 0x31, 0x32, 0x21, 0x5A,
                                          0x0A, 0x00, 0x00, 0x02, 0x00, 0x01, 0x04};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    if (size >= kHeaderBytes) Offer(data, size);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  // The source the first packet's signature field names (address | port << 16).
  static uint32_t SignatureOf(const uint8_t* datagram, size_t size, bool prefixed) {
    const size_t at = (prefixed ? conn::kDatagramPrefixBytes : 0) + 4;
    if (size < at + 4) return 0x0A000002;
    return uint32_t{datagram[at]} << 24 | uint32_t{datagram[at + 1]} << 16 |
           uint32_t{datagram[at + 2]} << 8 | datagram[at + 3];
  }

  void Offer(const uint8_t* data, size_t size) {
    const bool prefixed = (data[0] & 1) != 0;
    tavo::fuzz::PlantStreamTypeSettings(data);
    const uint8_t* datagram_bytes = data + kHeaderBytes;
    const size_t datagram_size = size - kHeaderBytes;
    const uint32_t signature = SignatureOf(datagram_bytes, datagram_size, prefixed);
    const uint32_t source = blocks_.Block(sizeof(fnd::SocketAddressBlock));
    for (uint32_t i = 0; i < 32; ++i) At<uint8_t>(source + i) = 0;
    At<vdk::be_u16>(source) = 2;
    At<vdk::be_u16>(source + 2) = static_cast<uint16_t>(signature >> 16);
    At<vdk::be_u32>(source + 4) = signature;

    // The stream and its seven connections, one per state; some know the peer's session id.
    const uint32_t stream = blocks_.Block(sizeof(cm::TransportStream));
    cm::ConstructTransportStream(stream, 0, 2, 1, kTableBound);
    for (uint32_t state = 0; state < kStates; ++state) {
      const uint32_t c = cm::AcceptStreamConnection(stream, source, 0, kSocketKey,
                                                    static_cast<uint8_t>(state));
      FuzzCheck(c != 0, "a connection per state");
      At<cm::TransportConnection>(c).state = state;
      if ((data[0] >> 1 & 1) != 0) At<cm::TransportConnection>(c).remote_session = data[0] | 1;
    }

    const uint32_t datagram = tavo::fuzz::PooledBufferOf(blocks_, datagram_bytes, datagram_size);
    const uint32_t queue = blocks_.Block(sizeof(core::IntrusiveList));
    At<core::IntrusiveList>(queue) = core::IntrusiveList{};
    const uint32_t count = conn::DecodeDatagram({kSocketKey, prefixed}, datagram, source, queue, 0);
    uint32_t packet = At<core::IntrusiveList>(queue).head;
    uint32_t seen = 0;
    while (packet != 0) {
      FuzzCheck(++seen <= count, "no more packets linked than counted");
      const auto& record = At<conn::TransportPacketRecord>(packet);
      const uint32_t next = record.plain.word0;
      const uint32_t peer = record.plain.flag_byte_a & 0x0F;
      // The queue's reference goes to the stream, which releases it.
      FuzzCheck(cm::HandleStreamPacket(stream, kSocketKey, peer, packet) == 1, "always 1");
      FuzzCheck(cm::CountStreamConnections(stream) <= kTableBound, "the table within its bound");
      packet = next;
    }
    fnd::RefCountedReleaseCall(datagram);
    cm::DestroyTransportStream(stream);
  }

  tavo::fuzz::HeapChecks checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineStreamPacketWorld>(data, size);
}
