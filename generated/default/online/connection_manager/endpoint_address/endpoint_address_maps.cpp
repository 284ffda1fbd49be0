// The endpoint address's three ordered maps by host key.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>

#include "online/collections/container_trees.h"
#include "online/collections/secret_strings.h"
#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/endpoint_address_internal.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connection_manager::address_maps {
namespace {

using shared_objects::AddressParameterElement;
using vdk::guest::At;

// Readability is checked in steps of this size: one byte found in guest memory vouches for the
// rest of its page.
constexpr uint32_t kPage = 4096;

// The guest text against the host key in unsigned byte order (a null text is empty): below 0,
// 0 or above 0. Reads at most the longest parsed text, within guest memory: each page the text
// enters is checked once, and a byte past readable memory reads as the terminator.
int Compare(uint32_t chars, std::string_view key) {
  // A null text gets limit 0, so no byte of it is read and it compares as an empty text.
  const uint32_t limit = chars == 0 ? 0 : kLongestParsedAddressText;
  uint32_t readable = 0;  // bytes from `chars` known to lie in guest memory
  for (uint32_t i = 0;; ++i) {
    // With `chars` at page offset 0xFF0 the first check makes 16 bytes readable, and the next
    // check comes at i = 16, on the following page. Once a check fails, `readable` stays behind
    // and the byte below reads as 0.
    if (i == readable && i < limit && vdk::guest::HoldsBytes(chars + i, 1))
      readable = std::min(limit, i + (kPage - (chars + i) % kPage));
    const uint8_t a = i < readable ? *vdk::guest::HostOf(chars + i) : uint8_t{0};
    // The key has ended, so the texts are equal only if the guest text ends here too: "ports"
    // against "port" meets 's' at i = 4 and gives 1, while "por" gives -1 through the byte
    // comparison below.
    if (i == key.size()) return a == 0 ? 0 : 1;
    const uint8_t b = static_cast<uint8_t>(key[i]);
    if (a != b) return a < b ? -1 : 1;
  }
}

uint32_t KeyOf(uint32_t element) {
  return At<AddressParameterElement>(element).key;
}

// `text_values` must match the map's kind: in the value map the word is a plain number, and
// freeing it as a string would release an arbitrary address. Freed words are zeroed so the element
// keeps no dangling pointer.
void ReleaseElement(uint32_t element, bool text_values) {
  AddressParameterElement& e = At<AddressParameterElement>(element);
  collections::WipeAndFreeStringBuffer(e.key);
  e.key = 0;
  if (text_values) {
    collections::WipeAndFreeStringBuffer(e.value);
    e.value = 0;
  }
}

// The element's words, which new strings are written into straight.
uint32_t KeyWord(uint32_t element) {
  return element + static_cast<uint32_t>(offsetof(AddressParameterElement, key));
}
uint32_t ValueWord(uint32_t element) {
  return element + static_cast<uint32_t>(offsetof(AddressParameterElement, value));
}

// The node of `key`, made with an empty value when absent (0 when the map refuses it).
uint32_t FindOrInsert(uint32_t map, std::string_view key) {
  const auto result = collections::ContainerTreeEmplaceUnique(
      map, sizeof(AddressParameterElement),
      [&](uint32_t element) { return Compare(KeyOf(element), key) > 0; },
      [&](uint32_t element) { return Compare(KeyOf(element), key) < 0; },
      [&](uint32_t element) {
        // Runs for a newly made element only. The value starts at 0 so that StoreText, which reads
        // the old value before replacing it, finds no string there.
        collections::StringFromHostText(KeyWord(element), key);
        At<AddressParameterElement>(element).value = 0;
      });
  return result.node;
}

}  // namespace

// Stops at the terminator, at `limit`, or at the first page outside guest memory, and the result
// does not tell which. ParseEndpointAddress therefore passes one more than the longest text, so an
// overlong text shows by its size.
std::string GuestText(uint32_t chars, uint32_t limit) {
  // Page by page: each page checked once, its part searched for the terminator at once.
  std::string text;
  uint32_t taken = 0;
  while (chars != 0 && taken < limit && vdk::guest::HoldsBytes(chars + taken, 1)) {
    const uint32_t at = chars + taken;
    // The span never crosses a page, so the one-byte check above covers all of it. After a first
    // partial page, `at` is page-aligned.
    const uint32_t span = std::min(kPage - at % kPage, limit - taken);
    const auto* bytes = reinterpret_cast<const char*>(vdk::guest::HostOf(at));
    const void* end = std::memchr(bytes, 0, span);
    const uint32_t length =
        end != nullptr ? static_cast<uint32_t>(static_cast<const char*>(end) - bytes) : span;
    text.append(bytes, length);
    if (end != nullptr) break;
    taken += span;
  }
  return text;
}

// The head is checked before the search because the search starts from it. The less-than test is
// passed first here, the reverse of the order in FindOrInsert.
uint32_t Find(uint32_t map, std::string_view key) {
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(map).head)) return 0;
  const uint32_t node = strings::TreeFind(
      map, [&](uint32_t element) { return Compare(KeyOf(element), key) < 0; },
      [&](uint32_t element) { return Compare(KeyOf(element), key) > 0; });
  return node == strings::TreeEnd(map) ? 0 : node;
}

uint32_t NodeValue(uint32_t node) {
  return At<AddressParameterElement>(strings::TreeElement(node)).value;
}

void StoreText(uint32_t map, std::string_view key, std::string_view value) {
  const uint32_t node = FindOrInsert(map, key);
  if (node == 0) return;
  const uint32_t element = strings::TreeElement(node);
  // The old pointer has to be read before the new string is written over the same word, or its
  // buffer could no longer be wiped and freed.
  const uint32_t old = At<AddressParameterElement>(element).value;
  collections::StringFromHostText(ValueWord(element), value);
  collections::WipeAndFreeStringBuffer(old);
}

void StoreTextChars(uint32_t map, std::string_view key, uint32_t chars) {
  // This compares pointers, not contents: equal text at another address is still copied in and
  // replaces the stored string.
  if (const uint32_t node = Find(map, key); node != 0 && NodeValue(node) == chars) return;
  std::string value = GuestText(chars);
  StoreText(map, key, value);
  std::fill(value.begin(), value.end(), '\0');
}

void StoreNumber(uint32_t map, std::string_view key, uint32_t value) {
  if (const uint32_t node = FindOrInsert(map, key); node != 0)
    At<AddressParameterElement>(strings::TreeElement(node)).value = value;
}

bool Erase(uint32_t map, std::string_view key, bool text_values) {
  const uint32_t node = Find(map, key);
  if (node == 0) return false;
  // The element lies inside the node, so its strings are released while the node still exists.
  ReleaseElement(strings::TreeElement(node), text_values);
  collections::ContainerTreeErase(map, node);
  return true;
}

void Clear(uint32_t map, bool text_values) {
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(map).head)) return;
  collections::ContainerTreeClear(
      map, [text_values](uint32_t element) { ReleaseElement(element, text_values); });
}

void Destroy(uint32_t map, bool text_values) {
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(map).head)) return;
  collections::ContainerTreeDestroy(
      map, [text_values](uint32_t element) { ReleaseElement(element, text_values); });
}

// Strings are copied through host memory, so the two maps never share a buffer and each can free
// its own. Self-assignment must return early, since Clear would empty the source before it is
// read. A source without a usable head leaves the destination empty.
void Assign(uint32_t map, uint32_t source, bool text_values) {
  if (map == source) return;
  Clear(map, text_values);
  if (!vdk::guest::Holds<strings::TreeNode>(At<strings::OrderedTree>(source).head)) return;
  strings::ForEachInTree(source, [&](uint32_t node) {
    const AddressParameterElement& element =
        At<AddressParameterElement>(strings::TreeElement(node));
    std::string key = GuestText(element.key);
    if (text_values) {
      std::string value = GuestText(element.value);
      StoreText(map, key, value);
      std::fill(value.begin(), value.end(), '\0');
    } else {
      StoreNumber(map, key, element.value);
    }
  });
}

uint32_t Count(uint32_t map) {
  return At<strings::OrderedTree>(map).size;
}

}  // namespace tavo::online::connection_manager::address_maps
