// A transport stream's teardown and notification list: each connection's listener hears once that
// its connection ended when the stream goes; the notification list is drained by the stream's
// upkeep and by its teardown, each named connection told through its notice slot; the stream's
// own members go with it.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/manager/local_addresses.h"
#include "online/connection_manager/streams/stream_demultiplexing.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/connection/transport_connections.h"
#include "online/connection_manager/connection/transport_object_teardown.h"
#include "online/connections/stream_tables/packet_channel_tables.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"

namespace {

namespace cm = tavo::online::connection_manager;
namespace cn = tavo::online::connections;
namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;

constexpr uint32_t kAddresses = 0x82680000;  // address records, 0x80 apart
constexpr uint32_t kTexts = 0x82681000;
constexpr uint32_t kListener = 0x82682000;
constexpr uint32_t kOwned = 0x82682100;  // an object the stream's holder owns
constexpr uint32_t kWords = 0x82682200;  // list elements to copy in

// Stream: closing byte +13, notification list (head, count) +64, holder (class, owned) +72, the
// keyed maps (two trees of head and count, the key list's first/last/end) +80, held byte +108.
// Connection: listener +84, state +136.
constexpr uint32_t kClosing = 13, kNotices = 64, kHolderOwned = 76, kMaps = 80, kKeyList = 96,
                   kHeld = 108;
constexpr uint32_t kListenerField = 84, kState = 136;
constexpr uint32_t kStreamSize = 112;

// Doubles of this test at the end of the stream's run (its test entries).
constexpr uint32_t kTerminated = cm::kStreamMethods.Address(60);
constexpr uint32_t kOwnsTermination = cm::kStreamMethods.Address(61);
constexpr uint32_t kNotice = cm::kStreamMethods.Address(62);
constexpr uint32_t kOwnedDelete = cm::kStreamMethods.Address(63);

// A listener whose termination notice (slot 2) and owns-termination answer (slot 4) are doubles.
constexpr std::array<uint32_t, 5> kListenerSlots{0, 0, kTerminated, 0, kOwnsTermination};
constinit const fn::FrameworkClass kListenerClass{"EndingListenerDouble", kListenerSlots};
// The connection's own class with its stream-notice slot the test's.
constexpr auto kNoticeSlots = [] {
  std::array<uint32_t, cm::kConnectionSlotCount> slots{};
  for (uint32_t slot = 0; slot < cm::kConnectionSlotCount; ++slot)
    slots[slot] = cm::kConnectionMethods.Address(slot);
  slots[cm::kConnectionStreamNoticeSlot] = kNotice;
  return slots;
}();
constinit const fn::FrameworkClass kNoticeConnection{"NoticeConnectionDouble", kNoticeSlots};
constexpr std::array<uint32_t, 1> kOwnedSlots{kOwnedDelete};
constinit const fn::FrameworkClass kOwnedClass{"OwnedObjectDouble", kOwnedSlots};

class OnlineStreamTeardownTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    Commit(kAddresses, 0x2000);
    Commit(kWords, 0x100);
    Commit(kListener, 0x1000);
    PlantU32(kListener, kListenerClass.Table());
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kTerminated, [this](uint32_t, uint32_t connection, uint32_t reason) {
          endings_.emplace_back(connection, reason);
        });
    RegisterDouble<uint32_t(uint32_t)>(kOwnsTermination,
                                       [this](uint32_t) { return owns_ ? 1u : 0u; });
  }
  void TearDown() override {
    if (stream_ != 0) cm::DeleteTransportStream(stream_, 1);
    for (uint32_t i = 0; i < made_; ++i) cm::DestroyEndpointAddress(kAddresses + 0x80 * i);
    OnlineTest::TearDown();
  }
  void NewStream() {
    stream_ = cr::FrameworkAllocate(kStreamSize, cr::AllocationCategory::kObject);
    ASSERT_NE(stream_, 0u);
    cm::ConstructTransportStream(stream_, 0, 2, 1, 0);
  }
  void DeleteStream() {
    cm::DeleteTransportStream(stream_, 1);
    stream_ = 0;
  }
  uint32_t Address(uint32_t last_octet) {
    const uint32_t text = kTexts + 0x40 * made_;
    PlantString(text, "udp://address=10.0.0." + std::to_string(last_octet) + ";port=9");
    const uint32_t address = kAddresses + 0x80 * made_++;
    cm::ConstructEndpointAddressFromText(address, text);
    return address;
  }
  // A connection of the stream in `state` whose listener is the test's; `used` opens it (a user).
  uint32_t Connection(uint32_t last_octet, uint32_t state, bool used = false) {
    const uint32_t address = Address(last_octet);
    const uint32_t c = used ? cm::OpenConnection(stream_, address, 1)
                            : cm::FindOrCreateConnection(stream_, address, 1);
    EXPECT_NE(c, 0u);
    PlantU32(c + kState, state);
    PlantU32(c + kListenerField, kListener);
    return c;
  }
  // A connection as above whose stream notice (slot 36) is the test's.
  uint32_t NoticeConnection(uint32_t last_octet, uint32_t state) {
    const uint32_t c = Connection(last_octet, state);
    PlantU32(c, kNoticeConnection.Table());
    return c;
  }
  // An entry naming `connection` (or 0) at the end of the stream's notification list.
  void Notify(uint32_t connection) {
    const uint32_t word = kWords + 4 * words_++;
    PlantU32(word, connection);
    const uint32_t list = stream_ + kNotices;
    ASSERT_NE(tavo::online::collections::ContainerListInsert(list, ReadU32(list), word, 4), 0u);
  }
  uint32_t stream_ = 0;
  uint32_t made_ = 0;
  uint32_t words_ = 0;
  bool owns_ = false;
  std::vector<std::pair<uint32_t, uint32_t>> endings_;
};

// Two established connections: the stream's teardown tells the listener of each, once, that it
// ended because the stream closed (reason 1), in table order.
TEST_F(OnlineStreamTeardownTest, AStreamDestroyedWithTwoConnectionsEndsEachOnceToItsListener) {
  NewStream();
  const uint32_t a = Connection(1, 2);
  const uint32_t b = Connection(2, 2);
  DeleteStream();
  EXPECT_EQ(endings_, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 1}, {b, 1}}));
}

// A listener that reconnects to its peer from the ending notice gets no connection while the
// stream is going: a new one would be deleted with the table under the listener's hands.
TEST_F(OnlineStreamTeardownTest, AClosingStreamMakesNoNewConnection) {
  NewStream();
  Connection(1, 2);
  const uint32_t again = Address(7);
  std::vector<uint32_t> reopened;
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTerminated, [&](uint32_t, uint32_t, uint32_t) {
        reopened.push_back(cm::FindOrCreateConnection(stream_, again, 1));
      });
  DeleteStream();
  EXPECT_EQ(reopened, std::vector<uint32_t>{0});
}

// A listener whose ending notice takes another connection out of the stream (an idle one without
// users goes at once): the teardown does not terminate the one that went.
TEST_F(OnlineStreamTeardownTest, AConnectionEndedFromAnotherOnesNoticeIsNotTerminatedAgain) {
  NewStream();
  const uint32_t a = Connection(1, 2);
  const uint32_t b = Connection(2, 0);
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      kTerminated, [&](uint32_t, uint32_t connection, uint32_t reason) {
        endings_.emplace_back(connection, reason);
        cm::RemoveStreamConnection(stream_, b);
      });
  DeleteStream();
  EXPECT_EQ(endings_, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 1}}));
}

// By the connection's state, its listener's ownership of the termination and a user holding it:
// how many endings the listener hears when the stream goes (only an established or active
// connection ends to its listener, as any termination does).
TEST_F(OnlineStreamTeardownTest, EachConnectionEndsAtMostOnceWhateverItsState) {
  struct Case {
    uint32_t state;
    bool owns;
    bool used;
    size_t endings;
  };
  const Case cases[] = {{2, false, false, 1}, {5, false, false, 1}, {2, true, false, 1},
                        {2, false, true, 1},  {2, true, true, 1},   {1, false, false, 0},
                        {0, false, false, 0}, {3, false, false, 0}, {4, false, false, 0},
                        {6, false, false, 0}};
  for (const Case& k : cases) {
    endings_.clear();
    owns_ = k.owns;
    NewStream();
    const uint32_t c = Connection(1, k.state, k.used);
    DeleteStream();
    EXPECT_EQ(endings_.size(), k.endings) << "state " << k.state << " owns " << k.owns
                                         << " used " << k.used;
    for (const auto& [connection, reason] : endings_) {
      EXPECT_EQ(connection, c);
      EXPECT_EQ(reason, 1u);
    }
  }
}

// The stream's upkeep drains its notification list front first: each entry naming a connection
// tells it through its notice slot (an entry of 0 tells nobody), a notice added while the drain
// runs is delivered in the same pass, and the list ends empty and usable.
TEST_F(OnlineStreamTeardownTest, TheUpkeepDrainsTheNotificationListFrontFirst) {
  NewStream();
  const uint32_t a = NoticeConnection(1, 2);
  const uint32_t b = NoticeConnection(2, 2);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(kNotice, [&](uint32_t connection) {
    told.push_back(connection);
    if (told.size() == 1) Notify(a);  // added during the drain
  });
  Notify(a);
  Notify(0);
  Notify(b);
  ASSERT_EQ(ReadU32(stream_ + kNotices + 4), 3u);
  cm::UpdateTransportStream(stream_);
  EXPECT_EQ(told, (std::vector<uint32_t>{a, b, a}));
  EXPECT_EQ(ReadU32(stream_ + kNotices + 4), 0u);
  EXPECT_NE(ReadU32(stream_ + kNotices), 0u);
  cm::UpdateTransportStream(stream_);  // nothing left to tell
  EXPECT_EQ(told.size(), 3u);
}

// A connection that goes leaves its stream's notification list: neither the upkeep nor the
// teardown (whose terminations may delete connections before the drain) tells it afterwards.
TEST_F(OnlineStreamTeardownTest, AConnectionThatGoesIsNeverToldAgain) {
  NewStream();
  const uint32_t a = NoticeConnection(1, 0);
  const uint32_t b = NoticeConnection(2, 0);
  const uint32_t c = NoticeConnection(3, 2);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(kNotice, [&](uint32_t connection) { told.push_back(connection); });
  Notify(a);
  Notify(b);
  Notify(a);
  cm::RemoveStreamConnection(stream_, a);  // idle, no users: deleted
  EXPECT_EQ(ReadU32(stream_ + kNotices + 4), 1u);
  cm::UpdateTransportStream(stream_);
  EXPECT_EQ(told, std::vector<uint32_t>{b});
  told.clear();
  Notify(c);
  DeleteStream();  // c, established without users, is terminated and deleted before the drain
  EXPECT_EQ(endings_, (std::vector<std::pair<uint32_t, uint32_t>>{{c, 1}}));
  EXPECT_TRUE(told.empty());
}

// A notice whose connection goes at once (an idle one without users) takes its own entry out of
// the list while the drain runs: the entry behind it is still told, once.
TEST_F(OnlineStreamTeardownTest, ANoticeWhoseConnectionGoesLeavesTheNextEntryToBeTold) {
  NewStream();
  const uint32_t a = NoticeConnection(1, 0);
  const uint32_t b = NoticeConnection(2, 0);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(kNotice, [&](uint32_t connection) {
    told.push_back(connection);
    if (connection == a) cm::RemoveStreamConnection(stream_, a);
  });
  Notify(a);
  Notify(b);
  Notify(0);
  cm::UpdateTransportStream(stream_);
  EXPECT_EQ(told, (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(ReadU32(stream_ + kNotices + 4), 0u);
}

// A notification list whose head node lies outside guest memory, or whose nodes loop back past
// the head, is left (or drained) without a read outside memory and without a hang.
TEST_F(OnlineStreamTeardownTest, ADamagedNotificationListEndsTheDrain) {
  NewStream();
  const uint32_t list = stream_ + kNotices;
  const uint32_t head = ReadU32(list);
  PlantU32(list, 0xFFFFFFF0);
  PlantU32(list + 4, 1);
  cm::UpdateTransportStream(stream_);
  EXPECT_EQ(ReadU32(list), 0xFFFFFFF0u);
  PlantU32(list, head);
  PlantU32(list + 4, 0);
  // Three entries whose last node's next names the first node instead of the head.
  const uint32_t a = NoticeConnection(1, 0);
  std::vector<uint32_t> told;
  RegisterDouble<void(uint32_t)>(kNotice, [&](uint32_t connection) { told.push_back(connection); });
  Notify(a);
  Notify(a);
  Notify(a);
  const uint32_t first = ReadU32(head);
  const uint32_t last = ReadU32(head + 4);
  PlantU32(last, first);
  cm::UpdateTransportStream(stream_);
  EXPECT_LE(told.size(), 3u);
  PlantU32(list + 4, 0);  // the damaged nodes are not walked again
  PlantU32(head, head);
  PlantU32(head + 4, head);
}

// The teardown marks the stream closing, drains its notices while its connections still live,
// and gives its members back: the notification list, the keyed maps and their key list, the
// holder's owned object (deleted with flags 1).
TEST_F(OnlineStreamTeardownTest, TheTeardownDrainsItsNoticesAndGivesItsMembersBack) {
  Commit(kOwned, 0x10);
  NewStream();
  const uint32_t a = NoticeConnection(1, 0);
  Notify(a);
  std::vector<std::pair<uint32_t, uint32_t>> told;  // (connection, connections then)
  uint8_t closing_then = 0;
  RegisterDouble<void(uint32_t)>(kNotice, [&](uint32_t connection) {
    told.emplace_back(connection, cm::CountStreamConnections(stream_));
    closing_then = ReadU8(stream_ + kClosing);
  });
  PlantU32(kOwned, kOwnedClass.Table());
  PlantU32(stream_ + kHolderOwned, kOwned);
  std::vector<std::pair<uint32_t, uint32_t>> deleted;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOwnedDelete, [&](uint32_t object, uint32_t flags) {
    deleted.emplace_back(object, flags);
    return object;
  });
  cn::AddPrimaryRegistration(stream_ + kMaps, 5, 1);
  cn::AddOrderedRegistration(stream_ + kMaps, 7, 2);
  ASSERT_NE(ReadU32(stream_ + kKeyList), 0u);
  cm::DestroyTransportStream(stream_);
  EXPECT_EQ(told, (std::vector<std::pair<uint32_t, uint32_t>>{{a, 1}}));
  EXPECT_EQ(closing_then, 1);
  EXPECT_EQ(deleted, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwned, 1}}));
  EXPECT_EQ(ReadU32(stream_ + kHolderOwned), 0u);
  EXPECT_EQ(ReadU32(stream_ + kNotices), 0u);
  for (const uint32_t word : {kMaps, kMaps + 8, kKeyList, kKeyList + 4, kKeyList + 8})
    EXPECT_EQ(ReadU32(stream_ + word), 0u) << word;
  EXPECT_EQ(ReadU8(stream_ + kHeld), 0);
  cr::FrameworkRelease(stream_, cr::AllocationCategory::kObject);
  stream_ = 0;
}

}  // namespace
