// The thirty-method service's serving side on a peer's request bodies: the input is the body
// after the call id (the method word and the parameters), routed as a request of the service's
// protocol to a request endpoint, which finds the service object in the protocol registry
// (HandleIncomingRequest), dispatches (CallDispatcher) and runs the method's handler on an
// implementation whose operations read every argument and fill every out-value. Checked after
// each run: a method number 1 to 30 is answered once, either served (status 1, the call id, the
// reply word 0x8000 | n, the operation called once) or refused (status 0, 0x80010001, the call
// id, nothing more, the operation not called); any other number is answered with silence and
// calls nothing; the incoming-call stack is empty again; every block of the run, every object the
// holder factory made included, is freed; the heap's red zones are whole.
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>

#include "fuzz_heap_checks.h"
#include "fuzz_run_blocks.h"
#include "fuzz_target.h"
#include "game/online_service30_test_values.h"
#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/client_proxies/hosts/incoming_call_scope.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_base.h"
#include "online/client_proxies/hosts/protocol_traffic.h"
#include "online/client_proxies/hosts/request_serving.h"
#include "online/collections/container_trees.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/results/framework_result.h"
#include "online/online_methods.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_request_records.h"
#include "online/remote_calls/request_endpoint.h"
#include "online/remote_calls/service30_dispatcher.h"
#include "online/remote_calls/service30_method_table.h"
#include "online/remote_calls/service30_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "online_fuzz_support.h"
#include "online_fuzz_world.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
namespace fnd = tavo::online::foundation;
namespace core = tavo::online::core_runtime;
namespace rc = tavo::online::remote_calls;
using vdk::guest::At;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kProtocol = 40;
constexpr uint32_t kCallId = 0x01020304;
constexpr size_t kLargestBody = 8192;

uint32_t g_called = 0;
uint32_t g_calls = 0;
uint32_t g_sends = 0;
Bytes g_reply;
uint32_t g_objects = 0;

// The out-value each form gets (numbers from the method, a few texts and objects).
s30::Value OutValue(s30::Form form, uint32_t n) {
  switch (form) {
    case s30::Form::kString: return s30::Str("out");
    case s30::Form::kObject: return s30::Object(n);
    case s30::Form::kMethod7Record: return s30::Record(n, "a", 2, "", 3, 4, "c", 5, "d");
    case s30::Form::kHolderList: return s30::Objects({n, 0, 7});
    case s30::Form::kIdStringList: return s30::Entries({{n, "e"}, {2, ""}});
    case s30::Form::kU64: return s30::U64(0x0102030405060708ull * n);
    default: return {form, {n}, {}};
  }
}

template <uint32_t N>
inline constexpr vdk::guest::Entry<rc::Service30TestOperationAddress(N), vdk::guest::RawSignature>
    kOperationEntry;

// Method n's operation: every in-value read through its pointer, every out-value written; a
// result of success, a bool of true.
template <uint32_t N>
void Operation(vdk::PPCContext& ctx, uint8_t* /*base*/) {
  vdk::guest::Enter(kOperationEntry<N>, ctx);
  const rc::Service30Method& row = rc::kService30Methods[N - 1];
  std::vector<uint32_t> words;
  for (unsigned r = 3; r <= 10; ++r) words.push_back(ctx.Gpr(r).u32);
  size_t next = row.returns == rc::ReturnForm::kResult ? 2 : 1;
  for (uint32_t i = 0; i < row.in_count; ++i) s30::detail::ReadValue(row.in[i], words[next++]);
  for (uint32_t i = 0; i < row.out_count; ++i) {
    FuzzCheck(s30::detail::WriteValue(row.out[i], words[next++], OutValue(row.out[i], N)),
              "an out-value written");
  }
  g_called = N;
  ++g_calls;
  if (row.returns == rc::ReturnForm::kResult) fnd::StoreResult(words[0], 0x00010001);
  if (row.returns == rc::ReturnForm::kBool) ctx.r3.u64 = 1;
}

#define TAVO_FUZZ_OPERATION(n) VDK_GUEST_FUNCTION(kOperationEntry<n>, Operation<n>);
TAVO_FUZZ_OPERATION(1)
TAVO_FUZZ_OPERATION(2)
TAVO_FUZZ_OPERATION(3)
TAVO_FUZZ_OPERATION(4)
TAVO_FUZZ_OPERATION(5)
TAVO_FUZZ_OPERATION(6)
TAVO_FUZZ_OPERATION(7)
TAVO_FUZZ_OPERATION(8)
TAVO_FUZZ_OPERATION(9)
TAVO_FUZZ_OPERATION(10)
TAVO_FUZZ_OPERATION(11)
TAVO_FUZZ_OPERATION(12)
TAVO_FUZZ_OPERATION(13)
TAVO_FUZZ_OPERATION(14)
TAVO_FUZZ_OPERATION(15)
TAVO_FUZZ_OPERATION(16)
TAVO_FUZZ_OPERATION(17)
TAVO_FUZZ_OPERATION(18)
TAVO_FUZZ_OPERATION(19)
TAVO_FUZZ_OPERATION(20)
TAVO_FUZZ_OPERATION(21)
TAVO_FUZZ_OPERATION(22)
TAVO_FUZZ_OPERATION(23)
TAVO_FUZZ_OPERATION(24)
TAVO_FUZZ_OPERATION(25)
TAVO_FUZZ_OPERATION(26)
TAVO_FUZZ_OPERATION(27)
TAVO_FUZZ_OPERATION(28)
TAVO_FUZZ_OPERATION(29)
TAVO_FUZZ_OPERATION(30)
#undef TAVO_FUZZ_OPERATION

// The holder factory: an object is its u32 tag (0: none).
inline constexpr vdk::guest::Entry<rc::kService30TestFactoryWriteAddress,
                                   void(uint32_t, uint32_t, uint32_t)>
    kFactoryWriteEntry;
inline constexpr vdk::guest::Entry<rc::kService30TestFactoryReadAddress,
                                   void(uint32_t, uint32_t, uint32_t)>
    kFactoryReadEntry;
void FactoryWrite(uint32_t /*factory*/, uint32_t message, uint32_t object) {
  vdk::guest::StackLocal<vdk::be_u32> tag;
  *tag = s30::detail::TagOf(object);
  on::serialisation::StreamWrite(message, tag.address(), 4, 1);
}
void FactoryRead(uint32_t /*factory*/, uint32_t message, uint32_t out) {
  At<vdk::be_u32>(out) = 0;
  vdk::guest::StackLocal<vdk::be_u32> tag;
  if (!on::serialisation::StreamRead(message, tag.address(), 4, 1) || *tag == 0) return;
  At<vdk::be_u32>(out) = s30::detail::MakeObject(*tag);
  ++g_objects;
}
VDK_GUEST_FUNCTION(kFactoryWriteEntry, FactoryWrite);
VDK_GUEST_FUNCTION(kFactoryReadEntry, FactoryRead);

// The connection's send (slot 23): the reply kept. (An entry the host run leaves to tests.)
inline constexpr vdk::guest::Entry<on::MethodRun(52, on::MethodGroup::kTransport).Address(59),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t)>
    kSendEntry;
void RecordSend(uint32_t out, uint32_t /*connection*/, uint32_t buffer, uint32_t /*options*/) {
  ++g_sends;
  const uint32_t data = At<fnd::PooledBufferView>(buffer).data;
  const uint32_t size = At<fnd::PooledBufferView>(buffer).size;
  g_reply.assign(size, 0);
  for (uint32_t i = 0; i < size; ++i) g_reply[i] = At<uint8_t>(data + i);
  fnd::StoreResult(out, 0x00010001);
}
VDK_GUEST_FUNCTION(kSendEntry, RecordSend);

uint32_t Allocate(uint32_t size) {
  const uint32_t block = core::FrameworkAllocate(size, core::AllocationCategory::kObject);
  FuzzCheck(block != 0, "a block");
  for (uint32_t i = 0; i < size; i += 4) At<vdk::be_u32>(block + i) = 0;
  return block;
}

uint32_t Little(const Bytes& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t b = 0; b < 4 && at + b < bytes.size(); ++b) value |= uint32_t{bytes[at + b]} << (8 * b);
  return value;
}

class OnlineService30RequestsWorld : public tavo::fuzz::OnlineFuzzWorld {
 public:
  OnlineService30RequestsWorld() {
    tavo::fuzz::PlantFrameworkRoot(&Allocate);
    registry_ = rc::AcquireProtocolRegistry();
    FuzzCheck(registry_ != 0, "a protocol registry");
    endpoint_ = Allocate(sizeof(rc::RequestEndpointRecord));
    rc::ConstructRequestEndpoint(endpoint_, 0);

    // The holder factory and the service object (the default class, its operations replaced).
    const uint32_t factory = Allocate(16);
    At<vdk::be_u32>(factory) = factory + 4;
    At<vdk::be_u32>(factory + 8) = kFactoryWriteEntry.kAddress;
    At<vdk::be_u32>(factory + 12) = kFactoryReadEntry.kAddress;
    const uint32_t cell = on::protocol_types::InstallDefaultHolderFactory();
    FuzzCheck(cell != 0, "the factory's cell");
    At<vdk::be_u32>(cell) = factory;
    const uint32_t table = Allocate(4 * rc::kService30SlotCount);
    const uint32_t defaults = rc::Service30Table();
    for (uint32_t slot = 0; slot < rc::kService30SlotCount; ++slot)
      At<vdk::be_u32>(table + 4 * slot) = At<vdk::be_u32>(defaults + 4 * slot).get();
    for (uint32_t n = 1; n <= rc::kService30MethodCount; ++n)
      At<vdk::be_u32>(table + 4 * rc::Service30OperationSlot(n)) = rc::Service30TestOperationAddress(n);
    const uint32_t service = Allocate(rc::kService30ObjectSize);
    cp::ConstructPeerProtocolClient(service, cp::kEndpointDefaultFlags);
    At<vdk::be_u32>(service) = table;
    cp::SetProtocolId(service, kProtocol);
    FuzzCheck(rc::RegisterServerProtocol(registry_, kProtocol, service), "the service registered");

    connection_ = Allocate(512);
    const uint32_t connection_table = Allocate(4 * 40);
    At<vdk::be_u32>(connection_table + 4 * 23) = kSendEntry.kAddress;
    At<vdk::be_u32>(connection_) = connection_table;
    At<vdk::be_u32>(connection_ + 92) = 0x11;
    At<vdk::be_u32>(connection_ + 96) = 0x12;
    on::connection_manager::ConstructEndpointAddress(connection_ + 8);
    record_ = Allocate(sizeof(cp::IncomingCallRecord));
    cp::ConstructIncomingCallRecord(record_);
    // Every method once with zero bytes for its parameters (numbers 0, strings and lists of
    // count 0, no objects: each reads whole), so the classes its values use are made; and the
    // unknown methods 0 and 31.
    WarmUp([&] {
      for (uint8_t n = 0; n <= rc::kService30MethodCount + 1; ++n) {
        uint8_t body[4 + 64] = {n};
        Run(body, sizeof(body));
      }
    });
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    const size_t count = size < kLargestBody ? size : kLargestBody;
    const Bytes body(data, data + count);
    Bytes message = {0, 0, 0, 0, static_cast<uint8_t>(0x80 | kProtocol), kCallId & 0xFF,
                     (kCallId >> 8) & 0xFF, (kCallId >> 16) & 0xFF, kCallId >> 24};
    message.insert(message.end(), body.begin(), body.end());
    const uint32_t payload = static_cast<uint32_t>(message.size() - 4);
    for (uint32_t b = 0; b < 4; ++b) message[b] = static_cast<uint8_t>(payload >> (8 * b));
    g_called = 0;
    g_calls = 0;
    g_sends = 0;
    g_reply.clear();
    const uint32_t buffer = tavo::fuzz::PooledBufferOf(blocks_, message.data(), message.size());
    cp::RouteReceivedMessage(endpoint_, record_, connection_, buffer);
    fnd::RefCountedReleaseCall(buffer);

    const uint32_t n = body.size() >= 4 ? Little(body, 0) & 0xFFFF : 0;
    if (n >= 1 && n <= rc::kService30MethodCount) {
      FuzzCheck(g_sends == 1, "a method is answered once");
      FuzzCheck(g_reply.size() >= 14, "a whole reply");
      FuzzCheck(Little(g_reply, 0) == g_reply.size() - 4, "its length header");
      FuzzCheck(g_reply[4] == kProtocol, "the reply header");
      if (g_reply[5] == 1) {
        FuzzCheck(g_calls == 1 && g_called == n, "a served request called its operation once");
        FuzzCheck(Little(g_reply, 6) == kCallId, "the call id");
        FuzzCheck(g_reply.size() >= 14 && Little(g_reply, 10) == (0x8000u | n), "the reply word");
      } else {
        FuzzCheck(g_calls == 0, "a refused request called nothing");
        FuzzCheck(g_reply.size() == 14 && g_reply[5] == 0 && Little(g_reply, 6) == 0x80010001 &&
                      Little(g_reply, 10) == kCallId,
                  "a refusal is status 0, the default failure and the call id");
      }
    } else {
      FuzzCheck(g_sends == 0 && g_calls == 0, "an unknown method: silence, nothing called");
    }
    FuzzCheck(cp::HostCurrentIncomingCall(endpoint_) == 0, "the incoming-call stack left");
    // The traffic map starts empty for each run.
    const uint32_t traffic = endpoint_ + offsetof(cp::FrameworkProtocolHostRecord, traffic);
    cp::DestroyTrafficMap(traffic);
    on::collections::ContainerTreeInit(traffic);
    blocks_.End(!warming_);
    if (!warming_) checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  tavo::fuzz::HeapChecks checks_;
  uint32_t registry_ = 0;
  uint32_t endpoint_ = 0;
  uint32_t connection_ = 0;
  uint32_t record_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<OnlineService30RequestsWorld>(data, size);
}
