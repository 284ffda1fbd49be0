/*
 * Steps from an object's guest address to one of its containers and leaves the container work to
 * shared helpers. Lookups and removals search ordered trees, where the tree's end node stands for
 * "not found". The two erasing methods share one helper that clears a run of equal values from a
 * multiset. The socket address methods build their text in a local stack frame and copy or append
 * it before that frame goes. Callers must serialise access to the containers themselves.
 */
#include "online/shared_objects/classes/class_member_lookups.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/collections/id_tables.h"
#include "online/containers/container_allocator.h"
#include "online/foundation/text/builder.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/containers/sequence_map_records.h"
#include "online/strings/text/framework_string.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

namespace {

using strings::SequenceMapElement;
using strings::WordMapElement;
using vdk::guest::At;

// A stored value of 0 cannot be told from an absent name, since both give 0.
uint32_t FindInNameMap(uint32_t map, uint32_t name) {
  const uint32_t node = collections::NameMapFind(map, name);
  if (node == strings::TreeEnd(map)) return 0;
  return At<WordMapElement>(strings::TreeElement(node)).value;
}

// Every element of the multiset equal to `key` erased; how many were.
uint32_t EraseAllEqual(uint32_t set, uint32_t key) {
  const auto [first, last] = strings::TreeEqualRange(
      set, [key](uint32_t e) { return At<vdk::be_u32>(e) < key; },
      [key](uint32_t e) { return key < At<vdk::be_u32>(e); });
  uint32_t erased = 0;
  // The size is taken before the first erase lowers it, so damaged links cannot keep the walk
  // going for more steps than the set had elements. With {3, 5, 5, 9} and key 5 the range runs
  // from the first 5 up to 9, and the result is 2.
  const uint32_t bound = At<strings::OrderedTree>(set).size;
  for (uint32_t node = first; node != last && erased < bound; ++erased) {
    node = collections::ContainerTreeErase(set, node);
  }
  return erased;
}

}  // namespace

bool ValueListAdd(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"ValueListAdd">();
  return containers::ContainerVectorPushBack32(object + 4, value);
}

bool AppendToList(uint32_t object, uint32_t value) {
  vdk::guest::Enter<"AppendToList">();
  return ListAppendWord(object + 4, value) != 0;
}

uint32_t FindByName(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"FindByName">();
  return FindInNameMap(object, name);
}

uint32_t FindByNameInSecondMember(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"FindByNameInSecondMember">();
  return FindInNameMap(object + kSecondMemberOffset, name);
}

bool RemoveById(uint32_t index, uint16_t id) {
  vdk::guest::Enter<"RemoveById">();
  const uint32_t node = strings::TreeFind(
      index, [id](uint32_t e) { return At<SequenceMapElement>(e).key < id; },
      [id](uint32_t e) { return id < At<SequenceMapElement>(e).key; });
  if (node == strings::TreeEnd(index)) return false;
  // The value is read while the node still exists; the map entry goes last because it is the only
  // link from the id to the set's elements.
  const uint32_t value = At<SequenceMapElement>(strings::TreeElement(node)).value;
  EraseAllEqual(index + kIndexValueSetOffset, value);
  collections::ContainerTreeErase(index, node);
  return true;
}

bool EraseKeyCountOne(uint32_t set, uint32_t key) {
  vdk::guest::Enter<"EraseKeyCountOne">();
  // The elements are gone even when the answer is false: two equal keys are both erased and give
  // false.
  return EraseAllEqual(set, key) == 1;
}

void BitMaskToIndexList(uint32_t mask, uint32_t list) {
  vdk::guest::Enter<"BitMaskToIndexList">();
  collections::ContainerListClear(list);
  vdk::guest::StackLocal<vdk::be_u16> index;
  // Counting down while inserting in front yields ascending order: mask 0x15 inserts 4, 2, 0 and
  // leaves 0, 2, 4.
  for (int bit = 31; bit >= 0; --bit) {
    if ((mask & (1u << bit)) == 0) continue;
    *index = static_cast<uint16_t>(bit);
    const uint32_t head = At<strings::LinkedList>(list).head;
    // An unreadable head ends the work with the indexes inserted so far.
    if (!vdk::guest::Holds<strings::ListNode>(head)) return;
    collections::ContainerListInsert(list, At<strings::ListNode>(head).next, index.address(),
                                     sizeof(vdk::be_u16));
  }
}

void SocketAddressToString(uint32_t out, uint32_t address) {
  vdk::guest::Enter<"SocketAddressToString">();
  vdk::guest::StackFrame frame(kSocketAddressTextSize);
  SocketAddressToText(address, frame.locals());
  // The copy is made before the old block goes.
  const uint32_t old = At<vdk::be_u32>(out);
  // The old block's address is saved above because this call overwrites `out`.
  strings::DuplicateString(out, frame.locals());
  strings::FreeStringBuffer(old);
}

uint32_t TextBuilderAppendSocketAddress(uint32_t builder, uint32_t address) {
  vdk::guest::Enter<"TextBuilderAppendSocketAddress">();
  vdk::guest::StackFrame frame(kSocketAddressTextSize);
  SocketAddressToText(address, frame.locals());
  return foundation::TextBuilderAppendString(builder, frame.locals());
}

}  // namespace tavo::online::shared_objects
