// The address mapping table, the addressed datagram header (its golden bytes), the packet relay's
// delivery and forwarding through a network host double, the forward refused to peers nobody
// knows, and keyed datagram sending with its meters.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_net_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/core_runtime/sockets/address_scheme.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/serialisation/links/address_mapping.h"
#include "online/serialisation/links/datagram_sending.h"
#include "online/serialisation/links/packet_relay.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/timing/framework_clock.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace net = vdk::net;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The last entries of the link layer's socket run, unused by the framework: the doubles.
constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kSockets);
// These are addresses that SetUp registers C++ lambdas under, so a planted pointer to one of them
// ends up in the test. The filter's address is missing from the host's table below because the
// relay reads it from a field of its own.
constexpr uint32_t kFilterAddress = kRun.Address(59), kSendAddress = kRun.Address(61),
                   kDeliverAddress = kRun.Address(62), kMappingAddress = kRun.Address(63);
// Position is what matters here: the relay and the datagram sender reach send, deliver and mapping
// through entries 7, 8 and 9. The seven zeros keep those positions, so removing or adding one
// would shift each double to the wrong entry.
constexpr std::array<uint32_t, 10> kHostSlots{0, 0, 0, 0, 0, 0, 0,
                                              kSendAddress, kDeliverAddress, kMappingAddress};
constinit const fn::FrameworkClass kHostDoubleClass{"NetworkHostDouble", kHostSlots};

constexpr uint32_t kHost = 0x82608000;     // network host fields (about 1,550 bytes)
// The objects below are planted at fixed places and must not overlap. The packet, for example,
// covers 0x82600400 up to 0x826004F0, just under the payload buffer at 0x82600500, which itself
// ends at 0x82600514, before the buffer at 0x82600520. Check these sums before enlarging or moving
// one.
constexpr uint32_t kMapping = 0x82600300;  // 24-byte mapping table
constexpr uint32_t kRelay = 0x82600340;    // 24-byte relay
constexpr uint32_t kSender = 0x82600360;   // 16-byte datagram sender
constexpr uint32_t kPacket = 0x82600400;   // a 240-byte packet
constexpr uint32_t kPayload = 0x82600500;  // its 20-byte payload buffer
constexpr uint32_t kOut = 0x82600520;      // a 20-byte buffer
constexpr uint32_t kBlocks = 0x82600600;   // 32-byte address blocks, 32 apart
constexpr uint32_t kPayloadData = 0x82601000;
constexpr uint32_t kOutData = 0x82602000;
// Byte offsets inside a packet. The type shares its byte with other bits, so the tests mask it
// with 7. The payload field holds a pointer to a pooled buffer, and the address is a block stored
// in place, with its family at +0, port at +2 and address at +4.
constexpr uint32_t kPacketType = 18, kPacketPayload = 36, kPacketAddress = 40;
constexpr uint32_t kFixedHost = 0x7F000042;
constexpr uint32_t kChannel = 0x77;
constexpr uint32_t kArgument = 0x1234ABCD;

uint32_t Block(uint32_t i) {
  return kBlocks + 32 * i;
}

// Answers every name with the fixed host's test address.
class FixedHostResolver final : public net::HostResolver {
 public:
  // The name is ignored and the lookup cannot fail, so the virtual host is the same on any machine
  // and no real name service is asked.
  std::optional<std::vector<uint32_t>> Resolve(const std::string&) override {
    return std::vector<uint32_t>{kFixedHost};
  }
};

// One call of the host's send entry. The packet is kept as an address, not as a copy, so its
// memory has to stay referenced until TearDown.
struct Sent {
  uint32_t argument, channel, one, other, packet, flag;
};
// One call of the host's deliver entry. The bytes are copied during the call, so the record stays
// valid whatever happens to the buffer afterwards.
struct Delivered {
  uint32_t argument;
  std::vector<uint8_t> bytes;
  uint32_t address, port;
};

class OnlineLinksRelayTest : public OnlineNetTest {
 protected:
  // The resolver is installed before the mapping table is set up, so that no address call can
  // reach another resolver. The doubles are registered last, which is early enough because the
  // test bodies are what trigger calls to them.
  void SetUp() override {
    OnlineNetTest::SetUp();
    net::SetHostResolver(std::make_shared<FixedHostResolver>());
    // The first word of the host is its class table pointer; without it, calls through the host
    // would not find the doubles.
    PlantU32(kHost, kHostDoubleClass.Table());
    // Both meters start afresh for each test, which is what lets the tests compare totals with
    // exact numbers such as 1 or 1024.
    cr::RateMeterRestart(kHost + se::kHostDatagramsSentMeter, 0, 1000);
    cr::RateMeterRestart(kHost + se::kHostBitsSentMeter, 0, 1000);
    ASSERT_TRUE(se::AddressMappingTableInit(kMapping, 0, 0));
    se::PacketRelayInit(kRelay, kHost, kChannel, 0);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                            uint32_t)>(
        kSendAddress, [this](uint32_t host, uint32_t argument, uint32_t channel, uint32_t one,
                             uint32_t other, uint32_t packet, uint32_t flag) {
          EXPECT_EQ(host, kHost);
          fn::RefCountedAddRefCall(packet);  // kept for the test to look at
          // Because of the reference added above, a recorded packet with a count of 1 proves that
          // the sending code dropped its own reference.
          sent_.push_back({argument, channel, one, other, packet, flag});
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDeliverAddress, [this](uint32_t, uint32_t argument, uint32_t buffer, uint32_t sender) {
          // The sender argument points to an address block, hence the port at +2 and the address
          // at +4. The answer follows accept_, so a test can play a host that turns the datagram
          // down.
          delivered_.push_back({argument,
                                ReadBytes(ReadU32(buffer + kPooledBufferData),
                                          ReadU32(buffer + kPooledBufferSize)),
                                ReadU32(sender + 4), ReadU16(sender + 2)});
          return accept_ ? 1u : 0u;
        });
    RegisterDouble<uint32_t(uint32_t)>(kMappingAddress, [](uint32_t) { return kMapping; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kFilterAddress, [this](uint32_t source, uint32_t destination, uint32_t packet) {
          // Source and destination arrive as pointers to address blocks. Just their addresses are
          // recorded, not their ports.
          filtered_.push_back({ReadU32(source + 4), ReadU32(destination + 4), packet});
          return filter_answer_ ? 1u : 0u;
        });
  }

  // The recorded packets give back the reference taken by the send double, so a test must not
  // release them itself. The base teardown runs last, since the releases and destroys before it
  // still work on planted memory.
  void TearDown() override {
    for (const Sent& s : sent_) fn::RefCountedReleaseCall(s.packet);
    se::PacketRelayDestroy(kRelay);
    se::DestroyAddressMappingTable(kMapping);
    OnlineNetTest::TearDown();
  }

  void PlantBlock(uint32_t at, uint32_t address, uint16_t port) {
    PlantAddress(at, address, port);
    // Clears the second half of the block, words 16, 20, 24 and 28. Blocks are reused within a
    // test and lookups copy all 32 bytes, so leftovers would show up in whole-block comparisons.
    for (uint32_t b = 16; b < 32; b += 4) PlantU32(at + b, 0);
  }

  // A packet of `type` from `from`:`from_port` whose payload is the given bytes; the test holds
  // a reference of its own, so a handled packet keeps count 1.
  void PlantPacket(uint8_t type, uint32_t from, uint16_t from_port,
                   const std::vector<uint8_t>& bytes) {
    // The capacity is 1024 whatever the size, so a test that needs a smaller one must change it
    // after this call.
    PlantPooledBuffer(kPayload, kPayloadData, static_cast<uint32_t>(bytes.size()), 1024, bytes);
    // Initialising in place starts the count again at 1, and the next line makes it 2. A packet
    // can thus be planted repeatedly in one test: afterwards 1 means the relay took it, and 2
    // means it was refused and still belongs to the caller.
    cr::NetPacketInit(kPacket, 0, type, 0, kPayload);
    fn::RefCountedAddRefCall(kPacket);
    PlantBlock(kPacket + kPacketAddress, from, from_port);
  }

  // The header of address:port followed by `rest`.
  static std::vector<uint8_t> Headed(uint32_t address, uint16_t port, std::vector<uint8_t> rest) {
    // The header is assembled here by shifts, independently of the code under test. Address
    // 0x0A000009 with port 3000 (0x0BB8) gives 09 00 00 0A B8 0B, six bytes in front of the rest.
    std::vector<uint8_t> out{static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                             static_cast<uint8_t>(address >> 16),
                             static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(port),
                             static_cast<uint8_t>(port >> 8)};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  }

  std::vector<uint8_t> PayloadOf(uint32_t packet) {
    const uint32_t buffer = ReadU32(packet + kPacketPayload);
    return ReadBytes(ReadU32(buffer + kPooledBufferData), ReadU32(buffer + kPooledBufferSize));
  }

  uint32_t Meter(uint32_t offset) {
    // The total is read at the framework's current time, with the offset choosing one of the two
    // meters inside the host.
    return cr::RateMeterTotal(kHost + offset, tavo::online::strings::CurrentTime());
  }

  struct Filtered {
    uint32_t source, destination, packet;
  };
  std::vector<Sent> sent_;
  std::vector<Delivered> delivered_;
  std::vector<Filtered> filtered_;
  bool accept_ = true;
  // This has an effect only in a test that plants the filter's address in the relay.
  bool filter_answer_ = true;
};

// Thirteen bytes is also the smallest payload the relay accepts, so the tests using this body with
// a header sit exactly on the limit.
const std::vector<uint8_t> kSeven{'s', 'e', 'v', 'e', 'n', '.', '.'};  // 6 + 7 = 13 bytes

TEST_F(OnlineLinksRelayTest, TheMappingTableTranslatesBothWaysAndKeepsOldAddresses) {
  PlantBlock(Block(0), 0x0A000001, 4000);  // R1
  PlantBlock(Block(1), 0x0A000001, 4000);  // R1 again, differing beyond the address and port
  // Bytes 8 and 20 now differ from the first block. Finding the same entry with this block later
  // shows that the reverse lookup compares address and port and ignores the rest.
  PlantU32(Block(1) + 8, 0xFFFFFFFF);
  PlantU32(Block(1) + 20, 0xABCDEF01);
  PlantBlock(Block(2), 0x0A000002, 4001);  // R2
  PlantBlock(Block(3), 0, 0);              // V
  PlantU16(Block(3), 0x1111);              // a family the call leaves alone

  // Records port 7 for R1 and turns V into the virtual address that stands for it: the fixed host
  // with port 7. The family already in V is kept.
  se::RegisterVirtualAddress(kMapping, 7, Block(0), Block(3));
  EXPECT_EQ(ReadU16(Block(3)), 0x1111u);
  EXPECT_EQ(ReadU16(Block(3) + 2), 7u);
  EXPECT_EQ(ReadU32(Block(3) + 4), kFixedHost);

  const uint32_t out = Block(4);
  ASSERT_TRUE(se::LookupAddressByPort(kMapping, 7, out));
  // The forward lookup returns the whole stored block, not just its address and port.
  EXPECT_EQ(ReadBytes(out, 32), ReadBytes(Block(0), 32));
  // The output is cleared before each successful lookup, so a 7 found there cannot be left over
  // from an earlier one.
  PlantU16(kOut, 0);
  ASSERT_TRUE(se::LookupPortByAddress(kMapping, Block(1), kOut));  // the same entry
  EXPECT_EQ(ReadU16(kOut), 7u);
  EXPECT_FALSE(se::LookupAddressByPort(kMapping, 8, out));
  EXPECT_FALSE(se::LookupPortByAddress(kMapping, Block(2), kOut));

  // Port 7 is registered again with R2. Forward, the port now leads to R2, while in reverse both
  // R1 and R2 still give 7, so datagrams from the old address remain recognisable.
  se::RegisterMappedAddress(kMapping, 7, Block(2));
  ASSERT_TRUE(se::LookupAddressByPort(kMapping, 7, out));
  EXPECT_EQ(ReadU32(out + 4), 0x0A000002u);
  PlantU16(kOut, 0);
  ASSERT_TRUE(se::LookupPortByAddress(kMapping, Block(0), kOut));
  EXPECT_EQ(ReadU16(kOut), 7u);
  PlantU16(kOut, 0);
  ASSERT_TRUE(se::LookupPortByAddress(kMapping, Block(2), kOut));
  EXPECT_EQ(ReadU16(kOut), 7u);

  // Ports order unsigned: 0xFFFF is the largest, 1 the smallest.
  se::RegisterMappedAddress(kMapping, 0xFFFF, Block(0));
  se::RegisterMappedAddress(kMapping, 1, Block(0));
  // The table's first word points to the head node, whose links at +0 and +8 lead to the smallest
  // and largest entries; a node keeps its port at +16. Compared as signed numbers, 0xFFFF would be
  // -1 and would take the place of 1 as the smallest.
  const uint32_t head = ReadU32(kMapping);
  EXPECT_EQ(ReadU16(ReadU32(head) + 16), 1u);           // head's left: the smallest
  EXPECT_EQ(ReadU16(ReadU32(head + 8) + 16), 0xFFFFu);  // head's right: the largest
  // The ports are 7, 0xFFFF and 1. Registering 7 a second time replaced its address and added no
  // entry.
  EXPECT_EQ(ReadU32(kMapping + 4), 3u);
}

TEST_F(OnlineLinksRelayTest, TheAddressHeaderCarriesTheValuesLeastSignificantByteFirst) {
  // Size and capacity are both 3, so the source has no room for a header and the nine bytes of the
  // result must live in another buffer.
  PlantPooledBuffer(kPayload, kPayloadData, 3, 3, std::vector<uint8_t>{'x', 'y', 'z'});
  PlantBlock(Block(0), 0x0A000001, 0x1234);
  const uint32_t packet = se::BuildAddressedDatagram(kPayload, 2, Block(0));
  ASSERT_NE(packet, 0u);
  EXPECT_EQ(ReadU8(packet + kPacketType) & 7, 2u);
  EXPECT_EQ(PayloadOf(packet),
            (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x0A, 0x34, 0x12, 'x', 'y', 'z'}));
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // the source is copied, not held
  fn::RefCountedReleaseCall(packet);        // the packet and its buffer go back
}

TEST_F(OnlineLinksRelayTest, SplittingReadsTheHeaderAndCopiesTheRest) {
  PlantPooledBuffer(kPayload, kPayloadData, 8, 8,
                    std::vector<uint8_t>{0x01, 0x00, 0x00, 0x0A, 0x34, 0x12, 'a', 'b'});
  // The output starts with no storage and a stale size of 5. The split has to obtain storage
  // itself and set the size to 2, the 8 bytes less the 6 of the header.
  PlantPooledBuffer(kOut, 0, 5, 0);
  PlantBlock(Block(0), 0, 0);
  se::SplitAddressedDatagram(kPayload, Block(0), kOut);
  EXPECT_EQ(ReadU32(Block(0) + 4), 0x0A000001u);
  EXPECT_EQ(ReadU16(Block(0) + 2), 0x1234u);
  EXPECT_EQ(ReadBytes(ReadU32(kOut + kPooledBufferData), ReadU32(kOut + kPooledBufferSize)),
            (std::vector<uint8_t>{'a', 'b'}));
  EXPECT_EQ(ReferenceCount(kPayload), 1u);

  // Shorter than a header: the address is left alone and nothing is copied.
  PlantPooledBuffer(kPayload, kPayloadData, 4, 4, std::vector<uint8_t>{9, 9, 9, 9});
  PlantBlock(Block(1), 0x01020304, 5);
  se::SplitAddressedDatagram(kPayload, Block(1), kOut);
  EXPECT_EQ(ReadU32(Block(1) + 4), 0x01020304u);
  // The size was 2 after the first split, so a zero here shows that short input empties the output
  // instead of leaving the old bytes in it.
  EXPECT_EQ(ReadU32(kOut + kPooledBufferSize), 0u);
  tavo::online::shared_objects::PooledBufferDestroy(kOut);
}

TEST_F(OnlineLinksRelayTest, ARelayedPacketIsDeliveredFromThePeerItsHeaderNames) {
  constexpr uint32_t kS = 0x0A000005, kR = 0x0A000009;
  // Type 2 carries a datagram that has already been relayed: it arrives from kR, but its header
  // names kS as the real sender. The host is given kS with the header stripped, and the relay
  // table remembers that kS is reached through kR.
  PlantPacket(2, kR, 3000, Headed(kS, 2000, kSeven));
  EXPECT_TRUE(se::RelayDatagram(kRelay, kArgument, 0xDEAD, kPacket));
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].argument, kArgument);
  EXPECT_EQ(delivered_[0].bytes, kSeven);
  EXPECT_EQ(delivered_[0].address, kS);
  EXPECT_EQ(delivered_[0].port, 2000u);
  EXPECT_EQ(ReferenceCount(kPacket), 1u);  // the relay gave up the caller's reference
  PlantBlock(Block(0), kS, 2000);
  ASSERT_TRUE(se::RelayTableLookup(kRelay + 8, Block(0), Block(1)));
  EXPECT_EQ(ReadU32(Block(1) + 4), kR);
  EXPECT_EQ(ReadU16(Block(1) + 2), 3000u);
  EXPECT_TRUE(sent_.empty());

  // A delivery the host refuses: not handled, and the peer forgotten again.
  accept_ = false;
  // A peer not seen before is used, since the pair for kS from the first half is still in the
  // table and would hide whether the new one was removed.
  PlantPacket(2, kR, 3000, Headed(0x0A000006, 2000, kSeven));
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  EXPECT_EQ(ReferenceCount(kPacket), 2u);
  PlantBlock(Block(0), 0x0A000006, 2000);
  // With 0 as the output, the lookup just reports whether the peer is present.
  EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, Block(0), 0));
}

TEST_F(OnlineLinksRelayTest, AVirtualDestinationIsTranslatedAndTheSourceMadeVirtual) {
  constexpr uint32_t kP = 0x0A000010, kFrom = 0x0A000020;
  PlantBlock(Block(0), kP, 4500);
  // Two mappings are needed, one for each direction: 5000 turns the virtual destination into
  // kP:4500, and 6000 is what the receiver will see in place of kFrom:4600.
  se::RegisterMappedAddress(kMapping, 5000, Block(0));
  PlantBlock(Block(1), kFrom, 4600);
  se::RegisterMappedAddress(kMapping, 6000, Block(1));

  // Type 0 asks the relay to forward. The header names the destination on the way in; on the way
  // out it names the source, and the packet's type becomes 2.
  PlantPacket(0, kFrom, 4600, Headed(kFixedHost, 5000, kSeven));
  EXPECT_TRUE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  ASSERT_EQ(sent_.size(), 1u);
  const Sent& s = sent_[0];
  EXPECT_EQ(s.argument, kArgument);
  EXPECT_EQ(s.channel, kChannel);
  EXPECT_EQ(s.one, 1u);
  EXPECT_EQ(s.other, 1u);
  EXPECT_EQ(s.flag, 0u);
  EXPECT_EQ(ReadU8(s.packet + kPacketType) & 7, 2u);
  EXPECT_EQ(ReadU32(s.packet + kPacketAddress + 4), kP);
  EXPECT_EQ(ReadU16(s.packet + kPacketAddress + 2), 4500u);
  EXPECT_EQ(PayloadOf(s.packet), Headed(kFixedHost, 6000, kSeven));
  EXPECT_EQ(ReferenceCount(s.packet), 1u);  // the relay gave up its own
  EXPECT_EQ(ReferenceCount(kPacket), 1u);
  EXPECT_EQ(Meter(se::kHostDatagramsSentMeter), 1u);
  // (7 + 28) * 8 = 280 bits. The 7 is the body alone; the six header bytes are not part of it.
  EXPECT_EQ(Meter(se::kHostBitsSentMeter), (7u + 28u) * 8u);
}

TEST_F(OnlineLinksRelayTest, APayloadOfTwelveBytesIsRefusedAndThirteenAccepted) {
  constexpr uint32_t kPeer = 0x0A000030;
  PlantBlock(Block(0), kPeer, 1);
  se::RegisterMappedAddress(kMapping, 9, Block(0));  // a peer the relay may forward to
  // 6 header bytes and 6 of body make 12, one short of the limit, so the packet stays with the
  // caller even though the destination is known.
  PlantPacket(0, 0x0A000040, 2, Headed(kPeer, 1, {1, 2, 3, 4, 5, 6}));
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  EXPECT_EQ(ReferenceCount(kPacket), 2u);
  PlantPacket(0, 0x0A000040, 2, Headed(kPeer, 1, {1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  ASSERT_EQ(sent_.size(), 1u);
  // The source has no entry in the mapping table, so its real address and port go into the header
  // instead of a virtual one.
  EXPECT_EQ(PayloadOf(sent_[0].packet), Headed(0x0A000040, 2, {1, 2, 3, 4, 5, 6, 7}));
  // A size above the capacity counts only the capacity's bytes: 12 are refused.
  PlantPacket(0, 0x0A000040, 2, Headed(kPeer, 1, kSeven));
  // This has to follow PlantPacket, which sets the capacity to 1024. With size 13 and capacity 12,
  // the smaller number counts.
  PlantU32(kPayload + kPooledBufferCapacity, 12);
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
}

TEST_F(OnlineLinksRelayTest, WithoutAFilterOnlyKnownPeersAreForwardedTo) {
  constexpr uint32_t kStranger = 0xC0A80001, kFrom = 0x0A000040;
  PlantPacket(0, kFrom, 2, Headed(kStranger, 80, kSeven));
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  EXPECT_TRUE(sent_.empty());
  EXPECT_EQ(ReferenceCount(kPacket), 2u);
  // A virtual port nobody registered names no peer either.
  PlantPacket(0, kFrom, 2, Headed(kFixedHost, 5555, kSeven));
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  EXPECT_TRUE(sent_.empty());

  // A peer the relay table knows (reached through a relay) may be forwarded to.
  PlantBlock(Block(0), kStranger, 80);
  PlantBlock(Block(1), 0x0A000099, 9);
  // The pair makes the stranger a known peer, and that is all the forward takes from it: the
  // datagram below is addressed to the stranger itself, not to 0x0A000099.
  se::RegisterRelayPair(kRelay + 8, Block(0), Block(1), 0);
  PlantPacket(0, kFrom, 2, Headed(kStranger, 80, kSeven));
  EXPECT_TRUE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(ReadU32(sent_[0].packet + kPacketAddress + 4), kStranger);
  EXPECT_EQ(PayloadOf(sent_[0].packet), Headed(kFrom, 2, kSeven));
}

TEST_F(OnlineLinksRelayTest, AnInstalledFilterDecidesEveryForward) {
  constexpr uint32_t kStranger = 0xC0A80001, kFrom = 0x0A000040;
  // A non-zero word at +20 is the filter the relay calls. It takes over from the known-peer rule
  // in both directions: the unknown stranger passes when it says yes, and a registered peer is
  // refused when it says no.
  PlantU32(kRelay + 20, kFilterAddress);
  PlantPacket(0, kFrom, 2, Headed(kStranger, 80, kSeven));
  EXPECT_TRUE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));  // the filter lets it pass
  ASSERT_EQ(filtered_.size(), 1u);
  EXPECT_EQ(filtered_[0].source, kFrom);
  EXPECT_EQ(filtered_[0].destination, kStranger);
  EXPECT_EQ(filtered_[0].packet, kPacket);
  EXPECT_EQ(sent_.size(), 1u);

  filter_answer_ = false;
  PlantBlock(Block(0), kStranger, 80);
  se::RegisterMappedAddress(kMapping, 3, Block(0));  // known, yet refused by the filter
  PlantPacket(0, kFrom, 2, Headed(kStranger, 80, kSeven));
  EXPECT_FALSE(se::RelayDatagram(kRelay, kArgument, 0, kPacket));
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(ReferenceCount(kPacket), 2u);
}

TEST_F(OnlineLinksRelayTest, TheRelayTableIgnoresEmptyOrSelfRelaysAndIsBounded) {
  PlantBlock(Block(0), 0x0A000001, 1);
  PlantBlock(Block(1), 0, 0);
  se::RegisterRelayPair(kRelay + 8, Block(0), Block(1), 0);  // zero relay
  se::RegisterRelayPair(kRelay + 8, Block(0), Block(0), 0);  // the peer itself
  EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, Block(0), 0));

  PlantBlock(Block(1), 0x0A0000FF, 9);
  // Five more distinct peers than the table holds. Those past the limit are dropped and the
  // earlier ones stay, so peer 0 is found below while the peer numbered kMaxRelayPeers is not.
  for (uint32_t i = 0; i < se::kMaxRelayPeers + 5; ++i) {
    PlantBlock(Block(0), 0x0B000000 + i, 1);
    se::RegisterRelayPair(kRelay + 8, Block(0), Block(1), 0);
  }
  // The relay table begins at +8 in the relay, and its entry count is the second word, hence +12.
  EXPECT_EQ(ReadU32(kRelay + 12), se::kMaxRelayPeers);
  PlantBlock(Block(0), 0x0B000000, 1);
  EXPECT_TRUE(se::RelayTableLookup(kRelay + 8, Block(0), 0));
  PlantBlock(Block(0), 0x0B000000 + se::kMaxRelayPeers, 1);
  EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, Block(0), 0));
  // An existing peer is still updated, and removal makes room.
  PlantBlock(Block(0), 0x0B000001, 1);
  se::RemoveRelayPair(kRelay + 8, Block(0));
  EXPECT_FALSE(se::RelayTableLookup(kRelay + 8, Block(0), 0));
  // The peer that was turned away when the table was full now fits in the place freed by the
  // removal.
  PlantBlock(Block(0), 0x0B000000 + se::kMaxRelayPeers, 1);
  se::RegisterRelayPair(kRelay + 8, Block(0), Block(1), 0);
  EXPECT_TRUE(se::RelayTableLookup(kRelay + 8, Block(0), 0));
}

TEST_F(OnlineLinksRelayTest, AKeyedDatagramIsCountedAddressedAndHandedToTheOwner) {
  ASSERT_TRUE(se::DatagramSenderInit(kSender, kHost, kChannel));
  PlantBlock(Block(0), 0x0A000003, 0x2222);
  // Key 41 is tied to an address once; later sends name just the key and the sender looks the
  // address up.
  se::DatagramSenderSetAddress(kSender, 41, Block(0));

  std::vector<uint8_t> bytes(100, 0x5A);
  PlantPooledBuffer(kPayload, kPayloadData, 100, 1024, bytes);
  fn::RefCountedAddRefCall(kPayload);  // the reference handed over; the test keeps its own
  se::SendKeyedDatagram(kSender, kPayload, 41, kArgument);
  EXPECT_EQ(ReferenceCount(kPayload), 1u);  // the caller's reference is gone
  // (100 + 28) * 8 = 1024 bits. The packet's payload is 106 bytes, but the six header bytes are
  // not metered.
  EXPECT_EQ(Meter(se::kHostBitsSentMeter), 1024u);
  EXPECT_EQ(Meter(se::kHostDatagramsSentMeter), 1u);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].argument, kArgument);
  EXPECT_EQ(sent_[0].channel, kChannel);
  // A keyed send passes 1 here and builds a type 6 packet, whereas a relayed forward passes 0 and
  // builds type 2.
  EXPECT_EQ(sent_[0].flag, 1u);
  EXPECT_EQ(ReadU8(sent_[0].packet + kPacketType) & 7, 6u);
  EXPECT_EQ(ReadU16(sent_[0].packet + kPacketAddress), 2u);
  EXPECT_EQ(ReadU16(sent_[0].packet + kPacketAddress + 2), 0x2222u);
  EXPECT_EQ(ReadU32(sent_[0].packet + kPacketAddress + 4), 0x0A000003u);
  std::vector<uint8_t> expected = Headed(0x0A000003, 0x2222, bytes);
  EXPECT_EQ(PayloadOf(sent_[0].packet), expected);
  EXPECT_EQ(ReferenceCount(sent_[0].packet), 1u);  // the owner's alone

  // An unknown key: the zero address with family 2, still counted and sent.
  fn::RefCountedAddRefCall(kPayload);
  se::SendKeyedDatagram(kSender, kPayload, 42, kArgument);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(ReadU16(sent_[1].packet + kPacketAddress), 2u);
  EXPECT_EQ(ReadU16(sent_[1].packet + kPacketAddress + 2), 0u);
  EXPECT_EQ(ReadU32(sent_[1].packet + kPacketAddress + 4), 0u);
  EXPECT_EQ(Meter(se::kHostDatagramsSentMeter), 2u);
  // The sender is set up by this test and not by SetUp, so TearDown does not destroy it.
  se::DatagramSenderDestroy(kSender);
}

}  // namespace
