// The per-protocol traffic statistics of a protocol host.
#include "online/client_proxies/hosts/protocol_traffic.h"

#include <atomic>
#include <cstddef>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/client_proxies/client_proxies_endpoint_records.h"
#include "online/collections/container_trees.h"
#include "online/containers/call_size_statistics.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/core_runtime/statistics/lists.h"
#include "online/foundation/framework/state.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;

// The key the traffic map is ordered by, read from the element's own record, so an entry's id must
// not change while it is in the tree.
uint16_t KeyOf(uint32_t element) {
  return At<TrafficMapElement>(element).protocol_id;
}

// Entries are handed out as the address of the statistics pair inside the element, not of the
// element itself. Making, finding and destroying an entry add the same offset.
constexpr uint32_t kStatisticsOffset =
    static_cast<uint32_t>(offsetof(TrafficMapElement, statistics));

}  // namespace

uint32_t GetProtocolTrafficEntry(uint32_t map, uint16_t id) {
  vdk::guest::Enter<"GetProtocolTrafficEntry">();
  // The two strict orderings of one key against an element: the element sorts before the id, and
  // the id sorts before the element. TreeFind takes them in this order, the insert below in the
  // opposite one; swapped, the search would go down the wrong side.
  auto element_before = [id](uint32_t element) { return KeyOf(element) < id; };
  auto key_before = [id](uint32_t element) { return id < KeyOf(element); };
  const uint32_t found = strings::TreeFind(map, element_before, key_before);
  // The search comes before the size check, so a protocol that already has an entry goes on being
  // counted when the map is full.
  if (found != strings::TreeEnd(map)) return strings::TreeElement(found) + kStatisticsOffset;
  // With 256 entries in the map, a 257th distinct id gets 0 here and no node is made for it.
  if (At<strings::OrderedTree>(map).size >= kMaxTrafficProtocols) {
    // A peer that names ever new protocol ids makes no more entries.
    static std::atomic<bool> reported{false};
    // The exchange lets one caller through, even if several arrive at once. The flag is shared by
    // all maps of the process, so a second map that fills up logs nothing.
    if (!reported.exchange(true))
      VDK_LOG_WARN(foundation::OnlineLog(), "traffic map {:#x}: {} protocols counted, {} not", map,
                   kMaxTrafficProtocols, id);
    return 0;
  }
  // The callback fills the new element in place: first the key, then the statistics pair under its
  // name.
  const collections::TreeInsertResult inserted = collections::ContainerTreeEmplaceUnique(
      map, sizeof(TrafficMapElement), key_before, element_before, [id](uint32_t element) {
        At<TrafficMapElement>(element).protocol_id = id;
        const std::string name = "protocol " + std::to_string(id);
        // One guest frame holds the string object and, right behind it, the text with its
        // terminator. For id 7 the name "protocol 7" has 10 characters, so the text takes 11
        // bytes.
        vdk::guest::StackFrame frame(static_cast<uint32_t>(name.size()) + 1 +
                                     sizeof(strings::FrameworkString));
        const uint32_t string = frame.locals();
        const uint32_t text = string + sizeof(strings::FrameworkString);
        // The bound is inclusive so that the terminating zero is copied too; StringFromCString
        // needs it to find the end.
        for (size_t i = 0; i <= name.size(); ++i)
          At<vdk::be_u8>(text + static_cast<uint32_t>(i)) = static_cast<uint8_t>(name.c_str()[i]);
        strings::StringFromCString(string, text);
        containers::CallSizeStatisticsInit(element + kStatisticsOffset, string);
        strings::StringDestroy(string);
      });
  // The search above found no such id, so a refused insert is no ordinary duplicate and is logged
  // as an error.
  if (!inserted.inserted) {
    VDK_LOG_ERROR(foundation::OnlineLog(), "traffic map {:#x}: protocol {} not entered", map, id);
    return 0;
  }
  return strings::TreeElement(inserted.node) + kStatisticsOffset;
}

uint32_t IncomingTraffic(uint32_t entry) {
  // An entry of 0 stays 0. With the offset added it could pass for a real address and get by the
  // check in AddTrafficBytes.
  return entry == 0 ? 0
                    : entry + static_cast<uint32_t>(offsetof(containers::CallSizeStatistics, request));
}

uint32_t OutgoingTraffic(uint32_t entry) {
  return entry == 0 ? 0
                    : entry + static_cast<uint32_t>(offsetof(containers::CallSizeStatistics, reply));
}

void AddTrafficBytes(uint32_t statistic, uint32_t bytes) {
  vdk::guest::Enter<"AddTrafficBytes">();
  // An uncounted protocol arrives here as 0 and leaves before the lock is taken.
  if (statistic == 0) return;
  const core_runtime::FrameworkScopedLock lock(containers::GetStatisticRegistryLock());
  containers::NamedStatisticAddSample(statistic, bytes);
}

void DestroyTrafficMap(uint32_t map) {
  vdk::guest::Enter<"DestroyTrafficMap">();
  // The callback ends the statistics of each element, which the tree code, knowing no element
  // type, could not do by itself.
  collections::ContainerTreeDestroy(map, [](uint32_t element) {
    containers::CallSizeStatisticsDestroy(element + kStatisticsOffset);
  });
}

}  // namespace tavo::online::client_proxies
