// Flag value types and their text form. Every flag value travels as text (command line,
// environment, configuration file, GetFlagByName/SetFlagByName); these are the conversions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vdk::cvar {

// The registry's type codes.
enum class FlagType : uint8_t {
  kBool = 0,
  kInt32 = 1,
  kUint32 = 2,
  kInt64 = 3,
  kUint64 = 4,
  kDouble = 5,
  kString = 6,
  kPath = 7,
};

// "bool", "int32", ... as error messages and listings print them.
std::string_view FlagTypeName(FlagType type);

// What a valid text of the type looks like, for error messages ("a boolean (true/false, ...)").
std::string_view FlagTypeExpectation(FlagType type);

// Booleans: true/false, 1/0, yes/no, on/off, in any letter case. Formatted as "true"/"false".
std::optional<bool> ParseBoolText(std::string_view text);

// Integers: decimal with an optional sign, or hexadecimal after "0x"/"0X"; the whole text, in the
// type's range (a minus sign for an unsigned type is an error).
std::optional<int64_t> ParseInt64Text(std::string_view text);
std::optional<uint64_t> ParseUint64Text(std::string_view text);

// Numbers as strtod reads them in the C locale (decimal, exponent, "inf", "nan"); the whole text.
std::optional<double> ParseDoubleText(std::string_view text);

// Shortest text that reads back as the same double.
std::string FormatDoubleText(double value);

// Conversions of the value types a Flag<T> can hold.
template <typename T>
struct FlagTraits;

template <>
struct FlagTraits<bool> {
  static constexpr FlagType kType = FlagType::kBool;
  static std::optional<bool> Parse(std::string_view text) { return ParseBoolText(text); }
  static std::string Format(bool value) { return value ? "true" : "false"; }
};

template <typename T, FlagType type>
struct IntegerFlagTraits {
  static constexpr FlagType kType = type;
  static std::optional<T> Parse(std::string_view text) {
    if constexpr (std::is_signed_v<T>) {
      std::optional<int64_t> value = ParseInt64Text(text);
      if (!value || *value < std::numeric_limits<T>::min() ||
          *value > std::numeric_limits<T>::max())
        return std::nullopt;
      return static_cast<T>(*value);
    } else {
      std::optional<uint64_t> value = ParseUint64Text(text);
      if (!value || *value > std::numeric_limits<T>::max()) return std::nullopt;
      return static_cast<T>(*value);
    }
  }
  static std::string Format(T value) { return std::to_string(value); }
};

template <>
struct FlagTraits<int32_t> : IntegerFlagTraits<int32_t, FlagType::kInt32> {};
template <>
struct FlagTraits<uint32_t> : IntegerFlagTraits<uint32_t, FlagType::kUint32> {};
template <>
struct FlagTraits<int64_t> : IntegerFlagTraits<int64_t, FlagType::kInt64> {};
template <>
struct FlagTraits<uint64_t> : IntegerFlagTraits<uint64_t, FlagType::kUint64> {};

template <>
struct FlagTraits<double> {
  static constexpr FlagType kType = FlagType::kDouble;
  static std::optional<double> Parse(std::string_view text) { return ParseDoubleText(text); }
  static std::string Format(double value) { return FormatDoubleText(value); }
};

template <>
struct FlagTraits<std::string> {
  static constexpr FlagType kType = FlagType::kString;
  static std::optional<std::string> Parse(std::string_view text) { return std::string(text); }
  static std::string Format(const std::string& value) { return value; }
};

// Paths are UTF-8 text.
template <>
struct FlagTraits<std::filesystem::path> {
  static constexpr FlagType kType = FlagType::kPath;
  static std::optional<std::filesystem::path> Parse(std::string_view text) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(text.data()), text.size()));
  }
  static std::string Format(const std::filesystem::path& value) {
    const std::u8string text = value.u8string();
    return std::string(text.begin(), text.end());
  }
};

// True when the text is a valid value of the type.
bool IsValidFlagText(FlagType type, std::string_view text);

}  // namespace vdk::cvar
