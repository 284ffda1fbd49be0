// NetTest: the network layer started on a fresh guest memory with checking heaps, reaching
// loopback alone; helpers open, bind and address sockets on 127.0.0.1 through the exports.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

#include "support/guest_test.h"
#include "support/loopback_network.h"

// Drives a manual clock for a wait with a time-out of `timeout_ms`: after a moment of real time it
// advances the clock to 1 ms short of the time-out, notes whether the wait has ended, then
// advances the last millisecond. The test calls Returned() when the wait ends.
class ClockDriver {
 public:
  ClockDriver(vdk::net::ManualTimeSource& clock, uint64_t timeout_ms)
      : thread_([this, &clock, timeout_ms] {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          clock.Advance(timeout_ms - 1);
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          returned_early_ = returned_.load();
          clock.Advance(1);
        }) {}
  ~ClockDriver() {
    if (thread_.joinable()) thread_.join();
  }

  // Whether the wait ended before the clock reached its time-out.
  bool Returned() {
    returned_ = true;
    thread_.join();
    return returned_early_.load();
  }

 private:
  std::atomic<bool> returned_{false};
  std::atomic<bool> returned_early_{false};
  std::thread thread_;
};

class NetTest : public GuestTest {
 protected:
  // Guest scratch records (in the committed image region).
  static constexpr uint32_t kAddressA = 0x82600000;  // 16-byte socket addresses
  static constexpr uint32_t kAddressB = 0x82600020;
  static constexpr uint32_t kLength = 0x82600040;  // a length word
  static constexpr uint32_t kWord = 0x82600044;    // an option or control word
  static constexpr uint32_t kOverlapped = 0x82600060;
  static constexpr uint32_t kBufs = 0x82600080;    // buffer descriptors
  static constexpr uint32_t kEvents = 0x826000C0;  // event handles
  static constexpr uint32_t kSetA = 0x82600100;    // socket sets (260 bytes each)
  static constexpr uint32_t kSetB = 0x82600300;
  static constexpr uint32_t kTimeVal = 0x82600500;
  static constexpr uint32_t kText = 0x82600600;     // texts, key ids, keys
  static constexpr uint32_t kOutWord = 0x826007F0;  // an output word
  static constexpr uint32_t kSendBuffer = 0x82601000;
  static constexpr uint32_t kReceiveBuffer = 0x82602000;

  static constexpr uint32_t kLoopback = 0x7F000001;

  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(4);
    StartLoopbackNetwork();
  }

  void TearDown() override {
    StopLoopbackNetwork();
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  uint32_t LastError() { return vdk::net::NetDll_WSAGetLastError(1); }

  // An IPv4 socket address in guest memory.
  void PlantAddress(uint32_t at, uint32_t address, uint16_t port) {
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, address);
    PlantU32(at + 8, 0);
    PlantU32(at + 12, 0);
  }

  uint32_t OpenUdp() { return vdk::net::NetDll_socket(1, 2, 2, 17); }
  uint32_t OpenTcp() { return vdk::net::NetDll_socket(1, 2, 1, 6); }

  // Binds to 127.0.0.1 and the port (0: one the host picks); returns the port bound.
  uint16_t BindLoopback(uint32_t socket, uint16_t port = 0) {
    PlantAddress(kAddressA, kLoopback, port);
    EXPECT_EQ(vdk::net::NetDll_bind(1, socket, vdk::GuestPtr<vdk::net::SockAddrIn>(kAddressA), 16),
              0);
    return BoundPort(socket);
  }

  uint16_t BoundPort(uint32_t socket) {
    PlantU32(kLength, 16);
    EXPECT_EQ(
        vdk::net::NetDll_getsockname(1, socket, vdk::GuestPtr<vdk::net::SockAddrIn>(kAddressB),
                                     vdk::GuestPtr<vdk::be_s32>(kLength)),
        0);
    return ReadU16(kAddressB + 2);
  }

  void SetNonBlocking(uint32_t socket, bool on) {
    PlantU32(kWord, on ? 1 : 0);
    ASSERT_EQ(vdk::net::NetDll_ioctlsocket(1, socket, vdk::net::kFionbio,
                                           vdk::GuestPtr<vdk::be_u32>(kWord)),
              0);
  }

  // sendto 127.0.0.1:port from the send buffer, after planting the bytes there.
  int32_t SendTo(uint32_t socket, uint16_t port, std::string_view bytes) {
    PlantString(kSendBuffer, bytes);
    PlantAddress(kAddressA, kLoopback, port);
    return vdk::net::NetDll_sendto(1, socket, kSendBuffer, static_cast<int32_t>(bytes.size()), 0,
                                   vdk::GuestPtr<vdk::net::SockAddrIn>(kAddressA), 16);
  }

  // Waits (select, up to 5 s of the guest clock) until the socket is readable.
  bool WaitReadable(uint32_t socket) {
    PlantU32(kSetA, 1);
    PlantU32(kSetA + 4, socket);
    PlantU32(kTimeVal, 5);
    PlantU32(kTimeVal + 4, 0);
    return vdk::net::NetDll_select(1, 0, vdk::GuestPtr<vdk::net::FdSet>(kSetA), {}, {},
                                   vdk::GuestPtr<vdk::net::TimeVal>(kTimeVal)) == 1;
  }
};
