// Resolution of indirect guest calls that the function table cannot serve.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace vdk::runtime {

// The host function for an indirect-call target that is outside the function table's range or
// whose table entry is zero: a function registered for the address with RegisterExtraFunction.
// With none there, logs the address on "cpu" and raises a guest execute fault; never returns null.
GuestFunction ResolveIndirectFunction(uint32_t guest_address);

// The function registered for the address with RegisterExtraFunction, or null (nothing logged).
GuestFunction FindExtraFunction(uint32_t guest_address);

// Registers (or replaces) the host function that serves indirect calls to a guest address the
// table does not serve; a null function removes the registration. Thread-safe.
void RegisterExtraFunction(uint32_t guest_address, GuestFunction fn);

}  // namespace vdk::runtime
