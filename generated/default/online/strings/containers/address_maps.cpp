// The address-keyed maps' lookups, mapping entries and the remapping test.
#include "online/strings/containers/address_maps.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/foundation/sockets/address.h"
#include "online/foundation/sockets/sockets_records.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/containers/strings_address_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Family, port, IPv4 address: the fields the orders and the remapping test read.
struct AddressHead {
  // Port sits at byte 2 and the IPv4 address at byte 4 of the address block, big-endian; the size
  // check below keeps this overlay at 8 bytes.
  vdk::be_u16 family;
  vdk::be_u16 port;
  vdk::be_u32 ipv4;
};
VDK_RECORD_SIZE(AddressHead, 8);

// Finds the element whose address has `key` (and, with kinds, the kind).
uint32_t FindByAddress(uint32_t map, int64_t key) {
  // TreeFind gets both directions of the same order, element before key and key before element;
  // the match is the element for which neither holds. A miss comes back as TreeEnd(map), not 0.
  return TreeFind(
      map, [key](uint32_t element) { return foundation::AddressBlockKey(element) < key; },
      [key](uint32_t element) { return key < foundation::AddressBlockKey(element); });
}

// The kind decides only between equal addresses: key 5 with kind 9 comes before key 6 with kind 0.
// For an identical pair both directions are false, which is what marks a match in the search.
bool KindKeyLess(int64_t a, uint8_t a_kind, int64_t b, uint8_t b_kind) {
  if (a != b) return a < b;
  return a_kind < b_kind;
}

uint32_t FindByAddressAndKind(uint32_t map, int64_t key, uint8_t kind) {
  auto element_key = [](uint32_t element) { return foundation::AddressBlockKey(element); };
  // An element begins with its address block, so the same guest address serves for the address key
  // and, read as an AddressKindEntry, for the kind behind it.
  auto element_kind = [](uint32_t element) -> uint8_t {
    return At<AddressKindEntry>(element).kind;
  };
  return TreeFind(
      map,
      [&](uint32_t element) {
        return KindKeyLess(element_key(element), element_kind(element), key, kind);
      },
      [&](uint32_t element) {
        return KindKeyLess(key, kind, element_key(element), element_kind(element));
      });
}

void CopyMappingParts(uint32_t entry, uint32_t key_address, uint32_t mapped_address,
                      uint32_t stamp) {
  foundation::CopyAddressBlock(entry + offsetof(AddressMappingEntry, key), key_address);
  foundation::CopyAddressBlock(entry + offsetof(AddressMappingEntry, mapped_address),
                               mapped_address);
  At<AddressMappingEntry>(entry).last_used_stamp = stamp;
}

}  // namespace

uint32_t AddressKindMapFind(uint32_t map, uint32_t key) {
  vdk::guest::Enter<"AddressKindMapFind">();
  // `key` must be a full entry, since the kind byte behind the address block is read as well.
  // AddressKindMapGet takes the kind separately, so its `address` needs no such byte.
  return FindByAddressAndKind(map, foundation::AddressBlockKey(key),
                              At<AddressKindEntry>(key).kind);
}

uint32_t AddressKindMapGet(uint32_t map, uint32_t address, uint8_t kind) {
  vdk::guest::Enter<"AddressKindMapGet">();
  // The key's first 32 bytes are the address's; only its IPv4 address and port are compared.
  const uint32_t node = FindByAddressAndKind(map, foundation::AddressBlockKey(address), kind);
  // The end position holds no element, so it is tested before TreeElement is read. A stored value
  // of 0 looks the same to the caller as an absent key.
  if (node == TreeEnd(map)) return 0;
  return At<AddressKindEntry>(TreeElement(node)).value;
}

uint32_t AddressShortMapGet(uint32_t owner, uint32_t address, uint32_t out) {
  vdk::guest::Enter<"AddressShortMapGet">();
  const uint32_t map = owner + kAddressShortMapOffset;
  const uint32_t node = FindByAddress(map, foundation::AddressBlockKey(address));
  if (node == TreeEnd(map)) return 0;
  // The id goes through `out` and the return value only reports the hit, so a stored id of 0 can
  // still be told from a miss.
  At<vdk::be_u16>(out) = static_cast<uint16_t>(At<AddressShortEntry>(TreeElement(node)).short_id);
  return 1;
}

uint32_t AddressMappingEntryInit(uint32_t entry, uint32_t key_address, uint32_t value) {
  vdk::guest::Enter<"AddressMappingEntryInit">();
  CopyMappingParts(entry, key_address, value + offsetof(AddressMappingValue, mapped_address),
                   At<AddressMappingValue>(value).stamp);
  return entry;
}

void AddressMappingEntryCopy(uint32_t place, uint32_t entry) {
  vdk::guest::Enter<"AddressMappingEntryCopy">();
  if (place == 0) return;
  CopyMappingParts(place, entry + offsetof(AddressMappingEntry, key),
                   entry + offsetof(AddressMappingEntry, mapped_address),
                   At<AddressMappingEntry>(entry).last_used_stamp);
}

bool IsAddressRemapped(uint32_t owner, uint32_t address) {
  vdk::guest::Enter<"IsAddressRemapped">();
  if (At<AddressMappingOwner>(owner).mapping_on == 0) return false;
  vdk::guest::StackLocal<foundation::SocketAddressBlock> mapped;
  // Only the family of the local block is set here; its address and port are read only after
  // TranslateAddress has returned true and filled them.
  At<AddressHead>(mapped.address()).family = foundation::kAddressFamilyInet;
  // An address without a mapping counts as not remapped. A hit stamps the entry even when the
  // comparison below then gives false.
  if (!TranslateAddress(owner + offsetof(AddressMappingOwner, table), address, mapped.address()))
    return false;
  const AddressHead& to = At<AddressHead>(mapped.address());
  const AddressHead& from = At<AddressHead>(address);
  if (to.ipv4 != from.ipv4) return true;
  return to.port != from.port;
}

}  // namespace tavo::online::strings
