// A transport stream with a manager and connections of the connection's own class: the manager's
// packet send (at its entry) records each packet it is given, stamping its time stamp as the real
// send does; the stream's largest payload is the case's; the connection's state setter and its
// closed notice are recorded. Framework time runs on a driven clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/connection_manager/connection_manager_api.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/meters/connection_meters.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/timing/rate_meter_adapters.h"

namespace connection_fixture {

namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;

// Double addresses: the end of the transport run of subsystem 50.
constexpr uint32_t DoubleAddress(uint32_t i) {
  return tavo::online::MethodRun(50, tavo::online::MethodGroup::kTransport).Address(40 + i);
}
// The listener's slots 2 and 4, the stream's slot 5.
constexpr uint32_t kListenerTerminated = DoubleAddress(16), kListenerOwns = DoubleAddress(17),
                   kStreamMaxPayload = DoubleAddress(19);

constexpr std::array<uint32_t, 5> kListenerSlots{0, 0, kListenerTerminated, 0, kListenerOwns};
constexpr std::array<uint32_t, 6> kStreamSlots{0, 0, 0, 0, 0, kStreamMaxPayload};
constinit const fn::FrameworkClass kListenerDouble{"ListenerDouble", kListenerSlots};
constinit const fn::FrameworkClass kStreamDouble{"StreamDouble", kStreamSlots};

// Guest places of the case.
constexpr uint32_t kStream = 0x82700000;    // 52-byte stream
constexpr uint32_t kManager = 0x82701000;   // 1560-byte manager (its network host part)
constexpr uint32_t kListener = 0x82702000;  // the listener double's class word
constexpr uint32_t kAddresses = 0x82703000;  // 76-byte address records, 0x80 apart
constexpr uint32_t kTexts = 0x82704000;
constexpr uint32_t kScratch = 0x82705000;

// Stream fields: class, type +4, manager +8, stream byte +12, socket key +14, listener +16,
// resend list +20.
constexpr uint32_t kStreamType = 4, kStreamManager = 8, kStreamByte = 12, kStreamListener = 16,
                   kStreamResendList = 20;
// Manager fields: its maximum datagram size +4, statistics block +16.
constexpr uint32_t kManagerDatagramSize = 4, kManagerMeters = 16;
// Connection fields.
constexpr uint32_t kListenerField = 84, kSendWindow = 112, kPing = 116, kSyn = 120,
                   kSynAcknowledged = 124, kInactivity = 128, kKeepAlive = 132, kState = 136,
                   kCongested = 212, kTerminationReason = 144, kSmoothed = 148, kVariance = 152,
                   kLastSample = 156, kLastSend = 160, kLastReceive = 168, kNextUnreliable = 176,
                   kRemoteSignature = 188, kLocalSession = 193, kConnect = 196,
                   kConnectionMeters = 216;
constexpr uint32_t kMeterSize = 112;
// Packet fields.
constexpr uint32_t kTypeFlags = 18, kSessionId = 19, kSignature = 20, kSequence = 24,
                   kFragment = 32, kPayload = 36, kPeerAddress = 40, kTimeStamp = 168,
                   kInterval = 192, kNextResend = 200, kGiveUp = 208, kOwner = 216,
                   kSendCount = 220, kUrgent = 232;
// Settings entry fields: maximum resends +40, factors +56 and +60, back-off threshold +64,
// initial round trip +68, sample limit +72, scale switch +77, keep-alive switch +79, high-water
// and low-water marks +80 and +84.
constexpr uint32_t kMaxResends = 40, kFactorA = 56, kFactorB = 60, kThreshold = 64,
                   kScaleSwitch = 77, kKeepAliveSwitch = 79, kHighWater = 80, kLowWater = 84;

// One packet the manager was given.
struct SentPacket {
  uint32_t packet;
  uint16_t key;
  uint32_t stream_type;
  uint8_t stream_byte;
  uint8_t peer_byte;
  uint8_t type_flags;
  uint16_t sequence;
  uint8_t fragment;
  uint32_t payload_size;
  uint64_t time;
  uint8_t urgent;
};

class ConnectionFixture : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    clock_.emplace();
    clock_->SetFrameworkTime(10000);
    for (uint32_t i = 0; i < 52; i += 4) PlantU32(kStream + i, 0);
    PlantU32(kStream, kStreamDouble.Table());
    PlantU32(kStream + kStreamType, 2);
    PlantU32(kStream + kStreamManager, kManager);
    PlantU8(kStream + kStreamByte, 3);
    cm::InitConnectionTable(kStream, 0);
    for (uint32_t i = 0; i < 1560; i += 4) PlantU32(kManager + i, 0);
    PlantU32(kManager + kManagerDatagramSize, 1000);
    tavo::online::shared_objects::ConnectionMeterSetInit(kManager + kManagerMeters);
    PlantU32(kListener, kListenerDouble.Table());
    RegisterDoubles();
  }
  void TearDown() override {
    // The packets still waiting in the resend list go with their list's references.
    for (uint32_t i = 0; i < 4096; ++i) {
      const uint32_t packet =
          tavo::online::connections::EarliestPacketTimer(kStream + kStreamResendList, kScratch);
      if (packet == 0) break;
      tavo::online::connections::RemovePacketTimer(kStream + kStreamResendList, packet);
    }
    cm::DestroyConnectionTable(kStream);
    tavo::online::connections::DestroyPacketTimerIndex(kStream + kStreamResendList);
    tavo::online::shared_objects::ConnectionMeterSetDestroy(kManager + kManagerMeters);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(Address(i));
    clock_.reset();
    OnlineTest::TearDown();
  }

  void RegisterDoubles() {
    using U = uint32_t;
    RegisterDouble(cm::kConnectionOnClosedEntry, [this](U) { ++closed_; });
    RegisterDouble(cm::kSetConnectionStateEntry, [this](U c, U s) {
      states_.push_back(s);
      PlantU32(c + kState, s);
    });
    RegisterDouble<void(U, U, U)>(kListenerTerminated, [this](U, U c, U reason) {
      terminated_.push_back({c, reason});
    });
    RegisterDouble<U(U)>(kListenerOwns, [this](U) -> U { return listener_owns_; });
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](U manager, U key, U type, U byte, U peer, U packet, U) -> U {
                     EXPECT_EQ(manager, kManager);
                     PlantU64(packet + kTimeStamp, tavo::online::strings::CurrentTime());
                     const uint32_t payload = ReadU32(packet + kPayload);
                     sent_.push_back({packet, static_cast<uint16_t>(key), type,
                                      static_cast<uint8_t>(byte), static_cast<uint8_t>(peer),
                                      ReadU8(packet + kTypeFlags), ReadU16(packet + kSequence),
                                      ReadU8(packet + kFragment),
                                      payload == 0 ? 0 : ReadU32(payload + 12),
                                      ReadU64(packet + kTimeStamp), ReadU8(packet + kUrgent)});
                     return 1;
                   });
    RegisterDouble<U(U)>(kStreamMaxPayload, [this](U) { return max_payload_; });
  }

  static uint32_t Address(uint32_t i) { return kAddresses + 0x80 * i; }
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kTexts + 0x40 * made_;
    PlantString(at, text);
    cm::ConstructEndpointAddressFromText(Address(made_), at);
    return Address(made_++);
  }
  // A connection of the stream to 10.0.0.<n> port 9, peer stream byte 5, in `state` (the
  // connection's states: idle 0, opening 1, established 2, closing 3, dead 4, disconnecting 5,
  // faulted 6).
  uint32_t MakeConnection(uint32_t n, uint32_t state) {
    const uint32_t c = cm::OpenConnection(
        kStream, MakeAddress("udp://address=10.0.0." + std::to_string(n) + ";port=9;stream=5"), 7);
    EXPECT_NE(c, 0u);
    PlantU32(c + kState, state);
    return c;
  }
  // The settings entry of the stream's type (2).
  static uint32_t Settings() { return tavo::online::serialisation::GetPacketKindSettings(2); }
  // The total count of meter `index` of a statistics block.
  static uint32_t MeterTotal(uint32_t block, uint32_t index) {
    return tavo::online::strings::RateMeterStatistic(block + index * kMeterSize,
                                                     tavo::online::strings::kRateMeterTotal);
  }
  // A packet of the connection (its own reference for the case to release).
  static uint32_t Packet(uint32_t c, uint8_t type, uint8_t flags) {
    return cm::NewConnectionPacket(c, type, flags, 0);
  }
  static void Release(uint32_t packet) { fn::RefCountedReleaseCall(packet); }
  uint32_t ResendCount() {
    return tavo::online::connections::CountPacketTimers(kStream + kStreamResendList);
  }
  void Advance(uint64_t ms) { clock_->Advance(ms); }
  uint64_t Now() { return tavo::online::strings::CurrentTime(); }

  std::optional<DrivenCounter> clock_;
  uint32_t made_ = 0;
  uint32_t listener_owns_ = 0;
  uint32_t max_payload_ = 100;
  uint32_t closed_ = 0;
  std::vector<uint32_t> states_;
  std::vector<std::pair<uint32_t, uint32_t>> terminated_;
  std::vector<SentPacket> sent_;
};

}  // namespace connection_fixture
