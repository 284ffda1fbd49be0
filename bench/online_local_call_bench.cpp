// A client call by local delivery, ratio in one run: a proxy's call wrapper builds a request of
// method 7 with eight mixed arguments (six u32, a bool byte, a string), the framework's protocol
// host serves it on the serving endpoint of the same process (its dispatcher reads the arguments
// and writes four results: three u32 and a string), and the proxy's reply reader reads the results
// into the call's four out-parameters before the call ends Succeeded; against the same encoding on
// native-endian host buffers (a byte vector made for each message as the guest makes a pooled
// message: the request, the served body and the reply it is appended to; the serving handler
// found in a map by protocol id, the pending call in a hash map under a mutex, with a second host
// thread alive so that the mutex pays for its atomic operations).
// - LocalCallVsHostBuffers: 2,000 calls per pass on each side.
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "online_root_bench.h"
#include "online/client_proxies/call_framing.h"
#include "online/client_proxies/call_observer_hook.h"
#include "online/client_proxies/call_values.h"
#include "online/client_proxies/client_call.h"
#include "online/client_proxies/client_call_sending.h"
#include "online/client_proxies/endpoint_methods.h"
#include "online/client_proxies/protocol_endpoints.h"
#include "online/client_proxies/protocol_host_tables.h"
#include "online/connection_manager/framework_root.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/string_fields.h"
#include "online/serialisation/message_stream.h"
#include "online/shared_objects/shared_objects_buffer_records.h"
#include "online/strings/framework_string.h"
#include "online/strings/strings_text_records.h"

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

using Bytes = std::vector<uint8_t>;
void PutLe32(Bytes& bytes, uint32_t value) {
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
uint32_t GetLe32(const uint8_t*& at) {
  const uint32_t value = uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 |
                         uint32_t{at[3]} << 24;
  at += 4;
  return value;
}
void PutString(Bytes& bytes, const std::string& text) {
  bytes.push_back(static_cast<uint8_t>(text.size()));
  bytes.push_back(static_cast<uint8_t>(text.size() >> 8));
  bytes.insert(bytes.end(), text.begin(), text.end());
}
std::string GetString(const uint8_t*& at) {
  const size_t count = size_t{at[0]} | size_t{at[1]} << 8;
  std::string text(reinterpret_cast<const char*>(at + 2), count);
  at += 2 + count;
  return text;
}
void PutHeader(Bytes& bytes, uint16_t id, bool request) {
  if (id < 127) {
    bytes.push_back(static_cast<uint8_t>((request ? 0x80 : 0) | id));
    return;
  }
  bytes.push_back(request ? 0xFF : 0x7F);
  bytes.push_back(static_cast<uint8_t>(id));
  bytes.push_back(static_cast<uint8_t>(id >> 8));
}
uint16_t GetHeader(const uint8_t*& at) {
  const uint8_t first = *at++;
  if ((first & 0x7F) != 0x7F) return first & 0x7F;
  const uint16_t id = static_cast<uint16_t>(at[0] | at[1] << 8);
  at += 2;
  return id;
}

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
};
using HostHandler = void (*)(const uint8_t*& request, Bytes& body);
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

// Each message in a buffer of its own, made for it and dropped after it, as the guest's pooled
// messages (a request, the served body, the reply the body is appended to).
Bytes NewMessage() {
  Bytes bytes;
  bytes.reserve(on::shared_objects::kLargestPooledStorage);
  return bytes;
}

struct HostSide {
  std::mutex lock;
  std::unordered_map<uint32_t, HostCall*> pending;
  std::map<uint16_t, HostHandler> serving{{kProtocol, &HostServe}};
  uint32_t next_id = 1;

  void Call(HostCall& call, const HostArgs& args, uint32_t* outs, std::string* name_out) {
    const std::lock_guard<std::mutex> hold(lock);
    Bytes request = NewMessage();
    PutLe32(request, 0);
    PutHeader(request, kProtocol, true);
    call.state = 1;
    call.id = next_id++;
    pending.emplace(call.id, &call);
    PutLe32(request, call.id);
    PutLe32(request, kMethod);
    for (const uint32_t value : args.v) PutLe32(request, value);
    request.push_back(args.flag);
    PutString(request, args.name);
    for (int i = 0; i < 3; ++i) call.u32_outs[i] = outs + i;
    call.name_out = name_out;
    const uint32_t length = static_cast<uint32_t>(request.size() - 4);
    std::memcpy(request.data(), &length, 4);
    Deliver(request);
  }
  // Local delivery: the request read after its header, the body served, then the reply (no
  // header of its own: status, call id, the body) read back by the caller's side.
  void Deliver(const Bytes& request) {
    const uint8_t* at = request.data() + 4;
    const auto handler = serving.find(GetHeader(at));
    if (handler == serving.end()) return;
    const uint32_t id = GetLe32(at);
    Bytes body = NewMessage();
    handler->second(at, body);
    Bytes reply = NewMessage();
    PutLe32(reply, 0);
    reply.push_back(1);
    PutLe32(reply, id);
    reply.insert(reply.end(), body.begin(), body.end());
    Answer(reply);
  }
  void Answer(const Bytes& reply) {
    const uint8_t* at = reply.data() + 4;
    if (*at++ != 1) return;
    const auto found = pending.find(GetLe32(at));
    if (found == pending.end()) return;
    HostCall* call = found->second;
    if (GetLe32(at) != cp::ReplyNumber(kMethod)) return;
    for (uint32_t* out : call->u32_outs) *out = GetLe32(at);
    *call->name_out = GetString(at);
    pending.erase(found);
    call->state = 2;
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
