// The secure network layer's services: name lookups (answered, filtered by the policy, unknown,
// timed out on the driven clock with the late answer dropped, released early), dotted text, key
// pairs, the title address, connection status and the counted start-up.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "net_fixture.h"

namespace {

using vdk::be_u32;
using vdk::GuestPtr;
namespace net = vdk::net;

// A resolver that answers with fixed addresses once the test lets it.
class HeldResolver final : public net::HostResolver {
 public:
  HeldResolver(std::optional<std::vector<uint32_t>> answer, bool held)
      : answer_(std::move(answer)), held_(held) {}

  std::optional<std::vector<uint32_t>> Resolve(const std::string& name) override {
    std::unique_lock lock(mutex_);
    names_.push_back(name);
    released_.wait(lock, [&] { return !held_; });
    ++answered_;
    return answer_;
  }

  void Release() {
    std::lock_guard lock(mutex_);
    held_ = false;
    released_.notify_all();
  }

  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }
  int answered() {
    std::lock_guard lock(mutex_);
    return answered_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::optional<std::vector<uint32_t>> answer_;
  bool held_;
  std::vector<std::string> names_;
  int answered_ = 0;
};

class NetXNetTest : public NetTest {
 protected:
  static constexpr uint32_t kResultSlot = kOutWord;

  // Starts a lookup of the name with a new event; returns the record's address.
  uint32_t StartLookup(std::string_view name) {
    event_ = net::NetDll_WSACreateEvent(1);
    PlantString(kText, name);
    PlantU32(kResultSlot, 0);
    EXPECT_EQ(net::NetDll_XNetDnsLookup(1, kText, event_, GuestPtr<be_u32>(kResultSlot)), 0);
    return ReadU32(kResultSlot);
  }

  uint32_t WaitForAnswer(uint32_t timeout_ms = 5000) {
    PlantU32(kEvents, event_);
    return net::NetDll_WSAWaitForMultipleEvents(1, 1, GuestPtr<be_u32>(kEvents), 0, timeout_ms, 0);
  }

  void TearDown() override {
    if (event_ != 0) net::NetDll_WSACloseEvent(1, event_);
    NetTest::TearDown();
  }

  uint32_t event_ = 0;
};

TEST_F(NetXNetTest, ALookupGivesTheAddressesThePolicyReachesInGuestOrder) {
  auto resolver = std::make_shared<HeldResolver>(
      std::vector<uint32_t>{kLoopback, 0x0A010203, 0x7F000002}, false);
  net::SetHostResolver(resolver);
  const uint32_t record = StartLookup("master.example");
  ASSERT_NE(record, 0u);
  ASSERT_EQ(WaitForAnswer(), 0u);
  EXPECT_EQ(resolver->names(), std::vector<std::string>{"master.example"});
  EXPECT_EQ(ReadBytes(record, 16),
            (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 2, 127, 0, 0, 1, 127, 0, 0, 2}));
  EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 0);
  EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 10022);
}

TEST_F(NetXNetTest, ANameWithNoReachableAddressIsNotFound) {
  for (const auto& answer :
       {std::optional<std::vector<uint32_t>>{}, std::optional(std::vector<uint32_t>{0x08080808})}) {
    net::SetHostResolver(std::make_shared<HeldResolver>(answer, false));
    const uint32_t record = StartLookup("gone.example");
    ASSERT_EQ(WaitForAnswer(), 0u);
    EXPECT_EQ(ReadU32(record), 11001u);
    EXPECT_EQ(ReadU32(record + 4), 0u);
    EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 0);
    net::NetDll_WSACloseEvent(1, event_);
    event_ = 0;
  }
}

TEST_F(NetXNetTest, ALookupTimesOutOnTheDrivenClockAndItsLateAnswerIsDropped) {
  auto clock = std::make_shared<net::ManualTimeSource>(50);
  net::SetTimeSource(clock);
  auto resolver = std::make_shared<HeldResolver>(std::vector<uint32_t>{kLoopback}, true);
  net::SetHostResolver(resolver);
  const uint32_t record = StartLookup("slow.example");
  EXPECT_EQ(ReadU32(record), 10036u);  // in progress
  EXPECT_EQ(WaitForAnswer(0), net::kWsaWaitTimeout);
  clock->Advance(2999);
  ASSERT_TRUE(net::WaitForDnsTimerScan(std::chrono::seconds(20)));  // judged 1 ms before its time
  EXPECT_EQ(ReadU32(record), 10036u);
  clock->Advance(1);  // the fixture's time-out: 3000 ms
  ASSERT_EQ(WaitForAnswer(net::kWsaInfinite), 0u);
  EXPECT_EQ(ReadU32(record), 10060u);
  EXPECT_EQ(ReadU32(record + 4), 0u);

  resolver->Release();
  ASSERT_TRUE(net::WaitForDnsResolversAtMost(0, std::chrono::seconds(20)));  // answer handled
  ASSERT_EQ(resolver->answered(), 1);
  EXPECT_EQ(ReadU32(record), 10060u);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  EXPECT_EQ(ReadU32(record + 8), 0u);
  EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 0);
}

// Ends a held lookup after the process's exit handlers have run, as a lookup still waiting for
// its resolver does when the program exits. Made before the process heaps and the network layer
// are first used, it is destroyed after their static objects. When armed, its destructor lets the resolver answer, waits for the record's status (offset 0) to
// leave "in progress" and ends the process: code 0 when the answer was judged by the options the
// program set (not found: they reach no loopback), 1 for another status, 2 when no answer came.
class AnswerAfterExitHandlers {
 public:
  void Arm(std::shared_ptr<HeldResolver> resolver, uint8_t* base, uint32_t record) {
    resolver_ = std::move(resolver);
    status_ = reinterpret_cast<const uint32_t*>(vdk::mem::Host(base, record));
  }

  ~AnswerAfterExitHandlers() {
    if (resolver_ == nullptr) return;
    resolver_->Release();
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    uint32_t status = 10036;
    while (status == 10036 && std::chrono::steady_clock::now() < bound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      status = vdk::mem::ByteSwap(__atomic_load_n(status_, __ATOMIC_ACQUIRE));
    }
    std::_Exit(status == 11001 ? 0 : status == 10036 ? 2 : 1);
  }

 private:
  std::shared_ptr<HeldResolver> resolver_;
  const uint32_t* status_ = nullptr;
};

// The heaps and the network layer are started after the case's AnswerAfterExitHandlers is made.
class NetXNetExitTest : public NetXNetTest {
 protected:
  void SetUp() override {
    (void)AnswerAfterExit();
    NetXNetTest::SetUp();
  }

  static AnswerAfterExitHandlers& AnswerAfterExit() {
    static AnswerAfterExitHandlers answer;
    return answer;
  }
};

// The layer's resolver and time-out threads are never joined: a lookup still waiting when the
// program exits is answered after the exit handlers ran, into its record in the heap, judged by
// the options in force, while the time-out thread goes on reading the time source.
TEST_F(NetXNetExitTest, ALookupAnsweredAfterTheExitHandlersLandsUnderTheOptionsInForce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the layer's statics anew
  EXPECT_EXIT(
      {
        net::NetworkOptions options;
        options.reach.loopback = false;
        options.dns_timeout_ms = 3000;
        net::SetNetworkOptions(options);
        // Held by the layer alone; its clock never reaches the time-out, and its short sleep
        // slices keep the time-out thread reading the time source until the process ends.
        net::SetTimeSource(std::make_shared<net::ManualTimeSource>(0));
        auto resolver = std::make_shared<HeldResolver>(std::vector<uint32_t>{0x7F000002}, true);
        net::SetHostResolver(resolver);
        const uint32_t record = StartLookup("late.example");
        AnswerAfterExit().Arm(resolver, base(), record);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(NetXNetTest, ARecordReleasedBeforeItsAnswerIsNeverWritten) {
  auto resolver = std::make_shared<HeldResolver>(std::vector<uint32_t>{kLoopback}, true);
  net::SetHostResolver(resolver);
  const uint32_t record = StartLookup("early.example");
  ASSERT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 0);
  resolver->Release();
  ASSERT_TRUE(net::WaitForDnsResolversAtMost(0, std::chrono::seconds(20)));  // answer handled
  EXPECT_EQ(resolver->answered(), 1);
  EXPECT_EQ(WaitForAnswer(0), net::kWsaWaitTimeout);  // the event is not set either
  // The checking heap (the fixture's tear-down) reports a write into the freed record.
}

TEST_F(NetXNetTest, ALateAnswerNeverLandsInANewLookupMadeInTheReleasedRecord) {
  // Heaps that hand a freed block straight back (the checking heap holds freed blocks back).
  StopCheckingHeaps();
  vdk::heap::ProcessHeapOptions heaps;
  heaps.heap_size_mb = 4;
  heaps.physical_size_mb = 1;
  ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), heaps));
  auto first = std::make_shared<HeldResolver>(std::vector<uint32_t>{kLoopback}, true);
  net::SetHostResolver(first);
  const uint32_t released = StartLookup("first.example");
  const uint32_t first_event = event_;
  ASSERT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(released)), 0);
  // The next lookup's record is made where the released one was (the heap hands the block back).
  auto second = std::make_shared<HeldResolver>(std::vector<uint32_t>{kLoopback + 1}, true);
  net::SetHostResolver(second);
  const uint32_t record = StartLookup("second.example");
  EXPECT_EQ(record, released);
  first->Release();
  // The first resolver's answer handled (the second's resolver still holds its answer).
  ASSERT_TRUE(net::WaitForDnsResolversAtMost(1, std::chrono::seconds(20)));
  EXPECT_EQ(first->answered(), 1);
  EXPECT_EQ(ReadU32(record), 10036u);  // still in progress: the first answer was dropped
  EXPECT_EQ(ReadU32(record + 4), 0u);
  EXPECT_EQ(WaitForAnswer(0), net::kWsaWaitTimeout);
  second->Release();
  ASSERT_EQ(WaitForAnswer(net::kWsaInfinite), 0u);
  EXPECT_EQ(ReadU32(record), 0u);
  EXPECT_EQ(ReadU32(record + 4), 1u);
  EXPECT_EQ(ReadU32(record + 8), kLoopback + 1);
  EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record)), 0);
  net::NetDll_WSACloseEvent(1, first_event);
}

TEST_F(NetXNetTest, WithoutTheInternetOnlyLocalNamesResolve) {
  const uint32_t record = StartLookup("localhost");
  ASSERT_EQ(WaitForAnswer(), 0u);
  EXPECT_EQ(ReadU32(record), 0u);
  EXPECT_EQ(ReadU32(record + 4), 1u);
  EXPECT_EQ(ReadU32(record + 8), kLoopback);
  net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(record));
  net::NetDll_WSACloseEvent(1, event_);
  const uint32_t unknown = StartLookup("nowhere.invalid");
  ASSERT_EQ(WaitForAnswer(), 0u);
  EXPECT_EQ(ReadU32(unknown), 11001u);
  net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(unknown));
}

TEST_F(NetXNetTest, ALookupRefusesBadNamesAndANetworkNotStarted) {
  PlantString(kText, std::string(256, 'a'));
  EXPECT_EQ(net::NetDll_XNetDnsLookup(1, kText, 0, GuestPtr<be_u32>(kResultSlot)), 10022);
  PlantString(kText, "");
  EXPECT_EQ(net::NetDll_XNetDnsLookup(1, kText, 0, GuestPtr<be_u32>(kResultSlot)), 10022);
  EXPECT_EQ(net::NetDll_XNetDnsLookup(1, 0, 0, GuestPtr<be_u32>(kResultSlot)), 10022);
  PlantString(kText, "host");
  EXPECT_EQ(net::NetDll_XNetDnsLookup(1, kText, 0, GuestPtr<be_u32>()), 10014);
  ASSERT_EQ(net::NetDll_XNetCleanup(1), 0);
  EXPECT_EQ(net::NetDll_XNetDnsLookup(1, kText, 0, GuestPtr<be_u32>(kResultSlot)), 10093);
  EXPECT_EQ(net::NetDll_XNetCleanup(1), 10093);
  ASSERT_EQ(net::NetDll_XNetStartup(1, 0), 0);
  EXPECT_EQ(net::NetDll_XNetDnsRelease(1, GuestPtr<net::DnsResult>(0x82000000)), 10022);
}

TEST_F(NetXNetTest, DottedTextBecomesAnAddressInNetworkOrder) {
  struct Case {
    const char* text;
    uint32_t address;
  };
  const Case cases[] = {
      {"10.0.0.1", 0x0A000001},        {"127.0.0.1", 0x7F000001}, {"192.168.0.254", 0xC0A800FE},
      {"255.255.255.255", 0xFFFFFFFF}, {"1.2.3", 0x01020003},     {"1.2", 0x01000002},
      {"0x7f.1", 0x7F000001},          {"", 0xFFFFFFFF},          {"abc", 0xFFFFFFFF},
      {"1.2.3.4.5", 0xFFFFFFFF},       {"256.1.1.1", 0xFFFFFFFF}, {"1.2.3.4x", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    PlantString(kText, c.text);
    EXPECT_EQ(net::NetDll_inet_addr(1, kText), c.address) << c.text;
  }
  EXPECT_EQ(net::NetDll_inet_addr(1, 0), 0xFFFFFFFFu);
}

TEST_F(NetXNetTest, KeyPairsAreRandomAndTheRegistrationTableIsBounded) {
  constexpr uint32_t kIds = kText;         // 17 key ids of 8 bytes
  constexpr uint32_t kKey = kText + 0x90;  // one key of 16 bytes
  ASSERT_EQ(net::NetDll_XNetCreateKey(1, kIds, kKey), 0);
  ASSERT_EQ(net::NetDll_XNetCreateKey(1, kIds + 8, kKey), 0);
  EXPECT_NE(ReadBytes(kIds, 8), ReadBytes(kIds + 8, 8));
  EXPECT_NE(ReadBytes(kKey, 16), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(net::NetDll_XNetCreateKey(1, 0, kKey), 10014);

  ASSERT_EQ(net::NetDll_XNetRegisterKey(1, kIds, kKey), 0);
  EXPECT_EQ(net::NetDll_XNetRegisterKey(1, kIds, kKey), 10037);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);
  for (uint32_t i = 1; i < 17; ++i)
    PlantU64(kIds + 8 * i, 0x1000 + i);
  for (uint32_t i = 1; i < 16; ++i)
    ASSERT_EQ(net::NetDll_XNetRegisterKey(1, kIds + 8 * i, kKey), 0) << i;
  EXPECT_EQ(net::NetDll_XNetRegisterKey(1, kIds + 8 * 16, kKey), 10055);
  EXPECT_EQ(net::RegisteredKeyCount(), 16u);

  EXPECT_EQ(net::NetDll_XNetUnregisterKey(1, kIds + 8 * 16), 10022);
  for (uint32_t i = 0; i < 16; ++i)
    ASSERT_EQ(net::NetDll_XNetUnregisterKey(1, kIds + 8 * i), 0) << i;
  EXPECT_EQ(net::NetDll_XNetUnregisterKey(1, kIds), 10022);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
}

TEST_F(NetXNetTest, TheLastCleanUpWipesTheRegisteredKeys) {
  constexpr uint32_t kIds = kText;
  constexpr uint32_t kKey = kText + 0x20;
  ASSERT_EQ(net::NetDll_XNetCreateKey(1, kIds, kKey), 0);
  ASSERT_EQ(net::NetDll_XNetStartup(1, 0), 0);  // a second user
  ASSERT_EQ(net::NetDll_XNetRegisterKey(1, kIds, kKey), 0);
  ASSERT_EQ(net::NetDll_XNetCleanup(1), 0);
  EXPECT_EQ(net::RegisteredKeyCount(), 1u);  // the fixture's start still holds the layer
  ASSERT_EQ(net::NetDll_XNetCleanup(1), 0);
  EXPECT_EQ(net::RegisteredKeyCount(), 0u);
  ASSERT_EQ(net::NetDll_XNetStartup(1, 0), 0);  // the fixture's, again
  EXPECT_EQ(net::NetDll_XNetRegisterKey(1, kIds, kKey), 0);  // not registered any more
  EXPECT_EQ(net::NetDll_XNetUnregisterKey(1, kIds), 0);
}

TEST_F(NetXNetTest, TheTitleAddressAndConnectionStatusFollowThePolicy) {
  EXPECT_EQ(net::NetDll_XNetGetTitleXnAddr(1, GuestPtr<net::TitleAddress>(kText)),
            net::kTitleAddressEthernet | net::kTitleAddressStatic);
  EXPECT_EQ(ReadBytes(kText, 16),
            (std::vector<uint8_t>{127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x02, 0, 127, 0, 0, 1}));
  EXPECT_EQ(net::NetDll_XNetGetTitleXnAddr(1, GuestPtr<net::TitleAddress>()),
            net::kTitleAddressNone);
  EXPECT_EQ(net::NetDll_XNetGetConnectStatus(1, kLoopback), net::kConnectStatusConnected);
  EXPECT_EQ(net::NetDll_XNetGetConnectStatus(1, 0x0A000001), net::kConnectStatusLost);
  EXPECT_EQ(net::NetDll_XNetSetSystemLinkPort(1, 3074), 0);
}

}  // namespace
