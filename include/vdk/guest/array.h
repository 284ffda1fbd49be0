// A run of records at a guest address, indexed from one host address: for loops over guest
// arrays, which would otherwise look up the thread's guest memory at every element (a
// thread-local load that the compiler cannot keep across the stores of the loop).
//
//   const GuestArray<Vector3> points(mesh->positions, count);
//   for (int32_t i = 0; i < count; ++i) Use(points[i]);
//
// Element i is the record GuestPtr<T>(first + i) reaches, with the same bytes: when the whole run
// lies below 0xE0000000, or inside the physical view below 0xFFFFFFFF, it is the host address of
// element 0 plus i; a run across either edge goes element by element through GuestPtr's rule.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>
#include <vdk/ppc/memory.h>

namespace vdk::guest {

template <typename T>
class GuestArray {
 public:
  GuestArray(GuestPtr<T> first, uint32_t count) : first_(first) {
    const uint64_t start = first.address();
    const uint64_t end = start + uint64_t{count} * sizeof(T);
    const bool below = end <= mem::kPhysicalViewStart;
    const bool inside = start >= mem::kPhysicalViewStart && end <= 0x1'0000'0000ull;
    host_ = below || inside ? first.get() : nullptr;
  }

  T& operator[](int32_t i) const { return host_ != nullptr ? host_[i] : first_[i]; }
  // The host address of element 0 when the elements lie one after the other on the host too (a
  // loop may then index it directly and read bytes past an element up to the run's end), else
  // nullptr.
  T* host() const { return host_; }
  GuestPtr<T> ptr(int32_t i) const { return first_ + i; }

 private:
  GuestPtr<T> first_;
  T* host_;
};

}  // namespace vdk::guest
