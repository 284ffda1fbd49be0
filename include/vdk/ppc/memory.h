// Guest memory access: 32-bit guest addresses, the physical view, and big-endian loads and stores.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vdk::mem {

// Addresses at or above this refer to the console's physical view, shifted by one page.
inline constexpr uint32_t kPhysicalViewStart = 0xE0000000;
inline constexpr uint32_t kPhysicalViewShift = 0x1000;
// The host reservation: the whole 32-bit space plus the physical view's shift.
inline constexpr uint64_t kGuestSpaceBytes = 0x1'0000'0000ull + kPhysicalViewShift;

// Host location of a guest address.
inline uint8_t* Host(uint8_t* base, uint32_t address) {
  return base + address + (address >= kPhysicalViewStart ? kPhysicalViewShift : 0u);
}

namespace detail {
// std::byteswap is C++23; the builtins compile to one instruction.
inline uint16_t Swap(uint16_t v) {
  return __builtin_bswap16(v);
}
inline uint32_t Swap(uint32_t v) {
  return __builtin_bswap32(v);
}
inline uint64_t Swap(uint64_t v) {
  return __builtin_bswap64(v);
}
}  // namespace detail

template <typename T>
inline T ByteSwap(T value) {
  if constexpr (sizeof(T) == 1) {
    return value;
  } else {
    using U = std::conditional_t<sizeof(T) == 2, uint16_t,
                                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    static_assert(sizeof(U) == sizeof(T), "guest values are 1, 2, 4 or 8 bytes");
    U raw;
    std::memcpy(&raw, &value, sizeof raw);
    raw = detail::Swap(raw);
    std::memcpy(&value, &raw, sizeof raw);
    return value;
  }
}

// Big-endian load of a trivially copyable value (integers, float, double).
template <typename T>
inline T Load(uint8_t* base, uint32_t address) {
  T value;
  std::memcpy(&value, Host(base, address), sizeof(T));
  return ByteSwap(value);
}

template <typename T>
inline void Store(uint8_t* base, uint32_t address, T value) {
  value = ByteSwap(value);
  std::memcpy(Host(base, address), &value, sizeof(T));
}

inline uint8_t Load8(uint8_t* base, uint32_t a) {
  return Load<uint8_t>(base, a);
}
inline uint16_t Load16(uint8_t* base, uint32_t a) {
  return Load<uint16_t>(base, a);
}
inline uint32_t Load32(uint8_t* base, uint32_t a) {
  return Load<uint32_t>(base, a);
}
inline uint64_t Load64(uint8_t* base, uint32_t a) {
  return Load<uint64_t>(base, a);
}
inline void Store8(uint8_t* base, uint32_t a, uint8_t v) {
  Store(base, a, v);
}
inline void Store16(uint8_t* base, uint32_t a, uint16_t v) {
  Store(base, a, v);
}
inline void Store32(uint8_t* base, uint32_t a, uint32_t v) {
  Store(base, a, v);
}
inline void Store64(uint8_t* base, uint32_t a, uint64_t v) {
  Store(base, a, v);
}

// Single-precision values widen to double on load and narrow on store, as the FP registers hold
// doubles.
inline double LoadFloat(uint8_t* base, uint32_t a) {
  return Load<float>(base, a);
}
inline void StoreFloat(uint8_t* base, uint32_t a, double v) {
  Store(base, a, static_cast<float>(v));
}
inline double LoadDouble(uint8_t* base, uint32_t a) {
  return Load<double>(base, a);
}
inline void StoreDouble(uint8_t* base, uint32_t a, double v) {
  Store(base, a, v);
}

}  // namespace vdk::mem
