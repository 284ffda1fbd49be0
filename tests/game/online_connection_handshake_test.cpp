// The handshake between two streams of two managers whose packet sends carry each packet, as a
// fresh received packet with the sender's socket address, to the other stream: the stateless Syn
// echo, the Connect and its answer, both connections connected with each other's session ids;
// then reliable data across and its acknowledgement moving the round-trip estimate.
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/connection_manager/connection_manager_api.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kStreams[2] = {0x82700000, 0x82700100};
constexpr uint32_t kManagers[2] = {0x82701000, 0x82702000};
constexpr uint8_t kStreamBytes[2] = {3, 6};
constexpr uint16_t kPorts[2] = {1000, 2000};
constexpr uint32_t kIps[2] = {0x0A000001, 0x0A000002};
constexpr uint32_t kAddress = 0x82703000, kText = 0x82703100, kResult = 0x82703200,
                   kBytes = 0x82703300;
// Connection fields.
constexpr uint32_t kState = 136, kSmoothed = 148, kLastSample = 156, kRemoteSignature = 188,
                   kRemoteSession = 192, kLocalSession = 193;
// Packet fields.
constexpr uint32_t kHeaderBytes = 16, kPayload = 36, kPeerAddress = 40, kTimeStamp = 168,
                   kSocketKey = 188;

struct InFlight {
  int to;
  uint32_t packet;
  uint8_t peer_stream;
};

class OnlineConnectionHandshakeTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    clock_.emplace();
    clock_->SetFrameworkTime(50000);
    for (int side = 0; side < 2; ++side) {
      for (uint32_t i = 0; i < 1560; i += 4) PlantU32(kManagers[side] + i, 0);
      PlantU32(kManagers[side] + 4, 1000);
      so::ConnectionMeterSetInit(kManagers[side] + 16);
      cm::ConstructTransportStream(kStreams[side], kManagers[side], 2, kStreamBytes[side], 0);
    }
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](uint32_t manager, uint32_t key, uint32_t, uint32_t, uint32_t,
                          uint32_t packet, uint32_t) -> uint32_t {
                     const int from = manager == kManagers[0] ? 0 : 1;
                     ++sends_[from];
                     PlantU64(packet + kTimeStamp, tavo::online::strings::CurrentTime());
                     if (!silent_[from]) {
                       in_flight_.push_back({1 - from, Received(from, key, packet),
                                             kStreamBytes[from]});
                     }
                     return 1;
                   });
  }
  void TearDown() override {
    for (const InFlight& f : in_flight_) fn::RefCountedReleaseCall(f.packet);
    for (int side = 0; side < 2; ++side) {
      cm::DestroyTransportStream(kStreams[side]);
      so::ConnectionMeterSetDestroy(kManagers[side] + 16);
    }
    cm::DestroyEndpointAddress(kAddress);
    clock_.reset();
    OnlineTest::TearDown();
  }
  // The packet as the other side decodes it: the same header and payload, the sender's socket
  // address, the receiving socket's key, time stamped now.
  uint32_t Received(int from, uint32_t key, uint32_t sent) {
    const uint32_t packet = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
    const uint8_t type_flags = ReadU8(sent + kHeaderBytes + 2);
    cr::NetPacketInit(packet, 0, type_flags & 7, type_flags & 0xF8, ReadU32(sent + kPayload));
    for (uint32_t i = kHeaderBytes; i < kPayload; ++i) PlantU8(packet + i, ReadU8(sent + i));
    for (uint32_t i = 0; i < 32; ++i) PlantU8(packet + kPeerAddress + i, 0);
    PlantU16(packet + kPeerAddress, 2);
    PlantU16(packet + kPeerAddress + 2, kPorts[from]);
    PlantU32(packet + kPeerAddress + 4, kIps[from]);
    PlantU64(packet + kTimeStamp, tavo::online::strings::CurrentTime());
    PlantU16(packet + kSocketKey, static_cast<uint16_t>(key));
    return packet;
  }
  // Delivers what is in flight (and what the deliveries send) to the receiving streams.
  void Deliver(uint64_t latency_ms = 0) {
    for (int i = 0; i < 64 && !in_flight_.empty(); ++i) {
      const InFlight f = in_flight_.front();
      in_flight_.pop_front();
      clock_->Advance(latency_ms);
      PlantU64(f.packet + kTimeStamp, tavo::online::strings::CurrentTime());
      cm::HandleStreamPacket(kStreams[f.to], 1, f.peer_stream, f.packet);
    }
  }

  // Opens side 0's connection to side 1 and runs the handshake through the waiting connect:
  // each look at the opening connection delivers what is in flight. Returns {a, b}.
  std::pair<uint32_t, uint32_t> ShakeHands() {
    PlantString(kText, "udp://address=10.0.0.2;port=2000;stream=6");
    cm::ConstructEndpointAddressFromText(kAddress, kText);
    const uint32_t a = cm::OpenConnection(kStreams[0], kAddress, 1);
    EXPECT_NE(a, 0u);
    RegisterDouble(cm::kConnectionIsOpeningEntry, [this](uint32_t c) -> uint32_t {
      Deliver();
      return ReadU32(c + kState) == 1;
    });
    cm::ConnectTransportConnection(kResult, a, 0, 0, 0, 0, 5000);
    EXPECT_EQ(ReadU32(kResult), 0x00010001u);
    Deliver();  // the last acknowledgements
    // The peer's connection, made by the Connect request, is keyed by side 0's address.
    for (uint32_t i = 0; i < 32; ++i) PlantU8(kBytes + i, 0);
    PlantU16(kBytes, 2);
    PlantU16(kBytes + 2, kPorts[0]);
    PlantU32(kBytes + 4, kIps[0]);
    return {a, cm::FindStreamConnection(kStreams[1], kBytes, kStreamBytes[0])};
  }
  // One resend scan of each stream.
  void ScanBoth() {
    for (const uint32_t stream : kStreams) cm::ScanResendList(stream + 20);
  }

  std::optional<DrivenCounter> clock_;
  std::deque<InFlight> in_flight_;
  uint32_t sends_[2] = {0, 0};
  bool silent_[2] = {false, false};  // a silent side's packets never arrive
};

TEST_F(OnlineConnectionHandshakeTest, TwoStreamsShakeHandsAndCarryReliableData) {
  const auto [a, b] = ShakeHands();
  EXPECT_EQ(ReadU32(a + kState), 2u);
  ASSERT_EQ(cm::CountStreamConnections(kStreams[1]), 1u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(ReadU32(b + kState), 2u);
  EXPECT_EQ(ReadU8(a + kRemoteSession), ReadU8(b + kLocalSession));
  EXPECT_EQ(ReadU8(b + kRemoteSession), ReadU8(a + kLocalSession));
  EXPECT_NE(ReadU8(a + kLocalSession), 0);
  // Each side signs with the address the other sees it from: IPv4 | port << 16.
  EXPECT_EQ(ReadU32(a + kRemoteSignature), kIps[0] | uint32_t{kPorts[0]} << 16);
  EXPECT_EQ(ReadU32(b + kRemoteSignature), kIps[1] | uint32_t{kPorts[1]} << 16);

  // Reliable data across, acknowledged after 40 ms: the estimate takes the sample 55.
  const uint32_t payload = so::PooledBufferObjectAlloc();
  so::PooledBufferCreate(payload, 64);
  PlantString(kBytes, "hello");
  so::PooledBufferWrite(payload, kBytes, 5, so::kPooledBufferAppend);
  const uint32_t smoothed = ReadU32(a + kSmoothed);
  cm::SendConnectionData(kResult, a, payload, 0x1);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  Deliver(20);
  EXPECT_EQ(ReadU32(a + kLastSample), 55u);
  EXPECT_EQ(ReadU32(a + kSmoothed), smoothed + 55 - (smoothed >> 3));
  fn::RefCountedReleaseCall(payload);
}

TEST_F(OnlineConnectionHandshakeTest, KeepAlivesHoldAQuietConnectionUntilThePeerFallsSilent) {
  const auto [a, b] = ShakeHands();
  ASSERT_NE(b, 0u);
  // Ten quiet seconds in 250 ms steps: the Pings each way keep both connections alive.
  const uint32_t before = sends_[0] + sends_[1];
  for (int step = 0; step < 40; ++step) {
    clock_->Advance(250);
    ScanBoth();
    Deliver();
  }
  EXPECT_EQ(ReadU32(a + kState), 2u);
  EXPECT_EQ(ReadU32(b + kState), 2u);
  EXPECT_GE(sends_[0] + sends_[1] - before, 10u);
  // Side 1 falls silent (nothing reaches side 0 any more): side 0 ends its connection for
  // reason 2 once the inactivity time-out (5,000 ms) has passed, and leaves it to its stream.
  cm::CloseConnection(kStreams[0], a);
  silent_[1] = true;
  uint32_t quiet_ms = 0;
  while (cm::CountStreamConnections(kStreams[0]) != 0 && quiet_ms < 10000) {
    clock_->Advance(250);
    quiet_ms += 250;
    ScanBoth();
    Deliver();
  }
  EXPECT_EQ(cm::CountStreamConnections(kStreams[0]), 0u);
  EXPECT_GT(quiet_ms, 5000u);
  EXPECT_LE(quiet_ms, 6500u);
}

}  // namespace
