// The id-mapping service (protocol 81) on bytes a hostile peer sends: its incoming-call dispatch
// on a random request body (the method number and the parameter list), and the proxy's reply
// dispatch on a random reply (the reply number and the result map) for a call with or without a
// registered result map of any of the three kinds. A read never takes the position past the
// bytes held; a container never holds more entries than the bytes consumed could carry; a
// served request answers with a reply that the proxy's reader takes whole, to its last byte; a
// method of no number writes nothing. The containers' nodes come from the framework allocator
// over the checking heap, and every block a run made is given back.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "fuzz_checked_world.h"
#include "fuzz_target.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/calls/client_proxies_call_records.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/protocol_types/id_mapping/id_mapping_containers.h"
#include "online/protocol_types/id_mapping/id_mapping_proxy.h"
#include "online/protocol_types/id_mapping/id_mapping_service.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

// Input: the mode (1: bit 0 the reply side, bit 1 a result map registered, bits 2 and 3 the
// map's kind), the error flag (1), the size word (4), the position word (4), the wire.
constexpr size_t kHeaderBytes = 10;
constexpr uint32_t kLargestWire = 8192;
constexpr uint32_t kWireSizes[4] = {8, 4, 8, 8};     // a parameter entry, by method
constexpr uint32_t kResultSizes[4] = {12, 12, 9, 9};  // a result entry, by method

// The test service's operations (entries 56 to 59 of the service's run): every parameter entry
// answered, so the writers meet what the readers took.
uint32_t g_parameters = 0;
template <uint32_t kMethod>
void Echo(uint32_t /*service*/, uint32_t parameter, uint32_t result) {
  g_parameters = pt::ContainerCount(parameter);
  if constexpr (kMethod == 2) {
    pt::ForEachInUInt32List(parameter, [result](uint32_t word) {
      pt::InsertIntoUInt32ToUInt64Map(result, word, uint64_t{word} << 32 | word);
    });
  } else {
    pt::ForEachInUInt64List(parameter, [result](uint64_t id) {
      if constexpr (kMethod == 1)
        pt::InsertIntoUInt64ToUInt32Map(result, id, static_cast<uint32_t>(id >> 7));
      else
        pt::InsertIntoUInt64ToBoolMap(result, id, (id & kMethod) != 0);
    });
  }
}
template <uint32_t kIndex>
using EchoEntry = vdk::guest::Entry<pt::kIdMappingMethods.Address(kIndex),
                                    pt::IdMappingOperationSignature>;
inline constexpr EchoEntry<56> kEcho1;
inline constexpr EchoEntry<57> kEcho2;
inline constexpr EchoEntry<58> kEcho3;
inline constexpr EchoEntry<59> kEcho4;
VDK_GUEST_FUNCTION(kEcho1, Echo<1>);
VDK_GUEST_FUNCTION(kEcho2, Echo<2>);
VDK_GUEST_FUNCTION(kEcho3, Echo<3>);
VDK_GUEST_FUNCTION(kEcho4, Echo<4>);

class IdMappingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  IdMappingWorld() {
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    const uint8_t warm_up[][kHeaderBytes + 16] = {
        {0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
        {3, 0, 0, 0, 0, 16, 0, 0, 0, 0, 1, 0x80, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0},
    };
    WarmUp([&] {
      for (const auto& input : warm_up) Run(input, sizeof(input));
    });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Serve(d, n); });
  }

 private:
  void Serve(const uint8_t* data, size_t size) {
    const uint8_t* wire = data + kHeaderBytes;
    const auto capacity =
        static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const uint32_t stream =
        tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data + 2),
                                       tavo::fuzz::InputWord(data + 6), data[1], held);
    const uint32_t before = At<fnd::MessageStreamRecord>(stream).position;
    if ((data[0] & 1) == 0)
      Request(stream, before, held);
    else
      Reply(stream, before, held, (data[0] & 2) != 0, (data[0] >> 2) & 3);
    const uint32_t after = At<fnd::MessageStreamRecord>(stream).position;
    FuzzCheck(after >= std::min(before, held), "a read never moves back into the bytes");
    FuzzCheck(after <= std::max(before, held), "a read stays inside the bytes held");
  }

  void Request(uint32_t stream, uint32_t before, uint32_t held) {
    const uint32_t service = blocks_.Block(sizeof(cp::PeerProtocolClientRecord));
    pt::ConstructIdMappingService(service);
    const uint32_t table = blocks_.Block(4 * pt::kIdMappingServiceSlotCount);
    const uint32_t own = pt::IdMappingServiceTable();
    for (uint32_t slot = 0; slot < pt::kIdMappingServiceSlotCount; ++slot)
      At<vdk::be_u32>(table + 4 * slot) = At<vdk::be_u32>(own + 4 * slot);
    const uint32_t echoes[4] = {kEcho1.kAddress, kEcho2.kAddress, kEcho3.kAddress,
                                kEcho4.kAddress};
    for (uint32_t n = 1; n <= 4; ++n)
      At<vdk::be_u32>(table + 4 * cp::EndpointMethodSlot(n)) = echoes[n - 1];
    At<vdk::be_u32>(service) = table;
    const uint32_t reply = blocks_.Block(sizeof(fnd::MessageStreamRecord));
    ser::MessageStreamInit(reply);
    const uint32_t flag = blocks_.Block(1);
    At<uint8_t>(flag) = 0;
    g_parameters = 0;

    pt::DispatchIdMappingCall(service, stream, reply, flag, 0);
    const uint32_t after = At<fnd::MessageStreamRecord>(stream).position;
    const uint32_t buffer = fnd::MessageStreamGetBuffer(reply);
    const uint32_t written = At<fnd::PooledBufferView>(buffer).size;
    if (At<uint8_t>(flag) == 0) {
      FuzzCheck(written == 0, "a method of no number writes nothing");
    } else {
      // The method number word (4 bytes) came before the list.
      const uint32_t number = At<vdk::be_u32>(At<fnd::PooledBufferView>(buffer).data);
      const uint32_t method = __builtin_bswap32(number) & 0x7FFF;
      FuzzCheck(method >= 1 && method <= 4, "a served request answers its method");
      const uint64_t consumed = after > before + 4 ? after - before - 4 : 0;
      FuzzCheck(uint64_t{g_parameters} * kWireSizes[method - 1] <= consumed,
                "a list holds no more entries than its bytes could carry");
      ReadBack(reply, method, written);
    }
    At<vdk::be_u32>(service) = pt::IdMappingServiceTable();
    cp::DestroyServingPeerEndpoint(service);
    fnd::ResetHeldReference(reply);  // the reply's buffer, written or not
    (void)held;
  }

  // The reply the serving side wrote, read by the proxy's reader whole.
  void ReadBack(uint32_t reply, uint32_t method, uint32_t written) {
    const uint32_t call = blocks_.Block(sizeof(cp::ClientCallRecord));
    cp::ConstructClientCall(call, 0);
    const uint32_t map = blocks_.Block(sizeof(tavo::online::strings::OrderedTree));
    FuzzCheck(pt::IdMappingResultKind(method).construct(map), "the result map is made");
    FuzzCheck(cp::AddOutParameter(call, map), "the map is registered");
    pt::DispatchIdMappingReply(0, reply, call);
    FuzzCheck(At<fnd::MessageStreamRecord>(reply).error == 0, "the reply reads whole");
    FuzzCheck(At<fnd::MessageStreamRecord>(reply).position == written,
              "the reply reads to its last byte");
    pt::IdMappingResultKind(method).destroy(map);
    cp::DestroyClientCall(call);
  }

  void Reply(uint32_t stream, uint32_t before, uint32_t held, bool registered, uint32_t kind) {
    const uint32_t method = kind + 1;
    const uint32_t call = blocks_.Block(sizeof(cp::ClientCallRecord));
    cp::ConstructClientCall(call, 0);
    const uint32_t map = blocks_.Block(sizeof(tavo::online::strings::OrderedTree));
    FuzzCheck(pt::IdMappingResultKind(method).construct(map), "the result map is made");
    if (registered) FuzzCheck(cp::AddOutParameter(call, map), "the map is registered");
    pt::DispatchIdMappingReply(0, stream, call);
    const uint32_t after = At<fnd::MessageStreamRecord>(stream).position;
    const uint64_t consumed = after > before + 4 ? after - before - 4 : 0;
    // Every map entry is at least 9 bytes on the wire, whichever reader took it.
    FuzzCheck(uint64_t{pt::ContainerCount(map)} * std::min(kResultSizes[kind], 9u) <= consumed,
              "a map holds no more entries than its bytes could carry");
    pt::IdMappingResultKind(method).destroy(map);
    cp::DestroyClientCall(call);
    (void)held;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<IdMappingWorld>(data, size);
}
