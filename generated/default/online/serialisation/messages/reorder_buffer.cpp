// The receive reorder buffer.
#include "online/serialisation/messages/reorder_buffer.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map.h"
#include "online/strings/containers/sequence_map_records.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

uint32_t MapOf(uint32_t buffer) {
  return buffer + offsetof(ReceiveReorderBuffer, entries);
}

}  // namespace

bool ReceiveReorderBufferInit(uint32_t buffer) {
  vdk::guest::Enter<"ReceiveReorderBufferInit">();
  ReceiveReorderBuffer& record = At<ReceiveReorderBuffer>(buffer);
  record.next_expected = 1;
  record.refused = 0;
  return collections::ContainerTreeInit(MapOf(buffer));
}

void StoreSequencedPacket(uint32_t buffer, uint32_t packet) {
  vdk::guest::Enter<"StoreSequencedPacket">();
  if (packet == 0 || !vdk::guest::Holds<core_runtime::NetPacketRecord>(packet)) return;
  ReceiveReorderBuffer& record = At<ReceiveReorderBuffer>(buffer);
  const uint32_t map = MapOf(buffer);
  if (record.entries.head == 0) return;
  const uint16_t number = At<core_runtime::NetPacketRecord>(packet).sequence;
  const uint16_t next = record.next_expected;
  // Older than the next expected number (after the wrap correction): ignored.
  if (core_runtime::SequenceDistanceOf(number, next) < 0) return;
  if (strings::SequenceMapFind(map, number) != strings::TreeEnd(map)) return;  // a duplicate
  if (number != next && record.entries.size >= kReorderBufferMaxPackets) {
    if (record.refused == 0) {
      VDK_LOG_WARN(foundation::OnlineLog(),
                   "reorder buffer {:#010x} holds {} packets: packets ahead refused", buffer,
                   kReorderBufferMaxPackets);
    }
    record.refused = record.refused + 1;
    return;
  }
  const uint32_t value = strings::SequenceMapSubscript(map, number);
  if (value == 0) return;  // a damaged map takes nothing (logged)
  foundation::RefCountedAddRefCall(packet);
  At<vdk::be_u32>(value) = packet;
}

uint32_t TakeSequencedPacket(uint32_t buffer) {
  vdk::guest::Enter<"TakeSequencedPacket">();
  ReceiveReorderBuffer& record = At<ReceiveReorderBuffer>(buffer);
  const uint32_t map = MapOf(buffer);
  if (record.entries.head == 0) return 0;
  const uint16_t next = record.next_expected;
  const uint32_t node = strings::SequenceMapFind(map, next);
  if (node == strings::TreeEnd(map)) return 0;
  const uint32_t packet = At<strings::SequenceMapElement>(strings::TreeElement(node)).value;
  collections::ContainerTreeErase(map, node);
  record.next_expected = static_cast<uint16_t>(next + 1);
  return packet;
}

void ReleaseMappedPackets(uint32_t buffer) {
  vdk::guest::Enter<"ReleaseMappedPackets">();
  const uint32_t map = MapOf(buffer);
  const uint32_t head = At<strings::OrderedTree>(map).head;
  if (!vdk::guest::Holds<strings::TreeNode>(head)) return;
  // Map order is the order of the numbers' distances from the first entry's (the leftmost
  // node's; the next expected number when that node cannot be read).
  const uint32_t leftmost = At<strings::TreeNode>(head).left;
  const uint16_t first =
      leftmost != head && vdk::guest::Holds<strings::TreeNode>(leftmost) &&
              vdk::guest::Holds<strings::SequenceMapElement>(strings::TreeElement(leftmost))
          ? static_cast<uint16_t>(
                At<strings::SequenceMapElement>(strings::TreeElement(leftmost)).key)
          : static_cast<uint16_t>(At<ReceiveReorderBuffer>(buffer).next_expected);
  // The tree's clear gathers the entries (every readable node once, at most as many as the map
  // counts; a link into memory of no tree, or one whose node does not link back, is not
  // followed) and empties the map; then each packet is released, in map order. A damaged map
  // thus gives no erase a link it cannot follow, and no packet is released twice.
  std::vector<std::pair<uint16_t, uint32_t>> entries;  // distance from `first`, packet
  const uint32_t counted = At<strings::OrderedTree>(map).size;
  collections::ContainerTreeClear(map, [&entries, first](uint32_t element) {
    if (!vdk::guest::Holds<strings::SequenceMapElement>(element)) return;
    const strings::SequenceMapElement& entry = At<strings::SequenceMapElement>(element);
    entries.emplace_back(static_cast<uint16_t>(entry.key - first), entry.value);
  });
  if (entries.size() != counted) {
    VDK_LOG_ERROR(foundation::OnlineLog(),
                  "reorder buffer {:#010x}: damaged map cleared, {} of {} packets released", buffer,
                  entries.size(), counted);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [distance, packet] : entries)
    if (packet != 0) foundation::RefCountedReleaseCall(packet);
}

void DeleteReceiveReorderBuffer(uint32_t buffer, uint32_t flags) {
  vdk::guest::Enter<"DeleteReceiveReorderBuffer">();
  ReleaseMappedPackets(buffer);
  collections::ContainerTreeDestroy(MapOf(buffer));
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(buffer, core_runtime::AllocationCategory::kObject);
}

}  // namespace tavo::online::serialisation
