// A fragmented message whose last fragment never comes: dropped from the connection's reassembly
// once its last fragment is older than the inactivity time-out, when the next fragment arrives or
// at the connection's keep-alive tick, its buffer released once; a slow run whose fragments each
// come within the time-out still completes. Heaps in checking mode, driven clock.
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <vdk/guest/method.h>

#include "game/online_connection_fixture.h"
#include "game/online_messages_support.h"
#include "online/connections/keep_alive/keep_alive_packet.h"
#include "online/online_methods.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/messages/message_handoff.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ser = tavo::online::serialisation;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The reassembly fields: {handler, reassembly, next fragment, fragments held, last fragment time}.
constexpr uint32_t kReassembly = 4, kNextFragment = 8, kLastFragmentTime = 16;
// Packet fields: header byte 2, the fragment byte, the payload.
constexpr uint32_t kPacketTypeFlags = 18, kPacketFragment = 32, kPacketPayload = 36;
// Pooled buffer: its reference count.
constexpr uint32_t kRefCount = 4;
constexpr uint32_t kTimeout = 5000;

class OnlineReassemblyTimeoutTest : public OnlineMessagesTest {
 protected:
  static constexpr uint32_t kFields = 0x82700000;
  static constexpr uint32_t kHandler = 0x82700040;
  static constexpr uint32_t kHandlerTable = 0x82700080;
  static constexpr uint32_t kPackets = 0x82710000;   // 0x100 apart
  static constexpr uint32_t kPayloads = 0x82720000;  // 0x40 apart
  static constexpr uint32_t kReceive = MethodRun(48, MethodGroup::kObjectsAndResults).Address(60);

  void SetUp() override {
    OnlineMessagesTest::SetUp();
    PlantU32(kFields, kHandler);
    PlantU8(kFields + kNextFragment, 1);
    PlantU32(kHandler, kHandlerTable);
    PlantU32(kHandlerTable + 4, kReceive);
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReceive, [this](uint32_t, uint32_t, uint32_t buffer) {
          delivered_.push_back(Contents(buffer));
        });
  }
  // Sequenced packet `index` with its fragment number and own payload.
  uint32_t Fragment(uint32_t index, uint8_t number, const Bytes& payload) {
    const uint32_t packet = kPackets + index * 0x100, buffer = kPayloads + index * 0x40;
    MakeBuffer(buffer, payload);
    PlantU8(packet + kPacketTypeFlags, 0x12);
    PlantU8(packet + kPacketFragment, number);
    PlantU32(packet + kPacketPayload, buffer);
    return packet;
  }
  void Deliver(uint32_t packet, uint64_t now) {
    ser::DeliverReceivedMessageAt(kFields, packet, now, kTimeout);
  }
  uint32_t References(uint32_t packet) const {
    return ReadU32(ReadU32(packet + kPacketPayload) + kRefCount);
  }

  std::vector<Bytes> delivered_;
};

TEST_F(OnlineReassemblyTimeoutTest, AnUnfinishedMessageSilentPastTheTimeOutIsDroppedBeforeTheNext) {
  // What comes after the silence: a whole message, a new run, or the rest of the old run.
  struct Case {
    const char* name;
    std::vector<std::pair<uint8_t, Bytes>> after;
    std::vector<Bytes> delivered;
  };
  const Case cases[] = {
      {"whole message", {{0, {9}}}, {{9}}},
      {"new run", {{1, {7}}, {0, {8}}}, {{7, 8}}},
      {"rest of the old run", {{3, {3}}, {0, {4}}}, {{4}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    delivered_.clear();
    const uint32_t first = Fragment(0, 1, {1});
    Deliver(first, 1000);
    Deliver(Fragment(1, 2, {2}), 1100);
    EXPECT_EQ(ReadU32(kFields + kReassembly), ReadU32(first + kPacketPayload));
    EXPECT_EQ(ReadU64(kFields + kLastFragmentTime), 1100u);
    EXPECT_EQ(References(first), 2u);
    uint32_t index = 2;
    uint64_t now = 1100 + kTimeout + 1;
    for (const auto& [number, bytes] : k.after) Deliver(Fragment(index++, number, bytes), now++);
    EXPECT_EQ(delivered_, k.delivered);
    EXPECT_EQ(References(first), 1u);  // released once: the test's own reference is left
    EXPECT_EQ(ReadU32(kFields + kReassembly), 0u);
    EXPECT_EQ(ReadU8(kFields + kNextFragment), 1u);
  }
}

TEST_F(OnlineReassemblyTimeoutTest, ASlowRunWhoseFragmentsComeWithinTheTimeOutCompletes) {
  // Six fragments each exactly the time-out after the one before: 25 s for the message.
  uint64_t now = 1000;
  for (uint8_t i = 1; i <= 5; ++i) {
    Deliver(Fragment(i, i, {i}), now);
    now += kTimeout;
    EXPECT_FALSE(ser::DropStaleReassembly(kFields, now, kTimeout)) << int{i};
  }
  Deliver(Fragment(6, 0, {6}), now);
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0], (Bytes{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(References(kPackets + 0x100), 1u);
}

TEST_F(OnlineReassemblyTimeoutTest, TheDropReleasesTheAssemblyOnceAndOnlyWhenOlderThanTheTimeOut) {
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 1u << 20, kTimeout));  // nothing assembled
  const uint32_t first = Fragment(0, 1, {1});
  Deliver(first, 2000);
  Deliver(Fragment(1, 2, {2}), 2500);
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 2500 + kTimeout, kTimeout));
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 1000, kTimeout));  // a time from before
  EXPECT_EQ(References(first), 2u);
  EXPECT_TRUE(ser::DropStaleReassembly(kFields, 2500 + kTimeout + 1, kTimeout));
  EXPECT_EQ(References(first), 1u);
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 2500 + kTimeout + 2, kTimeout));
  EXPECT_EQ(References(first), 1u);
  EXPECT_EQ(ReadU8(kFields + kNextFragment), 1u);
  EXPECT_TRUE(delivered_.empty());
}

// The keep-alive tick of a live connection drops the unfinished message of its user.
using namespace connection_fixture;

constexpr uint32_t kUserDeliver = DoubleAddress(10), kUserDrop = DoubleAddress(11),
                   kUserHandle = DoubleAddress(12);
constexpr auto kUserSlots = [] {
  std::array<uint32_t, cm::kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot) {
    slots[slot] = cm::kConnectionMethods.Address(slot);
  }
  slots[cm::kDeliverTransportDataSlot] = kUserDeliver;
  slots[cm::kDropStaleReassemblySlot] = kUserDrop;
  return slots;
}();
constinit const fn::FrameworkClass kUserConnection{"UserConnectionDouble", kUserSlots};

class OnlineReassemblyKeepAliveTest : public ConnectionFixture {
 protected:
  static constexpr uint32_t kFields = kScratch;  // the user's reassembly fields
  static constexpr uint32_t kHandler = kScratch + 0x40, kHandlerTable = kScratch + 0x80;
  static constexpr uint32_t kPackets = kScratch + 0x1000, kPayloads = kScratch + 0x2000;

  void SetUp() override {
    ConnectionFixture::SetUp();
    using U = uint32_t;
    PlantU32(kFields, kHandler);
    PlantU8(kFields + kNextFragment, 1);
    PlantU32(kHandler, kHandlerTable);
    PlantU32(kHandlerTable + 4, kUserHandle);
    RegisterDouble<void(U, U, U)>(kUserHandle, [this](U, U, U buffer) {
      delivered_.push_back(
          ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12)));  // data +8, size +12
    });
    RegisterDouble<void(U, U, uint64_t)>(kUserDeliver, [](U c, U packet, uint64_t time) {
      ser::DeliverReceivedMessageAt(
          kFields, packet, time,
          vdk::guest::CallMethod<U(U)>(cm::kConnectionInactivityTimeoutSlot, c));
    });
    RegisterDouble<void(U, uint64_t, U)>(kUserDrop, [this](U, uint64_t now, U timeout) {
      drops_ += ser::DropStaleReassembly(kFields, now, timeout) ? 1 : 0;
    });
  }
  uint32_t Fragment(uint32_t index, uint8_t number, uint8_t byte) {
    const uint32_t packet = kPackets + index * 0x100, buffer = kPayloads + index * 0x40;
    tavo::online::shared_objects::PooledBufferCreate(buffer, 64);
    PlantU8(kScratch + 0x3000, byte);
    EXPECT_EQ(tavo::online::shared_objects::PooledBufferWrite(
                  buffer, kScratch + 0x3000, 1, tavo::online::shared_objects::kPooledBufferAppend),
              1u);
    PlantU8(packet + kPacketTypeFlags, 0x12);
    PlantU8(packet + kPacketFragment, number);
    PlantU32(packet + kPacketPayload, buffer);
    return packet;
  }
  static void Receive(uint32_t c, uint32_t packet, uint64_t time) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t, uint64_t)>(cm::kDeliverTransportDataSlot, c,
                                                                packet, time);
  }

  std::vector<std::vector<uint8_t>> delivered_;
  uint32_t drops_ = 0;
};

TEST_F(OnlineReassemblyKeepAliveTest, TheTickDropsAMessageWhoseLastFragmentNeverComes) {
  const uint32_t c = MakeConnection(1, 2);
  cm::CloseConnection(kStream, c);
  PlantU32(c + kListenerField, kListener);
  PlantU32(c, kUserConnection.Table());
  PlantU32(c + kInactivity, kTimeout);
  PlantU32(c + kKeepAlive, 1000);
  PlantU64(c + kLastReceive, Now());
  tavo::online::connections::StartKeepAlive(c + kPing, c, kStream + kStreamResendList, 1000);
  const uint32_t first = Fragment(0, 1, 1);
  Receive(c, first, Now());
  Receive(c, Fragment(1, 2, 2), Now());
  const uint32_t payload = ReadU32(first + kPacketPayload);
  EXPECT_EQ(ReadU32(payload + kRefCount), 2u);
  // The peer stays alive (its Pings arrive) but never sends the rest: ticks every 1,001 ms.
  for (uint32_t tick = 1; tick <= 5; ++tick) {
    Advance(1001);
    PlantU64(c + kLastReceive, Now());
    cm::ScanResendList(kStream + kStreamResendList);
    SCOPED_TRACE(tick);
    // Held through 4,004 ms; dropped at the tick 5,005 ms after the last fragment.
    EXPECT_EQ(ReadU32(kFields + kReassembly), tick < 5 ? payload : 0u);
    EXPECT_EQ(ReadU32(payload + kRefCount), tick < 5 ? 2u : 1u);
    EXPECT_EQ(drops_, tick < 5 ? 0u : 1u);
  }
  EXPECT_TRUE(terminated_.empty());
  // Another tick drops nothing more; the next whole message is delivered alone.
  Advance(1001);
  PlantU64(c + kLastReceive, Now());
  cm::ScanResendList(kStream + kStreamResendList);
  EXPECT_EQ(drops_, 1u);
  EXPECT_EQ(ReadU32(payload + kRefCount), 1u);
  Receive(c, Fragment(2, 0, 9), Now());
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0], (std::vector<uint8_t>{9}));
}

}  // namespace
