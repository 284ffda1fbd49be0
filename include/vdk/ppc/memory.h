// Guest memory access: 32-bit guest addresses, the physical view, and big-endian loads and stores.
//
// Guest address a lives at host base + a, or base + a + 0x1000 from 0xE0000000 up (the physical
// view). The common access is one add and one predicted compare; the physical view and the two
// edges of the mapping go out of line:
// - a Load or Store that crosses 0xE0000000 or wraps past 0xFFFFFFFF is split into bytes, each at
//   its own host location, so it reads and writes what the console's would;
// - a host reference to a record or field (Host, and GuestPtr and At on top of it) cannot be split:
//   one that runs past 0xFFFFFFFF reaches the guard after the space, and one that runs from below
//   0xE0000000 into the host page between the two views; both fault inside the reservation, and
//   the fault becomes a guest access violation. (A record straddling 0xE0000000 whose field lies
//   more than a page past it would reach the wrong bytes; no allocation straddles 0xE0000000.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vdk::mem {

// Addresses at or above this refer to the console's physical view, shifted by one page.
inline constexpr uint32_t kPhysicalViewStart = 0xE0000000;
inline constexpr uint32_t kPhysicalViewShift = 0x1000;
// The host span of the guest space: the whole 32-bit space plus the physical view's shift.
inline constexpr uint64_t kGuestSpaceBytes = 0x1'0000'0000ull + kPhysicalViewShift;
// The reservation goes on past the guest space with this much memory that is never accessible,
// so a reference that runs past 0xFFFFFFFF by up to 4 GB faults inside the reservation.
inline constexpr uint64_t kTopGuardBytes = 0x1'0000'0000ull;
inline constexpr uint64_t kReservationBytes = kGuestSpaceBytes + kTopGuardBytes;

// The guest address an access at host base + offset (offset < kReservationBytes) reached: the
// physical view folds back, and the guard past the end wraps to the bottom of the space.
constexpr uint32_t GuestAddressAtOffset(uint64_t offset) {
  if (offset >= uint64_t{kPhysicalViewStart} + kPhysicalViewShift) offset -= kPhysicalViewShift;
  return static_cast<uint32_t>(offset);
}

namespace detail {

// The host location of one byte by the physical-view rule.
inline uint8_t* HostByte(uint8_t* base, uint32_t address) {
  return base + address + (address >= kPhysicalViewStart ? kPhysicalViewShift : 0u);
}

// The host offset of an address in the physical view, out of line so that the common path keeps
// no trace of the shift and the compiler can fold base + offset into the access.
[[gnu::noinline, gnu::cold]] inline uint64_t PhysicalOffset(uint32_t address) {
  return uint64_t{address} + kPhysicalViewShift;
}

// True when an access of size bytes at the address is not simply at base + address: it lies in
// the physical view, crosses into it, or wraps (which happens only inside the physical view).
template <size_t size>
constexpr bool NeedsEdgePath(uint32_t address) {
  return address > kPhysicalViewStart - size;
}

// The raw bytes (guest order) of an access that NeedsEdgePath. Inside the physical view a single
// host access, as atomic as the common one; across an edge byte by byte.
template <typename U>
[[gnu::noinline, gnu::cold]] U LoadEdge(uint8_t* base, uint32_t address) {
  U raw;
  if (address >= kPhysicalViewStart && address <= UINT32_MAX - (sizeof(U) - 1)) {
    std::memcpy(&raw, base + address + kPhysicalViewShift, sizeof raw);
    return raw;
  }
  unsigned char bytes[sizeof(U)];
  for (uint32_t i = 0; i < sizeof(U); ++i)
    bytes[i] = *HostByte(base, address + i);
  std::memcpy(&raw, bytes, sizeof raw);
  return raw;
}

template <typename U>
[[gnu::noinline, gnu::cold]] void StoreEdge(uint8_t* base, uint32_t address, U raw) {
  if (address >= kPhysicalViewStart && address <= UINT32_MAX - (sizeof(U) - 1)) {
    std::memcpy(base + address + kPhysicalViewShift, &raw, sizeof raw);
    return;
  }
  unsigned char bytes[sizeof(U)];
  std::memcpy(bytes, &raw, sizeof raw);
  for (uint32_t i = 0; i < sizeof(U); ++i)
    *HostByte(base, address + i) = bytes[i];
}

// std::byteswap is C++23; the builtins compile to one instruction.
inline uint8_t Swap(uint8_t v) {
  return v;
}
inline uint16_t Swap(uint16_t v) {
  return __builtin_bswap16(v);
}
inline uint32_t Swap(uint32_t v) {
  return __builtin_bswap32(v);
}
inline uint64_t Swap(uint64_t v) {
  return __builtin_bswap64(v);
}

// The unsigned integer of a guest value's size.
template <typename T>
using RawOf =
    std::conditional_t<sizeof(T) == 1, uint8_t,
                       std::conditional_t<sizeof(T) == 2, uint16_t,
                                          std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

}  // namespace detail

// Host location of a guest address: the record or field there, for references that stay on one
// side of 0xE0000000 and below 0xFFFFFFFF.
inline uint8_t* Host(uint8_t* base, uint32_t address) {
  uint64_t offset = address;
  if (address >= kPhysicalViewStart) [[unlikely]]
    offset = detail::PhysicalOffset(address);
  return base + offset;
}

template <typename T>
inline T ByteSwap(T value) {
  using U = detail::RawOf<T>;
  static_assert(sizeof(U) == sizeof(T), "guest values are 1, 2, 4 or 8 bytes");
  U raw;
  std::memcpy(&raw, &value, sizeof raw);
  raw = detail::Swap(raw);
  std::memcpy(&value, &raw, sizeof raw);
  return value;
}

// Big-endian load of a trivially copyable value (integers, float, double), as the console reads
// it at any address: across 0xE0000000 and past 0xFFFFFFFF too.
template <typename T>
inline T Load(uint8_t* base, uint32_t address) {
  using U = detail::RawOf<T>;
  static_assert(sizeof(U) == sizeof(T), "guest values are 1, 2, 4 or 8 bytes");
  U raw;
  if (detail::NeedsEdgePath<sizeof(T)>(address)) [[unlikely]] {
    raw = detail::LoadEdge<U>(base, address);
  } else {
    std::memcpy(&raw, base + address, sizeof raw);
  }
  raw = detail::Swap(raw);
  T value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

template <typename T>
inline void Store(uint8_t* base, uint32_t address, T value) {
  using U = detail::RawOf<T>;
  static_assert(sizeof(U) == sizeof(T), "guest values are 1, 2, 4 or 8 bytes");
  U raw;
  std::memcpy(&raw, &value, sizeof raw);
  raw = detail::Swap(raw);
  if (detail::NeedsEdgePath<sizeof(T)>(address)) [[unlikely]] {
    detail::StoreEdge<U>(base, address, raw);
  } else {
    std::memcpy(base + address, &raw, sizeof raw);
  }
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
