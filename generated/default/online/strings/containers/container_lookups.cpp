// Container lookups: pointer and value maps, list positions, id and translated addresses, the
// sorted id table's erase, byte array equality.
#include "online/strings/containers/container_lookups.h"

#include <vdk/guest/guest.h>

#include "online/core_runtime/numbers/numbers_records.h"
#include "online/foundation/sockets/address.h"
#include "online/strings/containers/key_orderings.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

}  // namespace

uint32_t MapLookupPointer(uint32_t tree, uint32_t key) {
  vdk::guest::Enter<"MapLookupPointer">();
  // The two tests are the same unsigned order seen from both sides; the node found is the one
  // whose key is neither below nor above `key`.
  const uint32_t node = TreeFind(
      tree, [key](uint32_t element) { return At<WordMapElement>(element).key < key; },
      [key](uint32_t element) { return key < At<WordMapElement>(element).key; });
  if (node == TreeEnd(tree)) return 0;
  return At<WordMapElement>(TreeElement(node)).value;
}

uint32_t MapValueOrNull(uint32_t tree, uint32_t position) {
  vdk::guest::Enter<"MapValueOrNull">();
  // `position` must be a node of this same tree or its end. The end carries no element, so it has
  // to be ruled out before the value is read.
  if (position == TreeEnd(tree)) return 0;
  return At<WordMapElement>(TreeElement(position)).value;
}

uint32_t ListElementAt(uint32_t owner, uint32_t index) {
  vdk::guest::Enter<"ListElementAt">();
  const LinkedList& list = At<LinkedList>(owner + 4);
  // This check is what bounds the link walk below. It also covers the empty list, and a negative
  // index passed as unsigned, such as 0xFFFFFFFF, is rejected as too large.
  if (index >= list.size) return 0;
  // The head is a sentinel without an element, so its next node is index 0. Index 2 in a list of
  // three takes two further steps and lands on the last node; the cost grows with the index.
  uint32_t node = At<ListNode>(list.head).next;
  for (uint32_t step = 0; step < index; ++step)
    node = At<ListNode>(node).next;
  return At<vdk::be_u32>(node + kListElement);
}

bool AddressForId(uint32_t tree, uint16_t id, uint32_t out) {
  vdk::guest::Enter<"AddressForId">();
  const uint32_t node = TreeFind(
      tree, [id](uint32_t element) { return At<IdAddressElement>(element).id < id; },
      [id](uint32_t element) { return id < At<IdAddressElement>(element).id; });
  if (node == TreeEnd(tree)) return false;
  // `out` is written only once the id is known to be present, so a caller may keep a default there
  // across a miss.
  foundation::CopyAddressBlock(out, TreeElement(node) + offsetof(IdAddressElement, address));
  return true;
}

bool TranslateAddress(uint32_t table, uint32_t address, uint32_t out) {
  vdk::guest::Enter<"TranslateAddress">();
  const uint32_t tree = table + offsetof(AddressTranslationTable, map);
  const int64_t key = SocketAddressKeyValue(address);
  const uint32_t node = TreeFind(
      tree, [key](uint32_t element) { return SocketAddressKeyValue(element) < key; },
      [key](uint32_t element) { return key < SocketAddressKeyValue(element); });
  if (node == TreeEnd(tree)) return false;
  // This lookup writes to the map: a hit refreshes the entry's stamp. The stamp is no part of the
  // search key, so changing it in place leaves the tree's order intact.
  AddressTranslationElement& entry = At<AddressTranslationElement>(TreeElement(node));
  entry.last_used_stamp = static_cast<uint32_t>(At<AddressTranslationTable>(table).current_stamp);
  foundation::CopyAddressBlock(
      out, TreeElement(node) + offsetof(AddressTranslationElement, mapped_address));
  return true;
}

bool SortedIdTableErase(uint32_t table, uint16_t id) {
  vdk::guest::Enter<"SortedIdTableErase">();
  SortedIdTable& record = At<SortedIdTable>(table);
  const uint32_t last = record.last;
  const uint32_t found = SortedArrayLowerBound16(record.first, last, id);
  // The search gives the first entry whose id is not below `id`, or `last` when there is none.
  // With ids 3, 7, 9, asking for 5 lands on 7, and 5 < 7 means absent; asking for 10 lands on
  // `last`, which must not be read as an entry.
  if (found >= last || id < At<SortedIdEntry>(found).id) return false;
  // Moving upwards from the gap reads each entry before it is overwritten. Erasing 7 from 3, 7, 9,
  // 12 moves 9 and then 12 down, leaving 3, 9, 12 in order for later searches. When the erased
  // entry is the last one, the loop does not run.
  for (uint32_t entry = found + sizeof(SortedIdEntry); entry < last;
       entry += sizeof(SortedIdEntry)) {
    SortedIdEntry& to = At<SortedIdEntry>(entry - sizeof(SortedIdEntry));
    const SortedIdEntry& from = At<SortedIdEntry>(entry);
    to.id = static_cast<uint16_t>(from.id);
    to.value = static_cast<uint32_t>(from.value);
  }
  // The old last entry's bytes stay behind the new end. An entry address kept from before the
  // erase may now name the following id or lie at the end.
  record.last = last - static_cast<uint32_t>(sizeof(SortedIdEntry));
  return true;
}

bool ByteArrayEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ByteArrayEquals">();
  const auto& first = At<core_runtime::ByteArrayRecord>(a);
  const auto& second = At<core_runtime::ByteArrayRecord>(b);
  const uint32_t size = core_runtime::ByteArrayLength(first);
  // With equal lengths established, one `size` bounds the reads of both arrays. For two empty
  // arrays the loop does not run, so neither data pointer is followed and the result is true.
  if (size != core_runtime::ByteArrayLength(second)) return false;
  for (uint32_t i = 0; i < size; ++i) {
    if (At<vdk::be_u8>(first.first + i) != At<vdk::be_u8>(second.first + i)) return false;
  }
  return true;
}

}  // namespace tavo::online::strings
