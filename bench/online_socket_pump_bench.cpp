// A loopback datagram round trip through the online framework's I/O pump against a bare POSIX
// socket round trip, ratios in one run.
// - Baseline: two host UDP sockets on 127.0.0.1; one sends 64 bytes, the other receives them
//   (blocking) and sends them back, the first receives them.
// - Pump: two framework sockets on the network layer, each with a receive posted in one
//   operation set; a send from the first, the pump's wait until the second's receive completes,
//   the same back. Sends that complete at once are collected (status and event reset) as the
//   update loop collects them. PumpRoundTripVsPosix runs the overlapped transfers and the
//   events' wait; ProviderPumpRoundTripVsPosix the platform provider (select, then transfers).
// The sockets are opened and the first receives posted before timing; enough round trips run
// that a profile of the benchmark is the round trips' and not the program's start.
#include <cstdint>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "guest_pair_bench.h"
#include "online/core_runtime/sockets/framework_socket.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/sockets_records.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace net = vdk::net;

constexpr uint32_t kPayload = 64;
constexpr int kRoundTrips = 20000;
constexpr uint32_t kLoopback = 0x7F000001;

// Guest scratch records in the image region.
constexpr uint32_t kSocketA = 0x82600000;
constexpr uint32_t kSocketB = 0x82600100;
constexpr uint32_t kSet = 0x82600200;
constexpr uint32_t kAddressA = 0x82600300;  // the sockets' addresses: where the peer sends
constexpr uint32_t kAddressB = 0x82600320;
constexpr uint32_t kFromA = 0x82600340;
constexpr uint32_t kFromB = 0x82600360;
constexpr uint32_t kBufferA = 0x82601000;
constexpr uint32_t kBufferB = 0x82602000;

class HostPair {
 public:
  HostPair() {
    for (int& fd : fds_) {
      fd = ::socket(AF_INET, SOCK_DGRAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    for (int i = 0; i < 2; ++i) {
      socklen_t length = sizeof addresses_[i];
      ::getsockname(fds_[i], reinterpret_cast<sockaddr*>(&addresses_[i]), &length);
    }
  }
  ~HostPair() {
    for (const int fd : fds_)
      ::close(fd);
  }
  bool ok() const { return fds_[0] >= 0 && fds_[1] >= 0; }

  void RoundTrip() {
    Hop(0, 1);
    Hop(1, 0);
  }

 private:
  void Hop(int from, int to) {
    ::sendto(fds_[from], buffer_, kPayload, 0, reinterpret_cast<sockaddr*>(&addresses_[to]),
             sizeof addresses_[to]);
    benchmark::DoNotOptimize(::recv(fds_[to], buffer_, sizeof buffer_, 0));
  }

  int fds_[2] = {-1, -1};
  sockaddr_in addresses_[2]{};
  char buffer_[256] = {};
};

class PumpPair {
 public:
  explicit PumpPair(bool provider) {
    if (provider) {
      provider_ = cr::CreateFrameworkSocketProvider();
      fn::SetNetworkProvider(provider_);
    }
    net::NetworkOptions options;
    options.reach = net::ReachabilityPolicy{};
    net::SetNetworkOptions(options);
    started_ = net::NetDll_WSAStartup(1, 0x0202, 0) == 0;
    cr::SocketOperationSetInit(kSet);
    ok_ = started_ && Open(kSocketA, kAddressA) && Open(kSocketB, kAddressB);
    send_ = cr::AllocateSocketOperation(kSet);
    receive_a_ = cr::AllocateSocketOperation(kSet);
    receive_b_ = cr::AllocateSocketOperation(kSet);
    ok_ = ok_ && send_ != 0 && receive_a_ != 0 && receive_b_ != 0;
    if (ok_) {
      cr::NetSocketReceiveFrom(kSocketA, kBufferA, 256, kFromA, receive_a_);
      cr::NetSocketReceiveFrom(kSocketB, kBufferB, 256, kFromB, receive_b_);
    }
  }
  ~PumpPair() {
    cr::NetSocketDestroy(kSocketA);
    cr::NetSocketDestroy(kSocketB);
    for (const uint32_t operation : {send_, receive_a_, receive_b_}) {
      cr::ReleaseSocketOperation(kSet, operation);
    }
    cr::SocketOperationSetDestroy(kSet);
    if (started_) net::NetDll_WSACleanup(1);
    net::SetNetworkOptions(std::nullopt);
    if (provider_ != 0) {
      fn::SetNetworkProvider(0);
      cr::DestroyFrameworkSocketProvider(provider_);
    }
  }
  bool ok() const { return ok_; }

  void RoundTrip() {
    Hop(kSocketA, kAddressB, kSocketB, kBufferB, kFromB, receive_b_);
    Hop(kSocketB, kAddressA, kSocketA, kBufferA, kFromA, receive_a_);
  }

 private:
  static bool Open(uint32_t socket, uint32_t address) {
    cr::NetSocketInit(socket, 0);
    if (cr::NetSocketOpen(socket, 1) == 0) return false;
    fn::SockAddr& block = vdk::guest::At<fn::SockAddr>(address);
    block = fn::SockAddr{};
    block.family = fn::kAddressFamilyInet;
    block.address = kLoopback;
    return fn::SocketBind(socket, address) != 0;
  }

  static fn::SocketOperation& Op(uint32_t operation) {
    return vdk::guest::At<fn::SocketOperation>(operation);
  }

  // Sends from `from` to `to_address`, pumps until the receive of `to` completes, collects it
  // and posts the next receive.
  void Hop(uint32_t from, uint32_t to_address, uint32_t to, uint32_t buffer, uint32_t source,
           uint32_t receive) {
    cr::NetSocketSendTo(from, kBufferA + 512, kPayload, to_address, send_);
    while (Op(receive).status != fn::kOperationCompleted) {
      cr::WaitForSocketOperations(kSet, 1000);
      Collect(send_);
    }
    benchmark::DoNotOptimize(cr::GetSocketOperationResult(to, receive));
    Op(receive).status = fn::kOperationIdle;
    cr::NetSocketReceiveFrom(to, buffer, 256, source, receive);
  }

  static void Collect(uint32_t operation) {
    if (Op(operation).status != fn::kOperationCompleted) return;
    Op(operation).status = fn::kOperationIdle;
    net::NetDll_WSAResetEvent(1, Op(operation).overlapped.event);
  }

  uint32_t provider_ = 0;
  bool started_ = false;
  bool ok_ = false;
  uint32_t send_ = 0;
  uint32_t receive_a_ = 0;
  uint32_t receive_b_ = 0;
};

void RoundTripsAgainstPosix(benchmark::State& state, bool provider) {
  tavo::bench::GuestBenchEnvironment env(64);
  fn::ResetFrameworkState();
  {
    HostPair host;
    PumpPair pump(provider);
    if (!host.ok() || !pump.ok()) {
      state.SkipWithError("loopback sockets could not be opened");
    } else {
      tavo::bench::TimePair(
          state, 1.0, [&] { host.RoundTrip(); }, [&] { pump.RoundTrip(); }, "posix_ns", "pump_ns");
    }
  }
  fn::ResetFrameworkState();
}

void PumpRoundTripVsPosix(benchmark::State& state) {
  RoundTripsAgainstPosix(state, false);
}
BENCHMARK(PumpRoundTripVsPosix)->Iterations(kRoundTrips);

void ProviderPumpRoundTripVsPosix(benchmark::State& state) {
  RoundTripsAgainstPosix(state, true);
}
BENCHMARK(ProviderPumpRoundTripVsPosix)->Iterations(kRoundTrips);

}  // namespace
