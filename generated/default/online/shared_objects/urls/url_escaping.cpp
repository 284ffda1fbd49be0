// Percent-escaping and percent-decoding of texts.
#include "online/shared_objects/urls/url_escaping.h"

#include <string>

#include <vdk/guest/guest.h>

#include "online/collections/secret_strings.h"
#include "online/shared_objects/url_texts_internal.h"

namespace tavo::online::shared_objects {
namespace {

// Turns text into its percent-escaped form and back, working on host copies. Each direction reads
// the guest string whole, builds the result byte by byte, stores it as a new guest string and then
// wipes both host copies. The character tests take unsigned bytes and compare ASCII ranges, so no
// locale affects them.
bool IsAsciiAlphanumeric(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

uint32_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// Constructs the string at `out` holding the text (its old word is not read: `out` is raw).
void StoreText(uint32_t out, const std::string& text) {
  collections::StringFromHostText(out, text);
}

}  // namespace

void UrlEscape(uint32_t out, uint32_t source) {
  vdk::guest::Enter<"UrlEscape">();
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = detail::ReadStringText(source, kUrlTextMax);
  std::string escaped;
  escaped.reserve(text.size());
  for (const char ch : text) {
    // The unsigned form matters for bytes from 0x80 up: 0xE9 gives the digit indexes 14 and 9 and
    // so "%E9", where a negative char would index outside `kDigits`. Punctuation is escaped too:
    // '-' is 0x2D and becomes "%2D".
    const auto c = static_cast<uint8_t>(ch);
    if (IsAsciiAlphanumeric(c)) {
      escaped.push_back(ch);
    } else {
      escaped.push_back('%');
      escaped.push_back(kDigits[c >> 4]);
      escaped.push_back(kDigits[c & 0xF]);
    }
  }
  StoreText(out, escaped);
  // The source may be a login text.
  detail::WipeText(text);
  detail::WipeText(escaped);
}

uint32_t PercentDecode(uint32_t out, uint32_t text) {
  vdk::guest::Enter<"PercentDecode">();
  std::string source = detail::ReadStringText(text, kUrlTextMax);
  std::string decoded;
  const size_t length = source.size();
  for (size_t i = 0; i < length;) {
    const auto c = static_cast<uint8_t>(source[i]);
    // `i` is below `length`, so the subtraction cannot wrap. "%41" has 3 bytes left at its '%' and
    // is decoded; "%4" has 2 and is copied as it stands.
    if (c == '%' && length - i > 2) {
      const uint32_t high = HexDigitValue(static_cast<uint8_t>(source[i + 1]));
      const uint32_t low = HexDigitValue(static_cast<uint8_t>(source[i + 2]));
      // "%2F" gives 2 * 16 + 15 = 47, a '/'; "%4G" gives 4 * 16 + 0 = 64, an '@'.
      const auto byte = static_cast<char>(high * 16 + low);
      if (byte == 0) break;  // the decoded text ends at its first zero byte
      decoded.push_back(byte);
      // Steps over the whole triple, so a decoded byte is not examined again: "%2541" becomes
      // "%41", not "A".
      i += 3;
    } else {
      decoded.push_back(static_cast<char>(c));
      i += 1;
    }
  }
  StoreText(out, decoded);
  detail::WipeText(source);
  detail::WipeText(decoded);
  return out;
}

}  // namespace tavo::online::shared_objects
