// Host-name resolution, socket addresses by name, the fixed host and the counted network
// start-up, on the network layer reaching loopback alone with resolver doubles.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_net_fixture.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/core_runtime/sockets/network_startup.h"
#include "online/foundation/sockets/host_resolution.h"
#include "online/foundation/sockets/network_settings.h"
#include "online/strings/diagnostics/diagnostic_counters.h"

namespace {

namespace fn = tavo::online::foundation;
namespace cr = tavo::online::core_runtime;
namespace net = vdk::net;

// The four guest areas must not overlap. kAddress starts 16 bytes after kOut, and kName has 0x300
// bytes before kParams, which leaves room for the longest planted name, 256 characters and its
// terminator.
constexpr uint32_t kOut = 0x82600000;
constexpr uint32_t kAddress = 0x82600010;
constexpr uint32_t kName = 0x82600100;
constexpr uint32_t kParams = 0x82600400;

// Answers every name with fixed addresses once the test lets it, counting the lookups.
class CountingResolver final : public net::HostResolver {
 public:
  // With `held` true each lookup blocks inside Resolve until Release is called; with false it
  // answers at once.
  CountingResolver(std::optional<std::vector<uint32_t>> answer, bool held)
      : answer_(std::move(answer)), held_(held) {}

  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    std::unique_lock lock(mutex_);
    // The name is recorded before the wait, so lookups() already counts a lookup that is still
    // blocked. The wait gives up the mutex, which lets lookups() and Release() run meanwhile.
    names_.push_back(name);
    released_.wait(lock, [&] { return !held_; });
    return answer_;
  }
  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
  }
  size_t lookups() {
    std::lock_guard lock(mutex_);
    return names_.size();
  }
  std::string last_name() {
    std::lock_guard lock(mutex_);
    return names_.empty() ? std::string() : names_.back();
  }

 private:
  // Guards held_ and names_, which the test's threads and the resolving thread may touch at the
  // same time.
  std::mutex mutex_;
  std::condition_variable released_;
  // No value stands for an unknown name; an empty vector stands for an answer that holds no
  // addresses.
  std::optional<std::vector<uint32_t>> answer_;
  bool held_;
  std::vector<std::string> names_;
};

class HostResolutionTest : public OnlineNetTest {
 protected:
  // Returns a share of the resolver, so the test can still read its counts or release it after
  // handing it to the network layer.
  std::shared_ptr<CountingResolver> Install(std::optional<std::vector<uint32_t>> answer,
                                            bool held = false) {
    auto resolver = std::make_shared<CountingResolver>(std::move(answer), held);
    net::SetHostResolver(resolver);
    return resolver;
  }
};

TEST_F(HostResolutionTest, SpecialAndDottedNamesNeedNoLookup) {
  // 0x7F000009 is none of the addresses expected below, so a stray lookup would show in the result
  // as well as in the count.
  auto resolver = Install(std::vector<uint32_t>{0x7F000009});
  const uint32_t counters = tavo::online::strings::CreateDiagnosticCounters();
  ASSERT_NE(counters, 0u);
  const std::pair<const char*, uint32_t> cases[] = {
      {"broadcasthost", 0xFFFFFFFF},
      {"localhost", 0x7F000001},
      {"10.0.0.1", 0x0A000001},
  };
  for (const auto& [name, address] : cases) {
    // Overwrites the previous case's result, so a call that stores nothing cannot pass on a stale
    // word.
    PlantU32(kOut, 0x12345678);
    PlantString(kName, name);
    EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 1u) << name;
    EXPECT_EQ(ReadU32(kOut), address) << name;
  }
  EXPECT_EQ(resolver->lookups(), 0u);
  EXPECT_EQ(tavo::online::strings::CounterGet(counters, 7), 0u);  // nothing counted
  tavo::online::strings::DestroyDiagnosticCounters();
}

// The same name is resolved twice and reaches the resolver both times, so this path keeps no
// cached answer. Counter 7 ends at 1, not 2, because the first call ran before the counters
// existed.
TEST_F(HostResolutionTest, ALookedUpNameStoresTheFirstAddressAndIsCounted) {
  auto resolver = Install(std::vector<uint32_t>{0x7F000009, 0x7F00000A});
  PlantString(kName, "server.test");
  EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 1u);  // without counters: not counted
  const uint32_t counters = tavo::online::strings::CreateDiagnosticCounters();
  ASSERT_NE(counters, 0u);
  EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 1u);
  EXPECT_EQ(tavo::online::strings::CounterGet(counters, 7), 1u);
  tavo::online::strings::DestroyDiagnosticCounters();
  EXPECT_EQ(ReadU32(kOut), 0x7F000009u);
  EXPECT_EQ(resolver->lookups(), 2u);
  EXPECT_EQ(resolver->last_name(), "server.test");
}

TEST_F(HostResolutionTest, AnUnknownNameOrAnAnswerWithoutAddressesGivesZero) {
  for (auto answer : {std::optional<std::vector<uint32_t>>{},
                      std::optional<std::vector<uint32_t>>{std::vector<uint32_t>{}}}) {
    Install(answer);
    // Zero differs from the expected all-ones word, so the check below proves that the failing
    // call wrote it.
    PlantU32(kOut, 0);
    PlantString(kName, "nowhere.test");
    EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 0u);
    EXPECT_EQ(ReadU32(kOut), 0xFFFFFFFFu);  // the failed dotted conversion's value
  }
}

// The time-out runs on a manual clock, and the resolving call blocks this thread, so a second
// thread has to move the time forward.
TEST_F(HostResolutionTest, ALookupThatTimesOutGivesZeroAndItsLateAnswerIsDropped) {
  auto clock = std::make_shared<net::ManualTimeSource>(0);
  net::SetTimeSource(clock);
  auto resolver = Install(std::vector<uint32_t>{0x7F000009}, true);
  std::thread driver([&] {
    // Real time bounds the wait, so the driver ends and can be joined even if no lookup ever
    // starts.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (resolver->lookups() == 0 && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The lookup has begun, but the caller may not be waiting on it yet; the pause gives it time
    // to get there before the clock jumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock->Advance(3000);  // the fixture's time-out
  });
  PlantString(kName, "slow.test");
  EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 0u);
  EXPECT_EQ(ReadU32(kOut), 0xFFFFFFFFu);
  driver.join();
  // Released only after the call has given up, which makes this answer a late one. The pause that
  // follows gives it time to arrive, and the word must still be all ones.
  resolver->Release();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ReadU32(kOut), 0xFFFFFFFFu);
}

// The edge is 255 characters: with the terminator they fill 256 bytes, and one more character is
// refused. The single lookup counted at the end belongs to the shorter name.
TEST_F(HostResolutionTest, ANameLongerThanTheWorkingBufferIsRefusedWithoutALookup) {
  auto resolver = Install(std::vector<uint32_t>{0x7F000009});
  PlantString(kName, std::string(256, 'a'));
  EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 0u);
  EXPECT_EQ(ReadU32(kOut), 0xFFFFFFFFu);
  PlantString(kName, std::string(255, 'a'));
  EXPECT_EQ(fn::ResolveHostAddress(kOut, kName), 1u);
  EXPECT_EQ(resolver->lookups(), 1u);
}

TEST_F(HostResolutionTest, SocketAddressesFromANameAndAPort) {
  Install(std::nullopt);
  for (uint32_t i = 0; i < 16; ++i)
    PlantU8(kAddress + i, 0xEE);
  PlantString(kName, "localhost");
  EXPECT_EQ(cr::MakeSocketAddress(kAddress, kName, 9104), kAddress);
  // The layout is the family at offset 0 (2 is IPv4), the port at 2, the address at 4 and eight
  // zero bytes from 8. The 0xEE filling shows that those zeros are written, not left over.
  EXPECT_EQ(ReadU16(kAddress), 2u);
  EXPECT_EQ(ReadU16(kAddress + 2), 9104u);
  EXPECT_EQ(ReadU32(kAddress + 4), 0x7F000001u);
  EXPECT_EQ(ReadU32(kAddress + 8), 0u);
  EXPECT_EQ(ReadU32(kAddress + 12), 0u);

  // A name that does not resolve still gives a complete socket address with its family and port;
  // only the address word, all ones, tells of the failure.
  PlantString(kName, "nowhere.test");
  EXPECT_EQ(cr::MakeSocketAddress(kAddress, kName, 80), kAddress);
  EXPECT_EQ(ReadU16(kAddress), 2u);
  EXPECT_EQ(ReadU16(kAddress + 2), 80u);
  EXPECT_EQ(ReadU32(kAddress + 4), 0xFFFFFFFFu);
}

// The second call is answered from the stored address. The count of one also needs that address to
// be unresolved when the test begins.
TEST_F(HostResolutionTest, TheFixedHostIsResolvedOnce) {
  auto resolver = Install(std::vector<uint32_t>{0x7F000042});
  EXPECT_EQ(cr::GetFixedHostAddress(), 0x7F000042u);
  EXPECT_EQ(cr::GetFixedHostAddress(), 0x7F000042u);
  EXPECT_EQ(resolver->lookups(), 1u);
  EXPECT_EQ(resolver->last_name(), cr::kFixedHostName);
}

// A failure is remembered like a success: the second call does not try the name again.
TEST_F(HostResolutionTest, AFixedHostThatDoesNotResolveStaysAllOnes) {
  auto resolver = Install(std::nullopt);
  EXPECT_EQ(cr::GetFixedHostAddress(), 0xFFFFFFFFu);
  EXPECT_EQ(cr::GetFixedHostAddress(), 0xFFFFFFFFu);
  EXPECT_EQ(resolver->lookups(), 1u);
}

using NetworkStartupTest = OnlineNetTest;

// The count goes 2, 1, 0, and the layer stays started until it reaches zero. A further shutdown
// also reports success and does not take the count below zero.
TEST_F(NetworkStartupTest, StartUpsAreCountedAndTheLastShutdownTearsDown) {
  EXPECT_TRUE(cr::NetworkStartup());
  EXPECT_TRUE(cr::NetworkStartup());
  EXPECT_EQ(fn::NetworkState().start_count, 2u);
  EXPECT_TRUE(cr::NetworkShutdown());
  EXPECT_EQ(fn::IsNetworkStarted(), 1u);
  EXPECT_TRUE(cr::NetworkShutdown());
  EXPECT_EQ(fn::IsNetworkStarted(), 0u);
  EXPECT_EQ(fn::NetworkState().start_count, 0u);
  EXPECT_TRUE(cr::NetworkShutdown());  // nothing to do
  EXPECT_EQ(fn::NetworkState().start_count, 0u);
  // The fixture's own start still holds the layer up.
  const uint32_t socket = net::NetDll_socket(1, 2, 2, 17);
  EXPECT_NE(socket, net::kInvalidSocket);
  net::NetDll_closesocket(1, socket);
}

TEST_F(NetworkStartupTest, ABuiltParameterBlockHasItsSizeAndTheFlagsByte) {
  ASSERT_TRUE(cr::NetworkStartup());
  const auto& params = fn::NetworkState().params;
  // With no block supplied, byte 0 holds the block's own size, 13, byte 1 the flags, and the rest
  // are zero.
  EXPECT_EQ(params[0], 13u);
  EXPECT_EQ(params[1], 1u);
  for (uint32_t i = 2; i < 13; ++i)
    EXPECT_EQ(params[i], 0u) << i;
  cr::NetworkShutdown();
}

// Byte 1 of the supplied block, 0x41, becomes 1 unless the no-flags switch is set. The size byte
// is passed on as supplied, here 0x40, and is not corrected to 13.
TEST_F(NetworkStartupTest, ASuppliedBlockKeepsItsBytesButTheFlagsByte) {
  for (const uint8_t no_flags : {0, 1}) {
    for (uint32_t i = 0; i < 13; ++i)
      PlantU8(kParams + i, static_cast<uint8_t>(0x40 + i));
    fn::SetNetworkStartupParams(kParams);
    fn::SetNetworkStartupNoFlags(no_flags);
    ASSERT_TRUE(cr::NetworkStartup());
    const auto& params = fn::NetworkState().params;
    EXPECT_EQ(params[0], 0x40u);
    EXPECT_EQ(params[1], no_flags != 0 ? 0x41u : 1u);
    for (uint32_t i = 2; i < 13; ++i)
      EXPECT_EQ(params[i], 0x40u + i) << i;
    // Brings the count back to zero, so the next round's start-up is again a first one and takes
    // up the new switch.
    cr::NetworkShutdown();
  }
}

TEST_F(NetworkStartupTest, MarkedStartsNeedAsManyReleases) {
  ASSERT_TRUE(cr::NetworkStartup());
  // Adds a second start to the one above, so the first release leaves the layer started and the
  // second ends it.
  fn::MarkNetworkStarted(1);
  fn::ReleaseNetwork();
  EXPECT_EQ(fn::IsNetworkStarted(), 1u);
  fn::ReleaseNetwork();
  EXPECT_EQ(fn::IsNetworkStarted(), 0u);
  // A count of 5 on a stopped layer shows that the release goes by the started state and not by
  // the count.
  fn::NetworkState().start_count = 5;
  fn::ReleaseNetwork();  // not started: nothing, whatever the count holds
  EXPECT_EQ(fn::NetworkState().start_count, 5u);
}

// With a port given, one start-up and one shutdown still succeed and balance.
TEST_F(NetworkStartupTest, TheSystemLinkPortIsSetWhenGiven) {
  fn::SetSystemLinkPort(3074);
  EXPECT_TRUE(cr::NetworkStartup());
  EXPECT_TRUE(cr::NetworkShutdown());
  EXPECT_EQ(fn::IsNetworkStarted(), 0u);
}

TEST_F(NetworkStartupTest, SwitchesKeepWhatTheyAreGiven) {
  EXPECT_EQ(fn::GetSwitchByte(), 0u);
  fn::SetSwitchByte1(3);
  EXPECT_EQ(fn::GetSwitchByte(), 3u);
  fn::SetSwitchByte2On();
  EXPECT_EQ(fn::GetSwitchByte2(), 1u);
  fn::SetSwitchByte2Off();
  EXPECT_EQ(fn::GetSwitchByte2(), 0u);
  fn::SetSwitchByte5On();
  EXPECT_EQ(fn::GetSwitchByte5(), 1u);
  fn::SetSwitchWord3(0xCAFEF00D);
  EXPECT_EQ(fn::GetSwitchWord3(), 0xCAFEF00Du);
  // The hook counts as present once a non-zero address has been set.
  EXPECT_FALSE(fn::HasFrameworkHook());
  fn::SetFrameworkHook(0x82000000);
  EXPECT_TRUE(fn::HasFrameworkHook());
  fn::SetNetworkStartupNoFlags(1);
  EXPECT_EQ(fn::GetNetworkStartupNoFlags(), 1u);
  // The framework's getter gives the network layer's own last error as a signed value, hence the
  // cast.
  EXPECT_EQ(fn::GetLastSocketError(), static_cast<int32_t>(net::NetDll_WSAGetLastError(1)));
}

}  // namespace
