// Name equality, containment and the delete-by-pattern selector, all ignoring the case of A to Z.
#include "script/parser/tables/text_match.h"

#include <algorithm>
#include <cstring>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "script/parser/tables/host_texts.h"

namespace tavo::script::parser {
namespace {

uint8_t LowerAscii(uint8_t c) {
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

uint8_t ByteAt(uint32_t address) {
  return *vdk::guest::HostOf(address);
}

}  // namespace

// Compared on host memory as long as both texts stay in one host range, which is always but at
// the edges of the mapping; eight bytes at a time while they are equal, hold no zero and lie in
// pages the current bytes are on (so nothing past a text's end is read from another page).
bool NamesEqualIgnoringCase(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"NamesEqualIgnoringCase">();
  for (;;) {
    const uint64_t run = std::min(HostRunBytes(a), HostRunBytes(b));
    const uint8_t* ha = vdk::guest::HostOf(a);
    const uint8_t* hb = vdk::guest::HostOf(b);
    uint64_t i = 0;
    while (i < run) {
      if (run - i >= 8 && BytesToPageEnd(ha + i) >= 8 && BytesToPageEnd(hb + i) >= 8) {
        uint64_t wa, wb;
        std::memcpy(&wa, ha + i, 8);
        std::memcpy(&wb, hb + i, 8);
        const bool has_zero = ((wa - 0x0101010101010101ull) & ~wa & 0x8080808080808080ull) != 0;
        if (wa == wb && !has_zero) {
          i += 8;
          continue;
        }
      }
      const uint8_t ca = kAsciiLower.bytes[ha[i]];
      if (ca != kAsciiLower.bytes[hb[i]]) return false;
      if (ca == 0) return true;
      ++i;
    }
    a += static_cast<uint32_t>(run);
    b += static_cast<uint32_t>(run);
  }
}

// Compares in place rather than through 256-byte lowered copies: the same answer, for texts of
// any length.
uint32_t ContainsTextIgnoringCase(uint32_t text, uint32_t pattern) {
  vdk::guest::Enter<"ContainsTextIgnoringCase">();
  for (uint32_t start = text;; ++start) {
    for (uint32_t k = 0;; ++k) {
      const uint8_t p = ByteAt(pattern + k);
      if (p == 0) return start;
      const uint8_t t = ByteAt(start + k);
      if (t == 0) return 0;  // the rest of the text is shorter than the pattern
      if (LowerAscii(t) != LowerAscii(p)) break;
    }
  }
}

bool NameMatchSelects(uint32_t name, uint32_t pattern, uint8_t mode) {
  vdk::guest::Enter<"NameMatchSelects">();
  switch (mode) {
    case kMatchEqual:
      return NamesEqualIgnoringCase(name, pattern);
    case kMatchContains:
      return ContainsTextIgnoringCase(name, pattern) != 0;
    case kMatchNotContains:
      return ContainsTextIgnoringCase(name, pattern) == 0;
    default:
      return false;
  }
}

}  // namespace tavo::script::parser
