/*
 * Converts between flag values and their text, and supplies the type names and expectations used
 * in messages. The parsers accept a text only as a whole, so leftover characters, out-of-range
 * numbers and empty input give nullopt. Both integer parsers share SplitInteger and
 * ParseMagnitude: the sign is taken off first, the digits are read as an unsigned magnitude, and
 * each parser then applies its own range.
 */
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <vdkruntime/cvar/value_text.h>

namespace vdk::cvar {

namespace {

// Folds only the letters of a, so b has to be lower case already. Only ASCII is folded, whatever
// the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char ca = a[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (ca != b[i]) return false;
  }
  return true;
}

// Splits an optional sign and a "0x" prefix off; the digits and their base.
struct IntegerText {
  bool negative = false;
  std::string_view digits;
  int base = 10;
};

// "-0x10" splits into negative, base 16 and the digits "10", which ParseInt64Text turns into -16.
// Whether the digits suit the base is left to ParseMagnitude.
std::optional<IntegerText> SplitInteger(std::string_view text) {
  IntegerText out;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    out.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A bare "0x" is too short to count as a prefix; it stays decimal and fails in ParseMagnitude,
  // which stops at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    out.base = 16;
    text.remove_prefix(2);
  }
  // from_chars would accept a second sign; only digits may follow.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  out.digits = text;
  return out;
}

std::optional<uint64_t> ParseMagnitude(const IntegerText& parts) {
  uint64_t value = 0;
  const char* end = parts.digits.data() + parts.digits.size();
  auto [ptr, error] = std::from_chars(parts.digits.data(), end, value, parts.base);
  // from_chars stops quietly at the first character that is not a digit, so "12a" is caught only
  // by comparing ptr with the end. A value above 64 bits comes back as an error code.
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::string_view FlagTypeName(FlagType type) {
  switch (type) {
    case FlagType::kBool:
      return "bool";
    case FlagType::kInt32:
      return "int32";
    case FlagType::kUint32:
      return "uint32";
    case FlagType::kInt64:
      return "int64";
    case FlagType::kUint64:
      return "uint64";
    case FlagType::kDouble:
      return "double";
    case FlagType::kString:
      return "string";
    case FlagType::kPath:
      return "path";
  }
  return "unknown";
}

std::string_view FlagTypeExpectation(FlagType type) {
  switch (type) {
    case FlagType::kBool:
      return "a boolean (true/false, 1/0, yes/no, on/off)";
    case FlagType::kInt32:
      return "an integer from -2147483648 to 2147483647";
    case FlagType::kUint32:
      return "an integer from 0 to 4294967295";
    case FlagType::kInt64:
      return "a 64-bit signed integer";
    case FlagType::kUint64:
      return "a 64-bit unsigned integer";
    case FlagType::kDouble:
      return "a number";
    case FlagType::kString:
      return "a text";
    case FlagType::kPath:
      return "a path";
  }
  return "a value";
}

std::optional<bool> ParseBoolText(std::string_view text) {
  static constexpr std::array<std::string_view, 4> kTrue = {"true", "1", "yes", "on"};
  static constexpr std::array<std::string_view, 4> kFalse = {"false", "0", "no", "off"};
  for (std::string_view word : kTrue)
    if (EqualsIgnoreCase(text, word)) return true;
  for (std::string_view word : kFalse)
    if (EqualsIgnoreCase(text, word)) return false;
  return std::nullopt;
}

std::optional<int64_t> ParseInt64Text(std::string_view text) {
  std::optional<IntegerText> parts = SplitInteger(text);
  if (!parts) return std::nullopt;
  std::optional<uint64_t> magnitude = ParseMagnitude(*parts);
  if (!magnitude) return std::nullopt;
  constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  if (parts->negative) {
    // The negative range reaches one further than the positive: a magnitude of 9223372036854775808
    // is allowed with a minus sign and refused without one.
    if (*magnitude > kMaxPositive + 1) return std::nullopt;
    // Negated while still unsigned, because the magnitude of the smallest int64 does not fit in an
    // int64; the cast then wraps to the right negative value.
    return static_cast<int64_t>(0 - *magnitude);
  }
  if (*magnitude > kMaxPositive) return std::nullopt;
  return static_cast<int64_t>(*magnitude);
}

std::optional<uint64_t> ParseUint64Text(std::string_view text) {
  std::optional<IntegerText> parts = SplitInteger(text);
  // Any minus sign is refused, so "-0" fails here although ParseInt64Text reads it as 0.
  if (!parts || parts->negative) return std::nullopt;
  return ParseMagnitude(*parts);
}

std::optional<double> ParseDoubleText(std::string_view text) {
  // strtod skips leading white space, which would let " 1.5" through; trailing space is caught by
  // the end check below.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  // strtod needs a terminated string and reads in the C locale's format; the program never
  // changes LC_NUMERIC, so '.' is the decimal point.
  const std::string copy(text);
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE could
  // otherwise be mistaken for a new one.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // "1.5x" stops at the 'x', and a text with no number leaves end at the start; both are refused.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Overflow is an error; underflow to a tiny or zero value is not.
  if (errno == ERANGE && std::isinf(value)) return std::nullopt;
  return value;
}

std::string FormatDoubleText(double value) {
  std::array<char, 32> buffer{};
  // Without a precision, to_chars writes the shortest text that reads back as the same double: 0.1
  // gives "0.1" and 2.0 gives "2". The longest such text for a double fits in the 32 characters.
  auto [ptr, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc()) return "nan";
  // to_chars writes no terminator, so the length has to come from ptr.
  return std::string(buffer.data(), ptr);
}

bool IsValidFlagText(FlagType type, std::string_view text) {
  switch (type) {
    case FlagType::kBool:
      // Goes through the same traits class for each checked type and throws the parsed value away,
      // keeping only whether there was one.
      return FlagTraits<bool>::Parse(text).has_value();
    case FlagType::kInt32:
      return FlagTraits<int32_t>::Parse(text).has_value();
    case FlagType::kUint32:
      return FlagTraits<uint32_t>::Parse(text).has_value();
    case FlagType::kInt64:
      return FlagTraits<int64_t>::Parse(text).has_value();
    case FlagType::kUint64:
      return FlagTraits<uint64_t>::Parse(text).has_value();
    case FlagType::kDouble:
      return FlagTraits<double>::Parse(text).has_value();
    case FlagType::kString:
    case FlagType::kPath:
      // A text or path flag takes any text, including an empty one.
      return true;
  }
  return false;
}

}  // namespace vdk::cvar
