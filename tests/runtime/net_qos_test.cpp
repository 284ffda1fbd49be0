// Title addresses as IPv4 addresses (refused past the policy) and QoS probes answered from the
// options' table: listed reachable targets complete at once with their round trip, the others
// become unanswered at the lookup's time on the driven clock; refusals and releases.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/kernel/exports.h>

#include "net_fixture.h"

namespace {

using vdk::be_u32;
using vdk::GuestPtr;
namespace net = vdk::net;

class NetQosTest : public NetTest {
 protected:
  // Title address records (36 bytes each, room for 33), their pointer array, the plain addresses.
  static constexpr uint32_t kRecords = 0x82603000;
  static constexpr uint32_t kPointers = 0x82603800;
  static constexpr uint32_t kPlain = 0x82603900;
  static constexpr uint32_t kQosTimeoutMs = 800;
  static constexpr std::chrono::seconds kWaitBound{20};

  void SetUp() override {
    NetTest::SetUp();
    clock_ = std::make_shared<net::ManualTimeSource>(100);
    net::SetTimeSource(clock_);
  }

  void TearDown() override {
    if (event_ != 0) net::NetDll_WSACloseEvent(1, event_);
    net::SetTimeSource(nullptr);
    NetTest::TearDown();
  }

  void UseOptions(std::vector<uint32_t> reachable, std::vector<net::NetworkOptions::QosAnswer> table) {
    net::NetworkOptions options;
    options.reach.loopback = true;
    options.reach.addresses = std::move(reachable);
    options.qos_answers = std::move(table);
    options.qos_timeout_ms = kQosTimeoutMs;
    net::SetNetworkOptions(options);
  }

  // Title address record i with the IPv4 address in its first four bytes; its pointer in slot i.
  void PlantTitleAddress(uint32_t i, uint32_t ip) {
    const uint32_t at = kRecords + 36 * i;
    PlantBytes(at, std::vector<uint8_t>(36, 0xA5));
    PlantU32(at, ip);
    PlantU32(kPointers + 4 * i, at);
  }

  int32_t Lookup(uint32_t secure_count, uint32_t plain_count) {
    if (event_ == 0) event_ = net::NetDll_WSACreateEvent(1);
    PlantU32(kOutWord, 0);
    return net::NetDll_XNetQosLookup(1, secure_count, kPointers, 0, 0, plain_count, kPlain, 0, 8,
                                     0, 0, event_, GuestPtr<be_u32>(kOutWord));
  }

  bool EventSet() {
    PlantU32(kEvents, event_);
    return net::NetDll_WSAWaitForMultipleEvents(1, 1, GuestPtr<be_u32>(kEvents), 0, 0, 0) == 0;
  }
  // Waits (real time, 20 s at most) for the event: it is set just after the record's final word.
  bool WaitEventSet() {
    for (int i = 0; i < 20000; ++i) {
      if (EventSet()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Waits (real time, 20 s at most) for the record's pending count (+4) to reach 0.
  bool WaitFinal(uint32_t record) {
    for (int i = 0; i < 20000; ++i) {
      if (ReadU32(record + 4) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  std::shared_ptr<net::ManualTimeSource> clock_;
  uint32_t event_ = 0;
};

TEST_F(NetQosTest, ATitleAddressGivesItsIpv4BytesOnlyWhereThePolicyReaches) {
  UseOptions({0x0A010203}, {});
  struct Case {
    uint32_t ip;
    int32_t result;
  };
  for (const Case& c : {Case{0x7F000001, 0}, Case{0x0A010203, 0}, Case{0x0A010204, 10051},
                        Case{0xC0A80001, 10051}, Case{0, 10051}}) {
    PlantTitleAddress(0, c.ip);
    PlantU32(kOutWord, 0xDEADBEEF);
    EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, kRecords, 0, GuestPtr<be_u32>(kOutWord)), c.result)
        << std::hex << c.ip;
    EXPECT_EQ(ReadU32(kOutWord), c.result == 0 ? c.ip : 0xDEADBEEF) << std::hex << c.ip;
  }
  // A key id in guest memory is accepted; records, key ids and out words outside it are refused.
  PlantTitleAddress(0, 0x7F000001);
  EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, kRecords, kText, GuestPtr<be_u32>(kOutWord)), 0);
  EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, kRecords, 0xFFFFFFFC, GuestPtr<be_u32>(kOutWord)),
            10014);
  EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, 0, 0, GuestPtr<be_u32>(kOutWord)), 10014);
  EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, 0xFFFFFFF0, 0, GuestPtr<be_u32>(kOutWord)), 10014);
  EXPECT_EQ(net::NetDll_XNetXnAddrToInAddr(1, kRecords, 0, GuestPtr<be_u32>(0)), 10014);
}

TEST_F(NetQosTest, ListedReachableTargetsAnswerAtOnceAndTheRestAtTheLookupsTime) {
  // 127.0.0.1 listed (40 ms), 127.0.0.2 not listed, 10.0.0.9 listed but out of reach, then the
  // plain address 127.0.0.3 listed (7 ms).
  UseOptions({}, {{0x7F000001, 40}, {0x0A000009, 5}, {0x7F000003, 7}});
  PlantTitleAddress(0, 0x7F000001);
  PlantTitleAddress(1, 0x7F000002);
  PlantTitleAddress(2, 0x0A000009);
  PlantU32(kPlain, 0x7F000003);
  ASSERT_EQ(Lookup(3, 1), 0);
  const uint32_t record = ReadU32(kOutWord);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record), 4u);      // targets
  EXPECT_EQ(ReadU32(record + 4), 2u);  // pending
  struct Target {
    uint8_t flags;
    uint8_t answered;
    uint16_t median;
  };
  const std::vector<Target> at_once = {{0x01, 8, 40}, {0, 0, 0}, {0, 0, 0}, {0x01, 8, 7}};
  for (uint32_t i = 0; i < at_once.size(); ++i) {
    const uint32_t target = record + 8 + 24 * i;
    EXPECT_EQ(ReadU8(target), at_once[i].flags) << i;
    EXPECT_EQ(ReadU8(target + 1), 8u) << i;  // probes requested
    EXPECT_EQ(ReadU8(target + 2), at_once[i].answered) << i;
    EXPECT_EQ(ReadU16(target + 14), at_once[i].median) << i;
  }
  EXPECT_FALSE(EventSet());

  clock_->Advance(kQosTimeoutMs - 1);
  ASSERT_TRUE(net::WaitForQosTimerScan(kWaitBound));  // judged at 1 ms before its time
  EXPECT_EQ(ReadU32(record + 4), 2u);
  EXPECT_FALSE(EventSet());
  clock_->Advance(1);
  ASSERT_TRUE(WaitFinal(record));
  EXPECT_TRUE(WaitEventSet());
  const std::vector<uint8_t> final_flags = {0x01, 0x02, 0x02, 0x01};
  for (uint32_t i = 0; i < final_flags.size(); ++i) {
    EXPECT_EQ(ReadU8(record + 8 + 24 * i), final_flags[i]) << i;
    EXPECT_EQ(ReadU16(record + 8 + 24 * i + 14), at_once[i].median) << i;
  }
  EXPECT_EQ(net::NetDll_XNetQosRelease(1, record), 0);
  EXPECT_EQ(net::NetDll_XNetQosRelease(1, record), 10022);
}

TEST_F(NetQosTest, ALookupWhoseTargetsAllAnswerIsFinalAtOnce) {
  UseOptions({}, {{0x7F000001, 12}});
  PlantTitleAddress(0, 0x7F000001);
  PlantTitleAddress(1, 0x7F000001);
  ASSERT_EQ(Lookup(2, 0), 0);
  const uint32_t record = ReadU32(kOutWord);
  EXPECT_EQ(ReadU32(record), 2u);
  EXPECT_EQ(ReadU32(record + 4), 0u);
  EXPECT_TRUE(EventSet());
  EXPECT_EQ(ReadU16(record + 8 + 24 + 14), 12u);
  EXPECT_EQ(net::NetDll_XNetQosRelease(1, record), 0);
}

TEST_F(NetQosTest, ALookupReleasedWhilePendingIsNeverWrittenAgain) {
  UseOptions({}, {});
  PlantTitleAddress(0, 0x7F000001);
  ASSERT_EQ(Lookup(1, 0), 0);
  const uint32_t record = ReadU32(kOutWord);
  EXPECT_EQ(ReadU32(record + 4), 1u);
  EXPECT_EQ(net::NetDll_XNetQosRelease(1, record), 0);
  clock_->Advance(kQosTimeoutMs);
  ASSERT_TRUE(net::WaitForQosTimerScan(kWaitBound));  // judged at its time
  EXPECT_FALSE(EventSet());
}

TEST_F(NetQosTest, LookupsWithoutTargetsTooManyOrOutsideGuestMemoryAreRefused) {
  UseOptions({}, {});
  for (uint32_t i = 0; i < 33; ++i)
    PlantTitleAddress(i, 0x7F000001);
  struct Case {
    uint32_t secure;
    uint32_t plain;
    int32_t result;
  };
  for (const Case& c : {Case{0, 0, 10022}, Case{33, 0, 10022}, Case{0, 33, 10022},
                        Case{20, 13, 10022}, Case{0xFFFFFFFF, 2, 10022}}) {
    EXPECT_EQ(Lookup(c.secure, c.plain), c.result) << c.secure << " " << c.plain;
    EXPECT_EQ(ReadU32(kOutWord), 0u);
  }
  PlantU32(kPointers + 4, 0xFFFFFFF0);  // a record that wraps
  EXPECT_EQ(Lookup(2, 0), 10014);
  EXPECT_EQ(net::NetDll_XNetQosLookup(1, 1, kPointers, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                      GuestPtr<be_u32>(0)),
            10014);
  EXPECT_EQ(net::NetDll_XNetQosLookup(1, 1, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0,
                                      GuestPtr<be_u32>(kOutWord)),
            10014);
  EXPECT_EQ(net::NetDll_XNetQosRelease(1, kRecords), 10022);
}

TEST_F(NetQosTest, TheGuestCallsReachTheExportsByNameWithTheLaterArgumentsOnTheStack) {
  UseOptions({}, {{0x7F000002, 33}});
  PlantTitleAddress(0, 0x7F000002);
  event_ = net::NetDll_WSACreateEvent(1);
  PlantU32(kOutWord, 0);
  vdk::PPCContext& c = ctx();
  const uint32_t frame = 0x82604000;
  c.r1.u64 = frame;
  // Slots 1 to 8: caller, one title address, its pointer array, no keys, no plain addresses.
  c.r3.u64 = 1;
  c.r4.u64 = 1;
  c.r5.u64 = kPointers;
  c.r6.u64 = 0;
  c.r7.u64 = 0;
  c.r8.u64 = 0;
  c.r9.u64 = 0;
  c.r10.u64 = 0;
  // Slots 9 to 13 (probes, bits per second, flags, event, result): the words at r1 + 84 + 8 k.
  const std::vector<uint32_t> stacked = {8, 0, 0, event_, kOutWord};
  for (size_t k = 0; k < stacked.size(); ++k)
    PlantU32(frame + 84 + 8 * static_cast<uint32_t>(k), stacked[k]);
  vdk::kernel::FindExport("NetDll_XNetQosLookup")(c, base());
  EXPECT_EQ(c.r3.u32, 0u);
  const uint32_t record = ReadU32(kOutWord);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(ReadU32(record), 1u);
  EXPECT_EQ(ReadU8(record + 8), 0x01);
  EXPECT_EQ(ReadU16(record + 8 + 14), 33u);
  EXPECT_TRUE(EventSet());

  c.r3.u64 = 1;
  c.r4.u64 = kRecords;
  c.r5.u64 = 0;
  c.r6.u64 = kAddressA;
  vdk::kernel::FindExport("NetDll_XNetXnAddrToInAddr")(c, base());
  EXPECT_EQ(c.r3.u32, 0u);
  EXPECT_EQ(ReadU32(kAddressA), 0x7F000002u);

  c.r3.u64 = 1;
  c.r4.u64 = record;
  vdk::kernel::FindExport("NetDll_XNetQosRelease")(c, base());
  EXPECT_EQ(c.r3.u32, 0u);
}

TEST(NetQosAnswers, TheSettingsTableKeepsItsWellFormedEntries) {
  struct Case {
    std::string text;
    std::vector<std::pair<uint32_t, uint16_t>> answers;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"127.0.0.1=40,10.0.0.2=0", {{0x7F000001, 40}, {0x0A000002, 0}}},
      {"bad,1.2.3.4=,1.2.3.4=70000,1.2.3.4=x,5.6.7.8=65535,=3,9.9.9.9=-1",
       {{0x05060708, 65535}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<uint32_t, uint16_t>> got;
    for (const auto& answer : net::ParseQosAnswers(c.text))
      got.emplace_back(answer.address, answer.round_trip_ms);
    EXPECT_EQ(got, c.answers) << c.text;
  }
}

}  // namespace
