// The probe rounds run by the transport's cycle: a service host's probe service probes its peers
// from PumpTransportOnce and from the network thread's turn, one round per interval however often
// the cycle runs, only for the host's own manager and only while the host has its service.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "game/online_manager_double.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/service_host/host_forwarding.h"
#include "online/connection_manager/manager/network_thread.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/probe_service/probed_peers.h"
#include "online/connection_manager/service_host/service_host.h"
#include "online/connection_manager/service_host_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/singleton_tables.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace ser = tavo::online::serialisation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Host fields: manager +44, probe service +56. Service fields: own id +4, sender +8. A pooled
// buffer's data +8 and size +12. The manager's stop byte +1667.
constexpr uint32_t kManagerField = 44, kProbeField = 56, kOwnId = 4, kSenderField = 8,
                   kBufferData = 8, kBufferSize = 12, kStop = 1667;

constexpr vdk::own::Block kRun = MethodRun(50, MethodGroup::kRemoteCalls);
constexpr uint32_t kSenderDelete = kRun.Address(61);
constexpr std::array<uint32_t, 1> kSenderSlots{kSenderDelete};
constinit const fn::FrameworkClass kSenderClass{"SenderDouble", kSenderSlots};
constexpr std::array<uint32_t, 3> kReceiverSlots{0, kRun.Address(59), kRun.Address(60)};
constinit const fn::FrameworkClass kReceiverClass{"ReceiverDouble", kReceiverSlots};

constexpr uint32_t kSender = 0x82790000;    // class
constexpr uint32_t kReceiver = 0x82790100;  // class, service
constexpr uint32_t kOther = 0x82791000;     // another manager (zeroed)
constexpr uint32_t kAddress = 0x82792000;   // a 76-byte address record
constexpr uint32_t kText = 0x82792100;
constexpr uint32_t kMessage = 0x82792200;

// A probe message as it goes on the wire (little-endian): kind, id, stamp.
std::vector<uint8_t> ProbeBytes(uint8_t kind, uint32_t id, uint64_t stamp) {
  std::vector<uint8_t> bytes{kind};
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(id >> (8 * i)));
  for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(stamp >> (8 * i)));
  return bytes;
}

class OnlineProbeRoundsTest : public OnlineClockTest {
 protected:
  void SetUp() override {
    OnlineClockTest::SetUp();
    SetTime(1000);
    RegisterDouble(cm::kConstructConnectionManagerEntry, [this](uint32_t manager) {
      for (uint32_t at = 0; at < manager_double::kSize; at += 4) PlantU32(manager + at, 0);
      PlantU32(manager, manager_double::kClass.Table());
      return manager;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(manager_double::kStart, [](uint32_t, uint32_t) {});
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(manager_double::kDelete,
                                                 [](uint32_t manager, uint32_t flags) {
      if ((flags & 1) != 0) cr::FrameworkRelease(manager, cr::AllocationCategory::kObject);
      return manager;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kSenderDelete,
                                                 [](uint32_t sender, uint32_t) { return sender; });
    RegisterDouble<void(uint32_t, uint32_t)>(kRun.Address(60), [](uint32_t, uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(kRun.Address(59),
                                                       [](uint32_t, uint32_t, uint32_t) {});
    RegisterDouble(cm::kAnnounceProbeServiceEntry, [](uint32_t) {});
    RegisterDouble(cm::kSendToTaggedAddressEntry,
                   [this](uint32_t, uint32_t, uint32_t payload) {
                     const uint32_t data = ReadU32(payload + kBufferData);
                     if (ReadU32(payload + kBufferSize) == 13 && ReadU8(data) == 0)
                       requests_.push_back(time_);
                     if (stop_manager_ != 0) PlantU8(stop_manager_ + kStop, 1);
                   });
    user_ = cr::FrameworkAllocate(20, cr::AllocationCategory::kObject);
    ASSERT_NE(user_, 0u);
    cm::ConstructServiceHostUser(user_, 1, 7);
    host_ = ser::GetSlot1Object();
    ASSERT_NE(host_, 0u);
    manager_ = ReadU32(host_ + kManagerField);
    service_ = ReadU32(host_ + kProbeField);
    ASSERT_NE(service_, 0u);
    PlantU32(service_ + kOwnId, 77);
    PlantU32(kSender, kSenderClass.Table());
    PlantU32(service_ + kSenderField, kSender);
    PlantU32(kReceiver, kReceiverClass.Table());
    cm::AttachProbeReceiver(service_, kReceiver);
    PlantString(kText, "udp://address=10.0.0.5;port=80;peerid=17");
    cm::ConstructEndpointAddressFromText(kAddress, kText);
    ASSERT_TRUE(cm::TrackPeerAddress(service_, kAddress, false));
  }
  void TearDown() override {
    if (user_ != 0) cm::DeleteServiceHostUser(user_, 1);
    cm::DestroyEndpointAddress(kAddress);
    OnlineClockTest::TearDown();
  }
  void At(uint64_t t) {
    time_ = t;
    SetTime(t);
  }

  uint32_t user_ = 0, host_ = 0, manager_ = 0, service_ = 0;
  uint32_t stop_manager_ = 0;
  uint64_t time_ = 1000;
  std::vector<uint64_t> requests_;  // the times probe requests went out
};

TEST_F(OnlineProbeRoundsTest, APeerThatNeverAnswersGetsTheLimitOfRequestsOnePerRound) {
  cm::SetProbeRequestLimit(3);
  cm::SetProbeRoundIntervalMs(100);
  // The cycle runs four times an interval for twenty intervals; a round needs a time later than
  // the previous round's time + 100: 1001, 1126, 1251.
  for (uint64_t t = 1001; t < 1001 + 20 * 100; t += 25) {
    At(t);
    cm::PumpTransportOnce(manager_);
  }
  const std::vector<uint64_t> expected{1001, 1126, 1251};
  EXPECT_EQ(requests_, expected);
}

TEST_F(OnlineProbeRoundsTest, AnAnsweredPeerIsProbedAgainInTheFirstRoundAfterAMinute) {
  cm::SetProbeRoundIntervalMs(1000);
  At(2000);
  const std::vector<uint8_t> echo = ProbeBytes(1, 17, 1990);
  PlantBytes(kMessage, echo);
  cm::HandleProbeReply(service_, kAddress, kMessage, static_cast<uint32_t>(echo.size()));
  // Rounds at 2001 + 1250 k (a round needs a time later than the previous one's + 1000; the
  // cycle runs every 250 ms): the one at 62001 is the first after 2000 + 60000; the peer stays
  // silent, so the next round (63251) probes it again.
  for (uint64_t t = 2001; t <= 63500; t += 250) {
    At(t);
    cm::PumpTransportOnce(manager_);
  }
  EXPECT_EQ(requests_, (std::vector<uint64_t>{62001, 63251}));
}

TEST_F(OnlineProbeRoundsTest, RoundsRunOnlyForTheHostsManagerAndWhileItHasItsService) {
  cm::SetProbeRoundIntervalMs(0);
  for (uint32_t at = 0; at < manager_double::kSize; at += 4) PlantU32(kOther + at, 0);
  At(1001);
  cm::PumpTransportOnce(kOther);
  cm::RunHostProbeRound(kOther);
  EXPECT_TRUE(requests_.empty());
  cm::RunHostProbeRound(manager_);
  EXPECT_EQ(requests_, std::vector<uint64_t>{1001});
  // The host goes: nothing is left to run a round on.
  cm::DeleteServiceHostUser(user_, 1);
  user_ = 0;
  At(1002);
  cm::RunHostProbeRound(manager_);
  EXPECT_EQ(requests_, std::vector<uint64_t>{1001});
}

TEST_F(OnlineProbeRoundsTest, NoRoundReachesTheServiceWhileTheHostDeletesIt) {
  cm::SetProbeRoundIntervalMs(0);
  At(1001);
  // A cycle that turns while the host deletes its service (another thread's, in use) finds no
  // service to run a round on.
  RegisterDouble(cm::kDeleteAddressProbeServiceEntry, [this](uint32_t service, uint32_t flags) {
    cm::RunHostProbeRound(manager_);
    return cm::DeleteAddressProbeService(service, flags);
  });
  cm::DeleteServiceHostUser(user_, 1);
  user_ = 0;
  EXPECT_TRUE(requests_.empty());
}

TEST_F(OnlineProbeRoundsTest, TheNetworkThreadsTurnRunsARound) {
  cm::SetProbeRoundIntervalMs(0);
  At(1001);
  // The request's send sets the stop byte, so the turn that sent it is the thread's last.
  stop_manager_ = manager_;
  EXPECT_EQ(cm::RunNetworkThread(manager_), 0u);
  EXPECT_EQ(requests_, std::vector<uint64_t>{1001});
}

}  // namespace
