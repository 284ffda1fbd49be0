// String-holding pairs and list nodes, the counted-reference list's erase, address entry copies.
#include "online/containers/element_rules.h"

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/collections_objects_records.h"
#include "online/containers/container_allocator.h"
#include "online/containers/containers_element_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/strings_address_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::containers {
namespace {

using collections::StringPair;
using vdk::guest::At;

// A deep copy of the string word at `source` into the word at `target` (null stays null): the
// string's copy constructor.
inline constexpr auto CopyStringWord = &strings::StringCopy;

}  // namespace

uint32_t ConstructStringWordPair(uint32_t pair, uint32_t source_string, uint32_t source_word) {
  vdk::guest::Enter<"ConstructStringWordPair">();
  // The string goes in by the address of its word and the second member by value, which is why the
  // copy form below passes a field address for one and a loaded value for the other.
  CopyStringWord(pair + offsetof(StringWordPair, first), source_string);
  At<StringWordPair>(pair).second = source_word;
  return pair;
}

uint32_t ConstructStringPair(uint32_t pair, uint32_t source_first, uint32_t source_second) {
  vdk::guest::Enter<"ConstructStringPair">();
  CopyStringWord(pair + offsetof(StringPair, first), source_first);
  CopyStringWord(pair + offsetof(StringPair, second), source_second);
  return pair;
}

uint32_t CopyStringWordPair(uint32_t pair, uint32_t source) {
  vdk::guest::Enter<"CopyStringWordPair">();
  // The source's second word is loaded as an argument, so it is read before anything is written to
  // the target pair.
  return ConstructStringWordPair(pair, source + offsetof(StringWordPair, first),
                                 At<StringWordPair>(source).second);
}

uint32_t CopyStringPair(uint32_t pair, uint32_t source) {
  vdk::guest::Enter<"CopyStringPair">();
  // Both members go by address, so each string gets its own deep copy and the two pairs share no
  // characters.
  return ConstructStringPair(pair, source + offsetof(StringPair, first),
                             source + offsetof(StringPair, second));
}

uint32_t CreateStringListNode(uint32_t next, uint32_t prev, uint32_t source_string) {
  vdk::guest::Enter<"CreateStringListNode">();
  const uint32_t node = ContainerAllocate(0, 1, sizeof(StringListNode));
  // Without storage the string is not copied yet, so there is nothing to undo.
  if (node == 0) return 0;
  StringListNode& record = At<StringListNode>(node);
  // Only the new node's own links are set. The caller still has to point both neighbours at the
  // node and count it in the list's size.
  record.next = next;
  record.prev = prev;
  CopyStringWord(node + offsetof(StringListNode, string), source_string);
  return node;
}

uint32_t ReferenceListErase(uint32_t list, uint32_t position) {
  vdk::guest::Enter<"ReferenceListErase">();
  strings::LinkedList& record = At<strings::LinkedList>(list);
  // The list's head word names the sentinel, which also serves as the end position and as the
  // result when nothing can be erased.
  const uint32_t sentinel = record.head;
  if (!vdk::guest::Holds<strings::ListNode>(sentinel)) return sentinel;
  if (position == sentinel) return At<strings::ListNode>(sentinel).next;
  // A position, or a neighbour of it, that names no readable node: nothing is unlinked.
  if (!vdk::guest::HoldsBytes(position, strings::kListElement + 4)) return sentinel;
  const strings::ListNode& node = At<strings::ListNode>(position);
  // Both links are copied out now because the node is freed before the function returns the next
  // position.
  const uint32_t next = node.next;
  const uint32_t prev = node.prev;
  if (!vdk::guest::Holds<strings::ListNode>(next) || !vdk::guest::Holds<strings::ListNode>(prev))
    return sentinel;
  // Both neighbours were checked before this first write, so a list is never left half unlinked.
  // With A, B, C and B erased, A.next becomes C, C.prev becomes A and C is returned. For a sole
  // element both neighbours are the sentinel, which ends up linked to itself.
  At<strings::ListNode>(prev).next = next;
  At<strings::ListNode>(next).prev = prev;
  // The object word lies inside the node, so it has to be read before the node is freed. The
  // release call comes after the unlinking, so code it runs no longer meets this node in the list.
  const uint32_t object = At<vdk::be_u32>(position + strings::kListElement);
  // Elements are never null; a damaged one (0, or an object whose method table cannot be read) is
  // unlinked without a call through it.
  if (object != 0 && strings::MethodSlotReadable(object, 2))
    foundation::RefCountedReleaseCall(object);
  strings::ContainerDeallocate(0, position);
  // A size that is already 0 stays 0 instead of wrapping to 0xFFFFFFFF.
  if (record.size != 0) record.size = record.size - 1;
  return next;
}

void CopyAddressKindEntry(uint32_t place, uint32_t source) {
  vdk::guest::Enter<"CopyAddressKindEntry">();
  using strings::AddressKindEntry;
  // Only 32 of the block's 128 bytes are copied, so the other 96 bytes at the target keep what
  // they held before.
  foundation::CopyAddressBlock(place + offsetof(AddressKindEntry, address),
                               source + offsetof(AddressKindEntry, address));
  At<AddressKindEntry>(place).kind = static_cast<uint8_t>(At<AddressKindEntry>(source).kind);
  At<AddressKindEntry>(place).value = static_cast<uint32_t>(At<AddressKindEntry>(source).value);
}

}  // namespace tavo::online::containers
