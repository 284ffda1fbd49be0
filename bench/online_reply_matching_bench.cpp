// The reply-matching path, ratio in one run: 10,000 replies, each to a pending client call sent on
// one connection for protocol 18, read from one received message: the status, the call found in
// the framework root's pending-call table by id, connection and protocol, the reply number and two
// u32 return values stored through the call's two registered out-parameters, and the call ended
// Succeeded (its pending entry removed, under the master lock); against the same path on
// native-endian host records (an unordered map of ids to calls checked for connection and
// protocol, little-endian bytes read into the calls' host outputs, the map changed under a mutex,
// with a second host thread alive so that the mutex pays for its atomic operations).
// - ReplyMatchingVsHostMap: 10,000 replies per pass on each side; the calls are begun again and
//   the replies rebuilt between passes, outside the timing.
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "online/foundation/objects/call_message_records.h"
#include "online_root_bench.h"
#include "online/call_handlers/calls/call_state_operations.h"
#include "online/client_proxies/calls/call_framing.h"
#include "online/client_proxies/calls/client_call.h"
#include "online/client_proxies/calls/client_call_sending.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/results/framework_result.h"
#include "online/remote_calls/singleton_access.h"
#include "online/serialisation/messages/call_message.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/calls/pending_calls.h"

namespace {

namespace on = tavo::online;
namespace cp = tavo::online::client_proxies;

constexpr uint32_t kCalls = 10000;
constexpr uint32_t kConnection = 0x82F00000;  // compared, never called
constexpr uint32_t kProtocol = 18;
constexpr uint32_t kMethod = 5;

using Bytes = std::vector<uint8_t>;

void PutLe32(Bytes& bytes, uint32_t value) {
  for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(value >> (8 * b)));
}
uint32_t GetLe32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}
// One successful reply: status 1, the call id, the reply number, two values.
void PutReply(Bytes& bytes, uint32_t id, uint32_t n) {
  bytes.push_back(1);
  PutLe32(bytes, id);
  PutLe32(bytes, cp::ReplyNumber(kMethod));
  PutLe32(bytes, n);
  PutLe32(bytes, n ^ 0x5A5A5A5Au);
}

struct HostCall {
  uint32_t state = 0;
  uint32_t id = 0;
  uint32_t connection = 0;
  uint32_t protocol = 0;
  uint32_t* outs[2] = {};
};

struct HostTable {
  std::mutex lock;
  std::unordered_map<uint32_t, HostCall*> pending;
  uint32_t next_id = 1;

  void Begin(HostCall& call, uint32_t* outs) {
    const std::lock_guard<std::mutex> hold(lock);
    call.state = 1;
    call.id = next_id++;
    call.connection = kConnection;
    call.protocol = kProtocol;
    call.outs[0] = outs;
    call.outs[1] = outs + 1;
    pending.emplace(call.id, &call);
  }
  // The reply path: status, lookup by id, connection and protocol, the values, completion.
  size_t Match(const uint8_t* bytes, uint32_t connection, uint32_t protocol) {
    const bool success = bytes[0] == 1;
    const uint32_t id = GetLe32(bytes + 1);
    const std::lock_guard<std::mutex> hold(lock);
    const auto found = pending.find(id);
    if (found == pending.end() || found->second->connection != connection ||
        found->second->protocol != protocol) {
      return 5;
    }
    HostCall* call = found->second;
    if (!success) return 5;
    benchmark::DoNotOptimize(GetLe32(bytes + 5));  // the reply number
    *call->outs[0] = GetLe32(bytes + 9);
    *call->outs[1] = GetLe32(bytes + 13);
    pending.erase(found);
    call->state = 2;
    return 17;
  }
};

void ReplyMatchingVsHostMap(benchmark::State& state) {
  tavo::bench::OnlineRootBench framework;
  if (const char* reason = framework.SkipReason()) return state.SkipWithError(reason);
  const uint32_t table = on::remote_calls::GetPendingCallTable();
  const uint32_t outputs = on::core_runtime::FrameworkAllocate(
      8 * kCalls, on::core_runtime::AllocationCategory::kObject);
  const uint32_t message = on::core_runtime::FrameworkAllocate(
      sizeof(on::foundation::CallMessageView), on::core_runtime::AllocationCategory::kObject);
  const uint32_t result = on::core_runtime::FrameworkAllocate(
      sizeof(on::foundation::FrameworkResult), on::core_runtime::AllocationCategory::kObject);
  on::serialisation::CallMessageInit(message);
  std::vector<uint32_t> calls(kCalls);
  for (uint32_t& call : calls) {
    call = on::core_runtime::FrameworkAllocate(96, on::core_runtime::AllocationCategory::kObject);
    cp::ConstructClientCall(call, 0);
  }
  // Every call begun, given its two out-parameters and bound to the connection; the replies to
  // them, in call order, as the one received message.
  auto begin_guest = [&] {
    Bytes replies;
    replies.reserve(17 * kCalls);
    for (uint32_t i = 0; i < kCalls; ++i) {
      const uint32_t call = calls[i];
      on::connections::BeginCall(call);
      cp::AddOutParameter(call, outputs + 8 * i);
      cp::AddOutParameter(call, outputs + 8 * i + 4);
      const uint32_t id = on::call_handlers::GetCallId(call);
      on::serialisation::BindPendingCall(table, id, kConnection, kProtocol);
      PutReply(replies, id, i);
    }
    on::serialisation::CallMessageReset(message);
    on::serialisation::StreamWriteHostBytes(message, replies);
  };
  begin_guest();

  std::vector<HostCall> host_calls(kCalls);
  std::vector<uint32_t> host_outputs(2 * kCalls);
  HostTable host;
  Bytes host_replies;
  auto begin_host = [&] {
    host_replies.clear();
    for (uint32_t i = 0; i < kCalls; ++i) {
      host.Begin(host_calls[i], &host_outputs[2 * i]);
      PutReply(host_replies, host_calls[i].id, i);
    }
  };
  begin_host();

  uint64_t guest_sum = 0;
  uint64_t host_sum = 0;
  tavo::bench::TimePair(
      state, kCalls,
      [&] {
        size_t at = 0;
        for (uint32_t i = 0; i < kCalls; ++i) at += host.Match(&host_replies[at], kConnection, kProtocol);
        for (const uint32_t value : host_outputs) host_sum += value;
      },
      [&] {
        for (uint32_t i = 0; i < kCalls; ++i) {
          cp::ReadReplyStatus(message, result);
          const uint32_t call = cp::FindPendingCallFromStream(message, kConnection, kProtocol);
          if (call == 0 || !on::foundation::ResultSucceeded(result)) continue;
          benchmark::DoNotOptimize(cp::ReadMethodId(message));
          for (uint32_t value = 0; value < 2; ++value) {
            on::serialisation::StreamRead(message, cp::GetOutParameterPointer(call, value), 4, 1);
          }
          on::call_handlers::MarkCallSucceededDefault(call);
        }
        for (uint32_t i = 0; i < 2 * kCalls; ++i) guest_sum += tavo::bench::Get(outputs + 4 * i);
      },
      "host_map_ns", "reply_matching_ns", [&] { begin_host(); }, [&] { begin_guest(); });
  if (guest_sum != host_sum) state.SkipWithError("the guest and host replies filled different values");
}
BENCHMARK(ReplyMatchingVsHostMap)->Iterations(20);

}  // namespace
