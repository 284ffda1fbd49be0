// The transport packet's wire form: golden bytes of every packet type with and without the
// length flag, encoded and decoded, and datagrams holding several packets.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/collections/fixed_block_pools.h"
#include "online/connections/packets/datagram_decoding.h"
#include "online/connections/packets/transport_codec.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/codecs/transform_stage.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/core_runtime/lists/intrusive_list.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/core_runtime/statistics/statistics_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/serialisation/instances/per_instance_values.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace conn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;

using Bytes = std::vector<uint8_t>;

// The packet record's fields (a 240-byte transport packet).
constexpr uint32_t kSourceByte = 16, kDestinationByte = 17, kTypeFlags = 18, kSession = 19;
constexpr uint32_t kSignature = 20, kSequence = 24, kHandshake = 28, kFragment = 32;
constexpr uint32_t kPayloadField = 36, kPeerAddress = 40, kSocketKey = 188;
constexpr uint32_t kLinkNext = 8;
// The settings entry's check seed and packing byte.
constexpr uint32_t kSeedField = 0, kPackingField = 24;

constexpr uint32_t kPacket = 0x82640000;
constexpr uint32_t kPayload = 0x82640200;
constexpr uint32_t kPayloadData = 0x82640400;
constexpr uint32_t kSource = 0x82641000;  // a 32-byte socket-address block
constexpr uint32_t kQueue = 0x82641100;
constexpr uint32_t kMeters = 0x82642000;

// The wire check byte: the seed, the bytes after the last whole group of four and the four bytes
// of the little-endian groups' 32-bit sum, all modulo 256.
uint8_t WireCheck(const Bytes& bytes, uint8_t seed) {
  uint32_t sum = 0;
  size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4)
    sum += bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | uint32_t{bytes[i + 3]} << 24;
  uint32_t rest = seed;
  for (; i < bytes.size(); ++i) rest += bytes[i];
  return static_cast<uint8_t>((sum & 0xFF) + (sum >> 8 & 0xFF) + (sum >> 16 & 0xFF) + (sum >> 24) +
                              rest);
}

Bytes WithCheck(Bytes bytes, uint8_t seed) {
  bytes.push_back(WireCheck(bytes, seed));
  return bytes;
}

class OnlineTransportCodecTest : public OnlineStreamsTest {
 protected:
  void TearDown() override {
    tavo::online::collections::DestroyFixedBlockPools();
    OnlineStreamsTest::TearDown();
  }

  uint32_t Settings(uint32_t type) { return tavo::online::serialisation::GetPacketKindSettings(type); }
  void SetStreamType(uint32_t type, uint8_t seed, bool packing) {
    PlantU8(Settings(type) + kSeedField, seed);
    PlantU8(Settings(type) + kPackingField, packing ? 1 : 0);
  }

  // A packet of stream type 3 (ports 1 and 2) with the case's type and payload.
  void PlantPacket(uint8_t type_flags, const Bytes& payload, uint8_t source = 0x31) {
    for (uint32_t i = 0; i < 240; i += 4) PlantU32(kPacket + i, 0);
    PlantU8(kPacket + kSourceByte, source);
    PlantU8(kPacket + kDestinationByte, 0x32);
    PlantU8(kPacket + kTypeFlags, type_flags);
    PlantU8(kPacket + kSession, 0x5A);
    PlantU32(kPacket + kSignature, 0x11223344);
    PlantU16(kPacket + kSequence, 0xBEEF);
    PlantU32(kPacket + kHandshake, 0xCAFEBABE);
    PlantU8(kPacket + kFragment, 0x07);
    if (!payload.empty()) {
      PlantPooledBuffer(kPayload, kPayloadData, static_cast<uint32_t>(payload.size()), 0x100,
                        payload);
      PlantU32(kPacket + kPayloadField, kPayload);
    }
  }

  Bytes PayloadOf(uint32_t packet) {
    const uint32_t payload = ReadU32(packet + kPayloadField);
    return payload == 0 ? Bytes{} : Wire(payload);
  }

  // The queue's packets from its head.
  std::vector<uint32_t> Queued() {
    std::vector<uint32_t> packets;
    for (uint32_t p = ReadU32(kQueue); p != 0 && packets.size() < 16; p = ReadU32(p + kLinkNext))
      packets.push_back(p);
    return packets;
  }
  void ReleaseQueued() {
    for (const uint32_t p : Queued()) tavo::online::foundation::RefCountedReleaseCall(p);
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kQueue + i, 0);
  }

  void PlantQueueAndSource() {
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(kQueue + i, 0);
    for (uint32_t i = 0; i < 32; i += 4) PlantU32(kSource + i, 0);
    PlantU16(kSource, 2);
    PlantU16(kSource + 2, 3074);
    PlantU32(kSource + 4, 0x7F000001);
  }

  uint32_t Decode(const Bytes& datagram, bool prefixed = false, uint32_t meters = 0) {
    PlantWire(datagram);
    return conn::DecodeDatagram({0x0102, prefixed}, kBuffer, kSource, kQueue, meters);
  }
};

const Bytes kPayloadBytes = {0xDE, 0xAD, 0x01};

struct GoldenCase {
  const char* name;
  uint8_t type_flags;
  bool with_payload;
  Bytes header;  // the packet's bytes before the length, payload and check byte
};

const GoldenCase kGolden[] = {
    {"Syn", 0x00, true, {0x31, 0x32, 0x00, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0xBE, 0xBA, 0xFE, 0xCA}},
    {"Syn Ack", 0x08, false, {0x31, 0x32, 0x08, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0xBE, 0xBA, 0xFE, 0xCA}},
    {"Connect", 0x01, true, {0x31, 0x32, 0x01, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0xBE, 0xBA, 0xFE, 0xCA}},
    {"Data with fragment byte", 0x32, true, {0x31, 0x32, 0x32, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x07}},
    {"Disconnect", 0x03, true, {0x31, 0x32, 0x03, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE}},
    {"Ping", 0x24, false, {0x31, 0x32, 0x24, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE}},
    {"Unconnected", 0x05, true, {0x31, 0x32, 0x05, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE}},
};

TEST_F(OnlineTransportCodecTest, EveryPacketTypeHasItsGoldenBytesBothWays) {
  PlantQueueAndSource();
  for (const bool packing : {false, true}) {
    SetStreamType(3, 0x10, packing);
    for (const GoldenCase& c : kGolden) {
      SCOPED_TRACE(std::string(c.name) + (packing ? " with length" : " without length"));
      const Bytes payload = c.with_payload ? kPayloadBytes : Bytes{};
      PlantPacket(c.type_flags, payload);
      PlantWire(Bytes{});
      ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));

      Bytes expected = c.header;
      if (packing) {
        expected[2] = static_cast<uint8_t>(expected[2] | 0x40);
        expected.push_back(static_cast<uint8_t>(payload.size()));
        expected.push_back(0);
      }
      expected.insert(expected.end(), payload.begin(), payload.end());
      expected = WithCheck(expected, 0x10);
      EXPECT_EQ(Wire(), expected);
      EXPECT_EQ(ReadU8(kPacket + kTypeFlags), expected[2]);

      ASSERT_EQ(Decode(expected), 1u);
      const uint32_t got = Queued().at(0);
      EXPECT_EQ(ReadBytes(got + kSourceByte, 4), Bytes(expected.begin(), expected.begin() + 4));
      EXPECT_EQ(ReadU32(got + kSignature), 0x11223344u);
      EXPECT_EQ(ReadU16(got + kSequence), 0xBEEF);
      const uint8_t type = c.type_flags & 7;
      EXPECT_EQ(ReadU32(got + kHandshake), type <= 1 ? 0xCAFEBABEu : 0u);
      EXPECT_EQ(ReadU8(got + kFragment), type == 2 ? 0x07 : 0);
      EXPECT_EQ(PayloadOf(got), payload);
      EXPECT_EQ(ReadU16(got + kSocketKey), 0x0102);
      EXPECT_EQ(ReadBytes(got + kPeerAddress, 32), ReadBytes(kSource, 32));
      EXPECT_EQ(Size(), 0u);  // the whole datagram consumed
      ReleaseQueued();
    }
  }
}

TEST_F(OnlineTransportCodecTest, APingWithoutPayloadChecksToTheHandComputedByte) {
  // Groups 5A043231 + 11223344 = 6B266575 (bytes 6B 26 65 75 sum 0x16B), the rest EF + BE = 0x1AD,
  // so 0x16B + 0x1AD = 0x318: check byte 18 with seed 0.
  SetStreamType(3, 0x00, false);
  PlantPacket(0x04, {});
  PlantWire(Bytes{});
  ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
  EXPECT_EQ(Wire(), (Bytes{0x31, 0x32, 0x04, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x18}));
}

TEST_F(OnlineTransportCodecTest, ARawDatagramIsItsPayloadAloneAndNeverDecodes) {
  PlantQueueAndSource();
  for (const bool packing : {false, true}) {
    SCOPED_TRACE(packing);
    SetStreamType(3, 0x10, packing);
    PlantPacket(0x07, kPayloadBytes);
    PlantWire(Bytes{});
    ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
    EXPECT_EQ(Wire(), kPayloadBytes);
    EXPECT_EQ(ReadU8(kPacket + kTypeFlags), 0x07);  // no length flag on a raw datagram
    EXPECT_EQ(Decode(kPayloadBytes), 0u);
    EXPECT_EQ(Wire(), kPayloadBytes);  // left for the raw-datagram listeners
  }
}

TEST_F(OnlineTransportCodecTest, ThreePacketsInOneDatagramQueueInWireOrder) {
  PlantQueueAndSource();
  SetStreamType(3, 0x21, true);
  PlantWire(Bytes{});
  const uint8_t types[] = {0x02, 0x04, 0x05};
  for (const uint8_t type : types) {
    PlantPacket(type, type == 0x04 ? Bytes{} : kPayloadBytes);
    PlantU16(kPacket + kSequence, 0x100 + type);
    ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
  }
  const Bytes datagram = Wire();
  // Data 11 + 2 + 3 + 1, Ping 10 + 2 + 1, Unconnected 10 + 2 + 3 + 1.
  ASSERT_EQ(datagram.size(), 17u + 13u + 16u);
  ASSERT_EQ(Decode(datagram), 3u);
  const std::vector<uint32_t> queued = Queued();
  ASSERT_EQ(queued.size(), 3u);
  EXPECT_EQ(ReadU32(kQueue + 12), 3u);  // the queue's count
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadU8(queued[i] + kTypeFlags), 0x40 | types[i]);
    EXPECT_EQ(ReadU16(queued[i] + kSequence), 0x100 + types[i]);
    EXPECT_EQ(ReadU16(queued[i] + kSocketKey), 0x0102);
  }
  EXPECT_EQ(PayloadOf(queued[1]), Bytes{});
  EXPECT_EQ(PayloadOf(queued[2]), kPayloadBytes);
  ReleaseQueued();

  // The second packet's check byte spoilt: one packet, the rest left unread.
  Bytes spoilt = datagram;
  spoilt[17 + 12] ^= 0xFF;
  ASSERT_EQ(Decode(spoilt), 1u);
  EXPECT_EQ(Wire(), Bytes(spoilt.begin() + 17, spoilt.end()));
  ReleaseQueued();
}

TEST_F(OnlineTransportCodecTest, APrefixedSocketsShortDatagramIsCountedButYieldsNothing) {
  PlantQueueAndSource();
  for (uint32_t i = 0; i < 13 * 0x80; i += 4) PlantU32(kMeters + i, 0);
  const uint32_t meter_size = sizeof(cr::RateMeterRecord);
  const uint64_t now = tavo::online::strings::CurrentTime();
  for (uint32_t i = 0; i < 13; ++i) cr::RateMeterRestart(kMeters + i * meter_size, now, 1000);
  EXPECT_EQ(Decode({0xAA, 0xBB}, true, kMeters), 0u);
  EXPECT_EQ(Wire(), (Bytes{0xAA, 0xBB}));  // left whole for the raw-datagram listeners
  EXPECT_EQ(cr::RateMeterTotal(kMeters + 1 * meter_size, now), 240u);  // (2 + 28) x 8
  EXPECT_EQ(cr::RateMeterTotal(kMeters + 3 * meter_size, now), 1u);

  // A prefixed datagram holding one packet: the two bytes in front are not part of it.
  SetStreamType(3, 0, false);
  Bytes datagram = {0xAA, 0xBB};
  const Bytes ping = WithCheck({0x31, 0x32, 0x04, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE}, 0);
  datagram.insert(datagram.end(), ping.begin(), ping.end());
  EXPECT_EQ(Decode(datagram, true, kMeters), 1u);
  EXPECT_EQ(cr::RateMeterTotal(kMeters + 1 * meter_size, now), 240u + (13 + 28) * 8);
  ReleaseQueued();
}

TEST_F(OnlineTransportCodecTest, MalformedPacketsEndTheDatagram) {
  PlantQueueAndSource();
  SetStreamType(3, 0, false);
  SetStreamType(9, 0, false);
  const Bytes ping = {0x31, 0x32, 0x04, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE};
  Bytes type9 = ping;
  type9[0] = 0x90;
  Bytes long_length = {0x31, 0x32, 0x44, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x05, 0x00, 0x01};
  const struct {
    const char* name;
    Bytes datagram;
  } cases[] = {
      {"empty", {}},
      {"truncated header", {0x31, 0x32, 0x04, 0x5A, 0x44}},
      {"truncated handshake", {0x31, 0x32, 0x00, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x01}},
      {"stream type 9 with a right check byte", WithCheck(type9, 0)},
      {"wrong check byte", WithCheck(ping, 1)},
      {"a length past the datagram", WithCheck(long_length, 0)},
      {"no check byte behind the header", ping},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.datagram), 0u);
    EXPECT_EQ(Wire(), c.datagram);  // nothing consumed, the size restored
  }
}

TEST_F(OnlineTransportCodecTest, AZeroLengthPacketHasAnEmptyPayload) {
  PlantQueueAndSource();
  SetStreamType(3, 0, true);
  // Header, length 0, check byte; then a second packet.
  const Bytes first = WithCheck({0x31, 0x32, 0x43, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x00, 0x00}, 0);
  const Bytes second = WithCheck({0x31, 0x32, 0x04, 0x5A, 0x44, 0x33, 0x22, 0x11, 0x01, 0x00, 0x09}, 0);
  Bytes datagram = first;
  datagram.insert(datagram.end(), second.begin(), second.end());
  ASSERT_EQ(Decode(datagram), 2u);
  const std::vector<uint32_t> queued = Queued();
  EXPECT_EQ(PayloadOf(queued[0]), Bytes{});
  // Without the length the second packet runs to the end of the datagram less its check byte.
  EXPECT_EQ(PayloadOf(queued[1]), Bytes{0x09});
  ReleaseQueued();
}

TEST_F(OnlineTransportCodecTest, APayloadTooLongForItsLengthIsNotEncoded) {
  SetStreamType(3, 0, true);
  PlantPacket(0x02, {});
  const uint32_t big = 0x82700000;
  PlantPooledBuffer(kPayload, big, 0x10000, 0x10000);
  PlantU32(kPacket + kPayloadField, kPayload);
  PlantWire(Bytes{});
  EXPECT_FALSE(conn::EncodeTransportPacket(kPacket, kStream));
  EXPECT_LE(Size(), 14u);  // the header at most, none of the payload
}

// A cipher double: slot 2 writes the input's bytes XOR 5A into the output, slot 3 applies the
// same XOR in place.
constexpr vdk::own::Block kDoubles =
    tavo::online::MethodRun(49, tavo::online::MethodGroup::kTransport);
constexpr uint32_t kEncryptTo = kDoubles.Address(62), kDecrypt = kDoubles.Address(63);
constexpr std::array<uint32_t, 4> kCipherSlots{0, 0, kEncryptTo, kDecrypt};
constinit const tavo::online::foundation::FrameworkClass kCipherClass{"XorCipher", kCipherSlots};
constexpr uint32_t kCipher = 0x82643000, kCipherField = 8;

TEST_F(OnlineTransportCodecTest, TheCipherRewritesThePayloadOnTheWireAndBack) {
  uint32_t decrypts = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kEncryptTo, [this](uint32_t, uint32_t input, uint32_t output) {
        Bytes bytes = Wire(input);
        for (uint8_t& b : bytes) b ^= 0x5A;
        PlantBytes(0x82644000, bytes);
        tavo::online::shared_objects::PooledBufferWrite(
            output, 0x82644000, static_cast<uint32_t>(bytes.size()),
            tavo::online::shared_objects::kPooledBufferAppend);
        return 0u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDecrypt, [&, this](uint32_t, uint32_t buffer) {
    ++decrypts;
    Bytes bytes = Wire(buffer);
    for (uint8_t& b : bytes) b ^= 0x5A;
    PlantBytes(Data(buffer), bytes);
    return 0u;
  });
  InstallRegisteredFunctions();
  PlantU32(kCipher, kCipherClass.Table());
  PlantQueueAndSource();
  SetStreamType(3, 0x10, true);
  PlantU32(Settings(3) + kCipherField, kCipher);

  PlantPacket(0x02, kPayloadBytes);
  PlantWire(Bytes{});
  ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
  const Bytes expected = WithCheck(
      {0x31, 0x32, 0x42, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x07, 0x03, 0x00, 0x84, 0xF7, 0x5B},
      0x10);
  EXPECT_EQ(Wire(), expected);
  EXPECT_EQ(Wire(kPayload), kPayloadBytes);  // the packet keeps its own payload for resending

  ASSERT_EQ(Decode(expected), 1u);
  EXPECT_EQ(PayloadOf(Queued().at(0)), kPayloadBytes);
  EXPECT_EQ(decrypts, 1u);
  ReleaseQueued();

  // An empty payload is not deciphered.
  ASSERT_EQ(Decode(WithCheck({0x31, 0x32, 0x44, 0x5A, 0, 0, 0, 0, 0, 0, 0x00, 0x00}, 0x10)), 1u);
  EXPECT_EQ(decrypts, 1u);
  ReleaseQueued();
}

// A transform stage double: slot 1 appends the input's bytes doubled up (each twice), slot 2
// halves them back, or answers 5 (a failure) for input whose first byte is FF.
constexpr uint32_t kForward = kDoubles.Address(60), kReverse = kDoubles.Address(61);
constexpr std::array<uint32_t, 3> kStageSlots{0, kForward, kReverse};
constinit const tavo::online::foundation::FrameworkClass kStageClass{"DoublingStage", kStageSlots};
constexpr uint32_t kStage = 0x82645000, kStageField = 4;

TEST_F(OnlineTransportCodecTest, TheSecondaryTransformRewritesThePayloadAndAFailedRevertFails) {
  const auto append = [this](uint32_t output, const Bytes& bytes) {
    PlantBytes(0x82646000, bytes);
    tavo::online::shared_objects::PooledBufferWrite(
        output, 0x82646000, static_cast<uint32_t>(bytes.size()),
        tavo::online::shared_objects::kPooledBufferAppend);
  };
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kForward, [&, this](uint32_t, uint32_t input, uint32_t output) {
        Bytes doubled;
        for (const uint8_t b : Wire(input)) doubled.insert(doubled.end(), {b, b});
        append(output, doubled);
        return 0u;
      });
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kReverse, [&, this](uint32_t, uint32_t input, uint32_t output) {
        const Bytes bytes = Wire(input);
        if (!bytes.empty() && bytes[0] == 0xFF) return 5u;
        Bytes halved;
        for (size_t i = 0; i < bytes.size(); i += 2) halved.push_back(bytes[i]);
        append(output, halved);
        return 0u;
      });
  InstallRegisteredFunctions();
  tavo::online::serialisation::TransformStageInit(kStage);
  PlantU32(kStage, kStageClass.Table());
  PlantQueueAndSource();
  SetStreamType(3, 0x10, true);
  PlantU32(Settings(3) + kStageField, kStage);

  PlantPacket(0x05, kPayloadBytes);
  PlantWire(Bytes{});
  ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
  const Bytes expected = WithCheck({0x31, 0x32, 0x45, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE,
                                    0x06, 0x00, 0xDE, 0xDE, 0xAD, 0xAD, 0x01, 0x01},
                                   0x10);
  EXPECT_EQ(Wire(), expected);
  ASSERT_EQ(Decode(expected), 1u);
  EXPECT_EQ(PayloadOf(Queued().at(0)), kPayloadBytes);
  ReleaseQueued();

  // A revert that fails fails the packet, and the datagram's bytes stay.
  const Bytes refused = WithCheck(
      {0x31, 0x32, 0x45, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x02, 0x00, 0xFF, 0xFF}, 0x10);
  EXPECT_EQ(Decode(refused), 0u);
  EXPECT_EQ(Wire(), refused);
  PlantU32(kStage, tavo::online::serialisation::TransformStageTable());
  tavo::online::serialisation::TransformStageDestroy(kStage);
}


// Hostile datagrams: every byte of a sound packet forged, and random datagrams, prefixed or not.
// A decode never takes more packets than the bytes can hold (11 bytes at least each), leaves a
// suffix of what it was given and queues exactly what it counts.
TEST_F(OnlineTransportCodecTest, ForgedAndRandomDatagramsDecodeWithinTheirBytes) {
  PlantQueueAndSource();
  for (uint32_t type = 0; type < 16; ++type) SetStreamType(type, static_cast<uint8_t>(type * 7), type % 2 == 0);
  const Bytes sound = WithCheck({0x31, 0x32, 0x42, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x07,
                                 0x03, 0x00, 0xDE, 0xAD, 0x01},
                                21);
  std::vector<Bytes> datagrams;
  for (size_t at = 0; at < sound.size(); ++at) {
    for (const uint8_t value : {0x00, 0x01, 0x40, 0x7F, 0x80, 0x8F, 0x90, 0xFF}) {
      Bytes forged = sound;
      forged[at] = value;
      datagrams.push_back(forged);
      forged.push_back(0x00);  // a byte more behind it
      datagrams.push_back(forged);
    }
  }
  uint32_t seed = 0x2468ACE1;
  auto random = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % bound;
  };
  for (uint32_t round = 0; round < 400; ++round) {
    Bytes bytes(random(120));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random(256));
    // Now and then a header that passes the first reads: a low stream type and the length flag.
    if (bytes.size() > 12 && random(2) == 0) {
      bytes[0] = static_cast<uint8_t>(random(9) << 4 | 1);
      bytes[2] = static_cast<uint8_t>(bytes[2] | 0x40);
    }
    datagrams.push_back(bytes);
  }
  for (size_t i = 0; i < datagrams.size(); ++i) {
    SCOPED_TRACE(i);
    for (const bool prefixed : {false, true}) {
      const Bytes& datagram = datagrams[i];
      const uint32_t count = Decode(datagram, prefixed);
      const size_t body = prefixed ? (datagram.size() > 2 ? datagram.size() - 2 : datagram.size())
                                   : datagram.size();
      EXPECT_LE(count * 11u, body);
      EXPECT_EQ(ReadU32(kQueue + 12), count);
      EXPECT_EQ(Queued().size(), count);
      const Bytes left = Wire();
      ASSERT_LE(left.size(), datagram.size());
      EXPECT_TRUE(std::equal(left.begin(), left.end(), datagram.end() - static_cast<std::ptrdiff_t>(left.size())));
      for (const uint32_t packet : Queued()) EXPECT_LE(PayloadOf(packet).size(), body);
      ReleaseQueued();
    }
  }
}

// A packet appended behind bytes a datagram already holds: the same bytes whether its payload lies
// apart from the datagram's storage, inside that storage past its bytes, or the datagram's storage
// is full and must grow first.
TEST_F(OnlineTransportCodecTest, APacketAppendedBehindEarlierBytesHasTheSameBytesWhereverItsPayloadLies) {
  struct Case {
    const char* name;
    uint32_t payload_data;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"payload apart", kPayloadData, kCapacity},
      {"payload inside the datagram's storage", kData + 0x800, kCapacity},
      {"datagram storage full", kPayloadData, 2},
  };
  SetStreamType(3, 0x10, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantPacket(0x32, Bytes{});
    PlantPooledBuffer(kPayload, c.payload_data, 3, 0x100, kPayloadBytes);
    PlantU32(kPacket + kPayloadField, kPayload);
    const Bytes earlier = {0xAA, 0xBB};
    PlantWire(earlier);
    if (c.capacity != kCapacity) {
      // Storage of the framework's own, so that the growth can give it back.
      const uint32_t buffer = tavo::online::shared_objects::PooledBufferObjectAlloc();
      tavo::online::shared_objects::PooledBufferCreate(buffer, c.capacity);
      tavo::online::shared_objects::PooledBufferWrite(buffer, kData, 2,
                                                      tavo::online::shared_objects::kPooledBufferAppend);
      PlantStream(kStream, buffer, 0, 0);
    }
    ASSERT_TRUE(conn::EncodeTransportPacket(kPacket, kStream));
    Bytes packet = {0x31, 0x32, 0x72, 0x5A, 0x44, 0x33, 0x22, 0x11, 0xEF, 0xBE, 0x07, 0x03, 0x00,
                    0xDE, 0xAD, 0x01};
    packet = WithCheck(packet, 0x10);
    Bytes expected = earlier;
    expected.insert(expected.end(), packet.begin(), packet.end());
    const uint32_t buffer = ReadU32(kStream + kBufferField);
    EXPECT_EQ(Wire(buffer), expected);
    if (buffer != kBuffer) {
      EXPECT_GE(Capacity(buffer), expected.size());
      tavo::online::foundation::RefCountedReleaseCall(buffer);
    }
  }
}

}  // namespace
