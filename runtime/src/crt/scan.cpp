/*
 * Reads text under a scanf format held in guest memory and stores the results at guest addresses
 * taken from the argument list. The entry points wrap guest or host text in a cursor and hand it
 * to one shared template. Run walks the format, matches spaces and literals itself and passes each
 * directive to Convert, which sets the field width on the cursor and picks a converter. The
 * converter's outcome decides whether Run goes on or ends. Cursor and arguments only move forward,
 * so directives must be handled in format order.
 */
#include <algorithm>
#include <array>
#include <string>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/ctype.h>
#include <vdkruntime/crt/scan.h>

#include "number_text.h"

namespace vdk::crt {

namespace {

// For integers kDefault, kLong and kWide all store 32 bits. For characters kLong and kWide select
// 16-bit units, and for floating point kLong and kLongLong select a double.
enum class Size : uint8_t { kDefault, kChar, kShort, kLong, kLongLong, kWide };

class FormatReader {
 public:
  FormatReader(uint8_t* base, uint32_t address) : base_(base), address_(address) {}
  int Peek() const { return *mem::Host(base_, address_); }
  int Next() { return *mem::Host(base_, address_++); }
  void Skip() { ++address_; }

 private:
  uint8_t* base_;
  uint32_t address_;
};

// The cursor must report -1 from Peek at the end of the text or of the field width, as the loops
// here stop on it. Cursor and arguments are held by reference and keep their new positions after
// Run.
template <typename Cursor>
class Scanner {
 public:
  Scanner(Cursor& in, uint8_t* base, GuestVarArgs& args) : in_(in), base_(base), args_(args) {}

  int32_t Run(uint32_t format) {
    FormatReader f(base_, format);
    for (int c; (c = f.Next()) != 0;) {
      if (IsSpace(c)) {
        in_.SkipSpace();
        continue;
      }
      if (c != '%' || f.Peek() == '%') {
        if (c == '%') f.Skip();
        if (in_.Peek() < 0) return Finish(true);
        if (in_.Peek() != c) return Finish(false);
        in_.Advance();
        continue;
      }
      switch (Convert(f)) {
        case Outcome::kStored:
        case Outcome::kSkipped:
          break;
        case Outcome::kInputEnded:
          return Finish(true);
        case Outcome::kMismatch:
          return Finish(false);
      }
    }
    return Finish(false);
  }

 private:
  enum class Outcome { kStored, kSkipped, kInputEnded, kMismatch };

  // -1 is returned only when the input ends before any conversion succeeded. With input "5" and
  // format "%*d %d", the suppressed 5 sets converted_, so the result is 0.
  int32_t Finish(bool input_ended) const { return input_ended && !converted_ ? -1 : stored_; }

  static Size ParseSize(FormatReader& f) {
    switch (f.Peek()) {
      case 'h':
        f.Skip();
        if (f.Peek() == 'h') {
          f.Skip();
          return Size::kChar;
        }
        return Size::kShort;
      case 'l':
        f.Skip();
        if (f.Peek() == 'l') {
          f.Skip();
          return Size::kLongLong;
        }
        return Size::kLong;
      case 'L':
        f.Skip();
        return Size::kLongLong;
      case 'w':
        f.Skip();
        return Size::kWide;
      case 'I':
        f.Skip();
        if (f.Peek() == '6') {
          f.Skip();
          if (f.Peek() == '4') f.Skip();
          return Size::kLongLong;
        }
        if (f.Peek() == '3') {
          f.Skip();
          if (f.Peek() == '2') f.Skip();
        }
        return Size::kLong;
      default:
        return Size::kDefault;
    }
  }

  Outcome Convert(FormatReader& f) {
    bool suppress = false;
    if (f.Peek() == '*') {
      suppress = true;
      f.Skip();
    }
    uint64_t width = 0;
    while (IsDigit(f.Peek())) {
      width = width * 10 + static_cast<uint64_t>(f.Next() - '0');
      if (width > UINT32_MAX) width = UINT32_MAX;
    }
    const Size size = ParseSize(f);
    const int conversion = f.Next();
    // The format ended inside a directive. Next has already passed the terminator, so the scan
    // must stop before f is read again.
    if (conversion == 0) return Outcome::kMismatch;
    // Handled before the end-of-input test, so %n still stores the position once the input is used
    // up. It does not count as a conversion.
    if (conversion == 'n') {
      if (!suppress) StoreInteger(size, in_.position());
      return Outcome::kSkipped;
    }
    // These two take white space as input. For the others it is skipped before the width is set,
    // so it uses up none of the field.
    if (conversion != 'c' && conversion != '[') in_.SkipSpace();
    if (in_.Peek() < 0) return Outcome::kInputEnded;
    in_.set_width(width == 0 ? (conversion == 'c' ? 1 : UINT64_MAX) : width);
    Outcome outcome;
    switch (conversion) {
      case 'd':
      case 'u':
        outcome = ConvertInteger(10, size, suppress);
        break;
      case 'i':
        outcome = ConvertInteger(0, size, suppress);
        break;
      case 'o':
        outcome = ConvertInteger(8, size, suppress);
        break;
      case 'x':
      case 'X':
        outcome = ConvertInteger(16, size, suppress);
        break;
      case 'p':
        outcome = ConvertInteger(16, Size::kLong, suppress);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        outcome = ConvertFloat(size, suppress);
        break;
      case 'c':
        outcome = ConvertCharacters(size, suppress);
        break;
      case 's':
        outcome = ConvertRun(size, suppress, [](int c) { return !IsSpace(c); });
        break;
      case '[': {
        const std::array<bool, 256> set = ParseSet(f);
        outcome = ConvertRun(size, suppress, [&set](int c) { return set[static_cast<size_t>(c)]; });
        break;
      }
      default:
        outcome = Outcome::kMismatch;
        break;
    }
    // Without this a full field such as "%3d" on "123" would leave width 0, and the next Peek
    // would report the end of input.
    in_.set_width(UINT64_MAX);
    if (outcome == Outcome::kStored) {
      converted_ = true;
      if (!suppress) ++stored_;
    }
    return outcome;
  }

  void StoreInteger(Size size, uint64_t value) {
    const uint32_t target = args_.NextWord();
    switch (size) {
      case Size::kChar:
        mem::Store8(base_, target, static_cast<uint8_t>(value));
        break;
      case Size::kShort:
        mem::Store16(base_, target, static_cast<uint16_t>(value));
        break;
      case Size::kLongLong:
        mem::Store64(base_, target, value);
        break;
      default:
        mem::Store32(base_, target, static_cast<uint32_t>(value));
        break;
    }
  }

  // No digits is a mismatch, though a sign may already be consumed. Magnitudes past 64 bits wrap,
  // and StoreInteger keeps the low bits: "-1" under %hd becomes 2^64 - 1 and is stored as 0xFFFF.
  Outcome ConvertInteger(int radix, Size size, bool suppress) {
    const detail::IntegerText parsed = detail::ReadIntegerText(in_, radix, UINT64_MAX);
    if (!parsed.any_digits) return Outcome::kMismatch;
    const uint64_t value = parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
    if (!suppress) StoreInteger(size, value);
    return Outcome::kStored;
  }

  Outcome ConvertFloat(Size size, bool suppress) {
    std::string text;
    if (!detail::ReadFloatText(in_, text)) return Outcome::kMismatch;
    const double value = detail::ParseFloatText(text);
    if (!suppress) {
      const uint32_t target = args_.NextWord();
      if (size == Size::kLong || size == Size::kLongLong) {
        mem::StoreDouble(base_, target, value);
      } else {
        mem::StoreFloat(base_, target, value);
      }
    }
    return Outcome::kStored;
  }

  // Stores one character (a byte, or a 16-bit unit for the wide forms) at the destination.
  static uint32_t StoreCharacter(uint8_t* base, uint32_t at, bool wide, int c) {
    if (wide) {
      mem::Store16(base, at, static_cast<uint16_t>(c));
      return at + 2;
    }
    mem::Store8(base, at, static_cast<uint8_t>(c));
    return at + 1;
  }

  // Takes characters until the width or the input runs out; fewer than the width still succeeds,
  // and no terminator is written.
  Outcome ConvertCharacters(Size size, bool suppress) {
    const bool wide = size == Size::kLong || size == Size::kWide;
    uint32_t at = suppress ? 0 : args_.NextWord();
    for (int c; (c = in_.Peek()) >= 0; in_.Advance()) {
      if (!suppress) at = StoreCharacter(base_, at, wide, c);
    }
    return Outcome::kStored;
  }

  template <typename Accepts>
  Outcome ConvertRun(Size size, bool suppress, Accepts accepts) {
    const bool wide = size == Size::kLong || size == Size::kWide;
    // Tested before NextWord, so an empty match uses up no argument and writes nothing.
    if (in_.Peek() < 0 || !accepts(in_.Peek())) return Outcome::kMismatch;
    uint32_t at = suppress ? 0 : args_.NextWord();
    for (int c; (c = in_.Peek()) >= 0 && accepts(c); in_.Advance()) {
      if (!suppress) at = StoreCharacter(base_, at, wide, c);
    }
    // The terminator is not part of the width: "%5s" can write six characters.
    if (!suppress) StoreCharacter(base_, at, wide, 0);
    return Outcome::kStored;
  }

  // The set of a %[ directive, read up to its closing bracket.
  static std::array<bool, 256> ParseSet(FormatReader& f) {
    std::array<bool, 256> set{};
    bool invert = false;
    if (f.Peek() == '^') {
      invert = true;
      f.Skip();
    }
    // A bracket in first place is a member, not the end, so "[]a]" accepts ']' and 'a'.
    if (f.Peek() == ']') {
      set[']'] = true;
      f.Skip();
    }
    int previous = -1;
    for (int c; (c = f.Peek()) != 0 && c != ']';) {
      f.Skip();
      // A hyphen forms a range only between two characters, in either order. Clearing previous
      // stops a range end from starting another: "a-c-e" gives a, b, c, '-' and e.
      if (c == '-' && previous >= 0 && f.Peek() != ']' && f.Peek() != 0) {
        const int last = f.Next();
        for (int x = std::min(previous, last); x <= std::max(previous, last); ++x)
          set[static_cast<size_t>(x)] = true;
        previous = -1;
        continue;
      }
      set[static_cast<size_t>(c)] = true;
      previous = c;
    }
    if (f.Peek() == ']') f.Skip();
    if (invert) {
      for (bool& member : set)
        member = !member;
    }
    set[0] = false;
    return set;
  }

  Cursor& in_;
  uint8_t* base_;
  GuestVarArgs& args_;
  int32_t stored_ = 0;
  bool converted_ = false;
};

}  // namespace

int32_t ScanString(uint32_t input, uint32_t format, GuestVarArgs& args) {
  uint8_t* base = guest::Base();
  detail::TextCursor cursor(base, input);
  return Scanner<detail::TextCursor>(cursor, base, args).Run(format);
}

// consumed also counts what a failing directive passed: "-x" under %d gives 1, the sign.
int32_t ScanText(std::string_view input, uint32_t format, GuestVarArgs& args, size_t* consumed) {
  detail::HostTextCursor cursor(input);
  const int32_t result = Scanner<detail::HostTextCursor>(cursor, guest::Base(), args).Run(format);
  if (consumed != nullptr) *consumed = cursor.position();
  return result;
}

int32_t Sscanf(uint32_t input, uint32_t format, std::initializer_list<VarArg> args) {
  GuestVarArgs reader = GuestVarArgs::FromHost(args);
  return ScanString(input, format, reader);
}

void GuestSscanf(PPCContext& ctx, uint8_t* base) {
  GuestVarArgs args = GuestVarArgs::FromContext(ctx, base, 3);
  const int32_t result = ScanString(ctx.r3.u32, ctx.r4.u32, args);
  ctx.r3.u64 = static_cast<uint64_t>(static_cast<int64_t>(result));
}

}  // namespace vdk::crt
