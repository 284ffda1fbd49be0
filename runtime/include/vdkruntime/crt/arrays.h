// The C runtime's array construction and destruction loops (the compiler's helpers for arrays of
// objects with constructors and destructors). Each element routine is a guest function address,
// called with r3 = the element's address.
#pragma once

#include <cstdint>

namespace vdk::crt {

// Runs constructor on each of count elements of size bytes from array, first to last. When a
// constructor raises a guest exception, the elements already built are destroyed with destructor
// (last first; none when destructor is 0) and the exception goes on. A count of 0 or less does
// nothing.
void ConstructArray(uint32_t array, uint32_t size, int32_t count, uint32_t constructor,
                    uint32_t destructor);
// Runs destructor on each of count elements, last first. When one raises a guest exception, the
// remaining elements are still destroyed and the exception goes on.
void DestroyArray(uint32_t array, uint32_t size, int32_t count, uint32_t destructor);

}  // namespace vdk::crt
