// A reliable 1 KB message round trip between two connection managers on loopback UDP sockets,
// ratio in one run: A sends the message on its connection, B's connection user answers with the
// same message when its last fragment arrives, A's user sees the answer's last fragment; both
// managers pumped (update pass, receive pass, dispatch) between waits on their sockets. Against a
// bare UDP request and answer of 1 KB between two host sockets on 127.0.0.1.
// - TransportRoundTripVsBareUdp: one pass is one round trip on each side; ratio = transport /
//   bare UDP. The stream type's settings are the defaults: every packet has a datagram of its own.
// - TransportRoundTripPackedVsBareUdp: the same with the stream type packing its packets, so the
//   acknowledgements of one pump share a datagram.
// - TransportRoundTripThreadedVsBareUdp/<wake>: each manager driven by its own network thread
//   (wait time-out 20 ms, the default); the bench's thread sends and blocks until A's thread has
//   seen the answer. Argument 0: without the wake event (the send waits for A's next time-out),
//   1: with it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "guest_pair_bench.h"
#include "online/connection_manager/connection/connection_connect.h"
#include "online/connection_manager/connection/connection_data_send.h"
#include "online/connection_manager/manager/connection_manager.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/streams/stream_connection_lookup.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/threads/framework_threads.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
using tavo::bench::Get;
using tavo::bench::Put;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kMessageBytes = 1024;
// Manager: its socket wait set +1572; stream: its connection table's first entry +36; packet:
// its fragment byte +32 (0: the last fragment of a message).
constexpr uint32_t kManagerSize = 2344, kWaitSet = 1572, kStreamSize = 112, kStreamTable = 36,
                   kPacketFragment = 32;
// A stream type's settings entry: its packing byte +24 (its packets may share a datagram).
constexpr uint32_t kPacking = 24;

// The two connection users: the connection's own class with its data delivery (slot 34) the
// bench's: B answers each message, A counts the answers.
uint32_t g_message = 0;      // the pooled buffer sent both ways
uint32_t g_answered = 0;     // A's answers seen (under g_mutex: A's thread counts them)
uint32_t g_echoed = 0;       // B's answers sent
uint32_t g_b_connection = 0;
std::mutex g_mutex;
std::condition_variable g_answer;

constexpr uint32_t kEchoAddress = MethodRun(50, MethodGroup::kTransport).Address(50);
constexpr uint32_t kCountAddress = MethodRun(50, MethodGroup::kTransport).Address(51);
inline constexpr vdk::guest::Entry<kEchoAddress, void(uint32_t, uint32_t, uint64_t)> kEchoEntry;
inline constexpr vdk::guest::Entry<kCountAddress, void(uint32_t, uint32_t, uint64_t)> kCountEntry;

uint32_t g_result = 0;       // a FrameworkResult block of the bench's thread
uint32_t g_echo_result = 0;  // and one of the echo

void Echo(uint32_t connection, uint32_t packet, uint64_t) {
  if (vdk::guest::At<uint8_t>(packet + kPacketFragment) != 0) return;
  ++g_echoed;
  cm::SendConnectionData(g_echo_result, connection, g_message, cm::kSendReliable);
}
VDK_GUEST_FUNCTION(kEchoEntry, Echo);
void Count(uint32_t, uint32_t packet, uint64_t) {
  if (vdk::guest::At<uint8_t>(packet + kPacketFragment) != 0) return;
  {
    const std::lock_guard lock(g_mutex);
    ++g_answered;
  }
  g_answer.notify_all();
}
uint32_t Answered() {
  const std::lock_guard lock(g_mutex);
  return g_answered;
}
VDK_GUEST_FUNCTION(kCountEntry, Count);

template <uint32_t kDeliver>
constexpr auto UserSlots() {
  std::array<uint32_t, cm::kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot)
    slots[slot] = cm::kConnectionMethods.Address(slot);
  slots[cm::kDeliverTransportDataSlot] = kDeliver;
  return slots;
}
constexpr auto kEchoSlots = UserSlots<kEchoAddress>();
constexpr auto kCountSlots = UserSlots<kCountAddress>();
constinit const tavo::online::foundation::FrameworkClass kEchoUser{"BenchEchoUser", kEchoSlots};
constinit const tavo::online::foundation::FrameworkClass kCountUser{"BenchCountUser", kCountSlots};

struct End {
  uint32_t manager;
  uint16_t port;
  uint32_t stream;
};

uint32_t Block(uint32_t size) {
  const uint32_t block = cr::FrameworkAllocate(size, cr::AllocationCategory::kObject);
  for (uint32_t i = 0; i < size; ++i)
    vdk::guest::At<uint8_t>(block + i) = 0;
  return block;
}

End OpenEnd(uint32_t scratch) {
  End end{};
  end.manager = Block(kManagerSize);
  cm::ConstructConnectionManager(end.manager);
  cm::AcquireTransportPort(end.manager, 0, scratch, 0, end.manager);
  end.port = vdk::guest::At<vdk::be_u16>(scratch);
  end.stream = Block(kStreamSize);
  cm::ConstructTransportStream(end.stream, end.manager, 2, 0, 0);
  cm::BindStreamPort(end.stream, 2, 0);
  return end;
}

// Pumps both managers until `done` holds or 10 s pass; false on the time-out. Between rounds
// the loop blocks on the sockets of the manager whose datagrams are due (`waiting`: B until it
// has answered, then A), as each side's own network thread would, so neither side's arrival
// waits out a time-out spent on the other's sockets.
template <typename Waiting, typename Done>
bool Drive(const End& a, const End& b, Waiting waiting, Done done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    cm::PumpTransportOnce(a.manager);
    cm::PumpTransportOnce(b.manager);
    if (done()) break;
    cr::WaitForSocketOperations(waiting().manager + kWaitSet, 1);
  }
  return true;
}

// --- The host side -----------------------------------------------------------------------------

struct HostPair {
  int a = -1, b = -1;
  sockaddr_in to_b{}, to_a{};
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kMessageBytes, 0x5A);
  std::vector<uint8_t> in = std::vector<uint8_t>(2048);

  static int Bound(sockaddr_in& out) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at);
    socklen_t length = sizeof out;
    getsockname(s, reinterpret_cast<sockaddr*>(&out), &length);
    return s;
  }
  HostPair() {
    a = Bound(to_a);
    b = Bound(to_b);
  }
  ~HostPair() {
    close(a);
    close(b);
  }
  void RoundTrip() {
    sendto(a, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to_b), sizeof to_b);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(b, in.data(), in.size(), 0, reinterpret_cast<sockaddr*>(&from),
                               &length);
    sendto(b, in.data(), static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from), length);
    (void)recv(a, in.data(), in.size(), 0);
  }
};

// Starts the manager's network thread.
void StartThread(const End& end) {
  cm::StartNetworkThread(end.manager);
}
// Stops and joins the manager's network thread (10 s at most); false when it did not end.
bool StopThread(const End& end) {
  const uint32_t thread = vdk::guest::At<cm::ConnectionManager>(end.manager).thread;
  if (thread == 0) return true;
  cm::RequestManagerStop(end.manager);
  if (!tavo::online::shared_objects::JoinThread(thread, 10000)) return false;
  tavo::online::shared_objects::MethodThreadDeletingDestroy(thread, 1);
  vdk::guest::At<cm::ConnectionManager>(end.manager).thread = 0;
  cm::CloseNetworkThreadWakeEvent(end.manager);
  return true;
}

enum class Drivers { kPumped, kThreads, kThreadsWoken };

void RoundTrip(benchmark::State& state, bool packed, Drivers drivers = Drivers::kPumped) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::online::foundation::ResetFrameworkState();
  vdk::net::NetworkOptions options;
  options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
  vdk::net::SetNetworkOptions(options);
  vdk::net::NetDll_WSAStartup(1, 0x0202, 0);
  vdk::net::NetDll_XNetStartup(1, 0);
  const uint32_t scratch = Block(0x400);
  g_result = scratch + 0x100;
  g_echo_result = scratch + 0x140;
  End a = OpenEnd(scratch);
  End b = OpenEnd(scratch);
  if (packed)
    vdk::guest::At<uint8_t>(tavo::online::serialisation::GetPacketKindSettings(2) + kPacking) = 1;
  // A connects to B's stream 2.
  const std::string text = "udp://address=127.0.0.1;port=" + std::to_string(b.port) + ";stream=2";
  for (size_t i = 0; i <= text.size(); ++i)
    vdk::guest::At<char>(scratch + 0x200 + i) = i < text.size() ? text[i] : '\0';
  const uint32_t address = Block(0x80);
  cm::ConstructEndpointAddressFromText(address, scratch + 0x200);
  const uint32_t c = cm::OpenConnection(a.stream, address, a.port);
  // The connect's completion: a call context the handshake's end completes.
  const uint32_t completion = tavo::online::connections::ConstructCallContext(scratch + 0x180);
  cm::ConnectTransportConnection(g_result, c, 0, 0, completion, 0, 5000);
  const bool connected = Drive(a, b, [&]() -> const End& { return a; }, [&] {
    return Get(c + 136) == 2 && cm::CountStreamConnections(b.stream) == 1 &&
           Get(Get(Get(b.stream + kStreamTable)) + 136) == 2;
  });
  if (!connected) {
    state.SkipWithError("the managers did not connect");
    return;
  }
  g_b_connection = Get(Get(b.stream + kStreamTable));
  Put(c, kCountUser.Table());
  Put(g_b_connection, kEchoUser.Table());
  g_message = tavo::online::shared_objects::PooledBufferObjectAlloc();
  tavo::online::shared_objects::PooledBufferCreate(g_message, kMessageBytes);
  for (uint32_t i = 0; i < kMessageBytes; ++i)
    vdk::guest::At<uint8_t>(scratch + 0x300 + (i & 0xFF)) = static_cast<uint8_t>(i);
  for (uint32_t i = 0; i < kMessageBytes; i += 256)
    tavo::online::shared_objects::PooledBufferWrite(g_message, scratch + 0x300, 256,
                                                    tavo::online::shared_objects::kPooledBufferAppend);
  HostPair host;
  bool failed = false;
  const bool threads = drivers != Drivers::kPumped;
  if (threads) {
    cm::SetNetworkThreadWakeEvent(drivers == Drivers::kThreadsWoken);
    cm::AcquireFrameworkRoot();
    StartThread(a);
    StartThread(b);
  }
  tavo::bench::TimePair(
      state, 1.0,
      [&] { host.RoundTrip(); },
      [&] {
        const uint32_t before = Answered();
        const uint32_t echoed = g_echoed;
        cm::SendConnectionData(g_result, c, g_message, cm::kSendReliable);
        if (threads) {
          std::unique_lock lock(g_mutex);
          failed = failed || !g_answer.wait_for(lock, std::chrono::seconds(10),
                                                [&] { return g_answered != before; });
        } else if (!Drive(
                       a, b, [&]() -> const End& { return g_echoed == echoed ? b : a; },
                       [&] { return g_answered != before; })) {
          failed = true;
        }
      },
      "bare_udp_ns", "transport_ns");
  if (threads && !(StopThread(a) && StopThread(b))) failed = true;
  if (failed) state.SkipWithError("a round trip timed out");
  tavo::online::foundation::RefCountedReleaseCall(g_message);
  cm::DeleteTransportStream(a.stream, 1);
  cm::DeleteTransportStream(b.stream, 1);
  cm::FrameworkShutdown(a.manager);
  cm::FrameworkShutdown(b.manager);
  cm::DestroyEndpointAddress(address);
  tavo::online::connections::DestroyCallContext(completion);
  vdk::net::NetDll_XNetCleanup(1);
  vdk::net::NetDll_WSACleanup(1);
  vdk::net::SetNetworkOptions(std::nullopt);
  tavo::online::foundation::ResetFrameworkState();
}
void TransportRoundTripVsBareUdp(benchmark::State& state) {
  RoundTrip(state, false);
}
void TransportRoundTripPackedVsBareUdp(benchmark::State& state) {
  RoundTrip(state, true);
}
BENCHMARK(TransportRoundTripVsBareUdp)->Iterations(2000);
BENCHMARK(TransportRoundTripPackedVsBareUdp)->Iterations(2000);
void TransportRoundTripThreadedVsBareUdp(benchmark::State& state) {
  RoundTrip(state, false, state.range(0) != 0 ? Drivers::kThreadsWoken : Drivers::kThreads);
}
BENCHMARK(TransportRoundTripThreadedVsBareUdp)->Arg(0)->Arg(1)->Iterations(200);

}  // namespace
