// qsort and bsearch with guest comparators. The comparator is a guest function address, called
// with r3, r4 = the addresses of the two elements (for bsearch: the key, then an element) and
// returning a signed 32-bit result in r3. Elements are swapped in guest memory.
//
// qsort follows the console's algorithm (a quicksort with median-of-three pivots that sorts runs
// of at most 8 elements by repeated maximum selection), so elements that compare equal end up in
// the console's order. It stays within the array and ends whatever the comparator answers; a
// count or size of 0 does nothing, and an array reaching past 4 GB is refused with a log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vdk::crt {

void Qsort(uint32_t array, uint32_t count, uint32_t size, uint32_t comparator);
// The address of an element comparing equal to the key, or 0. The probes go as the console's
// bsearch does (middle element, lower middle for even counts).
uint32_t Bsearch(uint32_t key, uint32_t array, uint32_t count, uint32_t size, uint32_t comparator);

// The same with a comparator of host code (typed guest code without a guest address), called with
// the guest addresses of the two elements (for BsearchHost: the key, then an element). It is
// called on the calling thread, which needs a bound guest thread only when the comparator does.
using HostComparator = std::function<int32_t(uint32_t a, uint32_t b)>;
void QsortHost(uint32_t array, uint32_t count, uint32_t size, const HostComparator& comparator);
uint32_t BsearchHost(uint32_t key, uint32_t array, uint32_t count, uint32_t size,
                     const HostComparator& comparator);

// The same algorithm on an array in host memory, with a comparator of host pointers (qsort's
// form): a host model of guest code sorts its records into the order the console gives them.
using NativeComparator = int (*)(const void* a, const void* b);
void QsortNative(void* base, size_t count, size_t size, NativeComparator comparator);

}  // namespace vdk::crt
