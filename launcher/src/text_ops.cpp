/*
 * Builds command lines and turns raw bytes and text into decoded, split, trimmed and numeric
 * values without calling Windows. JoinCommandLine sends its arguments through QuoteArgument; the
 * other public functions work alone and keep nothing between calls. The two white space tests
 * differ: trimming and blank checks use the narrower set, number reading the C library's.
 */
#include "text_ops.h"

#include <limits>

namespace tavo::launcher {
namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;

bool IsTrimmed(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// White space as the C library's isspace sees it in the "C" locale.
bool IsCSpace(wchar_t c) {
  return c == L' ' || (c >= L'\t' && c <= L'\r');
}

}  // namespace

std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  // Length of the backslash run not yet written; how many to write depends on the character that
  // ends it.
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') {
      // One backslash before an inner quote becomes three and then the quote: two for itself, one
      // to escape the quote.
      quoted.append(2 * backslashes + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(c);
    backslashes = 0;
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

std::wstring JoinCommandLine(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i != 0) line.push_back(L' ');
    line += QuoteArgument(arguments[i]);
  }
  return line;
}

std::wstring DecodeUtf8(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(static_cast<wchar_t>(lead));
      ++i;
      continue;
    }
    // The sequence's length, the lead's bits and the range of the second byte, which rules out
    // overlong forms, surrogates and values past U+10FFFF.
    size_t length = 0;
    uint32_t value = 0;
    uint8_t second_low = 0x80;
    uint8_t second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0Fu;
      if (lead == 0xE0) second_low = 0xA0;
      if (lead == 0xED) second_high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07u;
      if (lead == 0xF0) second_low = 0x90;
      if (lead == 0xF4) second_high = 0x8F;
    }
    // Starting at 1 makes the loop advance even on a bad lead. A byte that does not fit is left
    // for the next round: E2 82 41 gives one U+FFFD, then A.
    size_t used = 1;
    for (; used < length && i + used < bytes.size(); ++used) {
      const auto next = static_cast<uint8_t>(bytes[i + used]);
      const uint8_t low = used == 1 ? second_low : uint8_t{0x80};
      const uint8_t high = used == 1 ? second_high : uint8_t{0xBF};
      if (next < low || next > high) break;
      value = value << 6 | (next & 0x3Fu);
    }
    i += used;
    if (length == 0 || used < length) {
      text.push_back(kReplacementCharacter);
    } else if (value < 0x10000) {
      text.push_back(static_cast<wchar_t>(value));
    } else {
      // U+1F600 leaves 0xF600 after the subtraction: the top bits 0x3D give D83D, the low ten bits
      // 0x200 give DE00.
      text.push_back(static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10)));
      text.push_back(static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    }
  }
  return text;
}

std::vector<std::wstring> SplitText(const std::wstring& text, wchar_t separator) {
  std::vector<std::wstring> pieces;
  size_t start = 0;
  while (true) {
    const size_t found = text.find(separator, start);
    if (found == std::wstring::npos) {
      // After a final separator, start equals the text's length, which is still a valid position
      // and gives the empty last piece.
      pieces.emplace_back(text, start);
      return pieces;
    }
    pieces.emplace_back(text, start, found - start);
    start = found + 1;
  }
}

std::wstring TrimWhitespace(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin]))
    ++begin;
  while (end > begin && IsTrimmed(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

bool IsBlank(std::wstring_view text) {
  for (wchar_t c : text) {
    if (!IsTrimmed(c)) return false;
  }
  return true;
}

int32_t ParseLeadingInt32(std::wstring_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
    negative = text[i] == L'-';
    ++i;
  }
  // Accumulate the magnitude in 64 bits and stop growing it once it passes the 32-bit range.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    // The test comes before the multiplication, so the value stays below about 2^31 * 10 + 10 and
    // cannot overflow 64 bits; further digits are passed over.
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - L'0');
  }
  if (negative) {
    // kLimit is 2147483648, so -2147483648 comes out exactly through this branch, while the same
    // digits without the sign give 2147483647.
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::min()
                               : static_cast<int32_t>(-magnitude);
  }
  return magnitude >= kLimit ? std::numeric_limits<int32_t>::max()
                             : static_cast<int32_t>(magnitude);
}

}  // namespace tavo::launcher
