// The receive reorder buffer: packets stored under their sequence numbers in wrap-around order,
// old ones and duplicates ignored, the cap on packets held, and the release of every stored
// packet when the buffer goes.
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/online_methods.h"
#include "online/serialisation/messages/reorder_buffer.h"

namespace {

namespace se = tavo::online::serialisation;
namespace fn = tavo::online::foundation;
namespace cr = tavo::online::core_runtime;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// The packet double's AddRef and Release, at the last entries of this layer's time-and-numbers
// run, which the framework leaves unused.
constexpr vdk::own::Block kRun = MethodRun(48, MethodGroup::kTimeAndNumbers);
constexpr uint32_t kAddRefAddress = kRun.Address(62), kReleaseAddress = kRun.Address(63);
// Slot 0 has no method, as the packets are planted memory and not heap blocks. The buffer is
// expected to reach them through AddRef in slot 1 and Release in slot 2.
constexpr std::array<uint32_t, 3> kPacketSlots{0, kAddRefAddress, kReleaseAddress};
constinit const fn::FrameworkClass kPacketDouble{"PacketDouble", kPacketSlots};

// The tests read three fields of the buffer directly: the number of packets held at +4, the next
// expected sequence number, 16 bits, at +8, and the number refused at +12.
constexpr uint32_t kBuffer = 0x82600000;   // 16 bytes
constexpr uint32_t kPackets = 0x82700000;  // 192-byte packets, 256 apart
constexpr uint32_t kSequenceOffset = 24;

class OnlineMetersReorderTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The doubles count calls in maps and leave the packet's own count word at +4 alone, so that
    // word keeps the 1 planted by Packet.
    RegisterDouble<uint32_t(uint32_t)>(kAddRefAddress, [this](uint32_t packet) {
      ++added_[packet];
      return packet;
    });
    // The sequence number is read when the release arrives, which is how the tests see the order
    // in which the buffer lets its packets go.
    RegisterDouble<void(uint32_t)>(kReleaseAddress, [this](uint32_t packet) {
      ++released_[packet];
      release_order_.push_back(ReadU16(packet + kSequenceOffset));
    });
    ASSERT_TRUE(se::ReceiveReorderBufferInit(kBuffer));
  }
  void TearDown() override {
    // Flag 0 releases the stored packets without freeing the buffer, which is planted memory here.
    // It runs before the base TearDown because the releases still need the doubles.
    se::DeleteReceiveReorderBuffer(kBuffer, 0);
    OnlineTest::TearDown();
  }

  // The n-th packet double, numbered `sequence`.
  uint32_t Packet(uint32_t n, uint16_t sequence) {
    // Using the same n again wipes the earlier packet, so packets that are stored together need
    // different n.
    const uint32_t packet = kPackets + 256 * n;
    PlantBytes(packet, std::vector<uint8_t>(192, 0));
    PlantU32(packet, kPacketDouble.Table());
    PlantU32(packet + 4, 1);
    PlantU16(packet + kSequenceOffset, sequence);
    return packet;
  }
  void SetNextExpected(uint16_t next) { PlantU16(kBuffer + 8, next); }
  uint32_t Held() const { return ReadU32(kBuffer + 4); }
  uint32_t Refused() const { return ReadU32(kBuffer + 12); }

  std::map<uint32_t, uint32_t> added_, released_;
  std::vector<uint16_t> release_order_;
};

TEST_F(OnlineMetersReorderTest, ANewBufferExpectsPacketOne) {
  EXPECT_EQ(ReadU16(kBuffer + 8), 1u);
  EXPECT_EQ(Held(), 0u);
  EXPECT_EQ(Refused(), 0u);
}

TEST_F(OnlineMetersReorderTest, PacketsAheadAreStoredAndADuplicateIsIgnored) {
  // The packets arrive in falling order, and `again` carries the number of p2 in a different
  // packet, so a duplicate is recognised by its sequence number and not by its address. The first
  // one stays and the second gains no reference.
  const uint32_t p3 = Packet(0, 3), p2 = Packet(1, 2), p1 = Packet(2, 1), again = Packet(3, 2);
  for (uint32_t packet : {p3, p2, p1})
    se::StoreSequencedPacket(kBuffer, packet);
  EXPECT_EQ(Held(), 3u);
  se::StoreSequencedPacket(kBuffer, again);
  EXPECT_EQ(Held(), 3u);
  EXPECT_EQ(added_[again], 0u);
  EXPECT_EQ(ReadU32(again + 4), 1u);
  for (uint32_t packet : {p3, p2, p1})
    EXPECT_EQ(added_[packet], 1u);
}

TEST_F(OnlineMetersReorderTest, WrapAroundDecidesWhatIsOld) {
  struct Case {
    uint16_t next;
    uint16_t number;
    bool stored;
  };
  // The distance is d = number - next, moved by 65536 when it is 0x8000 or more in size, and a
  // packet is stored when the result is not negative. For next 0xFFF0 and number 5, d = 5 - 65520
  // = -65515, and adding 65536 gives 21. Exactly half the range away the sign of the raw
  // difference decides: +0x8000 turns into behind, -0x8000 into ahead.
  const Case cases[] = {
      {5, 4, false},            // d = -1
      {5, 5, true},             // the next expected one
      {0xFFF0, 0x0005, true},   // -65515, corrected to +21
      {0x0005, 0xFFF0, false},  // 65515, corrected to -21
      {0x1000, 0x8FFF, true},   // 0x7FFF ahead
      {0x1000, 0x9000, false},  // 0x8000 ahead counts as behind
      {0x9000, 0x1000, true},   // -0x8000 corrected to +0x8000
      {0xFFFF, 0x0000, true},
      {0x0000, 0xFFFF, false},
  };
  uint32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.next << " " << c.number);
    // Emptying the buffer first lets each case expect a count of 0 or 1, and keeps packets stored
    // under another expected number out of the comparison.
    se::ReleaseMappedPackets(kBuffer);
    SetNextExpected(c.next);
    const uint32_t packet = Packet(n++, c.number);
    se::StoreSequencedPacket(kBuffer, packet);
    EXPECT_EQ(Held(), c.stored ? 1u : 0u);
    EXPECT_EQ(added_[packet], c.stored ? 1u : 0u);
  }
}

TEST_F(OnlineMetersReorderTest, PacketsAcrossTheWrapComeOutInSequenceOrder) {
  SetNextExpected(0xFFFD);
  // Sorted as plain numbers, 0, 1 and 2 would come out first. Measured across the wrap they are 3,
  // 4 and 5 ahead of 0xFFFD and come out last.
  const uint16_t numbers[] = {0x0001, 0xFFFF, 0x0000, 0xFFFD, 0xFFFE, 0x0002};
  uint32_t n = 0;
  for (uint16_t number : numbers)
    se::StoreSequencedPacket(kBuffer, Packet(n++, number));
  EXPECT_EQ(Held(), 6u);
  se::ReleaseMappedPackets(kBuffer);
  EXPECT_EQ(release_order_,
            (std::vector<uint16_t>{0xFFFD, 0xFFFE, 0xFFFF, 0x0000, 0x0001, 0x0002}));
  EXPECT_EQ(Held(), 0u);
}

TEST_F(OnlineMetersReorderTest, DeletingReleasesEachPacketOnceAndFreesTheRecordWithFlagOne) {
  // This buffer comes from the heap because deleting it with flag 1 frees the record too. The
  // fixture's own buffer stays empty and is deleted in TearDown.
  const uint32_t buffer = cr::FrameworkAllocate(16, cr::AllocationCategory::kObject);
  ASSERT_NE(buffer, 0u);
  ASSERT_TRUE(se::ReceiveReorderBufferInit(buffer));
  const uint32_t a = Packet(0, 4), b = Packet(1, 2);
  se::StoreSequencedPacket(buffer, a);
  se::StoreSequencedPacket(buffer, b);
  se::DeleteReceiveReorderBuffer(buffer, 1);
  EXPECT_EQ(released_[a], 1u);
  EXPECT_EQ(released_[b], 1u);
  EXPECT_EQ(release_order_, (std::vector<uint16_t>{2, 4}));
  // The checking heap refuses a second release of the record.
}

TEST_F(OnlineMetersReorderTest, ABufferHoldsAtMostItsCapAndCountsWhatItRefuses) {
  const uint32_t cap = se::kReorderBufferMaxPackets;
  SetNextExpected(100);
  for (uint32_t i = 0; i < cap; ++i)
    se::StoreSequencedPacket(kBuffer, Packet(i, static_cast<uint16_t>(101 + i)));
  ASSERT_EQ(Held(), cap);
  const uint32_t beyond = Packet(cap, static_cast<uint16_t>(101 + cap));
  se::StoreSequencedPacket(kBuffer, beyond);
  se::StoreSequencedPacket(kBuffer, beyond);
  EXPECT_EQ(Held(), cap);
  // The same packet offered twice is counted twice, since a refused packet is not remembered. It
  // gains no reference, so it still belongs wholly to the caller.
  EXPECT_EQ(Refused(), 2u);
  EXPECT_EQ(added_[beyond], 0u);
  // The next expected packet is still taken: the connection takes it out at once.
  const uint32_t next = Packet(cap + 1, 100);
  se::StoreSequencedPacket(kBuffer, next);
  // The count may therefore exceed the cap by one, which matters to code that sizes anything by
  // the cap.
  EXPECT_EQ(Held(), cap + 1);
  EXPECT_EQ(added_[next], 1u);
  // A duplicate at the cap is a duplicate, not a refusal.
  se::StoreSequencedPacket(kBuffer, Packet(cap + 2, 101));
  // The count is still the two refusals of `beyond`: number 101 is found among the stored packets
  // before the cap is considered.
  EXPECT_EQ(Refused(), 2u);
}

TEST_F(OnlineMetersReorderTest, AForgedCountEndsTheReleaseAfterTheRealPackets) {
  const uint32_t a = Packet(0, 2), b = Packet(1, 3);
  se::StoreSequencedPacket(kBuffer, a);
  se::StoreSequencedPacket(kBuffer, b);
  // Only two packets are stored, so a release that ran until this count reached zero would go on
  // past them. The release has to end with the packets actually found, and then set the count to
  // 0.
  PlantU32(kBuffer + 4, 0xFFFFFFFF);
  se::ReleaseMappedPackets(kBuffer);
  EXPECT_EQ(released_[a], 1u);
  EXPECT_EQ(released_[b], 1u);
  EXPECT_EQ(release_order_.size(), 2u);
  EXPECT_EQ(Held(), 0u);
}

TEST_F(OnlineMetersReorderTest, ANullOrUnreadablePacketIsIgnored) {
  se::StoreSequencedPacket(kBuffer, 0);
  // The sequence number of this packet would lie at 0xFFFFFFF0 + 24, beyond the end of the 32-bit
  // address space, so it must be turned down before its fields are used.
  se::StoreSequencedPacket(kBuffer, 0xFFFFFFF0);
  EXPECT_EQ(Held(), 0u);
}

}  // namespace
