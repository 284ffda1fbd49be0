// Stream address operations and the datagram port: a connection's removal from its stream (users,
// an active connection, the registrations its stream releases), the raw-datagram listeners'
// offer, the Unconnected packet's hand-over, the peer stream byte, and the datagram port's tagged
// sends and receives. The manager's packet send is a double at its entry.
#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_planted_texts.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/streams/datagram_ports.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_address/address_parameters.h"
#include "online/connection_manager/streams/stream_addresses.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connections/network_host/connections_binding_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/packets/net_packet.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

constexpr uint32_t kStream = 0x82650000;
constexpr uint32_t kManager = 0x82651000;  // 2,344 bytes
// 0x80 bytes hold one 76-byte record with room to spare, and 32 such places fit before the texts
// begin at 0x82653000.
constexpr uint32_t kAddress = 0x82652000;  // 76-byte address records, 0x80 apart
constexpr uint32_t kTexts = 0x82653000;
constexpr uint32_t kBlock = 0x82654000;  // a socket-address block
constexpr uint32_t kPort = 0x82654100;   // a datagram port
constexpr uint32_t kHandler = 0x82654200;
constexpr uint32_t kListenerA = 0x82654300;
constexpr uint32_t kListenerB = 0x82654400;
// Scratch space for values handed over by address: buffer contents and list items. Each use
// overwrites the one before.
constexpr uint32_t kWord = 0x82654500;

// Fields: the stream's class +0 and unconnected handler +52; the connection's state +136,
// users +100 and registrations +92, +96; the manager's default socket key +2342 and raw
// listeners +1552 (the base part's attached items); the port's class +0; a packet's source and
// destination bytes +16, +17, type +18, payload +36, peer block +40.
constexpr uint32_t kStreamHandler = 52;
constexpr uint32_t kState = 136, kUsers = 100, kFirstRegistration = 92, kSecondRegistration = 96;
constexpr uint32_t kDefaultKey = 2342, kRawListeners = 1552;
constexpr uint32_t kSource = 16, kDestination = 17, kTypeFlags = 18, kPayload = 36, kPeer = 40;

constexpr vdk::own::Block kDoubles = MethodRun(50, MethodGroup::kHttp);
// Entries 48 to 52 of the run carry this file's doubles. The class tables below refer to them by
// address, so each must be registered before a test calls through its slot.
constexpr uint32_t kReleaseFirst = kDoubles.Address(48);
constexpr uint32_t kReleaseSecond = kDoubles.Address(49);
constexpr uint32_t kHandlerTake = kDoubles.Address(50);
constexpr uint32_t kListenerTake = kDoubles.Address(51);
constexpr uint32_t kPortReceive = kDoubles.Address(52);

// Slots 6 and 7 are the ones called to release a connection's first and second registration. The
// others are zero because these tests do not reach them through the double class.
constexpr std::array<uint32_t, 8> kStreamSlots{0, 0, 0, 0, 0, 0, kReleaseFirst, kReleaseSecond};
constinit const fn::FrameworkClass kStreamDouble{"StreamDouble", kStreamSlots};
constexpr std::array<uint32_t, 2> kOneSlot{0, kHandlerTake};
constinit const fn::FrameworkClass kHandlerDouble{"UnconnectedHandlerDouble", kOneSlot};
constexpr std::array<uint32_t, 2> kListenerSlots{0, kListenerTake};
constinit const fn::FrameworkClass kListenerDouble{"RawListenerDouble", kListenerSlots};
// A port user's class: slot 2 the tick, 3 its receive notification, 4 the send.
constexpr std::array<uint32_t, 5> kUserPortSlots{
    cm::kDeleteDatagramPortEntry.kAddress, cm::kReceiveTaggedPacketEntry.kAddress,
    cn::kPortRegistrationTickEntry.kAddress, kPortReceive, cm::kSendTaggedPayloadEntry.kAddress};
// Four slots keep the real port entries. Slot 3 alone is a double, so the real receive path runs
// right up to the point where it notifies the port's user.
constinit const fn::FrameworkClass kUserPort{"DatagramPortUser", kUserPortSlots};

// One recorded send. The packet's fields are copied out during the call, so the assertions do not
// depend on the packet still existing after the send returns.
struct Sent {
  uint32_t manager, key, type, stream_byte, peer_byte;
  uint8_t source, destination, type_flags;
  uint32_t payload, ip;
  uint16_t port;
};

// Runs the real stream and port code against planted memory, with doubles at the ends: the two
// registration releases and the manager's packet send. What they receive collects in releases_ and
// sent_, which the tests compare afterwards.
class OnlineStreamAddressesTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    cm::ConstructTransportStream(kStream, 0, 2, 3, 0);
    // Swaps in the double class once construction is done, so the stream keeps its real connection
    // table while its release slots lead to the recorders below.
    PlantU32(kStream, kStreamDouble.Table());
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReleaseFirst, [this](uint32_t stream, uint32_t registration, uint32_t connection) {
          EXPECT_EQ(stream, kStream);
          releases_.emplace_back(1, registration, connection);
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kReleaseSecond, [this](uint32_t stream, uint32_t registration, uint32_t connection) {
          EXPECT_EQ(stream, kStream);
          releases_.emplace_back(2, registration, connection);
        });
    // Takes the place of the manager's send, so kManager needs no construction, just the few
    // fields a test plants. The peer block gives the port at +2 and the address at +4.
    RegisterDouble(cm::kSendTransportPacketEntry,
                   [this](uint32_t manager, uint32_t key, uint32_t type, uint32_t stream_byte,
                          uint32_t peer, uint32_t packet, uint32_t) {
                     sent_.push_back({manager, key, type, stream_byte, peer,
                                      ReadU8(packet + kSource), ReadU8(packet + kDestination),
                                      ReadU8(packet + kTypeFlags), ReadU32(packet + kPayload),
                                      ReadU32(packet + kPeer + 4), ReadU16(packet + kPeer + 2)});
                     // Reports success to the sender.
                     return 1u;
                   });
  }
  void TearDown() override {
    // The connection table is destroyed while the base fixture is still up, in the reverse order
    // of SetUp.
    cm::DestroyConnectionTable(kStream);
    OnlineTest::TearDown();
  }

  // Builds the next address record from text. The third one, for example, lies at kAddress +
  // 0x100. Addresses need DropAddresses at the end of the test or loop pass, which also makes
  // their places free again.
  uint32_t MakeAddress(const std::string& text) {
    const uint32_t at = kAddress + 0x80 * made_++;
    cm::ConstructEndpointAddressFromText(at, Text(text));
    return at;
  }
  void DropAddresses() {
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(kAddress + 0x80 * i);
    made_ = 0;
  }
  // Returns a buffer with one reference, which the caller must release. The bytes are staged at
  // kWord because the write takes a guest address. For an empty vector the write is skipped,
  // leaving a buffer object with no content.
  uint32_t Buffer(const std::vector<uint8_t>& bytes) {
    const uint32_t buffer = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(buffer, 64);
    if (!bytes.empty()) {
      PlantBytes(kWord, bytes);
      so::PooledBufferWrite(buffer, kWord, static_cast<uint32_t>(bytes.size()),
                            so::kPooledBufferAppend);
    }
    return buffer;
  }
  // Lays out an IPv4 socket address: family 2, the port at +2 and the address at +4. The whole 32
  // bytes are cleared first, so nothing from an earlier use remains.
  void PlantBlock(uint32_t at, uint32_t ip, uint16_t port) {
    PlantBytes(at, std::vector<uint8_t>(32, 0));
    PlantU16(at, 2);
    PlantU16(at + 2, port);
    PlantU32(at + 4, ip);
  }

  std::vector<std::tuple<int, uint32_t, uint32_t>> releases_;
  std::vector<Sent> sent_;
  PlantedTexts Text{kTexts};
  uint32_t made_ = 0;
};

TEST_F(OnlineStreamAddressesTest, AConnectionLeavesItsStreamOnlyIdleAndUnused) {
  // One connection's state before removal and the outcome expected. A connection stays if it has
  // users or if its state is 3 or 5. It goes when it has no users and its state is 0 or 4.
  struct Case {
    uint32_t users;
    uint32_t state;
    uint32_t first;
    uint32_t second;
    bool removed;
    std::vector<int> released;  // which releases, in order
  };
  // The third case has a registration but state 3, so nothing may be released: the refusal comes
  // before the releases. The fourth has just the second registration, which shows that a zero one
  // is skipped.
  for (const Case& c : {Case{1, 0, 0, 0, false, {}}, Case{0, 5, 0, 0, false, {}},
                        Case{0, 3, 0x11, 0, false, {}}, Case{0, 0, 0, 0x22, true, {2}},
                        Case{0, 4, 0x11, 0x22, true, {1, 2}}, Case{0, 0, 0, 0, true, {}}}) {
    // The log belongs to the fixture, so each pass has to clear it before comparing.
    releases_.clear();
    const uint32_t address = MakeAddress("udp://address=10.0.0.2;port=9;stream=1");
    const uint32_t connection = cm::FindOrCreateConnection(kStream, address, 5);
    ASSERT_NE(connection, 0u);
    PlantU32(connection + kUsers, c.users);
    PlantU32(connection + kState, c.state);
    PlantU32(connection + kFirstRegistration, c.first);
    PlantU32(connection + kSecondRegistration, c.second);
    cm::RemoveStreamConnection(kStream, connection);
    EXPECT_EQ(cm::CountStreamConnections(kStream), c.removed ? 0u : 1u) << c.users << c.state;
    std::vector<int> released;
    for (const auto& [which, registration, from] : releases_) {
      released.push_back(which);
      // Each release must receive the registration planted for it. Both get the connection they
      // come from.
      EXPECT_EQ(registration, which == 1 ? c.first : c.second);
      EXPECT_EQ(from, connection);
    }
    EXPECT_EQ(released, c.released);
    // A refused connection must still be found by its socket block and stream byte 1. It is then
    // made idle and removed, so the next case starts from an empty stream.
    if (!c.removed) {
      EXPECT_EQ(cm::FindStreamConnection(kStream, cm::GetAddressSocketBlock(address), 1),
                connection);
      PlantU32(connection + kUsers, 0);
      PlantU32(connection + kState, 0);
      PlantU32(connection + kFirstRegistration, 0);
      PlantU32(connection + kSecondRegistration, 0);
      cm::RemoveStreamConnection(kStream, connection);
      EXPECT_EQ(cm::CountStreamConnections(kStream), 0u);
    }
    DropAddresses();
  }
}

TEST_F(OnlineStreamAddressesTest, TheFirstRawListenerThatTakesADatagramEndsTheOffer) {
  PlantBlock(kBlock, 0x0A000009, 77);
  PlantU32(kListenerA, kListenerDouble.Table());
  PlantU32(kListenerB, kListenerDouble.Table());
  std::vector<uint32_t> asked;
  // Names the listener that accepts the datagram. Zero matches neither, so both decline.
  uint32_t taker = 0;
  // A nonzero return means that the listener took the datagram. The address it is given must carry
  // the sender's IP and port from the planted block.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
      kListenerTake, [&](uint32_t listener, uint32_t datagram, uint32_t address) {
        EXPECT_EQ(datagram, 0x1234u);
        EXPECT_EQ(ReadU32(cm::GetAddressSocketBlock(address) + 4), 0x0A000009u);
        EXPECT_EQ(cm::GetAddressPort(address), 77u);
        asked.push_back(listener);
        return listener == taker ? 1u : 0u;
      });
  const uint32_t list = kManager + kRawListeners;
  // No listener: nobody took it.
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(list));
  // The result is true when nobody took the datagram, so an empty list gives true and a taker
  // gives false.
  EXPECT_TRUE(cm::OfferToRawListeners(kManager, 0x1234, kBlock));
  for (const uint32_t listener : {kListenerA, kListenerB}) {
    PlantU32(kWord, listener);
    // The list stores four-byte items copied from kWord, so one word can serve both inserts.
    // Passing the list's first word as the position puts B behind A, the order the cases below
    // rely on.
    ASSERT_NE(tavo::online::collections::ContainerListInsert(list, ReadU32(list), kWord, 4), 0u);
  }
  struct Case {
    uint32_t taker;
    bool result;
    std::vector<uint32_t> asked;
  };
  // If A takes it, B is not asked. If B takes it, both have been asked and the result is still
  // false. With no taker both are asked and the result is true.
  for (const Case& c : {Case{kListenerA, false, {kListenerA}},
                        Case{kListenerB, false, {kListenerA, kListenerB}},
                        Case{0, true, {kListenerA, kListenerB}}}) {
    asked.clear();
    taker = c.taker;
    EXPECT_EQ(cm::OfferToRawListeners(kManager, 0x1234, kBlock), c.result);
    EXPECT_EQ(asked, c.asked);
  }
  tavo::online::collections::ContainerListDestroy(list);
}

TEST_F(OnlineStreamAddressesTest, AnUnconnectedPacketReachesTheStreamsHandlerWithItsSender) {
  PlantBlock(kBlock, 0x0A000009, 77);
  std::vector<uint32_t> payloads;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kHandlerTake, [&](uint32_t handler, uint32_t stream, uint32_t payload, uint32_t address) {
        EXPECT_EQ(handler, kHandler);
        EXPECT_EQ(stream, kStream);
        EXPECT_EQ(ReadU32(cm::GetAddressSocketBlock(address) + 4), 0x0A000009u);
        payloads.push_back(payload);
      });
  const uint32_t empty = Buffer({});
  const uint32_t full = Buffer({1, 2, 3});
  // Without a handler nothing happens.
  cm::HandleUnconnectedPacket(kStream, kBlock, full);
  EXPECT_TRUE(payloads.empty());
  PlantU32(kHandler, kHandlerDouble.Table());
  // The handler is planted in the stream after the first call, so that call covers a stream
  // without one.
  PlantU32(kStream + kStreamHandler, kHandler);
  cm::HandleUnconnectedPacket(kStream, kBlock, empty);
  cm::HandleUnconnectedPacket(kStream, kBlock, full);
  cm::HandleUnconnectedPacket(kStream, kBlock, 0);
  // The handler is called all three times. A buffer without content reaches it as 0, just like a
  // missing buffer, while the one with three bytes is passed on as it is.
  EXPECT_EQ(payloads, (std::vector<uint32_t>{0, full, 0}));
  fn::RefCountedReleaseCall(empty);
  fn::RefCountedReleaseCall(full);
}

TEST_F(OnlineStreamAddressesTest, APortSendsTaggedUnconnectedPackets) {
  // SendToTaggedAddress takes no key of its own, so the manager's default key must appear in the
  // first recorded send.
  PlantU16(kManager + kDefaultKey, 0x1234);
  // The port has type 3 and stream byte 2. Packed with the type in the high four bits, they form
  // the source tag 0x32 seen on both packets.
  cm::ConstructDatagramPort(kPort, kManager, 3, 2);
  EXPECT_EQ(ReadU32(kPort), cm::DatagramPortTable());
  const uint32_t payload = Buffer({9, 8, 7});
  // Through SendToTaggedAddress: the port's own type and byte tag the destination.
  const uint32_t to = MakeAddress("udp://address=10.0.0.7;port=99;streamtype=6;stream=5");
  // The address says type 6 and stream 5, but the destination tag must be the port's own 0x32 and
  // not 0x65.
  cm::SendToTaggedAddress(kPort, to, payload);
  // Directly, with a key and the address's own tags.
  const uint32_t other = MakeAddress("udp://address=10.0.0.8;port=98;streamtype=4;stream=1");
  // Here the address's tags are kept: type 4 and stream 1 give 0x41, and the key is the 7 passed
  // in.
  cm::SendTaggedPayload(kPort, other, payload, 7);
  ASSERT_EQ(sent_.size(), 2u);
  struct Want {
    uint32_t key;
    uint32_t peer_byte;
    uint8_t destination;
    uint32_t ip;
    uint16_t port;
  };
  // The peer byte follows the destination's stream number: 2 from the port in the first send, 1
  // from the address in the second.
  const Want want[] = {{0x1234, 2, 0x32, 0x0A000007, 99}, {7, 1, 0x41, 0x0A000008, 98}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sent_[i].manager, kManager);
    EXPECT_EQ(sent_[i].key, want[i].key);
    EXPECT_EQ(sent_[i].type, 3u);
    EXPECT_EQ(sent_[i].stream_byte, 2u);
    EXPECT_EQ(sent_[i].peer_byte, want[i].peer_byte);
    EXPECT_EQ(sent_[i].source, 0x32);
    EXPECT_EQ(sent_[i].destination, want[i].destination);
    // Packet type 5 marks an unconnected packet. The receive test builds its packet with the same
    // type.
    EXPECT_EQ(sent_[i].type_flags, 5);
    EXPECT_EQ(sent_[i].payload, payload);
    EXPECT_EQ(sent_[i].ip, want[i].ip);
    EXPECT_EQ(sent_[i].port, want[i].port);
  }
  // The address given keeps its own tags; the packets' references to the payload are gone.
  EXPECT_EQ(cm::GetAddressStreamType(to), 6u);
  // The word at +4 is the reference count. One is the test's own reference, so both packets have
  // given back theirs, and the release below is the last.
  EXPECT_EQ(ReadU32(payload + 4), 1u);
  fn::RefCountedReleaseCall(payload);
  DropAddresses();
}

TEST_F(OnlineStreamAddressesTest, APortHandsAReceivedPacketToItsUserWithTheSendersTags) {
  cm::ConstructDatagramPort(kPort, kManager, 3, 2);
  // The class is replaced after construction, so slot 3 leads to the recorder.
  PlantU32(kPort, kUserPort.Table());
  const uint32_t payload = Buffer({4, 5});
  const uint32_t packet = cr::FrameworkAllocate(240, cr::AllocationCategory::kObject);
  cr::NetPacketInit(packet, 0, 5, 0, payload);
  // The sender's tag: the high four bits give type 4 and the low four give stream 7, which the
  // address handed to the user must report.
  PlantU8(packet + kSource, 0x47);
  PlantBlock(packet + kPeer, 0x0A00000B, 1234);
  // The receive path releases one reference to the packet. Without this second one the count could
  // not be read afterwards.
  fn::RefCountedAddRef(packet);  // the test's own reference
  int received = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
      kPortReceive, [&](uint32_t port, uint32_t address, uint32_t given, uint32_t key) {
        ++received;
        EXPECT_EQ(port, kPort);
        EXPECT_EQ(given, payload);
        EXPECT_EQ(key, 21u);
        EXPECT_EQ(cm::GetAddressStreamType(address), 4u);
        EXPECT_EQ(cm::GetAddressStream(address), 7u);
        EXPECT_EQ(ReadU32(cm::GetAddressSocketBlock(address) + 4), 0x0A00000Bu);
        EXPECT_EQ(cm::GetAddressPort(address), 1234u);
      });
  // Through the port's class, as the manager's dispatch calls it.
  EXPECT_EQ(cm::kReceiveTaggedPacketEntry(kPort, 21, 7, packet), 1u);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(ReadU32(packet + 4), 1u);  // the hand-over's reference released
  // The packet goes first, then the test's own reference to the payload, which the assertions
  // above still compared against.
  fn::RefCountedReleaseCall(packet);
  fn::RefCountedReleaseCall(payload);
}

TEST_F(OnlineStreamAddressesTest, ThePeerStreamByteIsTheLowByteOfTheStreamParameter) {
  const uint32_t address = MakeAddress("udp://address=10.0.0.2;port=9;stream=9");
  const uint32_t connection = cm::FindOrCreateConnection(kStream, address, 5);
  ASSERT_NE(connection, 0u);
  // The value comes from the address text the connection was made with. Nine fits in a byte, so it
  // arrives unchanged.
  EXPECT_EQ(cm::GetPeerStreamByte(connection), 9u);
  cm::RemoveStreamConnection(kStream, connection);
  DropAddresses();
}

}  // namespace
