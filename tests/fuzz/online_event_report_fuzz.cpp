// The event-reporting service's readers of a peer's bytes, on a received message as a hostile peer
// leaves it (any size word, a position that may stand past the bytes, the error flag possibly
// set). Input byte 0 chooses: even, the serving endpoint's dispatcher on a request body (after
// the call id) under an incoming call of a host; odd, the proxy's reply reader on a reply body
// (after the call id) with or without out-parameters of the reply's kind (byte 1, bit 0).
// Checked: a reader never takes the position past the bytes held nor back; the dispatcher serves
// (the reply flag set) exactly the numbers whose low 16 bits are 1 to 5 and records 0x80010002 for
// any other; an unknown reply number reads nothing after it; a string list read holds no more
// strings than the bytes it consumed could carry (2 each); every block is given back.
#include <algorithm>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "fuzz_target.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/foundation/objects/call_message_records.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/protocol_types/event_reports/event_list_fields.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/event_reports/event_report_client.h"
#include "online/protocol_types/event_reports/event_report_service.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/strings_container_records.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
using vdk::guest::At;
namespace cp = tavo::online::client_proxies;
namespace pt = tavo::online::protocol_types;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace ser = tavo::online::serialisation;

// Input: the mode (1), the out-parameter bits (1), the error flag (1), the size word (4), the
// position word (4), the body.
constexpr size_t kHeaderBytes = 11;
constexpr uint32_t kLargestWire = 8192;

uint32_t Allocate(uint32_t size) {
  const uint32_t block = core::FrameworkAllocate(size, core::AllocationCategory::kObject);
  FuzzCheck(block != 0, "a block");
  for (uint32_t i = 0; i < size; i += 4) At<vdk::be_u32>(block + i) = 0;
  return block;
}

uint32_t LittleWord(const uint8_t* wire, uint32_t held, uint32_t at) {
  if (at > held || held - at < 4) return 0;
  return uint32_t{wire[at]} | uint32_t{wire[at + 1]} << 8 | uint32_t{wire[at + 2]} << 16 |
         uint32_t{wire[at + 3]} << 24;
}

class EventReportWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  EventReportWorld() {
    // The framework root, for the master lock the client call's state changes take.
    tavo::fuzz::PlantFrameworkRoot(Allocate);

    host_ = Allocate(sizeof(cp::FrameworkProtocolHostRecord));
    cp::ConstructFrameworkProtocolHost(host_, 0);
    service_ = Allocate(sizeof(cp::PeerProtocolClientRecord));
    pt::ConstructEventReportService(service_, pt::kEventReportProtocolId);
    FuzzCheck(cp::AddHostEndpoint(host_, service_), "the serving endpoint");
    proxy_ = Allocate(sizeof(cp::ServiceProtocolClientRecord));
    pt::ConstructEventReportProxy(proxy_, 0);
    record_ = Allocate(sizeof(cp::IncomingCallRecord));
    tavo::fuzz::MakeFrameworkTextsOnce(blocks_);
    // Every method served and every reply read once, so what is made once is there.
    WarmUp([this] {
      for (uint8_t n = 0; n < 12; ++n) {
        const uint8_t warm_up[kHeaderBytes + 8] = {
            n, 1, 0, 0, 0, 0, 8, 0, 0, 0, 0, static_cast<uint8_t>(n / 2),
            static_cast<uint8_t>((n & 1) != 0 ? 0x80 : 0), 0, 0, 0, 0, 0, 0};
        Run(warm_up, sizeof(warm_up));
      }
      // A batch of one event and a reply of one name, so the list nodes' pool has its chunk.
      static constexpr uint8_t kBatch[] = {0, 0, 0, 0, 0, 0, 26, 0, 0, 0, 0, 5, 0,
                                           0, 0, 1, 0, 0, 0, 1,  0, 0, 0, 2, 0, 'a',
                                           0, 1, 0, 0, 1, 0, 0,  0, 1, 0, 0};
      Run(kBatch, sizeof(kBatch));
      static constexpr uint8_t kNames[] = {1,    1, 0, 0, 0, 0, 12, 0, 0, 0,   0, 4,
                                           0x80, 0, 0, 1, 0, 0, 0,  2, 0, 'a', 0};
      Run(kNames, sizeof(kNames));
    });
  }

  void Run(const uint8_t* data, size_t size) {
    RunScript(data, size, kHeaderBytes, [this](const uint8_t* d, size_t n) { Script(d, n); });
  }

 private:
  void Script(const uint8_t* data, size_t size) {
    const uint8_t* wire = data + kHeaderBytes;
    const auto capacity =
        static_cast<uint32_t>(std::min<size_t>(size - kHeaderBytes, kLargestWire));
    uint32_t held = 0;
    const uint32_t stream =
        tavo::fuzz::PlantHostileStream(blocks_, wire, capacity, tavo::fuzz::InputWord(data + 3),
                                       tavo::fuzz::InputWord(data + 7), data[2], held);
    if ((data[0] & 1) == 0)
      Serve(stream, wire, held);
    else
      ReadReply(stream, wire, held, (data[1] & 1) != 0);
  }

  uint32_t Position(uint32_t stream) const { return At<fnd::MessageStreamRecord>(stream).position; }
  void CheckPosition(uint32_t stream, uint32_t before, uint32_t held) const {
    const uint32_t after = Position(stream);
    FuzzCheck(after >= before, "the position never moves back");
    FuzzCheck(after <= std::max(before, held), "the position stays inside the bytes");
  }

  void Serve(uint32_t stream, const uint8_t* wire, uint32_t held) {
    const uint32_t before = Position(stream);
    const uint32_t number = LittleWord(wire, held, before) & 0xFFFF;
    const uint32_t reply = blocks_.Block(sizeof(fnd::CallMessageView));
    ser::CallMessageInit(reply);
    const uint32_t flag = blocks_.Block(1);
    At<uint8_t>(flag) = 0;
    cp::ConstructIncomingCallRecord(record_);
    uint32_t outcome = 0;
    {
      const cp::IncomingCallScope scope(host_, record_);
      pt::DispatchEventReportCall(service_, stream, reply, flag, 0);
      outcome = At<vdk::be_u32>(record_ + 20);
    }
    CheckPosition(stream, before, held);
    const bool served = number >= 1 && number <= pt::kEventReportMethodCount;
    FuzzCheck((At<uint8_t>(flag) != 0) == served, "exactly the five methods served");
    FuzzCheck(served || outcome == 0x80010002, "an unserved method recorded");
    FuzzCheck(served || tavo::fuzz::StreamBytes(reply).size() == 4, "nothing written unserved");
    FuzzCheck(cp::HostCurrentIncomingCall(host_) == 0, "the incoming-call stack left");
    fnd::DetachAndReleaseHeld(reply);
  }

  void ReadReply(uint32_t stream, const uint8_t* wire, uint32_t held, bool registered) {
    const uint32_t before = Position(stream);
    const uint32_t number = LittleWord(wire, held, before) & 0xFFFF;
    const uint32_t call = blocks_.Block(96);
    cp::ConstructClientCall(call, 0);
    const uint32_t user = blocks_.Block(sizeof(pt::UserRecord));
    pt::ConstructUserRecord(user);
    const uint32_t list = blocks_.Block(sizeof(tavo::online::strings::LinkedList));
    pt::ConstructStringList(list);
    const uint32_t word = blocks_.Block(4);
    if (registered && number == 0x8003) {
      cp::AddOutParameter(call, user);
      cp::AddOutParameter(call, word);
    } else if (registered && number == 0x8004) {
      cp::AddOutParameter(call, list);
    }
    pt::DispatchEventReportReply(proxy_, stream, call);
    CheckPosition(stream, before, held);
    const uint32_t after = Position(stream);
    const bool known = number >= 0x8001 && number <= 0x8005;
    if (!known && held >= before && held - before >= 4)
      FuzzCheck(after == before + 4, "an unknown reply number reads nothing after it");
    FuzzCheck(uint64_t{pt::StringListCount(list)} * pt::kStringListElementWireSize <=
                  uint64_t{after - before},
              "no more strings than their bytes");
    pt::DestroyStringList(list);
    pt::DestroyUserRecord(user);
    cp::DestroyClientCall(call);
  }

  uint32_t host_ = 0;
  uint32_t service_ = 0;
  uint32_t proxy_ = 0;
  uint32_t record_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<EventReportWorld>(data, size);
}
