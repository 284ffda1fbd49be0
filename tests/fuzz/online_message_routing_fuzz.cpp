// The protocol host's routing of received messages whose bytes the input gives (length header
// included), as they would arrive on connection A: a host with a serving endpoint of protocol 10
// (method 1 reads a word and answers it), a proxy of protocol 10 in the protocol registry, and one
// pending call of protocol 10 on each of two connections, A and B. Checked after each message:
// the call on B never ends; the call on A ends only for a reply of protocol 10 that carries its
// call id; a request is answered once (the served method, or any protocol but 1 that nobody
// serves) or not at all (an unserved method, protocol 1), on A; the incoming-call stack is empty
// again. The framework's records and buffers come from its pools over the checking heap.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connections/calls/call_context.h"
#include "online/connections/calls/connections_call_records.h"
#include "online/connections/core/connections_core_records.h"
#include "online/connections/core/framework_core.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/instances/slot_tables.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/serialisation/calls/pending_calls.h"
#include "online/serialisation/calls/serialisation_pending_records.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace con = tavo::online::connections;
namespace ser = tavo::online::serialisation;
using vdk::guest::At;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kServed = 10;
constexpr uint32_t kInProgress = 1;

// The doubles of this program: the last entries of the host run (52, transport group).
constexpr vdk::own::Block kRun = on::MethodRun(52, on::MethodGroup::kTransport);
inline constexpr vdk::guest::Entry<kRun.Address(56), uint32_t(uint32_t)> kKindEntry;
inline constexpr vdk::guest::Entry<kRun.Address(57),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kDispatchEntry;
inline constexpr vdk::guest::Entry<kRun.Address(58), void(uint32_t, uint32_t, uint32_t)>
    kReplyReaderEntry;
inline constexpr vdk::guest::Entry<kRun.Address(59), void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kSendEntry;

uint32_t g_sends = 0;
uint32_t g_send_connection = 0;

uint32_t KindZero(uint32_t /*endpoint*/) {
  return 0;
}
void ServeMethodOne(uint32_t /*endpoint*/, uint32_t request, uint32_t reply, uint32_t written,
                    uint32_t /*connection*/) {
  if ((cp::ReadMethodId(request) & 0xFFFF) != 1) return;
  const uint32_t value = cp::ReadMethodId(request);
  cp::BeginMessage(reply, cp::ReplyNumber(1));
  cp::BeginMessage(reply, value);
  At<vdk::be_u8>(written) = 1;
}
void ReadOneWord(uint32_t /*proxy*/, uint32_t reply, uint32_t /*call*/) {
  cp::ReadMethodId(reply);
  cp::ReadMethodId(reply);
}
void RecordSend(uint32_t out, uint32_t connection, uint32_t /*buffer*/, uint32_t /*options*/) {
  ++g_sends;
  g_send_connection = connection;
  fnd::StoreResult(out, 0x00010001);
}
VDK_GUEST_FUNCTION(kKindEntry, KindZero);
VDK_GUEST_FUNCTION(kDispatchEntry, ServeMethodOne);
VDK_GUEST_FUNCTION(kReplyReaderEntry, ReadOneWord);
VDK_GUEST_FUNCTION(kSendEntry, RecordSend);

uint32_t Allocate(uint32_t size) {
  const uint32_t block = core::FrameworkAllocate(size, core::AllocationCategory::kObject);
  FuzzCheck(block != 0, "a block");
  for (uint32_t i = 0; i < size; i += 4) At<vdk::be_u32>(block + i) = 0;
  return block;
}

class OnlineMessageRoutingWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineMessageRoutingWorld() {
    // The framework root: its core, its pending-call table, a class counting its references.
    const tavo::fuzz::PlantedRoot root = tavo::fuzz::PlantFrameworkRoot(&Allocate);
    root_table_ = root.table_class;
    table_ = root.pending_calls;

    host_ = Allocate(sizeof(cp::FrameworkProtocolHostRecord));
    cp::ConstructFrameworkProtocolHost(host_, 0);
    const uint32_t endpoint = NewEndpoint(kDispatchEntry.kAddress);
    FuzzCheck(cp::AddHostEndpoint(host_, endpoint), "the serving endpoint");
    const uint32_t proxy = NewEndpoint(kReplyReaderEntry.kAddress);
    const uint32_t registry = on::remote_calls::AcquireProtocolRegistry();
    on::remote_calls::SetProtocolIdAndRegister(registry, kServed, proxy);
    connection_a_ = NewConnection(0x11, 0x12);
    connection_b_ = NewConnection(0x21, 0x22);
    record_ = Allocate(sizeof(cp::IncomingCallRecord));
    cp::ConstructIncomingCallRecord(record_);
    // A served request, a reply for a call nobody has, an unserved protocol.
    static constexpr uint8_t kWarmUp[] = {0, 0, 0, 0, 0x8A, 7, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0};
    Run(kWarmUp, sizeof(kWarmUp), false);
  }

  void Run(const uint8_t* data, size_t size, bool counted = true) {
    blocks_.Begin();
    const size_t capacity = size < 8192 ? size : 8192;
    received_.assign(data, data + capacity);
    // The reading starts after the length header; bytes too few to hold one are no message.
    start_ = 4;
    const uint32_t call_a = BegunCall(connection_a_);
    const uint32_t call_b = BegunCall(connection_b_);
    const uint32_t id_a = At<con::CallContextRecord>(call_a).call_id;
    g_sends = 0;
    g_send_connection = 0;
    const uint32_t buffer = tavo::fuzz::PooledBufferOf(blocks_, data, capacity);
    cp::RouteReceivedMessage(host_, record_, connection_a_, buffer);
    fnd::RefCountedReleaseCall(buffer);

    FuzzCheck(At<con::CallContextRecord>(call_b).state == kInProgress,
              "no call on another connection ended");
    if (At<con::CallContextRecord>(call_a).state != kInProgress)
      FuzzCheck(IsReplyFor(kServed, id_a), "a call ended only by its own reply");
    FuzzCheck(g_sends == ExpectedReplies(), "every request answered or refused");
    FuzzCheck(g_sends == 0 || g_send_connection == connection_a_, "answered where it came from");
    FuzzCheck(cp::HostCurrentIncomingCall(host_) == 0, "the incoming-call stack left");

    EndCall(call_a);
    EndCall(call_b);
    FuzzCheck(ser::CountPendingCalls(table_) == 0, "the table empty again");
    // The traffic map grows with every protocol id met: it starts empty for each run.
    const uint32_t traffic = host_ + offsetof(cp::FrameworkProtocolHostRecord, traffic);
    cp::DestroyTrafficMap(traffic);
    on::collections::ContainerTreeInit(traffic);
    blocks_.End(false);
    if (counted) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  uint32_t NewEndpoint(uint32_t slot22) {
    const uint32_t endpoint = Allocate(sizeof(cp::PeerProtocolClientRecord));
    cp::ConstructPeerProtocolClient(endpoint, cp::kEndpointDefaultFlags);
    At<vdk::be_u16>(endpoint + 24) = kServed;
    const uint32_t table = Allocate(4 * 32);
    const uint32_t base = cp::PeerProtocolClientTable();
    for (uint32_t slot = 0; slot <= cp::kEndpointDispatchSlot; ++slot)
      At<vdk::be_u32>(table + 4 * slot) = At<vdk::be_u32>(base + 4 * slot).get();
    At<vdk::be_u32>(table + 4 * cp::kEndpointKindSlot) = kKindEntry.kAddress;
    At<vdk::be_u32>(table + 4 * cp::kEndpointDispatchSlot) = slot22;
    At<vdk::be_u32>(endpoint) = table;
    return endpoint;
  }
  uint32_t NewConnection(uint32_t registration1, uint32_t registration2) {
    const uint32_t connection = Allocate(512);
    const uint32_t table = Allocate(4 * 40);
    At<vdk::be_u32>(table + 4 * 23) = kSendEntry.kAddress;
    At<vdk::be_u32>(connection) = table;
    At<vdk::be_u32>(connection + 92) = registration1;
    At<vdk::be_u32>(connection + 96) = registration2;
    on::connection_manager::ConstructEndpointAddress(connection + 8);
    return connection;
  }
  uint32_t BegunCall(uint32_t connection) {
    const uint32_t call = blocks_.Block(sizeof(con::CallContextRecord));
    con::ConstructCallContext(call);
    FuzzCheck(con::BeginCall(call), "a begun call");
    con::BindCallToConnection(call, connection, kServed);
    return call;
  }
  void EndCall(uint32_t call) {
    if (At<con::CallContextRecord>(call).state == kInProgress) {
      const uint32_t result = blocks_.Block(12);
      fnd::InitResultFailure(result);
      con::MarkCallFailed(call, result);
    }
    con::DestroyCallContext(call);
  }

  // The model of the message after its length header.
  uint32_t Left(uint32_t at) const {
    return at < received_.size() ? static_cast<uint32_t>(received_.size()) - at : 0;
  }
  uint32_t Little(uint32_t at, uint32_t bytes) const {
    uint32_t value = 0;
    for (uint32_t b = 0; b < bytes && at + b < received_.size(); ++b)
      value |= uint32_t{received_[at + b]} << (8 * b);
    return value;
  }
  // {is a request, id, the position after the header}; false when no header reads.
  bool Header(bool& request, uint16_t& id, uint32_t& after) const {
    const uint32_t at = start_;
    if (received_.size() < start_ || Left(at) == 0) return false;
    request = (received_[at] & 0x80) != 0;
    id = received_[at] & 0x7F;
    after = at + 1;
    if (id == 0x7F) {
      if (Left(at + 1) < 2) return false;
      id = static_cast<uint16_t>(Little(at + 1, 2));
      after = at + 3;
    }
    return true;
  }
  bool IsReplyFor(uint16_t protocol, uint32_t call_id) const {
    bool request = false;
    uint16_t id = 0;
    uint32_t at = 0;
    if (!Header(request, id, at) || request || id != protocol || Left(at) == 0) return false;
    const uint32_t status_length = received_[at] == 0 ? 5 : 1;
    return Left(at + status_length) >= 4 && Little(at + status_length, 4) == call_id;
  }
  uint32_t ExpectedReplies() const {
    bool request = false;
    uint16_t id = 0;
    uint32_t at = 0;
    if (!Header(request, id, at) || !request) return 0;
    if (id == 1) return 0;
    if (id != kServed) return 1;
    // The served endpoint answers method 1 only (its call id read first, 0 when short).
    const uint32_t method_at = at + 4;
    return Left(method_at) >= 4 && (Little(method_at, 4) & 0xFFFF) == 1 ? 1 : 0;
  }

  tavo::fuzz::HeapChecks checks_;
  uint32_t root_table_ = 0;
  uint32_t table_ = 0;
  uint32_t host_ = 0;
  uint32_t connection_a_ = 0;
  uint32_t connection_b_ = 0;
  uint32_t record_ = 0;
  uint32_t start_ = 4;
  Bytes received_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineMessageRoutingWorld>(data, size);
}
