// The drain of a stream's notification list.
#include "online/connections/stream_tables/stream_notifications.h"

#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/transport_connection_methods.h"
#include "online/connection_manager/transport_connection_records.h"
#include "online/connections/core/framework_core.h"
#include "online/foundation/framework/state.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::connections {
namespace {

using vdk::guest::At;

inline constexpr uint32_t kMostDrainRounds = 1u << 20;

// The connection's notice, through its class.
inline constexpr vdk::guest::Method<connection_manager::kConnectionStreamNoticeSlot, void(uint32_t)>
    kStreamNotice;

}  // namespace

void DrainNoticeList(uint32_t list, uint32_t owner, const std::function<void(uint32_t)>& notify) {
  // The list record is read afresh each round, because a notice may add or remove entries or empty
  // the list.
  for (uint32_t round = 0;; ++round) {
    const strings::LinkedList& record = At<strings::LinkedList>(list);
    if (record.head == 0 || record.size == 0) return;
    if (round == kMostDrainRounds) {
      VDK_LOG_ERROR(foundation::OnlineLog(), "notice list of {:#x}: drain ended after {} rounds",
                    owner, round);
      return;
    }
    if (!vdk::guest::HoldsBytes(record.head, sizeof(strings::ListNode))) return;
    const uint32_t first = At<strings::ListNode>(record.head).next;
    // A head linked to itself has no entries, whatever the size says. The range checked covers the
    // node's links and its 32-bit element.
    if (first == record.head || !vdk::guest::HoldsBytes(first, strings::kListElement + 4)) return;
    const uint32_t object = At<vdk::be_u32>(first + strings::kListElement);
    // An element of 0 is told nothing, but its node is still erased below, so it cannot block the
    // entries behind it.
    if (object != 0) notify(object);
    // Neither the head nor the first node read before the call may be relied on now, since the
    // notice may have freed either.
    const uint32_t head = At<strings::LinkedList>(list).head;
    if (head == 0 || !vdk::guest::HoldsBytes(head, sizeof(strings::ListNode))) return;
    const uint32_t again = At<strings::ListNode>(head).next;
    if (again == head) return;
    // A notice that took its own entry out (its object went) leaves the next entry, not told
    // yet, at the front: only the entry told is erased.
    if (again != first || At<vdk::be_u32>(again + strings::kListElement) != object) continue;
    // With entries A and B, a notice to A that removes A leaves B in front, and the next round
    // tells B. Comparing the object as well as the node covers a freed node reused at the same
    // address for another object.
    const uint32_t before = At<strings::LinkedList>(list).size;
    collections::ContainerListErase(list, again);
    // Without this stop, the same object would be told again each round up to the limit.
    if (At<strings::LinkedList>(list).size == before) return;  // refused: a damaged list
  }
}

void DrainStreamNotifications(uint32_t stream) {
  vdk::guest::Enter<"DrainStreamNotifications">();
  // The lock stays held while the connections' notices run, so they run under it too.
  const MasterLockScope master;
  DrainNoticeList(
      stream + static_cast<uint32_t>(offsetof(connection_manager::TransportStream, notifications)),
      stream, [](uint32_t connection) { kStreamNotice(connection); });
}

void ForgetStreamNotices(uint32_t stream, uint32_t connection) {
  vdk::guest::Enter<"ForgetStreamNotices">();
  const MasterLockScope master;
  const uint32_t list =
      stream + static_cast<uint32_t>(offsetof(connection_manager::TransportStream, notifications));
  const uint32_t head = At<strings::LinkedList>(list).head;
  if (head == 0 || !vdk::guest::HoldsBytes(head, sizeof(strings::ListNode))) return;
  // Taken once, before any erase, because the list's size shrinks with each one. With 3 nodes of
  // which the first 2 match, the live size would be 1 after them and the third would go unvisited.
  const uint32_t count = At<strings::LinkedList>(list).size;
  uint32_t node = At<strings::ListNode>(head).next;
  for (uint32_t seen = 0; node != head && seen < count; ++seen) {
    if (!vdk::guest::HoldsBytes(node, strings::kListElement + 4)) return;
    // The erase gives the node to go on from, as the erased node's own link can no longer be read.
    // The loop continues after a match, so repeated entries of one connection go too.
    node = At<vdk::be_u32>(node + strings::kListElement) == connection
               ? collections::ContainerListErase(list, node)
               : static_cast<uint32_t>(At<strings::ListNode>(node).next);
  }
}

}  // namespace tavo::online::connections
