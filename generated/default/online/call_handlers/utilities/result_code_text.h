// The readable line of a 32-bit result code, for logs and diagnostics: the caller's prefix, the
// name of the code's facility (bits 16 to 23), the name of the code within it (bits 0 to 15) and
// the whole code in hexadecimal. Fourteen facilities have names (1, 3, 4, 5, 9, 11, 13, 15, 16,
// 17, 18, 20, 21, 25); a code whose facility has none, or whose number its facility does not
// name, prints the prefix and the number only:
//   <prefix> [<facility>: <code name>] 0x00010001
//   <prefix> 0x80010002
// Bits 24 to 31 take no part in the lookup. Several facilities name a number with the same text
// (the table in result_code_text.cpp). This is the code-name text form; the record's text form
// (code, location and line) is shared_objects::TextBuilderAppendResult.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavo::online::call_handlers {

// Around the names (separators A, B and C) and in their place (D).
inline constexpr std::string_view kResultNamesOpen = " [";
inline constexpr std::string_view kResultNamesBetween = ": ";
inline constexpr std::string_view kResultNamesClose = "] ";
inline constexpr std::string_view kResultNoNames = " ";

// Constructs the FrameworkString at `text` holding the line for `code`, with the characters of
// the FrameworkString at `prefix` (none for a null string). Returns `text`. Also FormatResultText (its code-name form).
uint32_t FormatResultCodeText(uint32_t text, uint32_t prefix, uint32_t code);

// The names as host texts, empty for none (what the line shows between the separators).
std::string_view ResultFacilityName(uint32_t code);
std::string_view ResultCodeName(uint32_t code);

}  // namespace tavo::online::call_handlers
