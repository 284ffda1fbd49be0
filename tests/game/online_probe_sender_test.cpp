// The address probe service's sender: made with the service's probe epoch, registered in its
// manager's stream port table under (5 << 4 | 1), sending the service's probes as a datagram port
// of stream type 5 and byte 1, ticked like a stream without a datagram handed to the service, and
// gone with the service's stop.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_clock_fixture.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/probe_service/probe_service.h"
#include "online/connection_manager/probe_service_methods.h"
#include "online/connection_manager/streams/stream_port_bindings.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/network_host/network_host.h"
#include "online/connections/framework_objects/slot_singletons.h"
#include "online/connections/stream_tables/stream_ports.h"
#include "online/core_runtime/allocation/framework_allocator.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

constexpr uint32_t kManager = 0x82600000;  // a network host part; its port table at +1528
constexpr uint32_t kRegistry = kManager + 1528;
constexpr uint32_t kText = 0x82604000;
constexpr uint32_t kAddress = 0x82604100;
constexpr uint32_t kHost = 0x82605000;        // a service host: its connection manager at +44
constexpr uint32_t kRegistration = 0x82605400;  // its slot 1 registration: object at +12
// Service fields: own id +4, sender +8, probe epoch +96 (104 bytes). Sender: class +0, stream
// type +4, manager +8, port +12, word +16, service +20.
constexpr uint32_t kOwnId = 4, kSenderField = 8, kEpoch = 96, kServiceSize = 104;

struct Sent {
  uint32_t manager, type, stream_byte, peer_stream;
};

class OnlineProbeSenderTest : public OnlineClockTest {
 protected:
  void SetUp() override {
    OnlineClockTest::SetUp();
    cn::ConstructNetworkHost(kManager);
    service_ = cr::FrameworkAllocate(kServiceSize, cr::AllocationCategory::kObject);
    ASSERT_NE(service_, 0u);
    cm::ConstructAddressProbeService(service_);
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](uint32_t manager, uint32_t, uint32_t type, uint32_t stream_byte,
                          uint32_t peer_stream, uint32_t, uint32_t) {
                     sent_.push_back({manager, type, stream_byte, peer_stream});
                     return 1u;
                   });
  }
  void TearDown() override {
    cm::kStopAddressProbeServiceEntry(service_);
    cm::DeleteAddressProbeService(service_, 1);
    cn::DestroyNetworkHost(kManager);
    cm::SetProbeClockOffset(0);
    OnlineClockTest::TearDown();
  }
  uint32_t Sender() const { return ReadU32(service_ + kSenderField); }
  uint32_t service_ = 0;
  std::vector<Sent> sent_;
};

TEST_F(OnlineProbeSenderTest, TheSenderIsRegisteredUnderItsKeyAndTheEpochTakesTheOffset) {
  struct Case {
    int32_t offset;
    uint64_t epoch;
  };
  for (const Case c : {Case{-500, 9500}, Case{250, 10250}}) {
    SetTime(10000);
    cm::SetProbeClockOffset(c.offset);
    EXPECT_TRUE(cm::CreateProbeSender(service_, kManager));
    EXPECT_EQ(ReadU64(service_ + kEpoch), c.epoch);
    const uint32_t sender = Sender();
    ASSERT_NE(sender, 0u);
    // A probe sender (its fields as ConstructProbeSender sets them) of its own class, for this
    // service, in the manager's table under (5 << 4 | 1).
    EXPECT_EQ(ReadU32(sender), cm::ProbeSenderTable());
    EXPECT_EQ(ReadU32(sender + 20), service_);
    EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), sender);
    // The stop deletes it: its key leaves the table.
    cm::kStopAddressProbeServiceEntry(service_);
    EXPECT_EQ(Sender(), 0u);
    EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), 0u);
  }
}

TEST_F(OnlineProbeSenderTest, TheServiceSendsItsProbeThroughTheSender) {
  ASSERT_TRUE(cm::CreateProbeSender(service_, kManager));
  PlantU32(service_ + kOwnId, 77);
  PlantString(kText, "udp://address=10.0.0.5;port=80;streamtype=5;stream=3");
  cm::ConstructEndpointAddressFromText(kAddress, kText);
  cm::SendProbeMessage(service_, 0, kAddress, 1234);
  cm::DestroyEndpointAddress(kAddress);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].manager, kManager);
  EXPECT_EQ(sent_[0].type, 5u);
  EXPECT_EQ(sent_[0].stream_byte, 1u);
  // SendToTaggedAddress tags the copy with the sender's own type and byte.
  EXPECT_EQ(sent_[0].peer_stream, 1u);
}

TEST_F(OnlineProbeSenderTest, TheTickPassCallsTheSendersTickNotItsReceive) {
  ASSERT_TRUE(cm::CreateProbeSender(service_, kManager));
  for (int i = 0; i < 3; ++i)
    cn::TickStreams(kRegistry);
  // Word +16 counts datagrams handed to the service: none.
  EXPECT_EQ(ReadU32(Sender() + 16), 0u);
  EXPECT_TRUE(sent_.empty());
}

TEST_F(OnlineProbeSenderTest, TheServicesStartMakesTheSenderInTheHostsManager) {
  struct Case {
    uint32_t manager;
    bool made;
  };
  for (const Case c : {Case{0, false}, Case{kManager, true}}) {
    PlantU32(kHost + 44, c.manager);
    cn::ConstructInstanceSlotSingleton(kRegistration, 1);
    PlantU32(kRegistration + 12, kHost);
    cm::kStartAddressProbeServiceEntry(service_);
    const uint32_t sender = Sender();
    EXPECT_EQ(sender != 0, c.made);
    EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), sender);
    if (c.made) {
      EXPECT_EQ(ReadU32(sender + 8), kManager);
      // A second start keeps the sender it has.
      cm::kStartAddressProbeServiceEntry(service_);
      EXPECT_EQ(Sender(), sender);
    }
    cm::kStopAddressProbeServiceEntry(service_);
    EXPECT_EQ(cn::FindStreamByPort(kRegistry, 0x51), 0u);
    cn::DestroyInstanceSlotSingleton(kRegistration);
  }
}

}  // namespace
