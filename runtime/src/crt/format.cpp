/*
 * Implements the printf family for guest format strings. A Formatter walks the format, takes
 * arguments from GuestVarArgs in order and sends the text to a FormatSink, which may store, cut or
 * discard it. The Formatter counts what it produces apart from what the sink keeps, and the public
 * functions derive their results from that count. The Vs, host-list and Guest entry points differ
 * only in where the arguments come from, and lead to the same FormatTo.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/format.h>

#include "crt_log.h"
#include "format_float.h"
#include "guest_bytes.h"
#include "memory_string_internal.h"

namespace vdk::crt {

// Default for sinks without a faster way: the run goes out in blocks of up to 64, so 150
// characters become 64, 64 and 22.
void FormatSink::PutRepeated(char c, size_t count) {
  char block[64];
  std::fill(std::begin(block), std::end(block), c);
  while (count > 0) {
    const size_t n = std::min(count, sizeof block);
    Put(block, n);
    count -= n;
  }
}

namespace {

// Precisions stop here, as on the console.
constexpr int kMaxPrecision = 512;
// Widths beyond this are taken as this (they would only produce padding).
constexpr int64_t kMaxWidth = std::numeric_limits<int32_t>::max();

// Separate bits, as one conversion can carry several flags.
enum Flags : unsigned {
  kLeft = 1,
  kPlus = 2,
  kSpace = 4,
  kAlternate = 8,
  kZero = 16,
};

// With integers kWide reads a 32-bit word just as kLong does; with characters and strings both
// select 16-bit units.
enum class Size : uint8_t { kDefault, kChar, kShort, kLong, kLongLong, kWide };

struct Conversion {
  unsigned flags = 0;
  int64_t width = 0;
  int precision = -1;  // -1: none given
  Size size = Size::kDefault;
  char conversion = 0;
};

// Reads the guest format a byte at a time without a bound of its own. Next also steps past the
// terminator, so a caller must stop once it has returned '\0'.
class FormatReader {
 public:
  FormatReader(uint8_t* base, uint32_t address) : base_(base), address_(address) {}
  char Peek() const { return static_cast<char>(*mem::Host(base_, address_)); }
  char Next() { return static_cast<char>(*mem::Host(base_, address_++)); }
  void Skip() { ++address_; }

 private:
  uint8_t* base_;
  uint32_t address_;
};

class Formatter {
 public:
  Formatter(FormatSink& sink, uint8_t* base, GuestVarArgs& args)
      : sink_(sink), base_(base), args_(args) {}

  uint64_t Run(uint32_t format) {
    FormatReader in(base_, format);
    for (char c; (c = in.Next()) != '\0';) {
      if (c != '%') {
        Put(&c, 1);
        continue;
      }
      Conversion conv;
      // A format that ends inside a conversion, such as "50%", stops here: "50" is produced and
      // the unfinished conversion prints nothing.
      if (!ParseConversion(in, conv)) break;
      Convert(conv);
    }
    return produced_;
  }

 private:
  void Put(const char* text, size_t length) {
    sink_.Put(text, length);
    // Counts what was offered, not what the sink kept; FormatToBufferN and Vscprintf depend on
    // this.
    produced_ += length;
  }
  void PutRepeated(char c, int64_t count) {
    // Padding is negative when the text is wider than the field; the cast to size_t would
    // otherwise turn it into a huge count.
    if (count <= 0) return;
    sink_.PutRepeated(c, static_cast<size_t>(count));
    produced_ += static_cast<uint64_t>(count);
  }

  // Reads flags, width, precision and size; false when the format ends inside the conversion.
  bool ParseConversion(FormatReader& in, Conversion& conv) {
    // Flags may come in any order and repeat. A '0' is a flag only here, before the width: in
    // "%010d" the first 0 is the flag and 10 the width.
    for (;; in.Skip()) {
      const char c = in.Peek();
      if (c == '-') {
        conv.flags |= kLeft;
      } else if (c == '+') {
        conv.flags |= kPlus;
      } else if (c == ' ') {
        conv.flags |= kSpace;
      } else if (c == '#') {
        conv.flags |= kAlternate;
      } else if (c == '0') {
        conv.flags |= kZero;
      } else {
        break;
      }
    }
    if (in.Peek() == '*') {
      in.Skip();
      // Arguments for '*' come before the value, width first and then precision, so the order of
      // these reads must stay.
      const int64_t width = args_.NextInt();
      if (width < 0) conv.flags |= kLeft;
      // A negative width means left alignment with its absolute value. The 64-bit type lets the
      // lowest 32-bit value be negated; the cap then makes 2147483648 into 2147483647.
      conv.width = std::min(width < 0 ? -width : width, kMaxWidth);
    } else {
      while (in.Peek() >= '0' && in.Peek() <= '9') {
        // Capping after every digit keeps a long run of digits from overflowing.
        conv.width = std::min(conv.width * 10 + (in.Next() - '0'), kMaxWidth);
      }
    }
    if (in.Peek() == '.') {
      in.Skip();
      // A '.' without digits means precision 0, which differs from none given.
      int64_t precision = 0;
      if (in.Peek() == '*') {
        in.Skip();
        precision = args_.NextInt();
      } else {
        while (in.Peek() >= '0' && in.Peek() <= '9') {
          precision = std::min<int64_t>(precision * 10 + (in.Next() - '0'), kMaxWidth);
        }
      }
      // A negative precision from '*' counts as none given. The cap above keeps the cast to int in
      // range.
      conv.precision = precision < 0 ? -1 : static_cast<int>(precision);
    }
    ParseSize(in, conv);
    // Reading the terminator here yields false, and Run then stops before it could read past the
    // end.
    conv.conversion = in.Next();
    return conv.conversion != '\0';
  }

  static void ParseSize(FormatReader& in, Conversion& conv) {
    switch (in.Peek()) {
      case 'h':
        in.Skip();
        conv.size = Size::kShort;
        if (in.Peek() == 'h') {
          in.Skip();
          conv.size = Size::kChar;
        }
        return;
      case 'l':
        in.Skip();
        conv.size = Size::kLong;
        if (in.Peek() == 'l') {
          in.Skip();
          conv.size = Size::kLongLong;
        }
        return;
      case 'L':
        in.Skip();
        conv.size = Size::kLongLong;  // long double is double; with integers, 64 bits
        return;
      case 'w':
        in.Skip();
        conv.size = Size::kWide;
        return;
      case 'I':
        in.Skip();
        if (in.Peek() == '6') {
          in.Skip();
          if (in.Peek() == '4') in.Skip();
          conv.size = Size::kLongLong;
        } else if (in.Peek() == '3') {
          in.Skip();
          if (in.Peek() == '2') in.Skip();
          conv.size = Size::kLong;
        } else {
          conv.size = Size::kLong;  // size_t and ptrdiff_t are 32 bits
        }
        return;
      default:
        return;
    }
  }

  // Writes prefix and text with the width's padding: spaces before (unless - or 0), zeros between
  // prefix and text (0 without -), spaces after (-).
  void Emit(const Conversion& conv, const char* prefix, size_t prefix_length, const char* text,
            size_t length) {
    // For width 8, prefix "-" and text "42" the padding is 5: "     -42" by default, "-0000042"
    // with 0 and "-42     " with -.
    const int64_t padding = conv.width - static_cast<int64_t>(prefix_length + length);
    if (!(conv.flags & (kLeft | kZero))) PutRepeated(' ', padding);
    Put(prefix, prefix_length);
    if ((conv.flags & kZero) && !(conv.flags & kLeft)) PutRepeated('0', padding);
    Put(text, length);
    if (conv.flags & kLeft) PutRepeated(' ', padding);
  }

  void Convert(Conversion& conv) {
    switch (conv.conversion) {
      case 'd':
      case 'i':
        return ConvertSigned(conv);
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return ConvertUnsigned(conv, conv.conversion);
      case 'p':
        // Pointers ignore any size given and print as 8 uppercase digits: 0x1234 becomes
        // "00001234".
        conv.size = Size::kLong;
        conv.precision = 8;
        return ConvertUnsigned(conv, 'X');
      case 'c':
      case 'C':
        return ConvertChar(conv);
      case 's':
      case 'S':
        return ConvertString(conv);
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        return ConvertFloat(conv);
      case 'n':
        // The argument is still consumed, so that later conversions read their own. The warning
        // comes once per formatting call.
        args_.NextWord();
        if (!warned_count_) {
          warned_count_ = true;
          VDK_LOG_WARN(detail::CrtLog(), "Format directive %n refused (nothing written)");
        }
        return;
      default:  // %% and unknown conversions print the character
        Put(&conv.conversion, 1);
        return;
    }
  }

  uint64_t NextInteger(const Conversion& conv, bool is_signed) {
    // A 64-bit argument is taken whole by its own call; reading a word first would leave the
    // following arguments out of step.
    if (conv.size == Size::kLongLong) return args_.NextDoubleword();
    const uint32_t word = args_.NextWord();
    switch (conv.size) {
      case Size::kShort:
        // Only the low bits count, extended by sign or with zeros: the word 0x0001FFFF with h is
        // -1 for %d and 65535 for %u.
        return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(word)))
                         : static_cast<uint16_t>(word);
      case Size::kChar:
        return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(word)))
                         : static_cast<uint8_t>(word);
      default:
        return is_signed ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(word)))
                         : word;
    }
  }

  void ConvertSigned(const Conversion& conv) {
    const auto value = static_cast<int64_t>(NextInteger(conv, true));
    char prefix[1];
    size_t prefix_length = 0;
    if (value < 0) {
      prefix[prefix_length++] = '-';
    } else if (conv.flags & kPlus) {
      prefix[prefix_length++] = '+';
    } else if (conv.flags & kSpace) {
      prefix[prefix_length++] = ' ';
    }
    // Subtracting as unsigned gives the lowest 64-bit value a valid magnitude, which plain
    // negation would overflow.
    const uint64_t magnitude =
        value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    EmitInteger(conv, magnitude, 10, false, prefix, prefix_length);
  }

  void ConvertUnsigned(const Conversion& conv, char conversion) {
    const uint64_t value = NextInteger(conv, false);
    char prefix[2];
    size_t prefix_length = 0;
    if ((conv.flags & kAlternate) && (conversion == 'x' || conversion == 'X')) {
      prefix[0] = '0';
      prefix[1] = conversion;
      prefix_length = 2;
    }
    const int radix = conversion == 'o' ? 8 : (conversion == 'u' ? 10 : 16);
    EmitInteger(conv, value, radix, conversion == 'X', prefix, prefix_length);
  }

  // Takes the conversion by value, because it may drop the zero flag for this number alone.
  void EmitInteger(Conversion conv, uint64_t value, int radix, bool upper, const char* prefix,
                   size_t prefix_length) {
    int precision = 1;
    if (conv.precision >= 0) {
      // A given precision sets the number of digits itself and turns zero padding off: "%05.3d" of
      // 7 gives "  007".
      conv.flags &= ~kZero;
      precision = std::min(conv.precision, kMaxPrecision);
    }
    // The loop below writes at most 512 digits for the precision or 64 for the value, whichever is
    // more, and octal may add one, so the array is large enough.
    char digits[kMaxPrecision + 72];
    char* end = digits + sizeof digits;
    char* text = end;
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Filled from the back until both the precision and the value are used up: 42 with precision 5
    // gives "00042". The default precision of 1 prints 0 as "0", while precision 0 leaves it
    // empty.
    while (precision-- > 0 || value != 0) {
      *--text = alphabet[value % static_cast<uint64_t>(radix)];
      value /= static_cast<uint64_t>(radix);
    }
    // Adds the octal 0 only where the digits do not already start with one: 8 becomes "010", and
    // an empty zero becomes "0".
    if (radix == 8 && (conv.flags & kAlternate) && (text == end || *text != '0')) *--text = '0';
    Emit(conv, prefix, prefix_length, text, static_cast<size_t>(end - text));
  }

  // Keeps the low 16 bits and turns units above 0xFF into '?': 0x0041 gives 'A', 0x20AC gives '?'.
  static char Narrow(uint32_t unit) {
    unit &= 0xFFFF;
    return unit <= 0xFF ? static_cast<char>(unit) : '?';
  }

  void ConvertChar(Conversion& conv) {
    const uint32_t word = args_.NextWord();
    // The capital form is wide unless h is given, the small form narrow unless l or w is given.
    const bool wide = conv.conversion == 'C'
                          ? conv.size != Size::kShort
                          : (conv.size == Size::kLong || conv.size == Size::kWide);
    const char c = wide ? Narrow(word) : static_cast<char>(word);
    // The length is fixed at 1, so a zero character is put out and counted too.
    Emit(conv, "", 0, &c, 1);
  }

  void ConvertString(Conversion& conv) {
    const uint32_t address = args_.NextWord();
    const bool wide = conv.conversion == 'S'
                          ? conv.size != Size::kShort
                          : (conv.size == Size::kLong || conv.size == Size::kWide);
    const uint64_t limit = conv.precision >= 0 ? static_cast<uint64_t>(conv.precision) : UINT32_MAX;
    if (address == 0) {
      static constexpr char kNull[] = "(null)";
      Emit(conv, "", 0, kNull, std::min<uint64_t>(limit, sizeof kNull - 1));
      return;
    }
    if (!wide) {
      // The limit goes into the length search, since with a precision the text may lack a
      // terminator.
      const uint32_t length = detail::GuestStringLength(base_, address, limit);
      EmitGuestText(conv, address, length);
      return;
    }
    std::string text;
    // The limit is tested before each load, so no unit beyond the precision is read.
    for (uint32_t at = address; text.size() < limit; at += 2) {
      const uint16_t unit = mem::Load16(base_, at);
      if (unit == 0) break;
      text.push_back(Narrow(unit));
    }
    Emit(conv, "", 0, text.data(), text.size());
  }

  // Emit for text that stays in guest memory.
  void EmitGuestText(const Conversion& conv, uint32_t address, uint32_t length) {
    const int64_t padding = conv.width - static_cast<int64_t>(length);
    // Matches Emit with an empty prefix, so the two must change together.
    if (!(conv.flags & kLeft)) PutRepeated(conv.flags & kZero ? '0' : ' ', padding);
    detail::ForEachPiece(base_, address, length, [this](uint8_t* host, size_t n) {
      Put(reinterpret_cast<const char*>(host), n);
    });
    if (conv.flags & kLeft) PutRepeated(' ', padding);
  }

  void ConvertFloat(const Conversion& conv) {
    const double value = args_.NextDouble();
    // Without a precision 6 applies.
    int precision = conv.precision < 0 ? 6 : std::min(conv.precision, kMaxPrecision);
    const std::string text =
        detail::FloatText(value, conv.conversion, precision, (conv.flags & kAlternate) != 0);
    char prefix[1];
    size_t prefix_length = 0;
    // Testing the sign bit also catches -0.0, which value < 0 would miss.
    if (std::signbit(value)) {
      prefix[prefix_length++] = '-';
    } else if (conv.flags & kPlus) {
      prefix[prefix_length++] = '+';
    } else if (conv.flags & kSpace) {
      prefix[prefix_length++] = ' ';
    }
    Emit(conv, prefix, prefix_length, text.data(), text.size());
  }

  FormatSink& sink_;
  uint8_t* base_;
  GuestVarArgs& args_;
  uint64_t produced_ = 0;
  bool warned_count_ = false;
};

class StringSink final : public FormatSink {
 public:
  void Put(const char* text, size_t length) override {
    // Cannot wrap, because both methods keep the text within kMaxHostText; the excess is dropped
    // silently.
    const size_t room = kMaxHostText - text_.size();
    text_.append(text, std::min(length, room));
  }
  void PutRepeated(char c, size_t count) override {
    text_.append(std::min(count, kMaxHostText - text_.size()), c);
  }
  std::string text_;
};

// Writes into guest memory at buffer, at most limit characters.
class GuestBufferSink final : public FormatSink {
 public:
  GuestBufferSink(uint8_t* base, uint32_t buffer, uint64_t limit)
      : base_(base), buffer_(buffer), limit_(limit) {}
  void Put(const char* text, size_t length) override {
    // Stores only what still fits: with limit 10 and 8 written, 2 of 5 characters are kept. Later
    // calls then get n = 0.
    const uint64_t n = std::min<uint64_t>(length, limit_ - std::min(written_, limit_));
    uint64_t done = 0;
    detail::ForEachPiece(base_, buffer_ + static_cast<uint32_t>(written_), n,
                         [&](uint8_t* host, size_t piece) {
                           detail::CopyBytes(host, text + done, piece);
                           done += piece;
                         });
    written_ += n;
  }
  // Fills guest memory directly, sparing the base class's 64-byte blocks for wide padding.
  void PutRepeated(char c, size_t count) override {
    const uint64_t n = std::min<uint64_t>(count, limit_ - std::min(written_, limit_));
    detail::ForEachPiece(base_, buffer_ + static_cast<uint32_t>(written_), n,
                         [c](uint8_t* host, size_t piece) {
                           detail::FillBytes(host, static_cast<uint8_t>(c), piece);
                         });
    written_ += n;
  }
  uint64_t written() const { return written_; }

 private:
  uint8_t* base_;
  uint32_t buffer_;
  uint64_t limit_;
  uint64_t written_ = 0;
};

// Discards everything; the result comes from the Formatter's own count. Overriding PutRepeated
// makes even a huge width cost nothing.
class CountSink final : public FormatSink {
 public:
  void Put(const char*, size_t) override {}
  void PutRepeated(char, size_t) override {}
};

// A count beyond 2147483647 does not fit the guest's int and is reported as -1.
int32_t ClampCount(uint64_t count) {
  return count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
             ? -1
             : static_cast<int32_t>(count);
}

}  // namespace

uint64_t FormatTo(FormatSink& sink, uint32_t format, GuestVarArgs& args) {
  return Formatter(sink, guest::Base(), args).Run(format);
}

std::string FormatToString(uint32_t format, GuestVarArgs& args, uint64_t* produced) {
  StringSink sink;
  const uint64_t count = FormatTo(sink, format, args);
  if (produced != nullptr) *produced = count;
  // A member of a local object is not moved on return by itself; without std::move the text would
  // be copied.
  return std::move(sink.text_);
}

int32_t FormatToOutput(uint32_t format, GuestVarArgs& args) {
  if (format == 0) return -1;
  uint64_t produced = 0;
  std::string text = FormatToString(format, args, &produced);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) VDK_LOG_INFO(detail::CrtLog(), "{}", text);
  // The count includes the line breaks removed above and any text past the host limit.
  return ClampCount(produced);
}

int32_t FormatToBuffer(uint32_t buffer, uint32_t format, GuestVarArgs& args) {
  uint8_t* base = guest::Base();
  // No limit, as with sprintf: the guest's buffer must have room for the whole text and the
  // terminator.
  GuestBufferSink sink(base, buffer, UINT64_MAX);
  const uint64_t count = FormatTo(sink, format, args);
  mem::Store8(base, buffer + static_cast<uint32_t>(count), 0);
  return ClampCount(count);
}

int32_t FormatToBufferN(uint32_t buffer, uint32_t count, uint32_t format, GuestVarArgs& args) {
  uint8_t* base = guest::Base();
  GuestBufferSink sink(base, buffer, count);
  const uint64_t length = FormatTo(sink, format, args);
  // With count 4, "abc" is stored with its terminator and returns 3, "abcd" fills the buffer
  // without one and returns 4, and "abcde" stores four characters and returns -1.
  if (length < count) {
    mem::Store8(base, buffer + static_cast<uint32_t>(length), 0);
    return ClampCount(length);
  }
  return length == count ? ClampCount(length) : -1;
}

int32_t Vsprintf(uint32_t buffer, uint32_t format, uint32_t va_list) {
  GuestVarArgs args = GuestVarArgs::FromVaList(guest::Base(), va_list);
  return FormatToBuffer(buffer, format, args);
}

int32_t Vsnprintf(uint32_t buffer, uint32_t count, uint32_t format, uint32_t va_list) {
  GuestVarArgs args = GuestVarArgs::FromVaList(guest::Base(), va_list);
  return FormatToBufferN(buffer, count, format, args);
}

int32_t Vscprintf(uint32_t format, uint32_t va_list) {
  GuestVarArgs args = GuestVarArgs::FromVaList(guest::Base(), va_list);
  CountSink sink;
  return ClampCount(FormatTo(sink, format, args));
}

int32_t Sprintf(uint32_t buffer, uint32_t format, std::initializer_list<VarArg> args) {
  GuestVarArgs reader = GuestVarArgs::FromHost(args);
  return FormatToBuffer(buffer, format, reader);
}

int32_t Snprintf(uint32_t buffer, uint32_t count, uint32_t format,
                 std::initializer_list<VarArg> args) {
  GuestVarArgs reader = GuestVarArgs::FromHost(args);
  return FormatToBufferN(buffer, count, format, reader);
}

void GuestSprintf(PPCContext& ctx, uint8_t* base) {
  // The buffer and format in r3 and r4 are the fixed arguments, so the variable ones start with
  // the third.
  GuestVarArgs args = GuestVarArgs::FromContext(ctx, base, 3);
  const int32_t result = FormatToBuffer(ctx.r3.u32, ctx.r4.u32, args);
  // Sign-extended to the full register, so that -1 stays -1 when read as 64 bits. The write comes
  // last because r3 also held the buffer.
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

void GuestSnprintf(PPCContext& ctx, uint8_t* base) {
  GuestVarArgs args = GuestVarArgs::FromContext(ctx, base, 4);
  const int32_t result = FormatToBufferN(ctx.r3.u32, ctx.r4.u32, ctx.r5.u32, args);
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

}  // namespace vdk::crt
