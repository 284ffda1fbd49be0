// Small text routines shared by the panel's settings-model reader, its result-file reader and its
// save: splitting at one separator, record fields, lenient decimal numbers and UTF-8 repair.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo_pcset {

// Calls `visit` with each piece of `text` between occurrences of `separator`, in order, without
// copying: empty pieces remain, a text without the separator is one piece, and an empty text gives
// one empty piece. Stops early, returning false, when `visit` returns false.
template <typename Visit>
bool ForEachPiece(std::string_view text, char separator, Visit visit) {
  for (;;) {
    const size_t at = text.find(separator);
    if (!visit(text.substr(0, at))) return false;
    if (at == std::string_view::npos) return true;
    text.remove_prefix(at + 1);
  }
}

// The pieces of ForEachPiece as texts, at most the first `max_pieces` of them (the rest of the
// text is not looked at).
std::vector<std::string> SplitString(std::string_view text, char separator,
                                     size_t max_pieces = SIZE_MAX);

// Field `n` of a split record line (0 is the tag), or the empty text when the line is shorter.
const std::string& FieldAt(const std::vector<std::string>& fields, size_t n);

// A decimal number read as C's atoi reads it: leading white space skipped, an optional sign, the
// digits up to the first other character; no digits give 0. Values beyond the 32-bit range
// saturate.
int32_t ParseLeadingInt32(std::string_view text);

// `text` with every ill-formed UTF-8 sequence replaced by U+FFFD, as a Unicode decoder without
// error reporting would read it; well-formed text is returned unchanged.
std::string ToValidUtf8(std::string_view text);

}  // namespace tavo_pcset
