// Name equality, containment and the delete-by-pattern selector, all ignoring the case of A to Z.
#include "script/parser/tables/text_match.h"

#include <algorithm>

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
// the edges of the mapping.
bool NamesEqualIgnoringCase(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"NamesEqualIgnoringCase">();
  for (;;) {
    const uint64_t run = std::min(HostRunBytes(a), HostRunBytes(b));
    const uint8_t* ha = vdk::guest::HostOf(a);
    const uint8_t* hb = vdk::guest::HostOf(b);
    for (uint64_t i = 0; i < run; ++i) {
      const uint8_t ca = LowerAscii(ha[i]);
      if (ca != LowerAscii(hb[i])) return false;
      if (ca == 0) return true;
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
