// The link simulation queues under their submit names, and their destructors that keep the block.
#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_link_queue_fixture.h"
#include "online/serialisation/links/condition_queues.h"
#include "online/serialisation/links/serialisation_links_records.h"

namespace {

namespace se = tavo::online::serialisation;

// Each case plants link conditions, builds a queue on them, submits the same item and reads the
// queue's fields and the item's reference count. A queued entry holds one reference, which the
// queue's destructor gives back.
constexpr uint32_t kFreeAt = 16, kCount = 8;

class OnlineKeysLinkQueueTest : public OnlineLinkQueueTest {};

TEST_F(OnlineKeysLinkQueueTest, ABandwidthSubmitQueuesBehindTheLinkAndItsDestructorKeepsTheBlock) {
  PlantConditions(8000, 0, 0, 0.0f);
  se::ConstructBandwidthQueue(kQueue, kConditions, 0);
  se::BandwidthQueueSubmit(kQueue, kItem, 1000);
  se::BandwidthQueueSubmit(kQueue, kItem, 1050);
  // The first submit occupies the link from 1000 to 1100; the second arrives at 1050, waits until
  // 1100 and ends at 1200.
  EXPECT_EQ(ReadU64(kQueue + kFreeAt), 1200u);  // 100 bytes at 8000 bits per second: 100 ms each
  EXPECT_EQ(References(), 3u);
  // Clearing the table word first proves that the destructor writes it.
  PlantU32(kQueue, 0);
  se::BandwidthQueueDestroy(kQueue);
  EXPECT_EQ(ReadU32(kQueue), se::DelayedPacketQueueTable());  // the base's, as the base leaves it
  EXPECT_EQ(References(), 1u);
}

TEST_F(OnlineKeysLinkQueueTest, ABitRateOf0IsRefused) {
  PlantConditions(0, 0, 0, 0.0f);
  // The nonzero start time of 40 shows below that a refused submit leaves it alone.
  se::ConstructBandwidthQueue(kQueue, kConditions, 40);
  se::BandwidthQueueSubmit(kQueue, kItem, 1000);
  EXPECT_EQ(ReadU32(kQueue + kCount), 0u);
  EXPECT_EQ(ReadU64(kQueue + kFreeAt), 40u);
  EXPECT_EQ(References(), 1u);
  se::BandwidthQueueDestroy(kQueue);
}

TEST_F(OnlineKeysLinkQueueTest, ALossLatencySubmitQueuesAtTheLatencyAndItsDestructorReleases) {
  PlantConditions(se::kUnlimitedBandwidth, 100, 0, 0.0f);
  se::ConstructLatencyLossQueue(kQueue, kConditions);
  se::LossLatencyQueueSubmit(kQueue, kItem, 5000);
  ASSERT_EQ(ReadU32(kQueue + kCount), 1u);
  const uint32_t node = ReadU32(ReadU32(kQueue + 4));
  EXPECT_EQ(ReadU64(node + 48), 5100u);
  // The conditions change after construction, and the next submit already follows them.
  PlantConditions(se::kUnlimitedBandwidth, 100, 20, 1.0f);  // loss 1: every datagram dropped
  se::LossLatencyQueueSubmit(kQueue, kItem, 5000);
  EXPECT_EQ(ReadU32(kQueue + kCount), 1u);
  se::LossLatencyQueueDestroy(kQueue);
  EXPECT_EQ(References(), 1u);
}

}  // namespace
