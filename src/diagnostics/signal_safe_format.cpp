/*
 * Formatting is one pass over the format string: plain characters go straight to an Output, and
 * each known conversion but %% is parsed into flags, width and length modifier, then padded by
 * Emit. Output counts characters even when it has no room to store them, which is how the result
 * can be the length of the whole text. Numbers are built in a stack array, and the caller's buffer
 * is the only other memory written.
 */
#include "diagnostics/signal_safe_format.h"

#include <cstdint>

#include <sys/types.h>

namespace tavo::diagnostics {

namespace {

class Output {
 public:
  // A size of 0 drops the buffer, so Put only counts and Finish writes no terminator; capacity_ -
  // 1 is then never computed.
  Output(char* buffer, size_t size) : buffer_(size > 0 ? buffer : nullptr), capacity_(size) {}

  void Put(char c) {
    // One byte stays free for the terminator: with capacity 4, "abcdef" stores "abc", Finish puts
    // the zero at index 3 and returns 6.
    if (buffer_ != nullptr && length_ + 1 < capacity_) buffer_[length_] = c;
    ++length_;
  }
  void Repeat(char c, size_t count) {
    for (size_t i = 0; i < count; ++i)
      Put(c);
  }
  size_t Finish() {
    if (buffer_ != nullptr) buffer_[length_ < capacity_ ? length_ : capacity_ - 1] = '\0';
    return length_;
  }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
};

struct Conversion {
  bool zero = false;
  bool left = false;
  size_t width = 0;
};

// The text padded to the width: blanks on the left (on the right with '-'), or zeros between
// the sign or prefix and the digits with '0'.
void Emit(Output& out, const Conversion& conversion, const char* prefix, size_t prefix_length,
          const char* body, size_t body_length) {
  const size_t length = prefix_length + body_length;
  // The comparison comes first because the lengths are unsigned: a text longer than the width
  // would otherwise wrap to a huge pad. Width never cuts a text.
  const size_t pad = conversion.width > length ? conversion.width - length : 0;
  if (!conversion.left && !conversion.zero) out.Repeat(' ', pad);
  for (size_t i = 0; i < prefix_length; ++i)
    out.Put(prefix[i]);
  // Zeros follow the prefix so that the sign stays in front: -42 with %06d has length 3 and pad 3,
  // giving "-00042".
  if (!conversion.left && conversion.zero) out.Repeat('0', pad);
  for (size_t i = 0; i < body_length; ++i)
    out.Put(body[i]);
  if (conversion.left) out.Repeat(' ', pad);
}

// The digits of the value in the base, most significant first, into the end of `digits`.
size_t Digits(uintmax_t value, unsigned base, bool upper, char (&digits)[32], const char*& first) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char* at = digits + sizeof digits;
  // The body runs at least once, so 0 yields the digit "0". The digits are not terminated; callers
  // need the returned count. A 64-bit value takes at most 20 decimal digits, well inside the
  // array.
  do {
    *--at = alphabet[value % base];
    value /= base;
  } while (value != 0);
  first = at;
  return static_cast<size_t>(digits + sizeof digits - at);
}

void EmitUnsigned(Output& out, const Conversion& conversion, uintmax_t value, unsigned base,
                  bool upper, const char* prefix, size_t prefix_length) {
  char digits[32];
  const char* first = nullptr;
  const size_t count = Digits(value, base, upper, digits, first);
  Emit(out, conversion, prefix, prefix_length, first, count);
}

size_t Length(const char* text) {
  size_t length = 0;
  while (text[length] != '\0')
    ++length;
  return length;
}

}  // namespace

size_t SignalSafeFormatV(char* buffer, size_t size, const char* format, va_list arguments) {
  Output out(buffer, size);
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      out.Put(*p);
      continue;
    }
    const char* start = p++;
    Conversion conversion;
    for (;; ++p) {
      if (*p == '0') {
        conversion.zero = true;
      } else if (*p == '-') {
        conversion.left = true;
      } else {
        break;
      }
    }
    // '-' wins over '0' in whichever order they were written, since zeros on the right would
    // change the number.
    if (conversion.left) conversion.zero = false;
    // The limit is tested before each digit is added, so the width ends at 40959 at most and
    // cannot overflow.
    while (*p >= '0' && *p <= '9' && conversion.width < 4096)
      conversion.width = conversion.width * 10 + static_cast<size_t>(*p++ - '0');
    int longs = 0;
    bool size_t_length = false;
    while (*p == 'l' && longs < 2) {
      ++longs;
      ++p;
    }
    if (longs == 0 && *p == 'z') {
      size_t_length = true;
      ++p;
    }
    switch (*p) {
      case 'd':
      case 'i': {
        const intmax_t value = size_t_length ? static_cast<intmax_t>(va_arg(arguments, ssize_t))
                               : longs == 2  ? va_arg(arguments, long long)
                               : longs == 1  ? va_arg(arguments, long)
                                             : va_arg(arguments, int);
        // The negation is done in unsigned arithmetic because the smallest intmax_t has no
        // positive counterpart and negating it as signed would overflow.
        const uintmax_t magnitude = value < 0 ? uintmax_t{0} - static_cast<uintmax_t>(value)
                                              : static_cast<uintmax_t>(value);
        EmitUnsigned(out, conversion, magnitude, 10, false, "-", value < 0 ? 1 : 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        const uintmax_t value = size_t_length ? va_arg(arguments, size_t)
                                : longs == 2  ? va_arg(arguments, unsigned long long)
                                : longs == 1  ? va_arg(arguments, unsigned long)
                                              : va_arg(arguments, unsigned);
        EmitUnsigned(out, conversion, value, *p == 'u' ? 10 : 16, *p == 'X', "", 0);
        break;
      }
      case 'c': {
        const char c = static_cast<char>(va_arg(arguments, int));
        Emit(out, conversion, "", 0, &c, 1);
        break;
      }
      case 's': {
        const char* text = va_arg(arguments, const char*);
        if (text == nullptr) text = "(null)";
        Emit(out, conversion, "", 0, text, Length(text));
        break;
      }
      case 'p': {
        const auto value = reinterpret_cast<uintptr_t>(va_arg(arguments, void*));
        if (value == 0) {
          // "(nil)" is a word, not a number, so it is padded with blanks even under the '0' flag.
          Conversion blank = conversion;
          blank.zero = false;
          Emit(out, blank, "", 0, "(nil)", 5);
        } else {
          EmitUnsigned(out, conversion, value, 16, false, "0x", 2);
        }
        break;
      }
      case '%':
        out.Put('%');
        break;
      // No argument is taken here. For "%5.2f" the scan stops at '.', "%5" and '.' are copied, and
      // "2f" follows as plain text.
      default:
        // Not one of ours: copied as it stands (the text up to here), and the scan goes on.
        for (const char* q = start; q < p; ++q)
          out.Put(*q);
        // The format ended inside a conversion; returning here keeps the loop's increment from
        // stepping past the terminator.
        if (*p == '\0') return out.Finish();
        out.Put(*p);
        break;
    }
  }
  return out.Finish();
}

size_t SignalSafeFormat(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const size_t length = SignalSafeFormatV(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

}  // namespace tavo::diagnostics
