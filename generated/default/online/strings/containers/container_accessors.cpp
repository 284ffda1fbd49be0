// Observer range notification, list end values, byte-vector equality and entry releases.
#include "online/strings/containers/container_accessors.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

uint32_t NodeValue(uint32_t node) {
  return At<vdk::be_u32>(node + kListElement);
}

// The value of the sentinel's next (or previous) node of the list at `list`; 0 for an empty list
// and for a sentinel or node that names no readable node.
uint32_t EndValue(uint32_t list, bool last) {
  const LinkedList& record = At<LinkedList>(list);
  if (record.size == 0 || !vdk::guest::Holds<ListNode>(record.head)) return 0;
  const ListNode& sentinel = At<ListNode>(record.head);
  const uint32_t node = last ? sentinel.prev : sentinel.next;
  if (!vdk::guest::HoldsBytes(node, kListElement + 4)) return 0;
  return NodeValue(node);
}

}  // namespace

void ObserverListNotifyRange(uint32_t list, int32_t low, int32_t high, uint32_t argument) {
  vdk::guest::Enter<"ObserverListNotifyRange">();
  // A notified observer may change the list: the next link is read after the call. An observer
  // that names no readable record ends the walk as the first above the range does.
  WalkReferenceNodes(list, [=](uint32_t node) {
    const uint32_t observer = NodeValue(node);
    if (!vdk::guest::HoldsBytes(observer, kObserverLevelOffset + 4) ||
        !MethodSlotReadable(observer, kObserverNotifySlot))
      return true;
    const int32_t level = static_cast<int32_t>(At<vdk::be_u32>(observer + kObserverLevelOffset));
    if (level > high) return true;
    if (level >= low) {
      vdk::guest::CallMethod<void(uint32_t, uint32_t)>(kObserverNotifySlot, observer, argument);
    }
    return false;
  });
}

uint32_t ListLastValueOrNull(uint32_t object) {
  vdk::guest::Enter<"ListLastValueOrNull">();
  return EndValue(object + kLastValueListOffset, true);
}

uint32_t LockedListFrontValue(uint32_t object) {
  vdk::guest::Enter<"LockedListFrontValue">();
  // An object whose lock word names no readable lock is damaged: nothing is read from it.
  const uint32_t holder = At<vdk::be_u32>(object);
  if (holder != 0 && !vdk::guest::Holds<vdk::be_u32>(holder)) return 0;
  core_runtime::FrameworkScopedLock lock(holder);
  return EndValue(object + kLockedFrontListOffset, false);
}

bool ByteVectorEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ByteVectorEqual">();
  const Vector& first = At<Vector>(a);
  const Vector& second = At<Vector>(b);
  // A reversed range (last below first) holds nothing.
  const uint32_t length = VectorElementCount(first.first, first.last, 1);
  if (length != VectorElementCount(second.first, second.last, 1)) return false;
  const uint32_t from_a = first.first;
  const uint32_t from_b = second.first;
  // Bytes outside readable guest memory (a forged length) make a vector equal to nothing.
  if (length != 0 &&
      (!vdk::guest::HoldsBytes(from_a, length) || !vdk::guest::HoldsBytes(from_b, length)))
    return false;
  for (uint32_t i = 0; i < length; ++i) {
    if (At<vdk::be_u8>(from_a + i) != At<vdk::be_u8>(from_b + i)) return false;
  }
  return true;
}

bool ByteVectorNotEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ByteVectorNotEqual">();
  return !ByteVectorEqual(a, b);
}

bool ByteArrayNotEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ByteArrayNotEqual">();
  // The byte vector follows the array's table and reference count.
  return !ByteVectorEqual(a + 8, b + 8);
}

void ReleaseEntryObject(uint32_t /*function_object*/, uint32_t entry) {
  vdk::guest::Enter<"ReleaseEntryObject">();
  const uint32_t object = At<vdk::be_u32>(entry + 8);
  if (object != 0 && MethodSlotReadable(object, 2)) foundation::RefCountedReleaseCall(object);
}

}  // namespace tavo::online::strings
