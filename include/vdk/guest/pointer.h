// Typed guest pointers: a 32-bit guest address of a T, dereferenced in the current guest memory
// with the physical-view rule. T is a record (a struct of big-endian fields), a big-endian field
// type, or void for an address whose target has no type here.
//
// A dereference is a host reference to the whole record, so it cannot be split at the edges of
// the mapping (see vdk/ppc/memory.h): a field past 0xFFFFFFFF, or in the first page past
// 0xE0000000 of a record that starts below it, faults as a guest access violation. Address
// arithmetic (p + n, p[i], Field) wraps at 32 bits as the console's does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <vdk/guest/thread.h>
#include <vdk/ppc/memory.h>

namespace vdk {

namespace guest {

// Host location of a guest address in the current guest memory.
inline uint8_t* HostOf(uint32_t address) {
  return mem::Host(Base(), address);
}

// The record or field of type T at a guest address.
template <typename T>
inline T& At(uint32_t address) {
  return *reinterpret_cast<T*>(HostOf(address));
}

// Guest address of a host pointer into the current guest memory (the physical view folds back).
inline uint32_t AddressOf(const void* host) {
  return mem::GuestAddressAtOffset(
      static_cast<uint64_t>(static_cast<const uint8_t*>(host) - Base()));
}

}  // namespace guest

template <typename T>
class GuestPtr {
 public:
  using element_type = T;

  constexpr GuestPtr() = default;
  constexpr explicit GuestPtr(uint32_t address) : address_(address) {}

  constexpr uint32_t address() const { return address_; }
  constexpr explicit operator bool() const { return address_ != 0; }
  friend constexpr bool operator==(GuestPtr, GuestPtr) = default;

  T* get() const { return reinterpret_cast<T*>(guest::HostOf(address_)); }
  template <typename U = T>
  requires(!std::is_void_v<U>) U& operator*() const { return *get(); }
  T* operator->() const { return get(); }
  template <typename U = T>
  requires(!std::is_void_v<U>) U& operator[](int32_t index) const { return *(*this + index); }

  // Element arithmetic in guest addresses (wrapping at 32 bits).
  template <typename U = T>
  requires(!std::is_void_v<U>) friend GuestPtr operator+(GuestPtr p, int32_t n) {
    return GuestPtr(p.address_ + static_cast<uint32_t>(n) * static_cast<uint32_t>(sizeof(U)));
  }
  template <typename U = T>
  requires(!std::is_void_v<U>) friend GuestPtr operator-(GuestPtr p, int32_t n) {
    return GuestPtr(p.address_ - static_cast<uint32_t>(n) * static_cast<uint32_t>(sizeof(U)));
  }

  // The same address seen as another type.
  template <typename U>
  constexpr GuestPtr<U> As() const {
    return GuestPtr<U>(address_);
  }
  // The guest address of one of the record's fields.
  template <typename M, typename R = T>
  requires(!std::is_void_v<R>) GuestPtr<M> Field(M R::*member)
  const {
    const T* record = get();
    const auto* field = &(record->*member);
    return GuestPtr<M>(address_ +
                       static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(field) -
                                             reinterpret_cast<const unsigned char*>(record)));
  }

 private:
  uint32_t address_ = 0;
};

static_assert(sizeof(GuestPtr<int>) == 4 && std::is_trivially_copyable_v<GuestPtr<int>>);

}  // namespace vdk
