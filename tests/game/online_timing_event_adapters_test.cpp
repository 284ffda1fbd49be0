// Event hand-off and small adapters: an event reaches the sink with its own reference to the
// sender and a copy of the peer address (the count ends where it began), sink A with a null
// sender is not called, a closed owner receives nothing, a sink passes its due record on, the
// listeners are told in the set's order, byte source reads are bounded, and flagged records are
// found.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/events/event_adapters.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;

constexpr uint32_t kSender = 0x82600000;  // reference-counted: table, count
constexpr uint32_t kSink = 0x82600100;    // table, .., queue member at +8
constexpr uint32_t kSinkTable = 0x82610000;
constexpr uint32_t kMemberTable = 0x82610100;
constexpr uint32_t kOwner = 0x82600200;  // closed, peer address at +4, sinks A at +36, B at +40
constexpr uint32_t kAddress = 0x82600300;
constexpr uint32_t kSource = 0x82600400;
constexpr uint32_t kBytes = 0x82600500;
constexpr uint32_t kDestination = 0x82600600;
constexpr uint32_t kListenerOwner = 0x82600800;  // word, lock, set {head, count}
constexpr uint32_t kHeadNode = 0x82600900, kNodeA = 0x82600940, kNodeB = 0x82600980;
constexpr uint32_t kListeners = 0x82600A00;  // two listeners of 16 bytes
constexpr uint32_t kListenerTable = 0x82610200;
constexpr uint32_t kHolder = 0x82600C00;  // linked list {head node, size}
constexpr uint32_t kListNodes = 0x82600D00;
constexpr uint32_t kRecords = 0x82600E00;
constexpr uint32_t kCode = 0x82100300;  // doubles at + 4 n

class OnlineTimingEventAdaptersTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    fw::RefCountedInit(kSender);
    PlantU32(kSink, kSinkTable);
    PlantU32(kSinkTable + 4, kCode);
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        kCode, [this](uint32_t sink, uint32_t record, uint64_t time) {
          sinks_.push_back(sink);
          sender_seen_ = ReadU32(record);
          count_seen_ = ReadU32(sender_seen_ + 4);
          address_seen_ = ReadBytes(record + 4, 32);
          time_seen_ = time;
        });
    std::vector<uint8_t> address(32);
    for (uint32_t i = 0; i < 32; ++i)
      address[i] = static_cast<uint8_t>(0xA0 + i);
    PlantBytes(kAddress, address);
    PlantBytes(kOwner + 4, std::vector<uint8_t>(32, 0x77));
    PlantU8(kOwner, 0);
    PlantU32(kOwner + 36, kSink);
    PlantU32(kOwner + 40, kSink);
  }

  // Made after the fixture's reset, which removes any installed counter.
  std::optional<DrivenCounter> counter_;
  std::vector<uint32_t> sinks_;
  uint32_t sender_seen_ = 0;
  uint32_t count_seen_ = 0;
  std::vector<uint8_t> address_seen_;
  uint64_t time_seen_ = 0;
};

TEST_F(OnlineTimingEventAdaptersTest, TheSinkHoldsItsOwnReferenceWhileItIsCalled) {
  counter_->SetFrameworkTime(4'000);
  strings::PostToSink(kSink, kSender, kAddress);
  EXPECT_EQ(sinks_, std::vector<uint32_t>{kSink});
  EXPECT_EQ(sender_seen_, kSender);
  EXPECT_EQ(count_seen_, 2u);
  EXPECT_EQ(address_seen_, ReadBytes(kAddress, 32));
  EXPECT_EQ(time_seen_, 4'000u);
  EXPECT_EQ(ReadU32(kSender + 4), 1u);
}

TEST_F(OnlineTimingEventAdaptersTest, SinkBGetsTheOwnersPeerAddress) {
  strings::PostToSinkB(kOwner, kSender);
  EXPECT_EQ(address_seen_, std::vector<uint8_t>(32, 0x77));
  EXPECT_EQ(ReadU32(kSender + 4), 1u);
}

TEST_F(OnlineTimingEventAdaptersTest, SinkAWithANullSenderIsNotCalled) {
  EXPECT_FALSE(strings::PostToSinkAAndRelease(kOwner, 0, kAddress));
  EXPECT_TRUE(sinks_.empty());
  fw::RefCountedAddRef(kSender);
  EXPECT_TRUE(strings::PostToSinkAAndRelease(kOwner, kSender, kAddress));
  EXPECT_EQ(count_seen_, 3u);
  EXPECT_EQ(ReadU32(kSender + 4), 1u);  // the caller's reference released
}

TEST_F(OnlineTimingEventAdaptersTest, AClosedOwnerReceivesNothing) {
  PlantU8(kOwner, 1);
  EXPECT_EQ(strings::ReceivePending(kOwner), 0u);
}

TEST_F(OnlineTimingEventAdaptersTest, ASinkPassesItsDueRecordOnAndDropsItsReference) {
  counter_->SetFrameworkTime(6'000);
  PlantU32(kSink + 8, kMemberTable);
  PlantU32(kMemberTable + 12, kCode + 4);
  PlantU32(kMemberTable + 16, kCode + 8);
  fw::RefCountedAddRef(kSender);
  std::vector<std::pair<uint32_t, uint64_t>> taken;
  uint32_t given_back = 0;
  RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
      kCode + 4, [&](uint32_t result, uint32_t member, uint64_t time) {
        taken.emplace_back(member, time);
        PlantU32(result, kSender);
      });
  RegisterDouble<void(uint32_t, uint32_t)>(kCode + 8, [&](uint32_t member, uint32_t record) {
    EXPECT_EQ(member, kSink + 8);
    given_back = ReadU32(record);
  });
  strings::SinkPassOn(kSink);
  EXPECT_EQ(taken, (std::vector<std::pair<uint32_t, uint64_t>>{{kSink + 8, 6'000}}));
  EXPECT_EQ(given_back, kSender);
  EXPECT_EQ(ReadU32(kSender + 4), 1u);
}

TEST_F(OnlineTimingEventAdaptersTest, ListenersAreToldInTheSetsOrder) {
  // A root A with a right child B: A before B.
  PlantU32(kHeadNode, kNodeA);
  PlantU32(kHeadNode + 4, kNodeA);
  PlantU32(kHeadNode + 8, kNodeB);
  PlantU8(kHeadNode + 13, 1);
  PlantU32(kNodeA, kHeadNode);
  PlantU32(kNodeA + 4, kHeadNode);
  PlantU32(kNodeA + 8, kNodeB);
  PlantU8(kNodeA + 13, 0);
  PlantU32(kNodeA + 16, kListeners + 16);
  PlantU32(kNodeB, kHeadNode);
  PlantU32(kNodeB + 4, kNodeA);
  PlantU32(kNodeB + 8, kHeadNode);
  PlantU8(kNodeB + 13, 0);
  PlantU32(kNodeB + 16, kListeners);
  for (const uint32_t listener : {kListeners, kListeners + 16})
    PlantU32(listener, kListenerTable);
  PlantU32(kListenerTable + 4, kCode + 12);
  std::vector<std::pair<uint32_t, uint32_t>> told;
  RegisterDouble<void(uint32_t, uint32_t)>(kCode + 12, [&](uint32_t listener, uint32_t argument) {
    told.emplace_back(listener, argument);
  });
  core::CriticalSectionHolderInit(kListenerOwner + 4);
  PlantU32(kListenerOwner + 8, kHeadNode);
  PlantU32(kListenerOwner + 12, 2);
  strings::NotifyListenersLocked(kListenerOwner, 99);
  EXPECT_EQ(told,
            (std::vector<std::pair<uint32_t, uint32_t>>{{kListeners + 16, 99}, {kListeners, 99}}));
  core::CriticalSectionRelease(kListenerOwner + 4);
}

TEST_F(OnlineTimingEventAdaptersTest, ByteSourceReadsAreBoundedByTheSource) {
  std::vector<uint8_t> bytes(10);
  for (uint32_t i = 0; i < 10; ++i)
    bytes[i] = static_cast<uint8_t>(i + 1);
  PlantBytes(kBytes, bytes);
  PlantU32(kSource, kBytes);
  PlantU32(kSource + 4, kBytes + 10);
  struct Case {
    uint32_t offset, count, copied;
  };
  for (const Case c : {Case{4, 100, 6}, Case{0, 3, 3}, Case{10, 5, 0}, Case{11, 5, 0},
                       Case{0xFFFFFFFF, 0xFFFFFFFF, 0}}) {
    PlantBytes(kDestination, std::vector<uint8_t>(12, 0xEE));
    EXPECT_EQ(strings::ByteSourceReadAt(kSource, c.offset, c.count, kDestination), c.copied)
        << c.offset;
    for (uint32_t i = 0; i < c.copied; ++i)
      EXPECT_EQ(ReadU8(kDestination + i), bytes[c.offset + i]);
    EXPECT_EQ(ReadU8(kDestination + c.copied), 0xEE);
  }
  // A source whose last lies below its first holds nothing.
  PlantU32(kSource + 4, kBytes - 4);
  EXPECT_EQ(strings::ByteSourceReadAt(kSource, 0, 8, kDestination), 0u);
}

TEST_F(OnlineTimingEventAdaptersTest, FlaggedRecordsAreFound) {
  // A linked list: head node, then three nodes holding record references.
  const uint32_t head = kListNodes;
  const uint32_t nodes[3] = {kListNodes + 16, kListNodes + 32, kListNodes + 48};
  PlantU32(head, nodes[0]);
  PlantU32(head + 4, nodes[2]);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(nodes[i], i == 2 ? head : nodes[i + 1]);
    PlantU32(nodes[i] + 4, i == 0 ? head : nodes[i - 1]);
    PlantU32(nodes[i] + 8, kRecords + 16 * i);
    PlantU32(kRecords + 16 * i, 0x82700000);
    PlantU8(kRecords + 16 * i + 4, 0);
  }
  PlantU32(kHolder, head);
  PlantU32(kHolder + 4, 3);
  EXPECT_FALSE(strings::AnyRecordFlagged(kHolder));
  PlantU8(kRecords + 32 + 4, 1);
  EXPECT_TRUE(strings::AnyRecordFlagged(kHolder));
  PlantU32(kHolder + 4, 2);  // the list counts two: the third is not reached
  EXPECT_FALSE(strings::AnyRecordFlagged(kHolder));
  PlantU32(head, head);
  PlantU32(kHolder + 4, 0);
  EXPECT_FALSE(strings::AnyRecordFlagged(kHolder));
}

}  // namespace
