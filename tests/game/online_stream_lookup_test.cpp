// A stream's connections looked up by address alone, the unconnected and local sends, the
// manager's stop request and its known-address test.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/connection_manager/connection_manager_socket_records.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/streams/stream_connection_lookup.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/collections/container_lists.h"
#include "online/connections/packets/outgoing_groups.h"
#include "online/strings/containers/container_walks.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace fn = tavo::online::foundation;
namespace so = tavo::online::shared_objects;

constexpr uint32_t kStream = 0x82600000;
constexpr uint32_t kAddresses = 0x82600100;
constexpr uint32_t kTexts = 0x82601000;
constexpr uint32_t kResult = 0x82602000;
constexpr uint32_t kEndpoint = 0x82602100;  // class, owner, then an address record at +8
// The manager is plain memory rather than a constructed object, so a test must set up each field
// that its calls rely on.
constexpr uint32_t kManager = 0x82610000;   // a 2344-byte manager record, zeroed
// Connection: state +136. Manager: stop byte +1667, pending list +1992 (count +4), stream port
// table +1528 (first, last, end; 8-byte entries {id, object}).
constexpr uint32_t kState = 136, kStop = 1667, kPendingCount = 1992 + 4, kPortTable = 1528,
                   kPublishedPort = 2342;

// Runs the lookups and sends on a constructed transport stream whose manager is only planted
// memory. Addresses made through MakeAddress belong to the fixture, while a buffer from Buffer
// belongs to the test, which must release it.
class OnlineStreamLookupTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The committed 0x1000 bytes cover the whole record, up to the published port at +2342, and
    // are there before the stream is given the manager's address.
    Commit(kManager, 0x1000);
    // The 2 and the 6 come back as the type and byte arguments of the manager's send, where the
    // unconnected test checks them.
    cm::ConstructTransportStream(kStream, kManager, 2, 6, 0);
  }
  void TearDown() override {
    // Connections go first, then the addresses, and the base fixture's teardown comes last.
    cm::DestroyConnectionTable(kStream);
    for (uint32_t a : addresses_) cm::DestroyEndpointAddress(a);
    OnlineTest::TearDown();
  }
  // Builds an address record from text, at `at` or, when that is 0, in the next place of its own.
  // Both places follow from the number of addresses made so far: the third has its text at kTexts
  // + 0x80 and its record at kAddresses + 0x100. A text must fit in 0x40 bytes with its
  // terminator, and the thirtieth record ends where kTexts begins.
  uint32_t MakeAddress(const std::string& text, uint32_t at = 0) {
    const uint32_t place = kTexts + 0x40 * static_cast<uint32_t>(addresses_.size());
    PlantString(place, text);
    const uint32_t address = at != 0 ? at : kAddresses + 0x80 * static_cast<uint32_t>(addresses_.size());
    cm::ConstructEndpointAddressFromText(address, place);
    // Records at a chosen place are listed too, so TearDown destroys them and they also use up a
    // number.
    addresses_.push_back(address);
    return address;
  }
  uint32_t Open(const std::string& text) {
    const uint32_t c = cm::FindOrCreateConnection(kStream, MakeAddress(text), 1);
    // ASSERT_NE cannot be used in a function that returns a value, so after a failure the test
    // goes on with 0.
    EXPECT_NE(c, 0u);
    return c;
  }
  uint32_t Buffer() {
    const uint32_t b = so::PooledBufferObjectAlloc();
    so::PooledBufferCreate(b, 16);
    return b;
  }
  std::vector<uint32_t> addresses_;
};

TEST_F(OnlineStreamLookupTest, ConnectionsAreFoundByAddressAndBySignature) {
  // The first two connections share address and port and differ only in the stream, so a lookup by
  // address alone has two candidates.
  const uint32_t first = Open("udp://address=10.0.0.2;port=9;stream=2");
  const uint32_t second = Open("udp://address=10.0.0.2;port=9;stream=1");
  const uint32_t other = Open("udp://address=10.0.0.3;port=9");
  // The stream byte does not take part: the first in table order.
  const uint32_t probe = MakeAddress("udp://address=10.0.0.2;port=9;stream=7");
  EXPECT_EQ(cm::FindConnectionBySocketAddress(kStream, cm::GetAddressSocketBlock(probe)), first);
  EXPECT_NE(second, first);
  // The signature is 0x0A000003 | 0x00090000 = 0x0A090003.
  EXPECT_EQ(cm::FindConnectionBySignature(kStream, 0x0A000003u | (9u << 16)), other);
  EXPECT_EQ(cm::FindConnectionBySignature(kStream, 0x0A000004u | (9u << 16)), 0u);
  // An address that differs in bits 16 and up only where the port is ORed in collides.
  EXPECT_EQ(cm::FindConnectionBySignature(kStream, 0x0A090002u), first);
  // Through an addressed endpoint (its address at +8), and the can-send query.
  MakeAddress("udp://address=10.0.0.3;port=9", kEndpoint + 8);
  EXPECT_EQ(cm::FindConnectionForEndpoint(kStream, kEndpoint), other);
  EXPECT_EQ(cm::FindConnectionForEndpoint(kStream, 0), 0u);
  EXPECT_FALSE(cm::CanSendToAddress(kStream, kEndpoint + 8));  // idle
  // A connection being there is not enough for sending; its state decides, and 2 allows it.
  PlantU32(other + kState, 2);
  EXPECT_TRUE(cm::CanSendToAddress(kStream, kEndpoint + 8));
  // Neither an address without a connection nor a text that is no address can be sent to.
  EXPECT_FALSE(cm::CanSendToAddress(kStream, MakeAddress("udp://address=10.0.0.9;port=9")));
  EXPECT_FALSE(cm::CanSendToAddress(kStream, MakeAddress("nonsense")));
}

TEST_F(OnlineStreamLookupTest, UnconnectedSendsGoThroughTheManagersSend) {
  // This port serves as the key when the stream's own key is 0.
  PlantU16(kManager + kPublishedPort, 4321);
  std::vector<uint32_t> keys;
  uint32_t answer = 1;
  RegisterDouble(cm::kSendTransportPacketEntry,
                 [&](uint32_t manager, uint32_t key, uint32_t type, uint32_t byte, uint32_t peer,
                     uint32_t packet, uint32_t no_flush) {
                   // The packet is examined inside the double, while the send still has it in
                   // hand.
                   EXPECT_EQ(manager, kManager);
                   EXPECT_EQ(type, 2u);
                   EXPECT_EQ(byte, 6u);
                   EXPECT_EQ(peer, 6u);
                   EXPECT_EQ(no_flush, 0u);
                   EXPECT_EQ(ReadU8(packet + 18), 5);               // Unconnected, no flags
                   EXPECT_EQ(ReadU32(packet + 44), 0x0A000002u);    // the address's block
                   EXPECT_EQ(ReadU32(packet + 216), 0u);            // no owner
                   keys.push_back(key);
                   // Captured by reference, so each case below sets its own answer.
                   return answer;
                 });
  const uint32_t address = MakeAddress("udp://address=10.0.0.2;port=9");
  const uint32_t payload = Buffer();
  struct Case {
    uint16_t stream_key;
    uint32_t address, payload, send_answer, code;
  };
  // A nonzero answer from the send gives 0x00010001 and a 0 gives 0x80050007. A missing payload
  // and an unusable address have codes of their own.
  const Case cases[] = {{0, address, payload, 1, 0x00010001},
                        {77, address, payload, 1, 0x00010001},
                        {0, address, payload, 0, 0x80050007},
                        {0, address, 0, 1, 0x8001000A},
                        {0, MakeAddress("nonsense"), payload, 1, 0x80050003}};
  for (const Case& k : cases) {
    // The stream's key is the 16-bit field at +14.
    PlantU16(kStream + 14, k.stream_key);
    answer = k.send_answer;
    cm::SendUnconnectedMessage(kResult, kStream, k.address, k.payload);
    EXPECT_EQ(ReadU32(kResult), k.code);
  }
  // Five cases leave three keys: the refused send was still made, but the last two cases end
  // before the manager's send is called.
  EXPECT_EQ(keys, (std::vector<uint32_t>{4321, 77, 4321}));  // the default port when 0
  // One buffer serves all the cases, so the test's reference is let go only after the last of
  // them.
  fn::RefCountedReleaseCall(payload);
}

TEST_F(OnlineStreamLookupTest, LocalMessagesAreQueuedOnlyForKindThreeAddresses) {
  // A zeroed record is not yet a list, so the pending list is initialised before anything can be
  // queued.
  tavo::online::collections::ContainerListInit(kManager + 1992);
  PlantU16(kManager + kPublishedPort, 4321);
  const uint32_t payload = Buffer();
  cm::SendLocalMessage(kResult, kManager, MakeAddress("udp://address=10.0.0.2;port=9"), payload);
  EXPECT_EQ(ReadU32(kResult), 0x80050003u);
  EXPECT_EQ(ReadU32(kManager + kPendingCount), 0u);
  const uint32_t local = MakeAddress("http://address=10.0.0.2;port=9");
  // The rest of the test depends on the http scheme giving kind 3, so it stops here otherwise.
  ASSERT_EQ(cm::GetAddressSchemeKind(local), 3);
  // With an acceptable address, the missing payload alone causes the refusal.
  cm::SendLocalMessage(kResult, kManager, local, 0);
  EXPECT_EQ(ReadU32(kResult), 0x8001000Au);
  cm::SendLocalMessage(kResult, kManager, local, payload);
  EXPECT_EQ(ReadU32(kResult), 0x00010001u);
  EXPECT_EQ(ReadU32(kManager + kPendingCount), 1u);
  // The stop request.
  cm::RequestManagerStop(kManager);
  EXPECT_EQ(ReadU8(kManager + kStop), 1);
  // The queued packet: type 7, the default port as its key; then let go.
  tavo::online::strings::FindNodeInList(kManager + 1992, [this](uint32_t node) {
    // The element follows the node's links; it is a group whose first word is its first packet.
    const uint32_t group = node + tavo::online::strings::kListElement;
    const uint32_t packet = ReadU32(group);
    EXPECT_EQ(ReadU8(packet + 18), 7);
    EXPECT_EQ(ReadU16(packet + 188), 4321);
    // The group is emptied before the list is destroyed below.
    EXPECT_TRUE(tavo::online::connections::DropFirstFromGroup(group));
    // No node counts as found, so the walk goes on through the list.
    return false;
  });
  tavo::online::collections::ContainerListDestroy(kManager + 1992);
  fn::RefCountedReleaseCall(payload);
}

TEST_F(OnlineStreamLookupTest, TheManagerKnowsAddressesItsTransportStreamsHold) {
  Open("udp://address=10.0.0.2;port=9");
  // The port table: one entry {id 0x21, the stream}.
  constexpr uint32_t kEntries = 0x82603000;
  PlantU8(kEntries, 0x21);
  PlantU32(kEntries + 4, kStream);
  PlantU32(kManager + kPortTable, kEntries);
  // The last pointer lies one 8-byte entry past the first, which makes the table one entry long.
  PlantU32(kManager + kPortTable + 4, kEntries + 8);
  PlantU32(kManager + kPortTable + 8, kEntries + 8);
  EXPECT_TRUE(cm::ManagerKnowsAddress(kManager, MakeAddress("udp://address=10.0.0.2;port=9")));
  // The same address with another port is not known.
  EXPECT_FALSE(cm::ManagerKnowsAddress(kManager, MakeAddress("udp://address=10.0.0.2;port=8")));
  // With last equal to first the table is empty. The stream still holds its connection, but the
  // manager reaches streams only through this table.
  PlantU32(kManager + kPortTable + 4, kEntries);
  EXPECT_FALSE(cm::ManagerKnowsAddress(kManager, MakeAddress("udp://address=10.0.0.2;port=9")));
}

}  // namespace
