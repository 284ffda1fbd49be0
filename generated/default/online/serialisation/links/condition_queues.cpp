// The network condition queues: the bandwidth and the latency and loss stages, their classes and
// the queue pair.
#include "online/serialisation/links/condition_queues.h"

#include <array>
#include <atomic>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/global_random.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"
#include "online/serialisation/links/delivery_queue.h"
#include "online/serialisation/links/serialisation_links_records.h"
#include "online/strings/timing/framework_clock.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 5> kBaseSlots{
    kDeleteDelayedPacketQueueEntry.kAddress, 0, kQueueFrontDueEntry.kAddress,
    kQueuePeekFrontEntry.kAddress, kQueuePopEntry.kAddress};
constexpr std::array<uint32_t, 5> kBandwidthSlots{
    kDeleteBandwidthQueueEntry.kAddress, kEnqueueThroughBandwidthEntry.kAddress,
    kQueueFrontDueEntry.kAddress, kQueuePeekFrontEntry.kAddress, kQueuePopEntry.kAddress};
constexpr std::array<uint32_t, 5> kLatencyLossSlots{
    kDeleteLatencyLossQueueEntry.kAddress, kEnqueueWithLatencyLossEntry.kAddress,
    kQueueFrontDueEntry.kAddress, kQueuePeekFrontEntry.kAddress, kQueuePopEntry.kAddress};
constinit const foundation::FrameworkClass kBaseClass{"DelayedPacketQueue", kBaseSlots};
constinit const foundation::FrameworkClass kBandwidthClass{"BandwidthQueue", kBandwidthSlots};
constinit const foundation::FrameworkClass kLatencyLossClass{"LatencyLossQueue",
                                                             kLatencyLossSlots};

uint32_t ListOf(uint32_t queue) {
  return queue + offsetof(DelayedPacketQueueRecord, entries);
}

// A zero bandwidth is a setting error of the host: logged once per framework generation.
std::atomic<bool> zero_bandwidth_logged{false};
void ResetZeroBandwidthLog() {
  zero_bandwidth_logged.store(false);
}
[[maybe_unused]] const bool zero_bandwidth_reset_registered =
    foundation::OnFrameworkReset(&ResetZeroBandwidthLog);

// Conditions that do not lie in guest memory (a queue built on no host): logged once per framework
// generation, and the queue takes no packet.
std::atomic<bool> missing_conditions_logged{false};
void ResetMissingConditionsLog() {
  missing_conditions_logged.store(false);
}
[[maybe_unused]] const bool missing_conditions_reset_registered =
    foundation::OnFrameworkReset(&ResetMissingConditionsLog);

const LinkConditionsRecord* ConditionsOf(uint32_t conditions) {
  if (vdk::guest::Holds<LinkConditionsRecord>(conditions)) {
    return &At<LinkConditionsRecord>(conditions);
  }
  if (!missing_conditions_logged.exchange(true)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "link conditions {:#x} lie outside guest memory: packets not queued", conditions);
  }
  return nullptr;
}

uint32_t DeleteWithTable(uint32_t queue, uint32_t flags, uint32_t table) {
  At<vdk::be_u32>(queue) = table;
  DestroyDelayedPacketQueue(queue);
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(queue, core_runtime::AllocationCategory::kObject);
  return queue;
}

}  // namespace

uint32_t DelayedPacketQueueTable() {
  return kBaseClass.Table();
}
uint32_t BandwidthQueueTable() {
  return kBandwidthClass.Table();
}
uint32_t LatencyLossQueueTable() {
  return kLatencyLossClass.Table();
}

uint32_t ConstructDelayedPacketQueue(uint32_t queue) {
  vdk::guest::Enter<"ConstructDelayedPacketQueue">();
  At<DelayedPacketQueueRecord>(queue).table = DelayedPacketQueueTable();
  if (!collections::ContainerListInit(ListOf(queue))) {
    VDK_LOG_WARN(foundation::OnlineLog(), "condition queue {:#x}: no list storage", queue);
  }
  return queue;
}

uint32_t ConstructBandwidthQueue(uint32_t queue, uint32_t conditions, uint64_t start) {
  vdk::guest::Enter<"ConstructBandwidthQueue">();
  ConstructDelayedPacketQueue(queue);
  BandwidthQueueRecord& record = At<BandwidthQueueRecord>(queue);
  record.table = BandwidthQueueTable();
  record.conditions = conditions;
  record.free_at = start;
  return queue;
}

uint32_t ConstructLatencyLossQueue(uint32_t queue, uint32_t conditions) {
  vdk::guest::Enter<"ConstructLatencyLossQueue">();
  ConstructDelayedPacketQueue(queue);
  LatencyLossQueueRecord& record = At<LatencyLossQueueRecord>(queue);
  record.conditions = conditions;
  record.table = LatencyLossQueueTable();
  return queue;
}

void DestroyDelayedPacketQueue(uint32_t queue) {
  vdk::guest::Enter<"DestroyDelayedPacketQueue">();
  At<DelayedPacketQueueRecord>(queue).table = DelayedPacketQueueTable();
  strings::LinkedList& list = At<strings::LinkedList>(ListOf(queue));
  if (list.head == 0) return;
  if (!vdk::guest::Holds<strings::ListNode>(list.head)) {
    // A head outside guest memory is no block of ours: forgotten, not given back.
    VDK_LOG_WARN(foundation::OnlineLog(), "condition queue {:#x}: damaged list head", queue);
    list.head = 0;
    list.size = 0;
    return;
  }
  DeliveryQueueClear(ListOf(queue));
  collections::ContainerListDestroy(ListOf(queue));
}

void DestroyBandwidthQueue(uint32_t queue) {
  vdk::guest::Enter<"DestroyBandwidthQueue">();
  At<vdk::be_u32>(queue) = BandwidthQueueTable();
  DestroyDelayedPacketQueue(queue);
}

void DestroyLatencyLossQueue(uint32_t queue) {
  vdk::guest::Enter<"DestroyLatencyLossQueue">();
  At<vdk::be_u32>(queue) = LatencyLossQueueTable();
  DestroyDelayedPacketQueue(queue);
}

uint32_t DeleteDelayedPacketQueue(uint32_t queue, uint32_t flags) {
  vdk::guest::Enter<"DeleteDelayedPacketQueue">();
  return DeleteWithTable(queue, flags, DelayedPacketQueueTable());
}
VDK_GUEST_FUNCTION(kDeleteDelayedPacketQueueEntry, DeleteDelayedPacketQueue);

uint32_t DeleteBandwidthQueue(uint32_t queue, uint32_t flags) {
  vdk::guest::Enter<"DeleteBandwidthQueue">();
  return DeleteWithTable(queue, flags, BandwidthQueueTable());
}
VDK_GUEST_FUNCTION(kDeleteBandwidthQueueEntry, DeleteBandwidthQueue);

uint32_t DeleteLatencyLossQueue(uint32_t queue, uint32_t flags) {
  vdk::guest::Enter<"DeleteLatencyLossQueue">();
  return DeleteWithTable(queue, flags, LatencyLossQueueTable());
}
VDK_GUEST_FUNCTION(kDeleteLatencyLossQueueEntry, DeleteLatencyLossQueue);

void EnqueueThroughBandwidth(uint32_t queue, uint32_t entry, uint64_t time) {
  vdk::guest::Enter<"EnqueueThroughBandwidth">();
  BandwidthQueueRecord& record = At<BandwidthQueueRecord>(queue);
  const LinkConditionsRecord* conditions = ConditionsOf(record.conditions);
  if (conditions == nullptr) return;
  const uint32_t bandwidth = conditions->bandwidth;
  if (bandwidth == 0) {
    if (!zero_bandwidth_logged.exchange(true)) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "link conditions {:#x}: a bandwidth of 0 is refused, packets not queued",
                   static_cast<uint32_t>(record.conditions));
    }
    return;
  }
  if (record.free_at < time) record.free_at = time;
  const uint64_t start = record.free_at;
  DeliveryQueueInsert(ListOf(queue), entry, start);
  if (bandwidth == kUnlimitedBandwidth) return;
  uint32_t size = 0;
  if (const uint32_t buffer = At<AddressedObject>(entry).buffer;
      vdk::guest::Holds<foundation::PooledBufferView>(buffer)) {
    foundation::PooledBufferView& view = At<foundation::PooledBufferView>(buffer);
    if (view.size > view.capacity) view.size = static_cast<uint32_t>(view.capacity);
    size = view.size;
  }
  // In 64 bits: the same figure as a 32-bit product for every datagram below 536,871 bytes, and
  // no wrap to a short hold for a larger buffer.
  record.free_at = start + (uint64_t{size} * 8000u) / bandwidth;
}
VDK_GUEST_FUNCTION(kEnqueueThroughBandwidthEntry, EnqueueThroughBandwidth);

void EnqueueWithLatencyLoss(uint32_t queue, uint32_t entry, uint64_t time) {
  vdk::guest::Enter<"EnqueueWithLatencyLoss">();
  const LatencyLossQueueRecord& record = At<LatencyLossQueueRecord>(queue);
  const LinkConditionsRecord* conditions = ConditionsOf(record.conditions);
  if (conditions == nullptr) return;
  if (core_runtime::RandomScaledFloat(1.0f) < conditions->loss_probability) return;
  // A negative latency larger than the time gives 0, not a wrap to a time never reached.
  const int64_t latency = static_cast<int32_t>(conditions->latency);
  uint64_t due = latency < 0 && time < static_cast<uint64_t>(-latency)
                     ? 0
                     : time + static_cast<uint64_t>(latency);
  if (const uint32_t jitter = conditions->jitter; jitter != 0) {
    due += core_runtime::RandomBelow(jitter);
  }
  DeliveryQueueInsert(ListOf(queue), entry, due);
}
VDK_GUEST_FUNCTION(kEnqueueWithLatencyLossEntry, EnqueueWithLatencyLoss);

uint32_t QueueFrontDue(uint32_t queue, uint64_t now) {
  vdk::guest::Enter<"QueueFrontDue">();
  return DeliveryQueueFrontDue(ListOf(queue), now) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kQueueFrontDueEntry, QueueFrontDue);

void QueuePeekFront(uint32_t result, uint32_t queue, uint64_t) {
  vdk::guest::Enter<"QueuePeekFront">();
  DeliveryQueuePeekFront(result, ListOf(queue));
}
VDK_GUEST_FUNCTION(kQueuePeekFrontEntry, QueuePeekFront);

void QueuePop(uint32_t queue, uint32_t) {
  vdk::guest::Enter<"QueuePop">();
  DeliveryQueuePopFront(ListOf(queue));
}
VDK_GUEST_FUNCTION(kQueuePopEntry, QueuePop);

void ConstructLinkQueuePair(uint32_t pair, uint32_t conditions) {
  vdk::guest::Enter<"ConstructLinkQueuePair">();
  ConstructBandwidthQueue(pair + offsetof(LinkQueuePairRecord, bandwidth), conditions,
                          strings::CurrentTime());
  ConstructLatencyLossQueue(pair + offsetof(LinkQueuePairRecord, latency_loss), conditions);
}

uint32_t QueuePairInit(uint32_t pair, uint32_t conditions) {
  vdk::guest::Enter<"QueuePairInit">();
  ConstructLinkQueuePair(pair, conditions);
  return pair;
}

void DestroyLinkQueuePair(uint32_t pair) {
  vdk::guest::Enter<"DestroyLinkQueuePair">();
  DestroyLatencyLossQueue(pair + offsetof(LinkQueuePairRecord, latency_loss));
  DestroyBandwidthQueue(pair + offsetof(LinkQueuePairRecord, bandwidth));
}

}  // namespace tavo::online::serialisation
