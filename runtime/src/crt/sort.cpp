#include <algorithm>
#include <cstring>
#include <functional>

#include <vdk/guest/frame.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/crt/sort.h>

#include "crt_log.h"
#include "guest_bytes.h"
#include "guest_call.h"

namespace vdk::crt {

namespace {

// Runs of at most this many elements are sorted by maximum selection.
constexpr uint32_t kShortRun = 8;
// Pending partitions; each one pushed at least halves the range worked on, so 32 suffice.
constexpr int kStackDepth = 40;

// The console's quicksort on element indices; Access supplies Compare(i, j) and Swap(i, j) of the
// elements at two indices (guest or host memory). Indices are signed so that a scan never wraps.
template <typename Access>
class Sorter {
 public:
  explicit Sorter(Access& access) : access_(access) {}

  // Sorts the elements lo to hi inclusive.
  void Sort(int64_t lo, int64_t hi) {
    int64_t lo_stack[kStackDepth];
    int64_t hi_stack[kStackDepth];
    int depth = 0;
    for (;;) {
      const int64_t count = hi - lo + 1;
      if (count <= kShortRun) {
        ShortSort(lo, hi);
      } else {
        int64_t mid = lo + count / 2;
        if (Compare(lo, mid) > 0) Swap(lo, mid);
        if (Compare(lo, hi) > 0) Swap(lo, hi);
        if (Compare(mid, hi) > 0) Swap(mid, hi);
        int64_t low = lo;
        int64_t high = hi;
        for (;;) {
          if (mid > low) {
            do {
              ++low;
            } while (low < mid && Compare(low, mid) <= 0);
          }
          if (mid <= low) {
            do {
              ++low;
            } while (low <= hi && Compare(low, mid) <= 0);
          }
          do {
            --high;
          } while (high > mid && Compare(high, mid) > 0);
          if (high < low) break;
          Swap(low, high);
          if (mid == high) mid = low;
        }
        ++high;
        if (mid < high) {
          do {
            --high;
          } while (high > mid && Compare(high, mid) == 0);
        }
        if (mid >= high) {
          do {
            --high;
          } while (high > lo && Compare(high, mid) == 0);
        }
        // Sort the smaller part next and keep the larger one; both exclude the pivot's run.
        const bool left_larger = high - lo >= hi - low;
        const int64_t keep_lo = left_larger ? lo : low;
        const int64_t keep_hi = left_larger ? high : hi;
        const int64_t next_lo = left_larger ? low : lo;
        const int64_t next_hi = left_larger ? hi : high;
        if (keep_lo < keep_hi && depth < kStackDepth) {
          lo_stack[depth] = keep_lo;
          hi_stack[depth] = keep_hi;
          ++depth;
        }
        if (next_lo < next_hi) {
          lo = next_lo;
          hi = next_hi;
          continue;
        }
      }
      if (--depth < 0) return;
      lo = lo_stack[depth];
      hi = hi_stack[depth];
    }
  }

 private:
  int32_t Compare(int64_t a, int64_t b) { return access_.Compare(a, b); }
  void Swap(int64_t a, int64_t b) {
    if (a != b) access_.Swap(a, b);
  }

  // Repeatedly moves the largest element of [lo, hi] to the end.
  void ShortSort(int64_t lo, int64_t hi) {
    while (hi > lo) {
      int64_t max = lo;
      for (int64_t p = lo + 1; p <= hi; ++p) {
        if (Compare(p, max) > 0) max = p;
      }
      Swap(max, hi);
      --hi;
    }
  }

  Access& access_;
};

// Swaps n bytes at two host addresses through a bounded buffer.
void SwapBytes(uint8_t* pa, uint8_t* pb, size_t n) {
  uint8_t temp[256];
  for (size_t done = 0; done < n;) {
    const size_t part = std::min<size_t>(n - done, sizeof temp);
    detail::CopyBytes(temp, pa + done, part);
    detail::CopyBytes(pa + done, pb + done, part);
    detail::CopyBytes(pb + done, temp, part);
    done += part;
  }
}

// Elements of an array in guest memory; Compare(a, b) compares the elements at two guest
// addresses (a guest comparator called through the function table, or a host one).
template <typename CompareFn>
class GuestElements {
 public:
  GuestElements(uint8_t* base, uint32_t array, uint32_t size, CompareFn compare)
      : base_(base), array_(array), size_(size), compare_(compare) {}

  int32_t Compare(int64_t i, int64_t j) { return compare_(At(i), At(j)); }

  void Swap(int64_t i, int64_t j) {
    const uint32_t a = At(i);
    const uint32_t b = At(j);
    if (detail::IsContiguous(a, size_) && detail::IsContiguous(b, size_)) {
      SwapBytes(detail::HostByte(base_, a), detail::HostByte(base_, b), size_);
      return;
    }
    for (uint32_t k = 0; k < size_; ++k)
      std::swap(*detail::HostByte(base_, a + k), *detail::HostByte(base_, b + k));
  }

 private:
  uint32_t At(int64_t i) const { return array_ + static_cast<uint32_t>(i) * size_; }

  uint8_t* base_;
  uint32_t array_;
  uint32_t size_;
  CompareFn compare_;
};

// Elements of an array in host memory.
class HostElements {
 public:
  HostElements(void* base, size_t size, NativeComparator compare)
      : base_(static_cast<uint8_t*>(base)), size_(size), compare_(compare) {}

  int32_t Compare(int64_t i, int64_t j) { return compare_(At(i), At(j)); }
  void Swap(int64_t i, int64_t j) { SwapBytes(At(i), At(j), size_); }

 private:
  uint8_t* At(int64_t i) const { return base_ + static_cast<size_t>(i) * size_; }

  uint8_t* base_;
  size_t size_;
  NativeComparator compare_;
};

template <typename CompareFn>
void SortGuest(uint8_t* base, uint32_t array, uint32_t count, uint32_t size, CompareFn compare) {
  GuestElements<CompareFn> elements(base, array, size, compare);
  Sorter<GuestElements<CompareFn>>(elements).Sort(0, int64_t{count} - 1);
}

// True when count elements of size bytes from array end below the last byte of the address space
// (so that the address one element past the end does not wrap).
bool FitsAddressSpace(uint32_t array, uint32_t count, uint32_t size) {
  return uint64_t{array} + uint64_t{count} * size < detail::kAddressSpaceEnd;
}

// qsort's checks; false when nothing is to be sorted.
bool ShouldSort(uint32_t array, uint32_t count, uint32_t size) {
  if (count < 2 || size == 0) return false;
  if (!FitsAddressSpace(array, count, size)) {
    VDK_LOG_ERROR(detail::CrtLog(),
                  "qsort of {} elements of {} bytes at {:08X} passes 4 GB; not sorted", count, size,
                  array);
    return false;
  }
  return true;
}

// bsearch's checks; false when nothing is to be searched.
bool ShouldSearch(uint32_t array, uint32_t count, uint32_t size) {
  if (count == 0) return false;
  if (!FitsAddressSpace(array, count, size)) {
    VDK_LOG_ERROR(detail::CrtLog(), "bsearch of {} elements of {} bytes at {:08X} passes 4 GB",
                  count, size, array);
    return false;
  }
  return true;
}

// The console's probes: the middle element, the lower middle for even counts.
template <typename CompareFn>
uint32_t Search(uint32_t key, uint32_t lo, uint32_t count, uint32_t size, CompareFn compare) {
  while (count > 0) {
    const uint32_t half = count / 2;
    if (half == 0) return compare(key, lo) == 0 ? lo : 0;
    const uint32_t before = (count & 1) ? half : half - 1;
    const uint32_t mid = lo + before * size;
    const int32_t result = compare(key, mid);
    if (result == 0) return mid;
    if (result < 0) {
      count = before;
    } else {
      lo = mid + size;
      count = half;
    }
  }
  return 0;
}

}  // namespace

void Qsort(uint32_t array, uint32_t count, uint32_t size, uint32_t comparator) {
  if (!ShouldSort(array, count, size)) return;
  if (!detail::CanCallGuest("qsort")) return;
  PPCContext& ctx = guest::Ctx();
  uint8_t* base = guest::Base();
  guest::StackFrame frame(ctx, base, 0);
  const auto compare = [&ctx, base, comparator](uint32_t a, uint32_t b) {
    return static_cast<int32_t>(detail::CallGuest(ctx, base, comparator, a, b));
  };
  SortGuest(base, array, count, size, compare);
}

void QsortHost(uint32_t array, uint32_t count, uint32_t size, const HostComparator& comparator) {
  if (!ShouldSort(array, count, size)) return;
  SortGuest(guest::Base(), array, count, size, std::cref(comparator));
}

void QsortNative(void* base, size_t count, size_t size, NativeComparator comparator) {
  if (base == nullptr || count < 2 || size == 0 || comparator == nullptr) return;
  HostElements elements(base, size, comparator);
  Sorter<HostElements>(elements).Sort(0, static_cast<int64_t>(count) - 1);
}

uint32_t Bsearch(uint32_t key, uint32_t array, uint32_t count, uint32_t size, uint32_t comparator) {
  if (!ShouldSearch(array, count, size)) return 0;
  if (!detail::CanCallGuest("bsearch")) return 0;
  PPCContext& ctx = guest::Ctx();
  uint8_t* base = guest::Base();
  guest::StackFrame frame(ctx, base, 0);
  return Search(key, array, count, size, [&ctx, base, comparator](uint32_t k, uint32_t e) {
    return static_cast<int32_t>(detail::CallGuest(ctx, base, comparator, k, e));
  });
}

uint32_t BsearchHost(uint32_t key, uint32_t array, uint32_t count, uint32_t size,
                     const HostComparator& comparator) {
  if (!ShouldSearch(array, count, size)) return 0;
  return Search(key, array, count, size, std::cref(comparator));
}

}  // namespace vdk::crt
