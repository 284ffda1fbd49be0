// In-order queues, handler lists and the finds of 32- and 64-bit keyed maps.
#include "online/collections/connection_lookups.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/collections/collections_lookup_records.h"
#include "online/collections/collections_storage_records.h"
#include "online/core_runtime/numbers/sequence_order.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/sequence_map_records.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

// The first handler of the list for which `match(handler)` holds; 0 when none. The walk is
// strings::WalkReferenceNodes's; a handler whose method table cannot be read ends it.
template <typename Match>
uint32_t FirstHandler(uint32_t list, Match match) {
  uint32_t found = 0;
  // The callback returns true to stop the walk and false to go on. An unreadable handler therefore
  // stops it with `found` still 0, even if a later handler would have matched.
  strings::WalkReferenceNodes(list, [&](uint32_t node) {
    const uint32_t handler = At<vdk::be_u32>(node + strings::kListElement);
    if (!strings::MethodSlotReadable(handler, kHandlerQuerySlot)) return true;
    if (!match(handler)) return false;
    found = handler;
    return true;
  });
  return found;
}

}  // namespace

// Looks up the value stored under the expected sequence number and moves the expectation on by
// one. The element itself stays in the map.
uint32_t SequenceMapTakeNext(uint32_t queue) {
  vdk::guest::Enter<"SequenceMapTakeNext">();
  InOrderQueue& record = At<InOrderQueue>(queue);
  const uint16_t expected = record.expected;
  const uint32_t map = queue + offsetof(InOrderQueue, map);
  // Two keys count as equal when neither precedes the other under SequenceLessOf, so the map has
  // to be sorted by that same order.
  const uint32_t node = strings::TreeFind(
      map,
      [expected](uint32_t element) {
        return core_runtime::SequenceLessOf(At<strings::SequenceMapElement>(element).key, expected);
      },
      [expected](uint32_t element) {
        return core_runtime::SequenceLessOf(expected, At<strings::SequenceMapElement>(element).key);
      });
  // When the expected number has not arrived, `expected` is left alone and the call can be
  // repeated later. A stored value of 0 also returns 0, but does advance `expected`.
  if (node == strings::TreeEnd(map)) return 0;
  // The cast keeps the count in 16 bits: after 65535 the next expected number is 0.
  record.expected = static_cast<uint16_t>(expected + 1);
  return At<strings::SequenceMapElement>(strings::TreeElement(node)).value;
}

uint32_t SequenceMapTakeNextVia(uint32_t owner) {
  vdk::guest::Enter<"SequenceMapTakeNextVia">();
  return SequenceMapTakeNext(At<vdk::be_u32>(owner + kInOrderQueueReferenceOffset));
}

uint32_t FindHandlerByName(uint32_t list, uint32_t name) {
  vdk::guest::Enter<"FindHandlerByName">();
  if (name == 0) return 0;
  return FirstHandler(list, [name](uint32_t handler) {
    const uint32_t own = vdk::guest::CallMethod<uint32_t(uint32_t)>(kHandlerNameSlot, handler);
    // Handlers without a name are passed over, and case is ignored, so "Http" finds a handler
    // named "HTTP".
    return own != 0 && vdk::crt::Stricmp(own, name) == 0;
  });
}

uint32_t FindAcceptingHandler(uint32_t list, uint32_t key) {
  vdk::guest::Enter<"FindAcceptingHandler">();
  return FirstHandler(list, [key](uint32_t handler) {
    return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHandlerAcceptSlot, handler,
                                                                key) != 0;
  });
}

uint32_t QueryAcceptingHandler(uint32_t owner, uint32_t key) {
  vdk::guest::Enter<"QueryAcceptingHandler">();
  // The handler found here has already accepted `key`; the same key is then put to its query slot.
  // A result of 0 can mean either that no handler accepted or that the query answered 0.
  const uint32_t handler = FindAcceptingHandler(owner + offsetof(HandlerListOwner, handlers), key);
  if (handler == 0) return 0;
  return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHandlerQuerySlot, handler, key);
}

uint32_t ResolveThroughHandler(uint32_t owner, uint32_t key) {
  vdk::guest::Enter<"ResolveThroughHandler">();
  const uint32_t handler = FindAcceptingHandler(owner + offsetof(HandlerListOwner, handlers), key);
  if (handler == 0) return 0;
  const uint32_t resolved =
      vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kHandlerResolveSlot, handler, key);
  // The owner's context is passed on only if the resolved object's slot can be read; otherwise the
  // object is still returned, without having been told.
  if (resolved != 0 && strings::MethodSlotReadable(resolved, kResolvedContextSlot)) {
    vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kResolvedContextSlot, resolved,
                                                     At<HandlerListOwner>(owner).context);
  }
  return resolved;
}

// Compares the element's first word as unsigned. The result is a tree node, not the element, and a
// miss gives the map's end node and not 0, so callers must compare with TreeEnd.
uint32_t WordMapFind(uint32_t map, uint32_t key) {
  vdk::guest::Enter<"WordMapFind">();
  return strings::TreeFind(
      map, [key](uint32_t element) { return At<vdk::be_u32>(element) < key; },
      [key](uint32_t element) { return key < At<vdk::be_u32>(element); });
}

uint32_t SignedWordMapFind(uint32_t map, uint32_t key) {
  vdk::guest::Enter<"SignedWordMapFind">();
  // Keys are ordered as signed here: 0xFFFFFFFF is -1 and sorts before 0, whereas WordMapFind
  // would place it last. The map must have been built with the matching order.
  const int32_t sought = static_cast<int32_t>(key);
  auto key_of = [](uint32_t element) { return static_cast<int32_t>(At<vdk::be_u32>(element)); };
  return strings::TreeFind(
      map, [&](uint32_t element) { return key_of(element) < sought; },
      [&](uint32_t element) { return sought < key_of(element); });
}

std::pair<uint32_t, uint32_t> DeadlineQueueEqualRange(uint32_t queue, uint64_t deadline) {
  vdk::guest::Enter<"DeadlineQueueEqualRange">();
  auto key_of = [](uint32_t element) -> uint64_t {
    return At<DeadlineQueueElement>(element).deadline;
  };
  // Several jobs may share a deadline, so a range is returned: the first entry not before
  // `deadline` and the first one after it. For deadlines 100, 200, 200, 300 and a sought 200,
  // these are the first 200 and the 300.
  return strings::TreeEqualRange(
      queue, [&](uint32_t element) { return key_of(element) < deadline; },
      [&](uint32_t element) { return deadline < key_of(element); });
}

}  // namespace tavo::online::collections
