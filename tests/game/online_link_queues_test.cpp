// The delivery queue and the network condition queues: due-time order, references following the
// entries, the bandwidth stage's link time, the latency and loss stage's draws, a zero bandwidth
// refused, and a queue pair driven by the packet delay line on a driven clock.
#include <cstdint>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_driven_clock.h"
#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/foundation/numbers/mersenne_twister.h"
#include "online/foundation/numbers/numbers_records.h"
#include "online/serialisation/links/packet_relay.h"
#include <vdk/guest/method.h>
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/delivery_queue.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/events/packet_delay_line.h"

namespace {

namespace cr = tavo::online::core_runtime;
namespace fn = tavo::online::foundation;
namespace se = tavo::online::serialisation;
namespace st = tavo::online::strings;

constexpr uint32_t kQueue = 0x82600000;       // a condition queue (or a 40-byte pair)
constexpr uint32_t kList = kQueue + 4;        // its delivery queue: head, count
constexpr uint32_t kConditions = 0x82600040;  // 28 bytes
constexpr uint32_t kItem = 0x82600080;        // an addressed object: buffer, 32 address bytes
constexpr uint32_t kResult = 0x826000C0;
constexpr uint32_t kOutBuffer = 0x82600100;
constexpr uint32_t kOutAddress = 0x82600120;
constexpr uint32_t kBuffers = 0x82600400;  // 20-byte buffers, 32 bytes apart
constexpr uint32_t kData = 0x82601000;

// Node layout: next, prev, then the timed entry (object at +0, address at +4, due at +40).
constexpr uint32_t kNodeObject = 8, kNodeAddress = 12, kNodeDue = 48;

uint32_t Buffer(uint32_t i) {
  return kBuffers + 32 * i;
}

class OnlineLinksQueueTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    for (uint32_t i = 0; i < 8; ++i) PlantPooledBuffer(Buffer(i), kData, 100, 1024);
    PlantConditions(se::kUnlimitedBandwidth, 0, 0, 0.0f);
  }

  void PlantConditions(uint32_t bandwidth, int32_t latency, uint32_t jitter, float loss) {
    PlantU32(kConditions, 0);
    PlantU8(kConditions + 4, 0);
    PlantU32(kConditions + 8, 0);
    PlantU32(kConditions + 12, bandwidth);
    PlantU32(kConditions + 16, static_cast<uint32_t>(latency));
    PlantU32(kConditions + 20, jitter);
    PlantFloat(kConditions + 24, loss);
  }

  // The addressed object of buffer i, its address 10.0.0.i port 1000 + i.
  uint32_t Item(uint32_t i) {
    PlantU32(kItem, Buffer(i));
    PlantU16(kItem + 4, 2);
    PlantU16(kItem + 6, static_cast<uint16_t>(1000 + i));
    PlantU32(kItem + 8, 0x0A000000 + i);
    for (uint32_t b = 12; b < 36; b += 4) PlantU32(kItem + b, 0);
    return kItem;
  }

  // {buffer, due} of every entry, first to last.
  std::vector<std::pair<uint32_t, uint64_t>> Entries(uint32_t list = kList) {
    std::vector<std::pair<uint32_t, uint64_t>> out;
    const uint32_t head = ReadU32(list);
    const uint32_t count = ReadU32(list + 4);
    uint32_t node = ReadU32(head);
    for (uint32_t i = 0; i < count && node != head; ++i) {
      out.emplace_back(ReadU32(node + kNodeObject), ReadU64(node + kNodeDue));
      node = ReadU32(node);
    }
    return out;
  }
};

using EntryList = std::vector<std::pair<uint32_t, uint64_t>>;

TEST_F(OnlineLinksQueueTest, EntriesStayInDueOrderAndEqualDueTimesInInsertionOrder) {
  se::ConstructDelayedPacketQueue(kQueue);
  se::DeliveryQueueInsert(kList, Item(0), 30);
  se::DeliveryQueueInsert(kList, Item(1), 10);
  se::DeliveryQueueInsert(kList, Item(2), 20);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(1), 10}, {Buffer(2), 20}, {Buffer(0), 30}}));
  se::DeliveryQueueInsert(kList, Item(3), 20);  // behind the earlier 20
  se::DeliveryQueueInsert(kList, Item(4), 5);   // before everything
  se::DeliveryQueueInsert(kList, Item(5), 30);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(4), 5},
                                {Buffer(1), 10},
                                {Buffer(2), 20},
                                {Buffer(3), 20},
                                {Buffer(0), 30},
                                {Buffer(5), 30}}));
  // The entry keeps the address: 10.0.0.4 port 1004 first.
  const uint32_t first = ReadU32(ReadU32(kList));
  EXPECT_EQ(ReadU16(first + kNodeAddress), 2u);
  EXPECT_EQ(ReadU16(first + kNodeAddress + 2), 1004u);
  EXPECT_EQ(ReadU32(first + kNodeAddress + 4), 0x0A000004u);
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, TheFrontIsDueFromItsDueTimeOn) {
  se::ConstructDelayedPacketQueue(kQueue);
  EXPECT_FALSE(se::DeliveryQueueFrontDue(kList, 0));
  EXPECT_FALSE(se::DeliveryQueueFrontDue(kList, ~uint64_t{0}));
  se::DeliveryQueueInsert(kList, Item(0), 100);
  EXPECT_FALSE(se::DeliveryQueueFrontDue(kList, 99));
  EXPECT_TRUE(se::DeliveryQueueFrontDue(kList, 100));
  EXPECT_TRUE(se::DeliveryQueueFrontDue(kList, 0x100000000ull));  // unsigned 64-bit
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, AnInsertionTakesOneReferenceAndAPeekedCopyHoldsItsOwn) {
  se::ConstructDelayedPacketQueue(kQueue);
  se::DeliveryQueueInsert(kList, Item(0), 7);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);
  se::DeliveryQueuePeekFront(kResult, kList);
  EXPECT_EQ(ReadU32(kResult), Buffer(0));
  EXPECT_EQ(ReadU32(kResult + 8), 0x0A000000u);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 3u);
  se::TimedEntryDestroy(kResult);  // the copy's end leaves the queued entry
  EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(0), 7}}));

  // A timed entry's copy and its accessors.
  se::TimedEntryInit(kResult, Item(1), 55);
  EXPECT_EQ(ReferenceCount(Buffer(1)), 2u);
  constexpr uint32_t kCopy = kResult + 0x40;
  se::TimedEntryCopy(kCopy, kResult);
  EXPECT_EQ(ReferenceCount(Buffer(1)), 3u);
  EXPECT_EQ(se::TimedEntryDueTime(kCopy), 55u);
  EXPECT_FALSE(se::TimedEntryIsDue(kCopy, 54));
  EXPECT_TRUE(se::TimedEntryIsDue(kCopy, 55));
  se::TimedEntryDestroy(kCopy);
  se::TimedEntryDestroy(kResult);
  EXPECT_EQ(ReferenceCount(Buffer(1)), 1u);

  se::DeliveryQueuePopFront(kList);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 1u);
  EXPECT_TRUE(Entries().empty());
  se::DeliveryQueuePopFront(kList);  // empty: nothing
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, DestroyingAQueueReleasesEveryPacketOnceAndItsNodes) {
  se::ConstructBandwidthQueue(kQueue, kConditions, 0);
  for (uint32_t i = 0; i < 3; ++i) se::EnqueueThroughBandwidth(kQueue, Item(i), 10 * i);
  EXPECT_EQ(ReadU32(kList + 4), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReferenceCount(Buffer(i)), 2u);
  se::DeleteBandwidthQueue(kQueue, 0);  // the block is the test's: flags 0 keeps it
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ReferenceCount(Buffer(i)), 1u);
  EXPECT_EQ(ReadU32(kList), 0u);  // the head went too
  EXPECT_EQ(ReadU32(kQueue), se::DelayedPacketQueueTable());
}

TEST_F(OnlineLinksQueueTest, SlotZeroDeletesEachClassAndItsBlockWithFlagOne) {
  const std::pair<uint32_t (*)(uint32_t), uint32_t> kinds[] = {
      {[](uint32_t q) { return se::ConstructDelayedPacketQueue(q); }, 12},
      {[](uint32_t q) { return se::ConstructBandwidthQueue(q, kConditions, 0); }, 24},
      {[](uint32_t q) { return se::ConstructLatencyLossQueue(q, kConditions); }, 16},
  };
  for (const auto& [construct, size] : kinds) {
    const uint32_t queue = cr::FrameworkAllocate(size, cr::AllocationCategory::kObject);
    ASSERT_NE(queue, 0u);
    construct(queue);
    se::DeliveryQueueInsert(queue + 4, Item(0), 1);
    EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);
    const uint32_t table = ReadU32(queue);
    EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, queue, 1u), queue);
    EXPECT_EQ(ReferenceCount(Buffer(0)), 1u) << size;
    EXPECT_NE(table, 0u);
  }
  // The relay's slot 0 likewise.
  const uint32_t relay = cr::FrameworkAllocate(24, cr::AllocationCategory::kObject);
  se::PacketRelayInit(relay, 0, 0, 0);
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, relay, 1u), relay);
}

TEST_F(OnlineLinksQueueTest, AnUnlimitedLinkSchedulesAtTheLatestEnqueueTimeSeen) {
  se::ConstructBandwidthQueue(kQueue, kConditions, 500);
  se::EnqueueThroughBandwidth(kQueue, Item(0), 100);   // before the start: at 500
  se::EnqueueThroughBandwidth(kQueue, Item(1), 900);   // at 900
  se::EnqueueThroughBandwidth(kQueue, Item(2), 800);   // earlier than seen: at 900
  EXPECT_EQ(Entries(), (EntryList{{Buffer(0), 500}, {Buffer(1), 900}, {Buffer(2), 900}}));
  EXPECT_EQ(ReadU64(kQueue + 16), 900u);
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, ALimitedLinkHoldsEachPacketForItsTransmissionTime) {
  PlantConditions(8000, 0, 0, 0.0f);  // 8000 bits per second: a 100-byte packet takes 100 ms
  se::ConstructBandwidthQueue(kQueue, kConditions, 0);
  se::EnqueueThroughBandwidth(kQueue, Item(0), 1000);
  EXPECT_EQ(ReadU64(kQueue + 16), 1100u);
  se::EnqueueThroughBandwidth(kQueue, Item(1), 1050);
  EXPECT_EQ(ReadU64(kQueue + 16), 1200u);
  // A size above the capacity is cut to it (and stored): 50 bytes take 50 ms.
  PlantPooledBuffer(Buffer(2), kData, 80, 50);
  se::EnqueueThroughBandwidth(kQueue, Item(2), 1000);
  EXPECT_EQ(ReadU32(Buffer(2) + kPooledBufferSize), 50u);
  EXPECT_EQ(ReadU64(kQueue + 16), 1250u);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(0), 1000}, {Buffer(1), 1100}, {Buffer(2), 1200}}));
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, ALargeBufferHoldsTheLinkWithoutAWrappedProduct) {
  // 600,000 bytes x 8000 passes 2^32: held 600,000 x 8000 / 8,000,000 = 600 ms, not 63 ms.
  PlantConditions(8000000, 0, 0, 0.0f);
  PlantPooledBuffer(Buffer(0), kData, 600000, 600000);
  se::ConstructBandwidthQueue(kQueue, kConditions, 0);
  se::EnqueueThroughBandwidth(kQueue, Item(0), 1000);
  EXPECT_EQ(ReadU64(kQueue + 16), 1600u);
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, ANegativeLatencyBeyondTheTimeGivesZeroNotAWrap) {
  PlantConditions(se::kUnlimitedBandwidth, -300, 0, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  se::EnqueueWithLatencyLoss(kQueue, Item(0), 100);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(0), 0}}));
  EXPECT_TRUE(se::DeliveryQueueFrontDue(kList, 0));
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, AZeroBandwidthIsRefused) {
  PlantConditions(0, 0, 0, 0.0f);
  se::ConstructBandwidthQueue(kQueue, kConditions, 300);
  se::EnqueueThroughBandwidth(kQueue, Item(0), 1000);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(ReadU64(kQueue + 16), 300u);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 1u);
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, LatencyAndJitterComeFromTheFrameworksGenerator) {
  constexpr uint32_t kSeed = 12345;
  cr::SeedGlobalRandom(kSeed);
  fn::MersenneTwisterState expected{};
  fn::MersenneTwisterInitIn(expected);
  fn::MersenneTwisterSeedIn(expected, kSeed);

  PlantConditions(se::kUnlimitedBandwidth, 100, 0, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  se::EnqueueWithLatencyLoss(kQueue, Item(0), 5000);  // loss 0, jitter 0: exactly 5100
  fn::MersenneTwisterNextIn(expected, 0x10000);      // the loss draw
  PlantConditions(se::kUnlimitedBandwidth, 100, 20, 0.0f);
  se::EnqueueWithLatencyLoss(kQueue, Item(1), 5000);
  fn::MersenneTwisterNextIn(expected, 0x10000);
  const uint64_t jittered = 5100 + fn::MersenneTwisterNextIn(expected, 20);
  PlantConditions(se::kUnlimitedBandwidth, -300, 0, 0.0f);  // earlier than the enqueue time
  se::EnqueueWithLatencyLoss(kQueue, Item(2), 5000);
  fn::MersenneTwisterNextIn(expected, 0x10000);
  ASSERT_GE(jittered, 5100u);
  ASSERT_LT(jittered, 5120u);
  EXPECT_EQ(Entries(), (EntryList{{Buffer(2), 4700}, {Buffer(0), 5100}, {Buffer(1), jittered}}));

  // A loss probability of 1 drops every packet and draws no jitter.
  PlantConditions(se::kUnlimitedBandwidth, 100, 20, 1.0f);
  se::EnqueueWithLatencyLoss(kQueue, Item(3), 5000);
  fn::MersenneTwisterNextIn(expected, 0x10000);
  EXPECT_EQ(Entries().size(), 3u);
  EXPECT_EQ(ReferenceCount(Buffer(3)), 1u);
  EXPECT_EQ(cr::RandomBelow(0x10000), fn::MersenneTwisterNextIn(expected, 0x10000));
  se::DestroyDelayedPacketQueue(kQueue);
}

TEST_F(OnlineLinksQueueTest, ADrawBelowTheLossProbabilityDropsThePacket) {
  constexpr uint32_t kSeed = 777;
  fn::MersenneTwisterState expected{};
  fn::MersenneTwisterInitIn(expected);
  fn::MersenneTwisterSeedIn(expected, kSeed);
  cr::SeedGlobalRandom(kSeed);
  PlantConditions(se::kUnlimitedBandwidth, 0, 0, 0.5f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  uint32_t kept = 0;
  for (uint32_t i = 0; i < 8; ++i) {
    const float f = static_cast<float>(fn::MersenneTwisterNextIn(expected, 0x10000)) / 65536.0f;
    se::EnqueueWithLatencyLoss(kQueue, Item(i), 10);
    const bool dropped = f < 0.5f;
    EXPECT_EQ(ReferenceCount(Buffer(i)), dropped ? 1u : 2u) << i;
    kept += dropped ? 0 : 1;
  }
  EXPECT_EQ(ReadU32(kList + 4), kept);
  se::DestroyDelayedPacketQueue(kQueue);
}

// Two threads enqueue at once, each into its own queue: every draw comes from the one generator
// under its lock, so together they take exactly the draws of the sequence, none twice.
TEST_F(OnlineLinksQueueTest, QueuesOnTwoThreadsShareTheGeneratorWithoutLosingDraws) {
  constexpr uint32_t kPerThread = 300;
  constexpr uint32_t kSecondQueue = kQueue + 0x20;
  constexpr uint32_t kSecondItem = kItem + 0x28;
  cr::SeedGlobalRandom(99);
  fn::MersenneTwisterState expected{};
  fn::MersenneTwisterInitIn(expected);
  fn::MersenneTwisterSeedIn(expected, 99);
  std::vector<uint32_t> draws;
  for (uint32_t i = 0; i < 4 * kPerThread; ++i)
    draws.push_back(fn::MersenneTwisterNextIn(expected, 0xFFFFFFFF));
  const uint32_t next = fn::MersenneTwisterNextIn(expected, 0xFFFFFFFF);

  PlantConditions(se::kUnlimitedBandwidth, 0, 0xFFFFFFFF, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  se::ConstructLatencyLossQueue(kSecondQueue, kConditions);
  Item(0);
  for (uint32_t b = 0; b < 36; b += 4) PlantU32(kSecondItem + b, ReadU32(kItem + b));
  PlantU32(kSecondItem, Buffer(1));
  auto run = [](uint32_t queue, uint32_t item) {
    vdk::runtime::GuestThreadScope guest;
    for (uint32_t i = 0; i < kPerThread; ++i) se::EnqueueWithLatencyLoss(queue, item, 0);
  };
  std::thread a(run, kQueue, kItem);
  std::thread b(run, kSecondQueue, kSecondItem);
  a.join();
  b.join();
  EXPECT_EQ(cr::RandomBelow(0xFFFFFFFF), next);  // 4 x kPerThread draws taken, no more
  const std::multiset<uint32_t> sequence(draws.begin(), draws.end());
  for (const uint32_t list : {kList, kSecondQueue + 4}) {
    const EntryList entries = Entries(list);
    EXPECT_EQ(entries.size(), kPerThread);
    for (const auto& entry : entries) {
      EXPECT_EQ(sequence.count(static_cast<uint32_t>(entry.second)), 1u) << entry.second;
    }
  }
  se::DestroyDelayedPacketQueue(kQueue);
  se::DestroyDelayedPacketQueue(kSecondQueue);
}

// The pair as the datagram socket's delay line: the bandwidth queue is the stage, the latency
// and loss queue the ready queue, each reached through its class's slots.
TEST_F(OnlineLinksQueueTest, AQueuePairHoldsPacketsForBandwidthThenLatencyOnADrivenClock) {
  DrivenCounter counter;
  counter.SetFrameworkTime(1000);
  PlantConditions(8000, 50, 0, 0.0f);  // 100-byte packets: 100 ms on the link, then 50 ms
  EXPECT_EQ(se::QueuePairInit(kQueue, kConditions), kQueue);
  EXPECT_EQ(ReadU32(kQueue), se::BandwidthQueueTable());
  EXPECT_EQ(ReadU32(kQueue + 24), se::LatencyLossQueueTable());
  EXPECT_EQ(ReadU32(kQueue + 12), kConditions);
  EXPECT_EQ(ReadU32(kQueue + 36), kConditions);
  EXPECT_EQ(ReadU64(kQueue + 16), 1000u);  // free from the current time

  st::DelayLinePush(kQueue, Buffer(0), Item(0) + 4);
  st::DelayLinePush(kQueue, Buffer(1), Item(1) + 4);
  EXPECT_EQ(ReferenceCount(Buffer(0)), 2u);

  // (time, the buffer ready then or 0)
  const std::vector<std::pair<uint64_t, uint32_t>> steps{
      {1000, 0}, {1049, 0}, {1050, Buffer(0)}, {1149, 0}, {1150, 0}, {1200, Buffer(1)}};
  // The second leaves the link at 1100 and reaches the latency stage at the 1149 take: due at
  // 1199, so the 1200 take hands it out.
  for (const auto& [time, ready] : steps) {
    counter.SetFrameworkTime(time);
    PlantU32(kOutBuffer, 0);
    const bool taken = st::DelayLineTakeReady(kQueue, kOutBuffer, kOutAddress);
    EXPECT_EQ(taken, ready != 0) << time;
    if (!taken) continue;
    EXPECT_EQ(ReadU32(kOutBuffer), ready) << time;
    EXPECT_EQ(ReadU32(kOutAddress + 4), 0x0A000000u + (ready == Buffer(0) ? 0 : 1));
    st::DelayLinePopReady(kQueue);
  }
  EXPECT_EQ(ReferenceCount(Buffer(0)), 1u);
  EXPECT_EQ(ReferenceCount(Buffer(1)), 1u);

  // Teardown releases what is still held in either member.
  st::DelayLinePush(kQueue, Buffer(2), Item(2) + 4);
  counter.SetFrameworkTime(1400);
  EXPECT_FALSE(st::DelayLineTakeReady(kQueue, 0, 0));  // on the latency stage now
  st::DelayLinePush(kQueue, Buffer(3), Item(3) + 4);
  EXPECT_EQ(ReferenceCount(Buffer(2)), 2u);
  EXPECT_EQ(ReferenceCount(Buffer(3)), 2u);
  se::QueuePairDestroy(kQueue);
  EXPECT_EQ(ReferenceCount(Buffer(2)), 1u);
  EXPECT_EQ(ReferenceCount(Buffer(3)), 1u);
}

}  // namespace
