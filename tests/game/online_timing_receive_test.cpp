// Receiving a pending datagram for a connection owner: the sink moves what is due from its intake
// to its queue member and hands out the member's front without giving up its reference, the
// owner's receive state takes the datagram (cut to its capacity) with a reference of its own and
// the sender's address, and the sink then passes the item on, so every count ends where the
// holders say. Sink queues are host models behind doubles of their four slots.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "online/core_runtime/packets/datagram_delivery.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/events/event_adapters.h"
#include "online/strings/events/strings_event_records.h"

namespace {

namespace core = tavo::online::core_runtime;
namespace fw = tavo::online::foundation;
namespace strings = tavo::online::strings;

constexpr uint32_t kSink = 0x82600100;  // intake table at +0, queue member at +8
constexpr uint32_t kMember = kSink + 8;
constexpr uint32_t kIntakeTable = 0x82610000;
constexpr uint32_t kMemberTable = 0x82610100;
constexpr uint32_t kOwner = 0x82600200;  // closed, peer address, sinks A and B, receive state
constexpr uint32_t kReceive = kOwner + 44;
constexpr uint32_t kDatagrams = 0x82600400;  // buffers of 32 bytes: table, count, data, size, cap
constexpr uint32_t kBytes = 0x82600800;
constexpr uint32_t kOut = 0x82600C00;   // datagram word, then a 32-byte address block at +4
constexpr uint32_t kCode = 0x82100300;  // doubles at + 4 n

uint32_t Datagram(uint32_t n) {
  return kDatagrams + 32 * n;
}

std::vector<uint8_t> AddressBytes(uint8_t seed) {
  std::vector<uint8_t> bytes(32, 0);
  bytes[1] = 2;  // family 2, then port and IPv4 address
  for (uint32_t i = 2; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

class OnlineTimingReviewReceiveTest : public OnlineTest {
 protected:
  struct Item {
    uint32_t buffer;
    std::vector<uint8_t> address;
  };
  // A packet queue kept on the host: every copy it hands out holds one reference, as the sink's
  // queues do, and so does every item it keeps.
  struct HostQueue {
    std::string name;
    std::deque<Item> items;
  };

  void SetUp() override {
    OnlineTest::SetUp();
    counter_.emplace();
    counter_->SetFrameworkTime(5'000);
    PlantU32(kSink, kIntakeTable);
    PlantU32(kMember, kMemberTable);
    PlantBytes(kOwner, std::vector<uint8_t>(84, 0));
    PlantU32(kOwner + 36, kSink);
    for (uint32_t n = 0; n < 3; ++n) {
      fw::RefCountedInit(Datagram(n));
      PlantU32(Datagram(n) + 8, kBytes + 64 * n);
      PlantU32(Datagram(n) + 12, 10);
      PlantU32(Datagram(n) + 16, 16);
    }
    RegisterQueue(intake_, kIntakeTable, kCode);
    RegisterQueue(member_, kMemberTable, kCode + 16);
  }

  void RegisterQueue(HostQueue& queue, uint32_t table, uint32_t code) {
    for (uint32_t slot = 1; slot <= 4; ++slot)
      PlantU32(table + 4 * slot, code + 4 * (slot - 1));
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        code, [this, &queue](uint32_t, uint32_t record, uint64_t time) {
          log_.push_back(queue.name + ".push@" + std::to_string(time));
          queue.items.push_back({ReadU32(record), ReadBytes(record + 4, 32)});
          fw::RefCountedAddRef(queue.items.back().buffer);
        });
    RegisterDouble<uint32_t(uint32_t, uint64_t)>(code + 4, [this, &queue](uint32_t, uint64_t) {
      log_.push_back(queue.name + ".due");
      return queue.items.empty() ? 0u : 1u;
    });
    RegisterDouble<void(uint32_t, uint32_t, uint64_t)>(
        code + 8, [this, &queue](uint32_t result, uint32_t, uint64_t) {
          log_.push_back(queue.name + ".front");
          ASSERT_FALSE(queue.items.empty());
          PlantU32(result, queue.items.front().buffer);
          PlantBytes(result + 4, queue.items.front().address);
          fw::RefCountedAddRef(queue.items.front().buffer);
        });
    RegisterDouble<void(uint32_t, uint32_t)>(code + 12, [this, &queue](uint32_t, uint32_t copy) {
      log_.push_back(queue.name + ".pop");
      ASSERT_FALSE(queue.items.empty());
      EXPECT_EQ(ReadU32(copy), queue.items.front().buffer);
      fw::RefCountedRelease(queue.items.front().buffer);
      queue.items.pop_front();
    });
  }

  void Queue(HostQueue& queue, uint32_t buffer, uint8_t seed) {
    queue.items.push_back({buffer, AddressBytes(seed)});
    fw::RefCountedAddRef(buffer);
  }

  uint32_t Count(uint32_t buffer) { return ReadU32(buffer + 4); }

  std::optional<DrivenCounter> counter_;
  HostQueue intake_{"intake", {}};
  HostQueue member_{"member", {}};
  std::vector<std::string> log_;
};

TEST_F(OnlineTimingReviewReceiveTest, TheDueDatagramReachesTheOwnersReceiveState) {
  Queue(intake_, Datagram(0), 0x40);
  ASSERT_EQ(Count(Datagram(0)), 2u);
  EXPECT_EQ(strings::ReceivePending(kOwner), 10u);
  EXPECT_EQ(ReadU32(kReceive), Datagram(0));
  EXPECT_EQ(ReadU8(kReceive + 4), 1);
  EXPECT_EQ(ReadBytes(kReceive + 8, 32), AddressBytes(0x40));
  // The sink gave up its item; the owner's state holds the one reference beside the test's.
  EXPECT_TRUE(intake_.items.empty());
  EXPECT_TRUE(member_.items.empty());
  EXPECT_EQ(Count(Datagram(0)), 2u);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"intake.due", "intake.front", "member.push@5000",
                                      "intake.front", "intake.pop", "intake.due", "member.due",
                                      "member.front", "member.front", "member.pop"}));
}

TEST_F(OnlineTimingReviewReceiveTest, ADatagramAboveItsCapacityIsCutFirst) {
  PlantU32(Datagram(1) + 12, 40);  // size 40, capacity 16
  Queue(member_, Datagram(1), 0x10);
  EXPECT_EQ(strings::ReceivePending(kOwner), 16u);
  EXPECT_EQ(ReadU32(Datagram(1) + 12), 16u);
  EXPECT_EQ(ReadU32(kReceive), Datagram(1));
}

TEST_F(OnlineTimingReviewReceiveTest, NothingDueLeavesTheOwnerAndTheSinkAlone) {
  EXPECT_EQ(strings::ReceivePending(kOwner), 0u);
  EXPECT_EQ(ReadU32(kReceive), 0u);
  EXPECT_EQ(ReadU8(kReceive + 4), 0);
  EXPECT_EQ(log_, (std::vector<std::string>{"intake.due", "member.due"}));
  // A closed owner or one without sink A asks no sink at all.
  Queue(intake_, Datagram(0), 1);
  log_.clear();
  PlantU8(kOwner, 1);
  EXPECT_EQ(strings::ReceivePending(kOwner), 0u);
  PlantU8(kOwner, 0);
  PlantU32(kOwner + 36, 0);
  EXPECT_EQ(strings::ReceivePending(kOwner), 0u);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(intake_.items.size(), 1u);
  fw::RefCountedRelease(Datagram(0));
}

TEST_F(OnlineTimingReviewReceiveTest, TheSinkHandsOutItsFrontUntilItIsPassedOn) {
  Queue(intake_, Datagram(0), 1);
  Queue(intake_, Datagram(1), 2);
  Queue(intake_, Datagram(2), 3);
  // All three move in one receive, in their order; the first is handed out without a reference.
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, kOut + 4), 1);
  EXPECT_EQ(ReadU32(kOut), Datagram(0));
  EXPECT_EQ(ReadBytes(kOut + 4, 32), AddressBytes(1));
  EXPECT_TRUE(intake_.items.empty());
  ASSERT_EQ(member_.items.size(), 3u);
  EXPECT_EQ(member_.items[2].buffer, Datagram(2));
  for (uint32_t n = 0; n < 3; ++n)
    EXPECT_EQ(Count(Datagram(n)), 2u);
  // Again without passing on: the same front. Null outputs still report it.
  PlantU32(kOut, 0);
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, 0), 1);
  EXPECT_EQ(ReadU32(kOut), Datagram(0));
  EXPECT_EQ(strings::SinkReceive(kSink, 0, 0), 1);
  strings::SinkPassOn(kSink);
  EXPECT_EQ(Count(Datagram(0)), 1u);
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, kOut + 4), 1);
  EXPECT_EQ(ReadU32(kOut), Datagram(1));
  EXPECT_EQ(ReadBytes(kOut + 4, 32), AddressBytes(2));
  strings::SinkPassOn(kSink);
  strings::SinkPassOn(kSink);
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, kOut + 4), 0);
  for (uint32_t n = 0; n < 3; ++n)
    EXPECT_EQ(Count(Datagram(n)), 1u);
  EXPECT_EQ(strings::SinkReceive(0, kOut, kOut + 4), 0);
}

TEST_F(OnlineTimingReviewReceiveTest, OneReceiveMovesABoundedNumberOfItems) {
  const uint32_t queued = strings::kMaxSinkItemsPerReceive + 5;
  for (uint32_t i = 0; i < queued; ++i)
    Queue(intake_, Datagram(i % 3), static_cast<uint8_t>(i));
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, 0), 1);
  EXPECT_EQ(member_.items.size(), strings::kMaxSinkItemsPerReceive);
  EXPECT_EQ(intake_.items.size(), 5u);
  // The rest moves on the next receive.
  EXPECT_EQ(strings::SinkReceive(kSink, kOut, 0), 1);
  EXPECT_EQ(member_.items.size(), queued);
  EXPECT_TRUE(intake_.items.empty());
  for (auto& item : member_.items)
    fw::RefCountedRelease(item.buffer);
  member_.items.clear();
  for (uint32_t n = 0; n < 3; ++n)
    EXPECT_EQ(Count(Datagram(n)), 1u);
}

TEST_F(OnlineTimingReviewReceiveTest, DeliveryHoldsOneReferenceOfTheLatestDatagram) {
  const uint32_t address = kOut + 4;
  PlantBytes(address, AddressBytes(7));
  struct Case {
    const char* what;
    uint32_t datagram;
    uint32_t size;
    uint32_t address;
    uint32_t result;
    uint32_t held;  // the datagram the state holds afterwards
  };
  const Case cases[] = {
      {"null datagram", 0, 0, address, 0, 0},
      {"empty datagram", Datagram(0), 0, address, 0, 0},
      {"first", Datagram(0), 12, address, 12, Datagram(0)},
      {"the same again", Datagram(0), 12, address, 12, Datagram(0)},
      {"a second replaces it", Datagram(1), 3, 0, 3, Datagram(1)},
      {"size above capacity", Datagram(2), 0xFFFFFFFF, address, 16, Datagram(2)},
  };
  for (const Case& c : cases) {
    if (c.datagram != 0) PlantU32(c.datagram + 12, c.size);
    EXPECT_EQ(core::DeliverDatagram(kOwner, c.datagram, c.address), c.result) << c.what;
    EXPECT_EQ(ReadU32(kReceive), c.held) << c.what;
    EXPECT_EQ(ReadU8(kReceive + 4), c.held != 0 ? 1 : 0) << c.what;
    if (c.result != 0) {
      EXPECT_EQ(ReadBytes(kReceive + 8, 32),
                c.address != 0 ? AddressBytes(7) : std::vector<uint8_t>(32, 0))
          << c.what;
    }
    for (uint32_t n = 0; n < 3; ++n)
      EXPECT_EQ(Count(Datagram(n)), Datagram(n) == c.held ? 2u : 1u) << c.what << " " << n;
  }
  fw::RefCountedRelease(Datagram(2));
}

TEST_F(OnlineTimingReviewReceiveTest, APassedOnRecordStaysInsideItsOwnFrame) {
  // The member's front is a whole event record (36 bytes): it must not reach the frame above.
  member_.items.push_back({Datagram(0), std::vector<uint8_t>(32, 0x5A)});
  fw::RefCountedAddRef(Datagram(0));
  const uint32_t sp = ctx().r1.u32;
  const std::vector<uint8_t> above = ReadBytes(sp, 48);
  strings::SinkPassOn(kSink);
  EXPECT_EQ(ReadBytes(sp, 48), above);
  EXPECT_TRUE(member_.items.empty());
  EXPECT_EQ(Count(Datagram(0)), 1u);
}

}  // namespace
