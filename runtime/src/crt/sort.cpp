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

// The console's quicksort over guest memory; Compare(a, b) compares the elements at two guest
// addresses (a guest comparator called through the function table, or a host one).
template <typename CompareFn>
class GuestSorter {
 public:
  GuestSorter(uint8_t* base, uint32_t size, CompareFn compare)
      : base_(base), size_(size), compare_(compare) {}

  int32_t Compare(uint32_t a, uint32_t b) { return compare_(a, b); }

  void Swap(uint32_t a, uint32_t b) {
    if (a == b) return;
    if (detail::IsContiguous(a, size_) && detail::IsContiguous(b, size_)) {
      uint8_t* pa = detail::HostByte(base_, a);
      uint8_t* pb = detail::HostByte(base_, b);
      uint8_t temp[256];
      for (uint32_t done = 0; done < size_;) {
        const uint32_t n = std::min<uint32_t>(size_ - done, sizeof temp);
        detail::CopyBytes(temp, pa + done, n);
        detail::CopyBytes(pa + done, pb + done, n);
        detail::CopyBytes(pb + done, temp, n);
        done += n;
      }
      return;
    }
    for (uint32_t i = 0; i < size_; ++i)
      std::swap(*detail::HostByte(base_, a + i), *detail::HostByte(base_, b + i));
  }

  // Repeatedly moves the largest element of [lo, hi] to the end.
  void ShortSort(uint32_t lo, uint32_t hi) {
    while (hi > lo) {
      uint32_t max = lo;
      for (uint32_t p = lo + size_; p <= hi; p += size_) {
        if (Compare(p, max) > 0) max = p;
      }
      Swap(max, hi);
      hi -= size_;
    }
  }

  void Sort(uint32_t lo, uint32_t hi) {
    uint32_t lo_stack[kStackDepth];
    uint32_t hi_stack[kStackDepth];
    int depth = 0;
    for (;;) {
      const uint32_t count = (hi - lo) / size_ + 1;
      if (count <= kShortRun) {
        ShortSort(lo, hi);
      } else {
        uint32_t mid = lo + (count / 2) * size_;
        if (Compare(lo, mid) > 0) Swap(lo, mid);
        if (Compare(lo, hi) > 0) Swap(lo, hi);
        if (Compare(mid, hi) > 0) Swap(mid, hi);
        uint32_t low = lo;
        uint32_t high = hi;
        for (;;) {
          if (mid > low) {
            do {
              low += size_;
            } while (low < mid && Compare(low, mid) <= 0);
          }
          if (mid <= low) {
            do {
              low += size_;
            } while (low <= hi && Compare(low, mid) <= 0);
          }
          do {
            high -= size_;
          } while (high > mid && Compare(high, mid) > 0);
          if (high < low) break;
          Swap(low, high);
          if (mid == high) mid = low;
        }
        high += size_;
        if (mid < high) {
          do {
            high -= size_;
          } while (high > mid && Compare(high, mid) == 0);
        }
        if (mid >= high) {
          do {
            high -= size_;
          } while (high > lo && Compare(high, mid) == 0);
        }
        // Sort the smaller part next and keep the larger one; both exclude the pivot's run.
        const bool left_larger = int64_t{high} - lo >= int64_t{hi} - low;
        const uint32_t keep_lo = left_larger ? lo : low;
        const uint32_t keep_hi = left_larger ? high : hi;
        const bool keep = keep_lo < keep_hi;
        const uint32_t next_lo = left_larger ? low : lo;
        const uint32_t next_hi = left_larger ? hi : high;
        if (keep && depth < kStackDepth) {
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
  uint8_t* base_;
  uint32_t size_;
  CompareFn compare_;
};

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
  GuestSorter(base, size, compare).Sort(array, array + (count - 1) * size);
}

void QsortHost(uint32_t array, uint32_t count, uint32_t size, const HostComparator& comparator) {
  if (!ShouldSort(array, count, size)) return;
  GuestSorter(guest::Base(), size, std::cref(comparator)).Sort(array, array + (count - 1) * size);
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
