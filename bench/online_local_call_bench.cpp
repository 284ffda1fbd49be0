// A client call by local delivery, ratio in one run: a proxy's call wrapper builds a request of
// method 7 with eight mixed arguments (six u32, a bool byte, a string), the framework's protocol
// host serves it on the serving endpoint of the same process (its dispatcher reads the arguments
// and writes four results: three u32 and a string), and the proxy's reply reader reads the results
// into the call's four out-parameters before the call ends Succeeded; against the same encoding on
// native-endian host buffers (host_call_messages.h: a byte vector made for each message as the
// guest makes a pooled message: the request, the served body and the reply it is appended to;
// the serving handler found in a map by protocol id, the pending call in a hash map under a mutex,
// with a second host thread alive so that the mutex pays for its atomic operations).
// - LocalCallVsHostBuffers: 2,000 calls per pass on each side.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "host_call_messages.h"
#include "online_root_bench.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/call_observer_hook.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr uint32_t kCalls = 2000;
constexpr uint16_t kProtocol = 300;
constexpr uint32_t kMethod = 7;
constexpr char kName[] = "player one";

// The serving endpoint's dispatcher and the proxy's reply reader: the last entries of the run.
inline constexpr vdk::guest::Entry<cp::kCallObserverMethods.Address(62),
                                   void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>
    kBenchDispatchEntry;
inline constexpr vdk::guest::Entry<cp::kCallObserverMethods.Address(63), cp::ProxyReplyReaderSignature>
    kBenchReplyReaderEntry;

// Method 7: (a..f u32, flag bool, name string) -> (a + b + c, d ^ e, f | flag, name).
void BenchDispatch(uint32_t, uint32_t request, uint32_t reply, uint32_t written, uint32_t) {
  if ((cp::ReadMethodId(request) & 0xFFFF) != kMethod) return;
  uint32_t v[6];
  for (uint32_t& value : v) value = cp::ReadMethodId(request);
  vdk::guest::StackLocal<vdk::be_u8> flag;
  on::serialisation::StreamRead(request, flag.address(), 1, 1);
  vdk::guest::StackLocal<on::strings::FrameworkString> name;
  name->chars = 0;
  on::protocol_types::ReadStringField(request, name.address());
  cp::BeginMessage(reply, cp::ReplyNumber(kMethod));
  cp::BeginMessage(reply, v[0] + v[1] + v[2]);
  cp::BeginMessage(reply, v[3] ^ v[4]);
  cp::BeginMessage(reply, v[5] | *flag);
  on::protocol_types::WriteStringField(reply, name.address());
  on::strings::StringDestroy(name.address());
  vdk::guest::At<uint8_t>(written) = 1;
}
VDK_GUEST_FUNCTION(kBenchDispatchEntry, BenchDispatch);

void BenchReplyReader(uint32_t, uint32_t reply, uint32_t call) {
  if (cp::ReadMethodId(reply) != cp::ReplyNumber(kMethod)) return;
  for (uint32_t i = 0; i < 3; ++i) cp::ReadU32ReplyValue(reply, call, i);
  cp::ReadStringReplyValue(reply, call, 3);
}
VDK_GUEST_FUNCTION(kBenchReplyReaderEntry, BenchReplyReader);

// --- The host side: the same bytes on host buffers ------------------------------------------

using tavo::bench::host_calls::Bytes;
using tavo::bench::host_calls::GetLe32;
using tavo::bench::host_calls::GetString;
using tavo::bench::host_calls::LocalCallPath;
using tavo::bench::host_calls::PutLe32;
using tavo::bench::host_calls::PutString;

struct HostArgs {
  uint32_t v[6];
  uint8_t flag;
  std::string name;
};
struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  uint32_t* u32_outs[3] = {};
  std::string* name_out = nullptr;

  void ReadReply(const uint8_t*& at) {
    if (GetLe32(at) != cp::ReplyNumber(kMethod)) return;
    for (uint32_t* out : u32_outs) *out = GetLe32(at);
    *name_out = GetString(at);
  }
};
void HostServe(const uint8_t*& at, Bytes& body) {
  if ((GetLe32(at) & 0xFFFF) != kMethod) return;
  uint32_t v[6];
  for (uint32_t& value : v) value = GetLe32(at);
  const uint8_t flag = *at++;
  const std::string name = GetString(at);
  PutLe32(body, cp::ReplyNumber(kMethod));
  PutLe32(body, v[0] + v[1] + v[2]);
  PutLe32(body, v[3] ^ v[4]);
  PutLe32(body, v[5] | flag);
  PutString(body, name);
}

struct HostSide {
  LocalCallPath<HostCall> path{kProtocol, &HostServe};

  void Call(HostCall& call, const HostArgs& args, uint32_t* outs, std::string* name_out) {
    for (int i = 0; i < 3; ++i) call.u32_outs[i] = outs + i;
    call.name_out = name_out;
    path.Send(call, kMethod, [&args](Bytes& request) {
      for (const uint32_t value : args.v) PutLe32(request, value);
      request.push_back(args.flag);
      PutString(request, args.name);
    });
  }
};

void LocalCallVsHostBuffers(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const auto allocate = [](uint32_t size) {
    return on::core_runtime::FrameworkAllocate(size, on::core_runtime::AllocationCategory::kObject);
  };
  // The host, its serving endpoint of protocol 300 and the proxy bound to local delivery.
  const uint32_t host = allocate(88);
  cp::ConstructFrameworkProtocolHost(host, 0);
  const uint32_t serving = allocate(68);
  cp::ConstructPeerProtocolClient(serving, 1);
  const auto slots = cp::EndpointBaseSlots(cp::kDeletePeerProtocolClientEntry.kAddress);
  const uint32_t serving_table = allocate(4 * slots.size());
  for (uint32_t slot = 0; slot < slots.size(); ++slot) Put(serving_table + 4 * slot, slots[slot]);
  Put(serving_table + 4 * cp::kEndpointDispatchSlot, kBenchDispatchEntry.kAddress);
  const uint32_t serving_class = Get(serving);
  Put(serving, serving_table);
  cp::SetProtocolId(serving, kProtocol);
  cp::AddHostEndpoint(host, serving);
  const uint32_t proxy = allocate(60);
  for (uint32_t offset = 0; offset < 60; offset += 4) Put(proxy + offset, 0);
  cp::ConstructProtocolClient(proxy, 1);
  const uint32_t proxy_table = allocate(4 * (cp::kEndpointDispatchSlot + 1));
  for (uint32_t slot = 0; slot <= cp::kEndpointDispatchSlot; ++slot)
    Put(proxy_table + 4 * slot, Get(Get(proxy) + 4 * slot));
  Put(proxy_table + 4 * cp::kEndpointDispatchSlot, kBenchReplyReaderEntry.kAddress);
  const uint32_t proxy_class = Get(proxy);
  Put(proxy, proxy_table);
  cp::SetProtocolId(proxy, kProtocol);
  cp::SetHost(proxy, host);
  cp::SetExplicitTarget(proxy, 0, 0);

  // The caller's places: the arguments (six u32, a bool byte, the name) and the four results.
  const uint32_t args = allocate(32);
  for (uint32_t i = 0; i < 6; ++i) Put(args + 4 * i, 0x1000 * (i + 1));
  vdk::guest::At<uint8_t>(args + 24) = 1;
  const uint32_t name = allocate(4);
  const uint32_t name_text = allocate(sizeof(kName));
  std::memcpy(reinterpret_cast<char*>(vdk::guest::HostOf(name_text)), kName, sizeof(kName));
  on::strings::StringFromCString(name, name_text);
  const uint32_t outs = allocate(16);
  Put(outs + 12, 0);
  const uint32_t call = allocate(96);
  cp::ConstructClientCall(call, 0);
  const std::vector<uint32_t> out_list = {outs, outs + 4, outs + 8, outs + 12};
  uint64_t guest_sum = 0;

  HostSide host_side;
  HostArgs host_args{{0x1000, 0x2000, 0x3000, 0x4000, 0x5000, 0x6000}, 1, kName};
  HostCall host_call;
  uint32_t host_outs[3] = {};
  std::string host_name;
  uint64_t host_sum = 0;

  tavo::bench::TimePair(
      state, kCalls,
      [&] {
        for (uint32_t i = 0; i < kCalls; ++i) {
          host_side.Call(host_call, host_args, host_outs, &host_name);
          host_sum += host_outs[0] + host_outs[1] + host_outs[2] + host_name.size();
        }
      },
      [&] {
        for (uint32_t i = 0; i < kCalls; ++i) {
          cp::RunCallWrapper(proxy, call, kMethod, out_list, [&](uint32_t message) {
            for (uint32_t a = 0; a < 6; ++a) cp::WriteU32Parameter(message, args + 4 * a);
            on::serialisation::StreamWrite(message, args + 24, 1, 1);
            on::protocol_types::WriteStringField(message, name);
          });
          const uint32_t text = Get(outs + 12);
          guest_sum += Get(outs) + Get(outs + 4) + Get(outs + 8) +
                       (text != 0 ? std::strlen(reinterpret_cast<const char*>(vdk::guest::HostOf(text))) : 0);
        }
      },
      "host_buffers_ns", "local_call_ns");
  // Each call's results: a + b + c, d ^ e, f | flag and the name.
  const uint64_t per_call = (0x1000 + 0x2000 + 0x3000) + (0x4000 ^ 0x5000) + (0x6000 | 1) +
                            std::strlen(kName);
  if (host_sum != per_call * kCalls * (state.iterations() + 1)) {
    state.SkipWithError("the host calls read no results");
  }
  if (Get(call + 12) != 2 || guest_sum != host_sum) {
    state.SkipWithError("the guest and host calls gave different results");
  }
  cp::DeleteClientCall(call, 0);
  on::strings::StringDestroy(outs + 12);
  on::strings::StringDestroy(name);
  Put(proxy, proxy_class);
  cp::DestroyProtocolClient(proxy);
  cp::DestroyFrameworkProtocolHost(host);
  Put(serving, serving_class);
  cp::DestroyPeerProtocolClient(serving);
}
BENCHMARK(LocalCallVsHostBuffers)->Iterations(20);

}  // namespace
