// The endpoint address's text grammar on host text: the items of the main part and of the extra
// part after the fragment mark, and the conversions of item values. The parser of the address
// record (endpoint_address.h) runs it on a host copy of the record's text, so the stored text is
// never written; it applies each item through a callback. Pure functions, no guest memory.
//
//   <scheme><separator><key>=<value>;<key>=<value>;...#<key>=<value>;...
//
// The scheme names and the separator are core_runtime/sockets/address_scheme.h's, the host and
// port keys shared_objects/network/address_texts.h's (the texts the address's text form is built with).
#pragma once

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::online::connection_manager {

inline constexpr char kAddressItemMark = ';';
inline constexpr char kAddressValueMark = '=';
inline constexpr char kAddressFragmentMark = '#';
// The longest address text a parse reads (a message's counted string holds at most 65,534
// characters); a longer text is invalid.
inline constexpr uint32_t kLongestParsedAddressText = 65535;

// The C library's base-10 string-to-long of the console (32-bit long): leading white space and a
// sign taken, digits up to the first other character, no digits 0, past the range the nearest
// end of the 32-bit range.
inline int32_t GuestStringToLong(std::string_view text) {
  const std::string copy(text);
  errno = 0;
  const long long value = std::strtoll(copy.c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// A port item's value as a port: only values 0 to 65,535 are ports (a value past 16 bits makes
// the address invalid instead of keeping its low 16 bits).
inline std::optional<uint16_t> PortItemValue(std::string_view text) {
  const int32_t value = GuestStringToLong(text);
  if (value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// One part's item list: items separated by ';', each key '=' value with a key and a value that
// are not empty and no second '=' in the value. An empty list and one ';' after the last item are
// accepted; an empty item (a ';' first or two in a row) and a malformed item fail the list.
// `apply(key, value)` runs for each item left to right until it answers false, which fails the
// list; the items applied before a failure stay applied. Aliases: ParseAddressItems,
// ParseAddressParameterList (with ParseAddressItem the step of one item).
template <typename Apply>
bool ParseAddressItemList(std::string_view part, Apply&& apply) {
  size_t position = 0;
  for (;;) {
    const size_t mark = part.find(kAddressItemMark, position);
    if (mark == position) return false;
    const bool last = mark == std::string_view::npos;
    const std::string_view item = part.substr(position, last ? std::string_view::npos
                                                             : mark - position);
    if (last && item.empty()) return true;
    const size_t equals = item.find(kAddressValueMark);
    if (equals == std::string_view::npos || equals == 0 || equals + 1 >= item.size() ||
        item.find(kAddressValueMark, equals + 1) != std::string_view::npos)
      return false;
    if (!apply(item.substr(0, equals), item.substr(equals + 1))) return false;
    if (last) return true;
    position = mark + 1;
  }
}

// The text after the scheme separator: the main part up to the first '#', the extra part after
// it. A second '#' makes the text invalid before any item is applied; a main part that fails
// stops before the extra part. True when every item of both parts was applied.
template <typename ApplyMain, typename ApplyExtra>
bool ParseAddressRest(std::string_view rest, ApplyMain&& apply_main, ApplyExtra&& apply_extra) {
  const size_t mark = rest.find(kAddressFragmentMark);
  if (mark == std::string_view::npos) return ParseAddressItemList(rest, apply_main);
  if (rest.find(kAddressFragmentMark, mark + 1) != std::string_view::npos) return false;
  if (!ParseAddressItemList(rest.substr(0, mark), apply_main)) return false;
  return ParseAddressItemList(rest.substr(mark + 1), apply_extra);
}

}  // namespace tavo::online::connection_manager
