// The timed table's expiry sweep.
#include "online/shared_objects/collections/timed_table_sweep.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_trees.h"
#include "online/foundation/framework/state.h"
#include "online/shared_objects/shared_objects_sink_records.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/repeat_guard.h"

namespace tavo::online::shared_objects {

void SweepExpiredEntries(uint32_t table, uint32_t element_size) {
  vdk::guest::Enter<"SweepExpiredEntries">();
  using vdk::guest::At;
  const uint64_t now = strings::CurrentTime();
  TimedTableRecord& record = At<TimedTableRecord>(table);
  const uint32_t elapsed = static_cast<uint32_t>(now - record.last_sweep);
  // Returning before the sweep time is moved lets short gaps add up: calls 600 ms and 1200 ms
  // after the last sweep do nothing, then charge the full 1200.
  if (elapsed < 1000) return;
  record.last_sweep = now;
  if (element_size < 4) return;
  const uint32_t tree = table + offsetof(TimedTableRecord, map);
  const uint32_t head = record.map.head;
  if (head == 0) return;
  // Copied before the walk because erasing lowers the live count: with 4 entries and the first 2
  // erased, a live bound would stop the walk at 2.
  const uint32_t bound = record.map.size;
  strings::RepeatGuard guard;
  uint32_t node = At<strings::TreeNode>(head).left;
  for (uint32_t visited = 0; visited < bound && node != 0 && node != head; ++visited) {
    // With 8-byte elements this is bytes 4 to 7; it is only an address until the check below has
    // passed.
    const uint32_t lifetime_at = node + strings::kTreeElement + element_size - 4;
    if (guard.Seen(node) || !vdk::guest::HoldsBytes(node, strings::kTreeElement + element_size)) {
      VDK_LOG_WARN(foundation::OnlineLog(), "timed table {:#x}: broken links, sweep ended", table);
      return;
    }
    const uint32_t lifetime = At<vdk::be_u32>(lifetime_at);
    // Strictly greater keeps the subtraction above zero: after 1500 ms, 2500 becomes 1000 and 1500
    // is erased.
    if (lifetime > elapsed) {
      At<vdk::be_u32>(lifetime_at) = lifetime - elapsed;
      node = collections::ContainerTreeNext(tree, node);
    } else {
      // The erase hands back the next node, since the erased one can no longer be stepped from.
      node = collections::ContainerTreeErase(tree, node);
    }
  }
}

}  // namespace tavo::online::shared_objects
