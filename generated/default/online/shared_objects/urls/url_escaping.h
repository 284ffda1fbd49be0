// Percent-escaping of texts for URLs and its decoding. Both read their source FrameworkString
// within its own characters (up to its terminator, at most kUrlTextMax bytes) and construct a new
// string (category 9) in `out`, whose old word is not read.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// `out` = the source with every byte but the ASCII letters and digits written as "%XX" (two
// upper-case hexadecimal digits). An empty or null source gives the empty text.
void UrlEscape(uint32_t out, uint32_t source);
// `out` = the text with every "%" followed by at least two characters replaced by the byte the
// two make (a character that is not a hexadecimal digit counts 0); any other character, and a
// "%" with fewer than two after it, stays. '+' stays '+'. The decoded text ends at its first
// zero byte. Returns `out`.
uint32_t PercentDecode(uint32_t out, uint32_t text);

// The longest source either reads: longer texts are taken up to this many bytes.
inline constexpr uint32_t kUrlTextMax = 65535;

}  // namespace tavo::online::shared_objects
