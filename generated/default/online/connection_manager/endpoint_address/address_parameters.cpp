// The endpoint address's parameter maps, its named parameters and the byte-block parameters.
#include "online/connection_manager/endpoint_address/address_parameters.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/connection_manager/endpoint_address/address_grammar.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/connection_manager/endpoint_address/endpoint_address_internal.h"
#include "online/foundation/results/framework_result.h"
#include "online/foundation/text/hex_base64.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/containers/ordered_tree_search.h"

namespace tavo::online::connection_manager {
namespace {

using vdk::guest::At;
namespace maps = address_maps;

// The characters of the FrameworkString word at `string` as host text.
std::string KeyText(uint32_t string) {
  // The argument points at a string word that in turn holds the address of the characters, so two
  // steps lead to the text. A zero argument skips the first read and passes 0 on as the text
  // address.
  return maps::GuestText(string != 0 ? static_cast<uint32_t>(At<vdk::be_u32>(string)) : 0u);
}

void SetNumber(uint32_t address, std::string_view key, uint32_t value) {
  EnsureAddressParsed(address);
  // A text entry left under this key would still be counted by CountAddressParameters and rendered
  // next to the new number.
  maps::Erase(maps::MainMap(address), key, true);
  maps::StoreNumber(maps::ValueMap(address), key, value);
  maps::MarkTextStale(address);
}

uint32_t GetNumber(uint32_t address, std::string_view key, uint32_t fallback) {
  EnsureAddressParsed(address);
  // The number wins over a text of the same key, so a text stored later through
  // SetAddressTextParameter does not change what this read answers until the number is removed.
  if (const uint32_t node = maps::Find(maps::ValueMap(address), key); node != 0)
    return maps::NodeValue(node);
  const uint32_t node = maps::Find(maps::MainMap(address), key);
  if (node == 0) return fallback;
  // The conversion is signed and saturating before it becomes unsigned: "12ab" gives 12, "abc"
  // gives 0, "-1" gives 0xFFFFFFFF and "3000000000" gives 2147483647.
  const uint32_t value =
      static_cast<uint32_t>(GuestStringToLong(maps::GuestText(maps::NodeValue(node))));
  // This read changes the address: SetNumber erases the text entry just converted, so `node` must
  // not be used after this call. A fallback answer returns earlier and is not stored.
  SetNumber(address, key, value);
  return value;
}

bool RemoveMain(uint32_t address, std::string_view key) {
  EnsureAddressParsed(address);
  // The second erase runs when the first finds nothing. With a key in both maps, one call takes
  // the text and leaves the number, which GetNumber still answers; a second call takes the number.
  const bool removed = maps::Erase(maps::MainMap(address), key, true) ||
                       maps::Erase(maps::ValueMap(address), key, false);
  // A miss changes no map, so the rendered text stays current.
  if (removed) maps::MarkTextStale(address);
  return removed;
}

// Whether the text is exactly the form a block of `size` bytes is stored in: 2 x size upper-case
// hexadecimal digits. The host copy of the digits (a key's, perhaps) is wiped.
bool IsBlockText(uint32_t text, uint32_t size) {
  // Reading one character past the expected length lets an overlong text show up as a size
  // mismatch without copying all of it: for 16 bytes up to 33 characters are read and 32 are
  // accepted.
  std::string digits = maps::GuestText(text, 2 * size + 1);
  const bool sound = digits.size() == 2 * size &&
                     std::all_of(digits.begin(), digits.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
                     });
  // The verdict is computed before this wipe because it reads the digits. explicit_bzero is used
  // since a compiler may drop a plain memset on a string that is about to be destroyed.
  explicit_bzero(digits.data(), digits.size());
  return sound;
}

// `exact`: the named blocks, whose size is fixed, decode only from their own form (a shorter
// text would leave part of the output as it was, a character that is no digit decode to noise).
bool GetHex(uint32_t address, std::string_view key, uint32_t bytes, uint32_t size, bool exact) {
  EnsureAddressParsed(address);
  const uint32_t node = maps::Find(maps::MainMap(address), key);
  if (node == 0) return false;
  const uint32_t text = maps::NodeValue(node);
  // The form check comes before the decoder runs, so a rejected block leaves the output bytes
  // untouched.
  if (text == 0 || (exact && !IsBlockText(text, size))) return false;
  return foundation::HexToBytes(text, bytes, size) != 0;
}

// The bytes' hexadecimal text stored under the key; the text's stack copy is wiped.
bool SetHex(uint32_t address, std::string_view key, uint32_t bytes, uint32_t count) {
  EnsureAddressParsed(address);
  // 127 bytes make 254 digits plus a terminator, which fit the 256-byte buffer below; 128 would
  // need 257. The source range is checked before it is read.
  if (count > kLongestHexParameter || !vdk::guest::HoldsBytes(bytes, count)) return false;
  vdk::guest::StackLocal<std::array<vdk::be_u8, 2 * kLongestHexParameter + 2>> text;
  if (foundation::BytesToHex(bytes, count, text.address(), sizeof(*text)) == 0) return false;
  // The map takes its own copy of the characters, so this must come before the buffer is wiped. A
  // number under the same key stays in the value map.
  maps::StoreTextChars(maps::MainMap(address), key, text.address());
  std::memset(vdk::guest::HostOf(text.address()), 0, sizeof(*text));
  maps::MarkTextStale(address);
  return true;
}

}  // namespace

void SetAddressParameter(uint32_t result, uint32_t address, uint32_t key, uint32_t value) {
  vdk::guest::Enter<"SetAddressParameter">();
  SetNumber(address, KeyText(key), value);
  foundation::StoreResult(result, foundation::kResultSuccess);
}

uint32_t GetAddressParameter(uint32_t address, uint32_t key, uint32_t fallback) {
  vdk::guest::Enter<"GetAddressParameter">();
  return GetNumber(address, KeyText(key), fallback);
}

bool RemoveAddressParameter(uint32_t address, uint32_t key, uint32_t part) {
  vdk::guest::Enter<"RemoveAddressParameter">();
  if (part == 0) return RemoveMain(address, KeyText(key));
  EnsureAddressParsed(address);
  // The extra part keeps text entries alone, so one erase covers it, with no value map to try.
  const bool removed = maps::Erase(maps::ExtraMap(address), KeyText(key), true);
  if (removed) maps::MarkTextStale(address);
  return removed;
}

uint32_t CountAddressParameters(uint32_t address, uint32_t part) {
  vdk::guest::Enter<"CountAddressParameters">();
  EnsureAddressParsed(address);
  // The parser keeps items applied before a malformed one, so a map's size says nothing reliable
  // about an invalid address.
  if (maps::Record(address).text.valid == 0) return 0;
  if (part != 0) return maps::Count(maps::ExtraMap(address));
  // A key present in both maps counts twice.
  return maps::Count(maps::ValueMap(address)) + maps::Count(maps::MainMap(address));
}

bool SetAddressTextParameter(uint32_t address, uint32_t key, uint32_t value, uint32_t part) {
  vdk::guest::Enter<"SetAddressTextParameter">();
  EnsureAddressParsed(address);
  // `value` is read without a zero check, unlike the key, so it must be the address of a string
  // word.
  maps::StoreTextChars(maps::TextMap(address, part), KeyText(key), At<vdk::be_u32>(value));
  maps::MarkTextStale(address);
  return true;
}

bool GetAddressTextParameter(uint32_t address, uint32_t key, uint32_t out, uint32_t part) {
  vdk::guest::Enter<"GetAddressTextParameter">();
  EnsureAddressParsed(address);
  // Numbers are not searched: once GetAddressParameter has read "stream=5" and moved it to the
  // value map, this lookup answers false for "stream".
  const uint32_t node = maps::Find(maps::TextMap(address, part), KeyText(key));
  if (node == 0) return false;
  strings::StringAssignCStr(out, maps::NodeValue(node));
  return true;
}

void FindAddressTextParameter(uint32_t address, uint32_t key, uint32_t out) {
  vdk::guest::Enter<"FindAddressTextParameter">();
  EnsureAddressParsed(address);
  const uint32_t map = maps::MainMap(address);
  const uint32_t node = maps::Find(map, KeyText(key));
  // The caller gets the node itself, not a copy, and must compare it with the map's end rather
  // than 0. Erasing the key, which a numeric read of it also does, ends the node's use.
  At<vdk::be_u32>(out) = node != 0 ? node : strings::TreeEnd(map);
}

bool GetAddressHexParameter(uint32_t address, uint32_t key, uint32_t bytes, uint32_t size) {
  vdk::guest::Enter<"GetAddressHexParameter">();
  return GetHex(address, KeyText(key), bytes, size, false);
}

void SetAddressHexParameter(uint32_t result, uint32_t address, uint32_t key, uint32_t bytes,
                            uint32_t count) {
  vdk::guest::Enter<"SetAddressHexParameter">();
  const bool stored = SetHex(address, KeyText(key), bytes, count);
  // An oversized count, an unreadable source and a failed conversion all give this same failure
  // code.
  foundation::StoreResult(result, stored ? foundation::kResultSuccess : foundation::kResultNullDestination);
}

void SetNamedAddressParameter(uint32_t address, std::string_view key, uint32_t value) {
  vdk::guest::Enter<"SetNamedAddressParameter">();
  SetNumber(address, key, value);
}

uint32_t GetNamedAddressParameter(uint32_t address, std::string_view key) {
  vdk::guest::Enter<"GetNamedAddressParameter">();
  // With a fallback of 0, an absent key and a stored 0 read alike.
  return GetNumber(address, key, 0);
}

void SetOrRemoveAddressParameter(uint32_t address, uint32_t value) {
  vdk::guest::Enter<"SetOrRemoveAddressParameter">();
  if (value == 0) {
    // Reads answer 0 once the key is gone, and the removed entry is neither counted nor rendered.
    RemoveMain(address, kPeerIdParameter);
  } else {
    SetNumber(address, kPeerIdParameter, value);
  }
}

bool SetNamedAddressBlock(uint32_t address, std::string_view key, uint32_t bytes, uint32_t count) {
  vdk::guest::Enter<"SetNamedAddressBlock">();
  return SetHex(address, key, bytes, count);
}

bool DecodeNamedAddressBlock(uint32_t address, std::string_view key, uint32_t out,
                             uint32_t size) {
  vdk::guest::Enter<"DecodeNamedAddressBlock">();
  return GetHex(address, key, out, size, true);
}

void SetAddressSecureKeys(uint32_t address, uint32_t secure_address, uint32_t key_id,
                          uint32_t key) {
  vdk::guest::Enter<"SetAddressSecureKeys">();
  // The three blocks are stored independently, as 72, 16 and 32 digits; each store replaces the
  // text held under its own key.
  SetHex(address, kSecureAddressParameter, secure_address, kSecureAddressSize);
  SetHex(address, kKeyIdParameter, key_id, kKeyIdSize);
  SetHex(address, kKeyParameter, key, kKeySize);
}

void SetAddressNetworkRecord(uint32_t result, uint32_t address, uint32_t record) {
  vdk::guest::Enter<"SetAddressNetworkRecord">();
  (void)SetHex(address, kSecureAddressParameter, record, kSecureAddressSize);
  foundation::StoreResult(result, foundation::kResultSuccess);
}

}  // namespace tavo::online::connection_manager
