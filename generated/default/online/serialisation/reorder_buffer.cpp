// The receive reorder buffer.
#include "online/serialisation/reorder_buffer.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/core_runtime/packets/packets_records.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/ordered_tree_search.h"
#include "online/strings/sequence_map.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// Holds packets that arrive ahead of their turn in a guest-memory tree map keyed by 16-bit
// sequence number, with one reference taken per stored packet. ReceiveReorderBufferInit comes
// first, because storing and releasing both do nothing while the tree has no head node.
// StoreSequencedPacket filters and inserts, and DeleteReceiveReorderBuffer drains the map through
// ReleaseMappedPackets before the tree goes. next_expected decides what is accepted, but none of
// these functions advances it.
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
  // Must precede the subscript below: for a number already mapped, the final store would overwrite
  // the held packet's address and its reference would never be released.
  if (strings::SequenceMapFind(map, number) != strings::TreeEnd(map)) return;  // a duplicate
  // The next expected number gets in even when the map is full, since it is the one that closes
  // the gap. With 5 expected and a full map, 5 is stored and 6 is refused, so the size can pass
  // the limit by one.
  if (number != next && record.entries.size >= kReorderBufferMaxPackets) {
    // Only the first refusal since init is logged; later ones are just counted.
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
  // Taken only once a slot exists, so the return above leaves no stray reference.
  // ReleaseMappedPackets gives it back.
  foundation::RefCountedAddRefCall(packet);
  At<vdk::be_u32>(value) = packet;
}

void ReleaseMappedPackets(uint32_t buffer) {
  vdk::guest::Enter<"ReleaseMappedPackets">();
  const uint32_t map = MapOf(buffer);
  const uint32_t head = At<strings::OrderedTree>(map).head;
  if (head == 0) return;
  // The smallest entry each time, released and erased; at most as many as the map counted. An
  // erase a damaged map refuses ends the walk, and what is left is dropped without releases.
  const uint32_t count = At<strings::OrderedTree>(map).size;
  for (uint32_t i = 0; i < count; ++i) {
    // The head's left link names the smallest node, or the head itself once the tree is empty.
    const uint32_t first = At<strings::TreeNode>(head).left;
    if (first == head || !vdk::guest::Holds<strings::TreeNode>(first)) break;
    // Read before the erase, which takes the node away.
    const uint32_t packet = At<strings::SequenceMapElement>(strings::TreeElement(first)).value;
    const uint32_t before = At<strings::OrderedTree>(map).size;
    collections::ContainerTreeErase(map, first);
    if (At<strings::OrderedTree>(map).size == before) break;
    if (packet != 0) foundation::RefCountedReleaseCall(packet);
  }
  if (At<strings::OrderedTree>(map).size != 0) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "reorder buffer {:#010x}: damaged map cleared", buffer);
    collections::ContainerTreeClear(map);
  }
}

void DeleteReceiveReorderBuffer(uint32_t buffer, uint32_t flags) {
  vdk::guest::Enter<"DeleteReceiveReorderBuffer">();
  // The references must go first, because destroying the tree knows nothing of the packets its
  // values name.
  ReleaseMappedPackets(buffer);
  collections::ContainerTreeDestroy(MapOf(buffer));
  // Bit 0 asks for the record's own storage to be freed too; without it only the contents are torn
  // down.
  if ((flags & 1) != 0)
    core_runtime::FrameworkRelease(buffer, core_runtime::AllocationCategory::kObject);
}

}  // namespace tavo::online::serialisation
