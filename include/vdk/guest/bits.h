// Bit fields of words: kind words, flag words and packed values, in big-endian record fields or
// in plain values.
//
// Bits are numbered from the least significant bit ("LSB 0"): bit 0 has the value 1, bit 31 of a
// 32-bit word the value 0x80000000, whatever the byte order of the field that holds the word.
// A field is named by its lowest and highest bit, both included, as "bits 8 to 11" reads:
//
//   inline constexpr vdk::Lsb0Bits<uint32_t, 8, 11> kBlendPath;   // mask 0x00000F00
//   inline constexpr vdk::Lsb0Bit<uint8_t, 2> kTrackDriven;       // value 0x04
//   inline constexpr vdk::Lsb0Bits<uint16_t, 4, 6, int8_t> kTilt; // sign-extended from bit 6
//
//   const uint32_t path = kBlendPath.Get(view->post_flags);  // a be_u32 field
//   kBlendPath.Set(view->post_flags, 3);                     // the other bits are kept
//   if (kTrackDriven.Get(object->flags)) ...
//
// Set writes the low bits of the value that fit the field (as an insert instruction does) with a
// read-modify-write of the whole word. The Value type says how Get reads the field: unsigned
// (zero-extended), signed (sign-extended from the field's highest bit), bool (a one-bit field) or
// an enum (through its underlying type).
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/be.h>

namespace vdk {

namespace detail {
template <typename T>
struct BitFieldUnderlying {
  using type = T;
};
template <typename T>
requires std::is_enum_v<T>
struct BitFieldUnderlying<T> {
  using type = std::underlying_type_t<T>;
};
}  // namespace detail

template <typename Word, unsigned LowBit, unsigned HighBit, typename Value = Word>
struct Lsb0Bits {
  static_assert(std::is_integral_v<Word> && !std::is_same_v<Word, bool>,
                "a bit field lies in an integer word");
  static_assert(LowBit <= HighBit, "name the field's lowest bit first: Lsb0Bits<Word, low, high>");
  static_assert(HighBit < 8 * sizeof(Word), "the field's highest bit lies beyond the word");
  static_assert(std::is_integral_v<Value> || std::is_enum_v<Value>,
                "a bit field reads as an integer, a bool or an enum");

  using Raw = typename detail::BitFieldUnderlying<Value>::type;
  static constexpr unsigned kLowBit = LowBit;
  static constexpr unsigned kHighBit = HighBit;
  static constexpr unsigned kWidth = HighBit - LowBit + 1;
  static_assert(!std::is_same_v<Raw, bool> || kWidth == 1, "a bool reads a one-bit field");
  static_assert(std::is_same_v<Raw, bool> || kWidth <= 8 * sizeof(Raw),
                "the value type is narrower than the field");

  // The field's bits in place.
  static constexpr std::make_unsigned_t<Word> kMask = static_cast<std::make_unsigned_t<Word>>(
      (kWidth == 64 ? ~uint64_t{0} : (uint64_t{1} << kWidth) - 1) << LowBit);

  static constexpr Value Get(Word word) {
    uint64_t bits =
        (static_cast<uint64_t>(static_cast<std::make_unsigned_t<Word>>(word)) & kMask) >> LowBit;
    if constexpr (std::is_signed_v<Raw> && kWidth < 64) {
      if ((bits >> (kWidth - 1)) & 1) bits |= ~uint64_t{0} << kWidth;
    }
    return static_cast<Value>(static_cast<Raw>(bits));
  }
  static Value Get(const be<Word>& field) { return Get(field.get()); }

  // The word with the field replaced by the value's low kWidth bits.
  static constexpr Word With(Word word, Value value) {
    const auto unsigned_word = static_cast<std::make_unsigned_t<Word>>(word);
    const uint64_t bits = (static_cast<uint64_t>(static_cast<Raw>(value)) << LowBit) & kMask;
    return static_cast<Word>((unsigned_word & ~kMask) | bits);
  }
  static constexpr void Set(Word& word, Value value) { word = With(word, value); }
  static void Set(be<Word>& field, Value value) { field = With(field.get(), value); }
};

// One bit, read and written as a bool.
template <typename Word, unsigned Bit>
using Lsb0Bit = Lsb0Bits<Word, Bit, Bit, bool>;

}  // namespace vdk
