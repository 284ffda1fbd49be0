// Big-endian field types for records kept in guest memory.
//
// A record is a struct of these fields, laid out exactly as the console lays it out: every field
// has alignment 1, so no padding appears and the layout is the list of fields (gaps are explicit
// Pad fields). Check each record's size and the offsets other code relies on with VDK_RECORD_SIZE
// and VDK_RECORD_OFFSET next to its definition:
//
//   struct BoundingSphere {
//     be_f32 centre[3];
//     be_f32 radius;
//   };
//   VDK_RECORD_SIZE(BoundingSphere, 16);
//   VDK_RECORD_OFFSET(BoundingSphere, radius, 12);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/memory.h>

namespace vdk {

template <typename T>
class GuestPtr;

namespace detail {
template <typename T>
struct IsGuestPtr : std::false_type {};
template <typename T>
struct IsGuestPtr<GuestPtr<T>> : std::true_type {};
}  // namespace detail

// Values a big-endian field can hold: integers, enums, float, double and guest pointers.
template <typename T>
concept BigEndianValue = (std::is_arithmetic_v<T> || std::is_enum_v<T> ||
                          detail::IsGuestPtr<T>::value) &&
                         (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// A T stored in guest byte order. Reads and writes convert; the bytes are never aligned.
template <BigEndianValue T>
class be {
 public:
  using value_type = T;

  T get() const {
    if constexpr (detail::IsGuestPtr<T>::value) {
      return T(Load<uint32_t>());
    } else {
      return Load<T>();
    }
  }
  void set(T value) {
    if constexpr (detail::IsGuestPtr<T>::value) {
      Store<uint32_t>(value.address());
    } else {
      Store<T>(value);
    }
  }

  operator T() const { return get(); }  // NOLINT: reads as the value it holds
  be& operator=(T value) {
    set(value);
    return *this;
  }

  be& operator+=(T v) requires std::is_arithmetic_v<T> { return *this = static_cast<T>(get() + v); }
  be& operator-=(T v) requires std::is_arithmetic_v<T> { return *this = static_cast<T>(get() - v); }
  be& operator*=(T v) requires std::is_arithmetic_v<T> { return *this = static_cast<T>(get() * v); }
  be& operator|=(T v) requires std::is_integral_v<T> { return *this = static_cast<T>(get() | v); }
  be& operator&=(T v) requires std::is_integral_v<T> { return *this = static_cast<T>(get() & v); }
  be& operator^=(T v) requires std::is_integral_v<T> { return *this = static_cast<T>(get() ^ v); }
  be& operator++() requires std::is_integral_v<T> { return *this += 1; }
  be& operator--() requires std::is_integral_v<T> { return *this -= 1; }

  // For guest-pointer fields: the pointer's record, as p->field reads on a plain pointer.
  auto operator->() const requires detail::IsGuestPtr<T>::value { return get().get(); }
  // For guest-pointer fields: true when the field holds a non-zero address (`if (node->next)`).
  explicit operator bool() const requires detail::IsGuestPtr<T>::value {
    return get().address() != 0;
  }

 private:
  template <typename U>
  U Load() const {
    U value;
    std::memcpy(&value, bytes_, sizeof value);
    return mem::ByteSwap(value);
  }
  template <typename U>
  void Store(U value) {
    value = mem::ByteSwap(value);
    std::memcpy(bytes_, &value, sizeof value);
  }

  unsigned char bytes_[sizeof(T)];
};

using be_u8 = be<uint8_t>;
using be_u16 = be<uint16_t>;
using be_u32 = be<uint32_t>;
using be_u64 = be<uint64_t>;
using be_s8 = be<int8_t>;
using be_s16 = be<int16_t>;
using be_s32 = be<int32_t>;
using be_s64 = be<int64_t>;
using be_f32 = be<float>;
using be_f64 = be<double>;
// A 32-bit guest address of a T.
template <typename T>
using be_ptr = be<GuestPtr<T>>;

// Bytes a record does not use (or that no code reads), kept so the following offsets are right.
template <size_t N>
struct Pad {
  unsigned char bytes[N];
};

// True for a type that can overlay guest memory as a record: standard layout, alignment 1,
// trivially copyable.
template <typename T>
inline constexpr bool kIsGuestRecord = std::is_standard_layout_v<T> &&
                                       alignof(T) == 1 && std::is_trivially_copyable_v<T>;

}  // namespace vdk

#define VDK_RECORD_SIZE(Record, size)                                              \
  static_assert(::vdk::kIsGuestRecord<Record>,                                     \
                #Record " must be a standard-layout struct of big-endian fields"); \
  static_assert(sizeof(Record) == (size), #Record " must be " #size " bytes")

#define VDK_RECORD_OFFSET(Record, field, offset) \
  static_assert(offsetof(Record, field) == (offset), #Record "::" #field " must be at " #offset)
