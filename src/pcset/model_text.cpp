/*
 * Turns loosely formed text into usable values without reporting errors: a missing field reads as
 * empty, a number comes out within 32 bits whatever the digits, and bad UTF-8 becomes replacement
 * characters. The routines do not depend on each other and keep no changing state.
 */
#include "pcset/model_text.h"

#include <limits>

namespace tavo_pcset {
namespace {

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
  return c >= low && c <= high;
}

constexpr char kReplacementCharacter[] = "\xEF\xBF\xBD";

}  // namespace

std::vector<std::string> SplitString(std::string_view text, char separator, size_t max_pieces) {
  std::vector<std::string> pieces;
  // The visitor stores a piece before it compares the count, so a limit of 0 has to be caught
  // here.
  if (max_pieces == 0) return pieces;
  ForEachPiece(text, separator, [&](std::string_view piece) {
    pieces.emplace_back(piece);
    return pieces.size() < max_pieces;
  });
  return pieces;
}

const std::string& FieldAt(const std::vector<std::string>& fields, size_t n) {
  // Static, so that the reference handed out for a short line stays valid after the return.
  static const std::string kEmpty;
  return n < fields.size() ? fields[n] : kEmpty;
}

int32_t ParseLeadingInt32(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i]))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulated as a magnitude up to just past the 32-bit range, then saturated.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  // The magnitude may reach 2147483648 because the negative side does: "-2147483648" passes
  // unchanged, while the same digits without the sign become 2147483647.
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::string ToValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out += text[i++];
      continue;
    }
    // Length of the sequence and the range its second byte must lie in (Unicode table 3-7).
    size_t length = 0;
    // E0 and F0 raise the lower bound to refuse overlong forms; ED lowers the upper one to refuse
    // surrogates, F4 to refuse code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (InRange(lead, 0xC2, 0xDF)) {
      length = 2;
    } else if (lead == 0xE0) {
      length = 3, low = 0xA0;
    } else if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) {
      length = 3;
    } else if (lead == 0xED) {
      length = 3, high = 0x9F;
    } else if (lead == 0xF0) {
      length = 4, low = 0x90;
    } else if (InRange(lead, 0xF1, 0xF3)) {
      length = 4;
    } else if (lead == 0xF4) {
      length = 4, high = 0x8F;
    }
    if (length == 0) {
      out += kReplacementCharacter;
      ++i;
      continue;
    }
    // A well-formed prefix that breaks off is replaced as one unit (the maximal subpart).
    size_t good = 1;
    // E2 82 41 stops with good at 2: one replacement stands for E2 82, and 41 is read afresh as a
    // lead byte. Only the second byte has a special range, so the bounds widen after it.
    while (good < length && i + good < text.size() &&
           InRange(static_cast<unsigned char>(text[i + good]), low, high)) {
      ++good;
      low = 0x80, high = 0xBF;
    }
    if (good == length) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacementCharacter;
      i += good;
    }
  }
  return out;
}

}  // namespace tavo_pcset
