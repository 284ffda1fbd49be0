/*
 * Gathers list, tree and lifetime operations on guest-memory objects, each addressed by a 32-bit
 * guest pointer and read through a record laid over it. The address pair functions share one
 * ordered tree: a write or a lookup stamps the entry it touches with the table's current tag.
 * Destructors undo a class from its own part down to its base, and the deleting forms run the
 * plain destructor first, then give the block back if the flags ask for it. Only the word list pop
 * takes a lock here.
 */
#include "online/shared_objects/classes/small_class_operations.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/named_objects.h"
#include "online/collections/string_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/state.h"
#include "online/collections/collections_object_methods.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/shared_objects/collections/member_tables.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/shared_objects/classes/shared_objects_small_records.h"
#include "online/strings/containers/address_maps.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/intrusive_list_ranges.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/repeat_guard.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::shared_objects {

namespace {

using core_runtime::AllocationCategory;
using strings::AddressTranslationElement;
using vdk::guest::At;

// The leading bytes of an address block that entries copy.
constexpr uint32_t kCopiedAddressBytes = 32;
// Both offsets follow the IPv4 socket address layout: a 16-bit port at byte 2 and a 32-bit address
// at byte 4, both read big-endian.
constexpr uint32_t kAddressPortOffset = 2;
constexpr uint32_t kAddressIpv4Offset = 4;

// A position in this array is the virtual slot number, so the order is part of the class's
// contract: callers reach these functions by index. Slots 1 and 2 reuse the reference-counted
// base's entries and slot 5 the named object's; the other three are the group's own.
constexpr std::array<uint32_t, 6> kNamedObjectGroupSlots{
    kNamedObjectGroupDeleteEntry.kAddress,        foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kNamedObjectGroupGetTypeEntry.kAddress,
    kNamedObjectGroupIsKindOfEntry.kAddress,      collections::kNamedObjectAnswerOneEntry.kAddress};
constinit const foundation::FrameworkClass kNamedObjectGroupClass{"NamedObjectGroup",
                                                                  kNamedObjectGroupSlots};

}  // namespace

// The lock is held until the return, so finding, reading and erasing the front node are one step
// to other users of the same lock.
uint32_t LockedWordListPop(uint32_t list) {
  vdk::guest::Enter<"LockedWordListPop">();
  core_runtime::FrameworkScopedLock lock(list + offsetof(LockedWordList, lock));
  const uint32_t values = list + offsetof(LockedWordList, list);
  const uint32_t first = ListFirstNode(values);
  if (first == 0) return 0;
  // Read before the erase, because the erase frees the node that holds the value.
  const uint32_t value = ListNodeWord(first);
  collections::ContainerListErase(values, first);
  return value;
}

// Walks the ring from the node after the head until the head comes round again, erasing as it
// goes. Erasures made before an early return stay made.
void PurgeEmptyEntries(uint32_t list) {
  vdk::guest::Enter<"PurgeEmptyEntries">();
  const strings::LinkedList& record = At<strings::LinkedList>(list);
  const uint32_t head = record.head;
  if (!vdk::guest::Holds<strings::ListNode>(head)) return;
  // Copied before the walk because erasing lowers the list's own count. With three nodes of which
  // the first two are empty, a live count would fall to 1 and stop the loop before the third.
  const uint32_t bound = record.size;
  strings::RepeatGuard guard;
  uint32_t node = At<strings::ListNode>(head).next;
  for (uint32_t visited = 0; node != head && visited < bound; ++visited) {
    if (guard.Seen(node)) {
      strings::ReportLoopedContainer(list);
      return;
    }
    // The element's count word must be readable and the node's links fit for an erase before
    // either is used; a node failing this ends the walk, since its next link cannot be followed
    // with confidence.
    if (!vdk::guest::HoldsBytes(node, strings::kListElement + kIntrusiveListCountOffset + 4) ||
        !ListNodeErasable(node)) {
      strings::ReportBrokenContainer(list);
      return;
    }
    // The erase hands back the following node, so the freed node's next link is not read; a node
    // that stays is stepped over through its own link.
    const uint32_t count =
        At<vdk::be_u32>(node + strings::kListElement + kIntrusiveListCountOffset);
    // An empty element's intrusive list has nothing to unlink: its node is simply given back.
    node = count == 0 ? collections::ContainerListErase(list, node)
                      : static_cast<uint32_t>(At<strings::ListNode>(node).next);
  }
}

// Refusals come before the tree is touched, so they leave the table as it was.
uint32_t AddressPairTableSet(uint32_t table, uint32_t first, uint32_t second, uint8_t replace) {
  vdk::guest::Enter<"AddressPairTableSet">();
  if (At<vdk::be_u32>(second + kAddressIpv4Offset) == 0) return 0;
  // Only address and port are compared, not the other copied bytes. The same address with ports
  // 1000 and 1001 is accepted as a pair; with port 1000 on both sides it is refused.
  if (At<vdk::be_u32>(first + kAddressIpv4Offset) == At<vdk::be_u32>(second + kAddressIpv4Offset) &&
      At<vdk::be_u16>(first + kAddressPortOffset) == At<vdk::be_u16>(second + kAddressPortOffset))
    return 0;
  const uint32_t map = table + offsetof(AddressPairTableRecord, map);
  const uint32_t tag = At<AddressPairTableRecord>(table).tag;
  // The two predicates are given as "key before element", then "element before key"; TreeFind in
  // AddressPairTableGet takes them the other way round. Swapping them would send the descent down
  // the wrong side.
  const auto result = collections::ContainerTreeEmplaceUnique(
      map, sizeof(AddressTranslationElement),
      [first](uint32_t element) { return strings::SocketAddressLess(first, element); },
      [first](uint32_t element) { return strings::SocketAddressLess(element, first); },
      [=](uint32_t element) {
        // Clearing the whole element first gives a defined value to bytes that the two copies and
        // the stamp do not cover.
        vdk::crt::Memset(element, 0, sizeof(AddressTranslationElement));
        vdk::crt::Memmove(element + offsetof(AddressTranslationElement, key), first,
                          kCopiedAddressBytes);
        vdk::crt::Memmove(element + offsetof(AddressTranslationElement, mapped_address), second,
                          kCopiedAddressBytes);
        At<AddressTranslationElement>(element).last_used_stamp = tag;
      });
  // No node means that nothing was added and no existing entry was found, so there is nothing to
  // replace.
  if (result.node == 0) return 0;
  if (result.inserted) return 1;
  if (replace == 0) return 0;
  const uint32_t element = strings::TreeElement(result.node);
  // Overwriting in place keeps the tree ordered, because the order depends on the key alone and
  // the key is not written.
  vdk::crt::Memmove(element + offsetof(AddressTranslationElement, mapped_address), second,
                    kCopiedAddressBytes);
  At<AddressTranslationElement>(element).last_used_stamp = tag;
  return 1;
}

// A hit is also a write: it refreshes the entry's stamp, so callers must treat the lookup as
// changing the table. On a miss `out` keeps its old contents.
bool AddressPairTableGet(uint32_t table, uint32_t first, uint32_t out) {
  vdk::guest::Enter<"AddressPairTableGet">();
  const uint32_t map = table + offsetof(AddressPairTableRecord, map);
  const uint32_t node = strings::TreeFind(
      map, [first](uint32_t element) { return strings::SocketAddressLess(element, first); },
      [first](uint32_t element) { return strings::SocketAddressLess(first, element); });
  if (node == strings::TreeEnd(map)) return false;
  const uint32_t element = strings::TreeElement(node);
  At<AddressTranslationElement>(element).last_used_stamp = At<AddressPairTableRecord>(table).tag;
  vdk::crt::Memmove(out, element + offsetof(AddressTranslationElement, mapped_address),
                    kCopiedAddressBytes);
  return true;
}

uint32_t LockedValueInit(uint32_t object) {
  vdk::guest::Enter<"LockedValueInit">();
  At<LockedValueRecord>(object).value = 0;
  core_runtime::CriticalSectionObjectInit(object + offsetof(LockedValueRecord, lock),
                                          kLockedValueLockTag);
  return object;
}

// Only the lock part needs teardown; the value word is left as it is and the object's own storage
// is not freed.
void LockedValueDestroy(uint32_t object) {
  vdk::guest::Enter<"LockedValueDestroy">();
  core_runtime::CriticalSectionRelease(object + offsetof(LockedValueRecord, lock));
}

uint32_t NamedObjectGroupTable() {
  return kNamedObjectGroupClass.Table();
}

uint32_t NamedObjectGroupInit(uint32_t group, uint32_t name) {
  vdk::guest::Enter<"NamedObjectGroupInit">();
  collections::NamedObjectInit(group, name);
  // Stored after the base is built, so that the group's table is the one that remains in the
  // object's first word.
  At<vdk::be_u32>(group) = NamedObjectGroupTable();
  collections::ContainerListInit(group + kNamedObjectGroupMembers);
  return group;
}

// Runs NamedObjectGroupInit backwards. Members are released while the list still exists, since
// destroying the list frees its nodes and would lose the pointers they hold.
void NamedObjectGroupDestroy(uint32_t group) {
  vdk::guest::Enter<"NamedObjectGroupDestroy">();
  At<vdk::be_u32>(group) = NamedObjectGroupTable();
  NamedObjectGroupReleaseAll(group);
  collections::ContainerListDestroy(group + kNamedObjectGroupMembers);
  collections::NamedObjectDestroy(group);
}

// The returned address is for the caller's convention only: with the delete flag set, the block
// behind it has been given back.
uint32_t NamedObjectGroupDelete(uint32_t group, uint32_t flags) {
  vdk::guest::Enter(kNamedObjectGroupDeleteEntry);
  NamedObjectGroupDestroy(group);
  return strings::DeletePlainObject(group, flags);
}
VDK_GUEST_FUNCTION(kNamedObjectGroupDeleteEntry, NamedObjectGroupDelete);

uint32_t NamedObjectGroupGetType(uint32_t /*group*/) {
  vdk::guest::Enter(kNamedObjectGroupGetTypeEntry);
  return kNamedObjectGroupType;
}
VDK_GUEST_FUNCTION(kNamedObjectGroupGetTypeEntry, NamedObjectGroupGetType);

// Answers from the type id alone, without reading the object; exactly two identities match, the
// group's and its named object base's.
uint32_t NamedObjectGroupIsKindOf(uint32_t /*group*/, uint32_t type_id) {
  vdk::guest::Enter(kNamedObjectGroupIsKindOfEntry);
  return type_id == kNamedObjectGroupType || type_id == collections::NamedObjectType() ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kNamedObjectGroupIsKindOfEntry, NamedObjectGroupIsKindOf);

void LockedObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"LockedObjectDestroy">();
  LockedObjectRecord& record = At<LockedObjectRecord>(object);
  core_runtime::FrameworkRelease(record.section, AllocationCategory::kCriticalSection);
  // Cleared so that the object does not keep the address of a freed block.
  record.section = 0;
}

uint32_t LockedObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter(kLockedObjectDeleteEntry);
  LockedObjectDestroy(object);
  return strings::DeletePlainObject(object, flags);
}
VDK_GUEST_FUNCTION(kLockedObjectDeleteEntry, LockedObjectDelete);

uint32_t StringPairDelete(uint32_t pair, uint32_t flags) {
  vdk::guest::Enter(kStringPairDeleteEntry);
  collections::StringPairDestroy(pair);
  // Unlike the other deleting destructors here, which go through DeletePlainObject, this one must
  // use the C runtime's delete to match how the pair was allocated.
  if ((flags & foundation::kDeleteStorage) != 0) vdk::crt::OperatorDelete(pair);
  return pair;
}
VDK_GUEST_FUNCTION(kStringPairDeleteEntry, StringPairDelete);

void SetHeldString(uint32_t object, uint32_t source) {
  vdk::guest::Enter<"SetHeldString">();
  // The record is borrowed for the position of its third word: here that word is read as a
  // string's address, not as a critical-section block.
  const uint32_t target = At<LockedObjectRecord>(object).section;
  if (!vdk::guest::Holds<strings::FrameworkString>(target)) return;
  strings::StringAssign(target, source);
}

// Leaves the holder usable: the containers are emptied, not destroyed. The link template argument
// must match the words through which the elements were linked, or unlinking would write to other
// fields.
void ClearHeldCollections(uint32_t object) {
  vdk::guest::Enter<"ClearHeldCollections">();
  using core_runtime::ListLinks;
  strings::IntrusiveListClear<ListLinks::kWords1And2>(
      object + offsetof(HeldCollectionsRecord, first_list));
  strings::IntrusiveListClear<ListLinks::kWords1And2>(
      object + offsetof(HeldCollectionsRecord, second_list));
  collections::ContainerTreeClear(object + offsetof(HeldCollectionsRecord, map));
  strings::IntrusiveListClear<ListLinks::kWords1And2>(
      object + offsetof(HeldCollectionsRecord, third_list));
}

}  // namespace tavo::online::shared_objects
