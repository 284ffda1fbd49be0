// Review tests of the codec's host-staged paths and the reassembly's time-out: the message checksum
// over ranges at and across the physical view's edge, the stream's host-byte reads at the edge of
// guest memory, packets whose payloads lie on either side of the encoder's one-write size, and an
// unfinished message whose fragment carries a time ahead of the clock.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_messages_support.h"
#include "game/online_streams_fixture.h"
#include "online/collections/fixed_block_pools.h"
#include "online/connections/packets/datagram_decoding.h"
#include "online/connections/packets/transport_codec.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/network/datagram_records.h"
#include "online/foundation/buffers/accessors.h"
#include "online/serialisation/messages/fragment_reassembly.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace conn = tavo::online::connections;
namespace ser = tavo::online::serialisation;
using Bytes = std::vector<uint8_t>;

// The check byte by its definition: the little-endian 32-bit groups summed (wrapping), the
// remaining bytes added to the seed, the sum's four bytes and that value added modulo 256.
uint8_t CheckByte(const Bytes& bytes, uint8_t seed) {
  const size_t whole = bytes.size() & ~size_t{3};
  uint32_t groups = 0;  // each byte of a whole group at its little-endian place
  for (size_t i = 0; i < whole; ++i) groups += uint32_t{bytes[i]} << (8 * (i % 4));
  uint8_t check = seed;
  for (size_t i = whole; i < bytes.size(); ++i) check = static_cast<uint8_t>(check + bytes[i]);
  for (uint32_t k = 0; k < 4; ++k) check = static_cast<uint8_t>(check + (groups >> (8 * k)));
  return check;
}

Bytes Pattern(uint32_t count, uint8_t salt) {
  Bytes bytes(count);
  for (uint32_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + salt);
  return bytes;
}

class OnlineCodecSpeedupsReviewTest : public OnlineStreamsTest {
 protected:
  static constexpr uint32_t kEdge = 0xE0000000;
  // The packet record's fields (a 240-byte transport packet).
  static constexpr uint32_t kSourceByte = 16, kDestinationByte = 17, kTypeFlags = 18,
                            kSession = 19, kSignature = 20, kSequence = 24, kFragment = 32,
                            kPayloadField = 36;
  static constexpr uint32_t kPacket = 0x82650000;
  static constexpr uint32_t kPayload = 0x82650200;
  static constexpr uint32_t kPayloadData = 0x82651000;

  void SetUp() override {
    OnlineStreamsTest::SetUp();
    Commit(kEdge - 0x1000, 0x1000);
    Commit(kEdge, 0x1000);
  }
};

TEST_F(OnlineCodecSpeedupsReviewTest, TheChecksumAtAndAcrossThePhysicalViewEdgeIsTheWiresSum) {
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t length;
  };
  const Case cases[] = {
      {"ending exactly at the edge", kEdge - 64, 64},
      {"ending at the edge with a tail of three", kEdge - 7, 7},
      {"across the edge", kEdge - 6, 13},
      {"inside the view", kEdge + 16, 11},
      {"one byte below the edge", kEdge - 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Pattern(c.length, static_cast<uint8_t>(c.at));
    PlantBytes(c.at, bytes);
    EXPECT_EQ(tavo::online::foundation::MessageChecksum(c.at, c.length, 0x21),
              CheckByte(bytes, 0x21));
    EXPECT_EQ(tavo::online::foundation::MessageChecksum(c.at, 0, 0x21), 0x21);
  }
}

TEST_F(OnlineCodecSpeedupsReviewTest, HostByteReadsStopAtTheBufferAndAtTheEdgeOfGuestMemory) {
  // A buffer of 6 bytes ending at the physical view's edge: a read of 4 takes them, a read of 4
  // more copies the 2 left, advances and flags the stream.
  PlantBytes(kEdge - 6, Bytes{1, 2, 3, 4, 5, 6});
  PlantPooledBuffer(kBuffer, kEdge - 6, 6, 6, Bytes{1, 2, 3, 4, 5, 6});
  PlantStream(kStream, kBuffer);
  std::array<uint8_t, 4> out{};
  EXPECT_TRUE(ser::StreamReadHostBytes(kStream, out));
  EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{1, 2, 3, 4}));
  out = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_FALSE(ser::StreamReadHostBytes(kStream, out));
  EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{5, 6, 0xEE, 0xEE}));
  EXPECT_EQ(Position(), 6u);
  EXPECT_EQ(Error(), 1);

  // Storage whose bytes would run past the top of guest memory: nothing read, the stream flagged.
  PlantPooledBuffer(kBuffer, 0xFFFFFFFC, 16, 16);
  PlantStream(kStream, kBuffer);
  out = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_FALSE(ser::StreamReadHostBytes(kStream, out));
  EXPECT_EQ(Bytes(out.begin(), out.end()), (Bytes{0xEE, 0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(Error(), 1);
}

TEST_F(OnlineCodecSpeedupsReviewTest, PayloadsOnEitherSideOfTheOneWriteSizeHaveTheSameWireForm) {
  // Stream type 3 packs (length present), seed 0x33; a Data packet with fragment byte 7.
  const uint32_t settings = ser::GetPacketKindSettings(3);
  PlantU8(settings + 0, 0x33);
  PlantU8(settings + 24, 1);
  for (const uint32_t size : {511u, 512u, 513u, 940u}) {
    SCOPED_TRACE(size);
    for (uint32_t i = 0; i < 240; i += 4) PlantU32(kPacket + i, 0);
    PlantU8(kPacket + kSourceByte, 0x31);
    PlantU8(kPacket + kDestinationByte, 0x32);
    PlantU8(kPacket + kTypeFlags, 0x02);
    PlantU8(kPacket + kSession, 0x5A);
    PlantU32(kPacket + kSignature, 0x11223344);
    PlantU16(kPacket + kSequence, 0xBEEF);
    PlantU8(kPacket + kFragment, 0x07);
    const Bytes payload = Pattern(size, 0x5C);
    PlantPooledBuffer(kPayload, kPayloadData, size, 0x400, payload);
    PlantU32(kPacket + kPayloadField, kPayload);
    // A packet already in the datagram: the check byte covers this packet's bytes only.
    PlantWire({0xA1, 0xA2, 0xA3});
    ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
    Bytes packet = {0x31, 0x32, 0x42, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x07,
                    static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8)};
    packet.insert(packet.end(), payload.begin(), payload.end());
    packet.push_back(CheckByte(packet, 0x33));
    Bytes expected = {0xA1, 0xA2, 0xA3};
    expected.insert(expected.end(), packet.begin(), packet.end());
    EXPECT_EQ(Wire(), expected);
  }
}

TEST_F(OnlineCodecSpeedupsReviewTest, APacketRunningPastTheTopOfGuestMemoryLeavesOnlyItsHeader) {
  // Storage 256 bytes below the top of guest memory: the packet's 311 bytes never fit there, its
  // 10-byte header does; the encode fails with the header alone written, as three writes leave it.
  Commit(0xFFFFF000, 0x1000);
  const uint32_t settings = ser::GetPacketKindSettings(3);
  PlantU8(settings + 0, 0x00);
  PlantU8(settings + 24, 0);
  for (uint32_t i = 0; i < 240; i += 4) PlantU32(kPacket + i, 0);
  PlantU8(kPacket + kSourceByte, 0x31);
  PlantU8(kPacket + kDestinationByte, 0x32);
  PlantU8(kPacket + kTypeFlags, 0x05);
  PlantPooledBuffer(kPayload, kPayloadData, 300, 0x400, Pattern(300, 1));
  PlantU32(kPacket + kPayloadField, kPayload);
  PlantPooledBuffer(kBuffer, 0xFFFFFF00, 0, 0x1000);
  PlantStream(kStream, kBuffer);
  EXPECT_FALSE(conn::EncodeTransportPacket(kPacket, kStream));
  EXPECT_EQ(Wire(), (Bytes{0x31, 0x32, 0x05, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(OnlineCodecSpeedupsReviewTest, ADecodedPacketsAddressBlockHoldsTheSourceAddressAndZeros) {
  // A packet block left dirty by an earlier user, and a source block whose bytes beyond the
  // 16-byte socket address are not zero: the decoded packet keys its connection by its address
  // block, so only the address proper may come from the source and the rest is cleared.
  const uint32_t dirty = tavo::online::shared_objects::Alloc192();
  ASSERT_NE(dirty, 0u);
  for (uint32_t i = 0; i < 192; ++i) PlantU8(dirty + i, 0xCD);
  tavo::online::shared_objects::Free192(dirty);
  constexpr uint32_t kSource = 0x82652000, kQueue = 0x82652100;
  for (uint32_t i = 0; i < 16; i += 4) PlantU32(kQueue + i, 0);
  const Bytes address = {0, 2, 0x0C, 0x02, 0x7F, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  PlantBytes(kSource, address);
  PlantBytes(kSource + 16, Bytes(16, 0xAB));
  // A Ping of stream type 3 with seed 0 (its check byte 0x18).
  const uint32_t settings = ser::GetPacketKindSettings(3);
  PlantU8(settings + 0, 0x00);
  PlantU8(settings + 24, 0);
  PlantWire({0x31, 0x32, 0x04, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x18});
  ASSERT_EQ(conn::DecodeDatagram({0x0102, false}, kBuffer, kSource, kQueue, 0), 1u);
  const uint32_t packet = ReadU32(kQueue);
  ASSERT_EQ(packet, dirty);  // the pool hands the dirty block out again
  constexpr uint32_t kPeerAddress = 40;
  EXPECT_EQ(ReadBytes(packet + kPeerAddress, 16), address);
  EXPECT_EQ(ReadBytes(packet + kPeerAddress + 16, 112), Bytes(112, 0));
  tavo::online::foundation::RefCountedReleaseCall(packet);
  tavo::online::collections::DestroyFixedBlockPools();
}

class OnlineReassemblyTimeReviewTest : public OnlineMessagesTest {
 protected:
  // The reassembly fields: {handler, reassembly, next fragment, fragments held, last fragment time}.
  static constexpr uint32_t kReassembly = 4, kNextFragment = 8, kLastFragmentTime = 16;
  static constexpr uint32_t kPacketTypeFlags = 18, kPacketFragment = 32, kPacketPayload = 36;
  static constexpr uint32_t kFields = 0x82740000;
  static constexpr uint32_t kPacket = 0x82741000;
  static constexpr uint32_t kPayload = 0x82742000;
  static constexpr uint32_t kTimeout = 5000;
};

TEST_F(OnlineReassemblyTimeReviewTest, AFragmentStampedAheadOfTheClockIsDroppedOneTimeOutLater) {
  PlantU8(kFields + kNextFragment, 1);
  MakeBuffer(kPayload, Bytes{1, 2, 3});
  PlantU8(kPacket + kPacketTypeFlags, 0x12);
  PlantU8(kPacket + kPacketFragment, 1);
  PlantU32(kPacket + kPacketPayload, kPayload);
  // The first fragment of a message stamped far ahead of the ticks that follow.
  constexpr uint64_t kAhead = uint64_t{1} << 40;
  EXPECT_FALSE(ser::FragmentReassemblyAddAt(kFields, kPacket, kAhead, kTimeout));
  ASSERT_NE(ReadU32(kFields + kReassembly), 0u);
  EXPECT_EQ(ReadU64(kFields + kLastFragmentTime), kAhead);
  // A stamp ahead of the clock counts as fresh from the tick that sees it, and no longer.
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 10000, kTimeout));
  EXPECT_FALSE(ser::DropStaleReassembly(kFields, 15000, kTimeout));
  EXPECT_TRUE(ser::DropStaleReassembly(kFields, 15001, kTimeout));
  EXPECT_EQ(ReadU32(kFields + kReassembly), 0u);
  EXPECT_EQ(ReadU8(kFields + kNextFragment), 1);
}

}  // namespace
