// Sending data on a connection: one packet or a run of fragments (1, 2, ... 255, 1 again, the last
// 0) with the payload's bytes in order; the refusals by state and size; the size cut to the
// capacity; the option bits; unreliable data dropped while the send is congested.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_connection_fixture.h"
#include "online/connections/stream_tables/sequence_window.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

using namespace connection_fixture;
namespace so = tavo::online::shared_objects;

// Drives SendConnectionData on connections built by the fixture and judges it by the result word
// it writes and by the packets the manager's send double records in sent_. The first suite covers
// fragment numbering, refusals, options and congestion; the second plants a full window, a payload
// limit of zero and a missing Syn. The largest payload is max_payload_, 100 unless a test changes
// it before sending. Nothing answers the packets, so they stay unacknowledged until a test takes
// them out of the window itself.
constexpr uint32_t kSuccess = 0x00010001, kWrongState = 0x80050002, kTooLarge = 0x8001000A;
constexpr uint32_t kResult = kScratch;
constexpr uint32_t kBytes = kScratch + 0x1000;  // the payload's source bytes
constexpr uint32_t kBufferData = 8, kBufferSize = 12, kBufferCapacity = 16;
// The offset of the 16-bit size inside the send window, not a size.
constexpr uint32_t kWindowSize = 8;

class OnlineConnectionDataSendTest : public ConnectionFixture {
 protected:
  // A payload of `size` bytes 0, 1, 2, ... (mod 251) in a buffer of `capacity`.
  uint32_t Payload(uint32_t size, uint32_t capacity) {
    // With a period of 251 the 100-byte fragments of a 250-byte payload start with 0, 100 and 200,
    // so swapped or repeated fragments show up in the byte check.
    for (uint32_t i = 0; i < size; ++i) PlantU8(kBytes + i, static_cast<uint8_t>(i % 251));
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, capacity);
    so::PooledBufferWrite(b, kBytes, size, so::kPooledBufferAppend);
    // The test keeps its own reference until TearDown, so it can still read a payload through a
    // recorded packet after the send returns.
    payloads_.push_back(b);
    return b;
  }
  void TearDown() override {
    for (const uint32_t b : payloads_) fn::RefCountedReleaseCall(b);
    ConnectionFixture::TearDown();
  }
  std::vector<uint32_t> payloads_;
};

TEST_F(OnlineConnectionDataSendTest, AReliablePayloadGoesOutInFragmentsOfTheLargestPayload) {
  struct Case {
    const char* name;
    uint32_t size;
    std::vector<uint8_t> fragments;
  };
  const Case cases[] = {
      {"exactly the largest payload", 100, {0}},
      {"2.5 times the largest payload", 250, {1, 2, 0}},
      {"one byte", 1, {0}},
  };
  uint32_t n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    sent_.clear();
    // A new number gives each case its own peer address and a fresh connection, which is why
    // sequences are expected from 1 every time.
    const uint32_t c = MakeConnection(++n, 2);
    cm::SendConnectionData(kResult, c, Payload(k.size, 4096), 0x1);
    EXPECT_EQ(ReadU32(kResult), kSuccess);
    ASSERT_EQ(sent_.size(), k.fragments.size());
    uint32_t offset = 0;
    for (size_t i = 0; i < sent_.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(sent_[i].type_flags, 0x32);  // Data, Reliable, NeedAck
      EXPECT_EQ(sent_[i].fragment, k.fragments[i]);
      EXPECT_EQ(sent_[i].sequence, i + 1);
      const uint32_t buffer = ReadU32(sent_[i].packet + kPayload);
      // For 250 bytes the parts are 100, 100 and 50; for exactly 100 there is a single part and no
      // empty one after it.
      const uint32_t part = k.size - offset < 100 ? k.size - offset : 100;
      EXPECT_EQ(ReadU32(buffer + kBufferSize), part);
      // Fragments take new buffers of the manager's datagram size; one packet the caller's.
      EXPECT_EQ(ReadU32(buffer + kBufferCapacity), sent_.size() > 1 ? 1000u : 4096u);
      for (uint32_t j = 0; j < part; ++j) {
        ASSERT_EQ(ReadU8(ReadU32(buffer + kBufferData) + j), (offset + j) % 251);
      }
      offset += part;
    }
  }
}

TEST_F(OnlineConnectionDataSendTest, MoreThan255FragmentsNumberFromOneAgain) {
  max_payload_ = 10;
  const uint32_t c = MakeConnection(1, 2);
  // None of the 300 packets is acknowledged during the send, so the window is widened to 400 to
  // have room for them all at once.
  PlantU16(ReadU32(c + kSendWindow) + kWindowSize, 400);
  cm::SendConnectionData(kResult, c, Payload(3000, 4096), 0x1);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  ASSERT_EQ(sent_.size(), 300u);
  // Index 0 gives 1, index 254 gives 255, index 255 gives 1 again and index 298 gives 44. Zero is
  // skipped in the cycle because it marks the last fragment.
  for (size_t i = 0; i < 299; ++i) ASSERT_EQ(sent_[i].fragment, i % 255 + 1) << i;
  EXPECT_EQ(sent_[299].fragment, 0);
  EXPECT_EQ(sent_[254].fragment, 255);
  EXPECT_EQ(sent_[255].fragment, 1);
}

TEST_F(OnlineConnectionDataSendTest, SendsAreRefusedByStateAndUnreliableSize) {
  const uint32_t idle = MakeConnection(1, 0);
  cm::SendConnectionData(kResult, idle, Payload(10, 64), 0x1);
  EXPECT_EQ(ReadU32(kResult), kWrongState);
  const uint32_t c = MakeConnection(2, 2);
  // One byte over the limit of 100 with option 0x1 unset: unreliable data is refused where
  // reliable data would be split.
  cm::SendConnectionData(kResult, c, Payload(101, 4096), 0);
  EXPECT_EQ(ReadU32(kResult), kTooLarge);
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(MeterTotal(c + kConnectionMeters, 12), 1u);
  // The manager's meter stands at 1 after two refusals, so only the size refusal is counted in
  // meter 12, not the earlier one by state.
  EXPECT_EQ(MeterTotal(kManager + kManagerMeters, 12), 1u);
  // An active connection (a disconnect begun while established) still sends.
  const uint32_t active = MakeConnection(3, 5);
  cm::SendConnectionData(kResult, active, Payload(100, 4096), 0);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(OnlineConnectionDataSendTest, TheSizeIsCutToTheCapacityAndOptionsBecomeFlags) {
  const uint32_t c = MakeConnection(1, 2);
  const uint32_t payload = Payload(64, 64);
  PlantU32(payload + kBufferSize, 90);  // above its capacity
  cm::SendConnectionData(kResult, c, payload, 0x2 | 0x8);
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  ASSERT_EQ(sent_.size(), 1u);
  // The type sits in the low three bits (2), plus 0x80. The 0x30 seen on reliable packets is
  // absent because option 0x1 was not given.
  EXPECT_EQ(sent_[0].type_flags, 0x82);  // Data, the option bit
  EXPECT_EQ(sent_[0].payload_size, 64u);
  EXPECT_EQ(sent_[0].fragment, 0);
  EXPECT_EQ(sent_[0].urgent, 1);
}

TEST_F(OnlineConnectionDataSendTest, WhileCongestedUnreliableDataIsDroppedAndReliableDataGoesOut) {
  PlantU32(Settings() + kHighWater, 2);
  PlantU32(Settings() + kLowWater, 1);
  const uint32_t c = MakeConnection(1, 2);
  for (int i = 0; i < 2; ++i) cm::SendConnectionData(kResult, c, Payload(10, 64), 0x1);
  ASSERT_EQ(sent_.size(), 2u);
  cm::SendConnectionData(kResult, c, Payload(10, 64), 0);
  // A drop still reports success, so the caller cannot tell it from a send by the result; only
  // sent_ shows the difference.
  EXPECT_EQ(ReadU32(kResult), kSuccess);
  EXPECT_EQ(sent_.size(), 2u);  // dropped
  EXPECT_EQ(ReadU8(c + kCongested), 1);
  cm::SendConnectionData(kResult, c, Payload(10, 64), 0x1);
  EXPECT_EQ(sent_.size(), 3u);
  // Two acknowledged: the low-water mark clears the flag and unreliable data flows again.
  for (uint16_t number = 1; number <= 2; ++number) {
    // RemoveFromWindow takes the address of the number, hence the scratch word. Numbers 1, 2 and 3
    // are outstanding here, and removing two leaves one, which is the low-water mark.
    PlantU16(kScratch + 0x20, number);
    tavo::online::connections::RemoveFromWindow(ReadU32(c + kSendWindow), kScratch + 0x20);
  }
  cm::SendConnectionData(kResult, c, Payload(10, 64), 0);
  EXPECT_EQ(ReadU8(c + kCongested), 0);
  EXPECT_EQ(sent_.size(), 4u);
}

}  // namespace

namespace {

using namespace connection_fixture;

class OnlineConnectionSendGuardsTest : public ConnectionFixture {};

TEST_F(OnlineConnectionSendGuardsTest, APacketTheWindowRefusesFailsTheSend) {
  const uint32_t c = MakeConnection(1, 2);
  // 0x8000 numbers from the oldest to the next: the next would span half the numbers.
  const uint32_t window = ReadU32(c + kSendWindow);
  // From 1 to 0x8001 is 0x8000, half of the 65,536 sequence numbers, where wrap-around order can
  // no longer tell older from newer.
  PlantU16(window + 10, 0x8001);  // next number
  PlantU16(window + 12, 0x8001);  // send cursor
  PlantU16(window + 14, 1);       // oldest
  const uint32_t b = tavo::online::shared_objects::PooledBufferObjectAlloc();
  tavo::online::shared_objects::PooledBufferCreate(b, 16);
  cm::SendConnectionData(kScratch, c, b, 0x1);
  EXPECT_EQ(ReadU32(kScratch), 0x80050007u);
  EXPECT_TRUE(sent_.empty());
  fn::RefCountedReleaseCall(b);
}

TEST_F(OnlineConnectionSendGuardsTest, AStreamWithoutPayloadRoomSendsNoFragments) {
  // With no room per fragment the 10 bytes could never be used up, so the send must fail, with the
  // same code as an oversized payload, before any packet goes out.
  max_payload_ = 0;
  const uint32_t c = MakeConnection(1, 2);
  const uint32_t b = tavo::online::shared_objects::PooledBufferObjectAlloc();
  tavo::online::shared_objects::PooledBufferCreate(b, 16);
  tavo::online::shared_objects::PooledBufferWrite(b, kScratch + 0x100, 10,
                                                  tavo::online::shared_objects::kPooledBufferAppend);
  cm::SendConnectionData(kScratch, c, b, 0x1);
  EXPECT_EQ(ReadU32(kScratch), 0x8001000Au);
  EXPECT_TRUE(sent_.empty());
  fn::RefCountedReleaseCall(b);
}

TEST_F(OnlineConnectionSendGuardsTest, AConnectionWithoutItsSynCannotConnect) {
  const uint32_t c = MakeConnection(1, 0);
  const uint32_t syn = ReadU32(c + kSyn);
  PlantU32(c + kSyn, 0);
  cm::ConnectTransportConnection(kScratch, c, 0, 0, kScratch + 0x40, 0, 1000);
  EXPECT_EQ(ReadU32(kScratch), 0x80050007u);
  EXPECT_EQ(ReadU32(c + kState), 0u);
  EXPECT_TRUE(sent_.empty());
  // The connection gets its Syn back so that it holds the packet again when the fixture's TearDown
  // destroys the connection table.
  PlantU32(c + kSyn, syn);
}

}  // namespace
