// Guest setjmp and longjmp in typed functions, on the current guest thread (the mechanism is
// vdk/guest_setjmp.h; docs/exceptions-and-jumps.md describes it).
//
// Setjmp(buffer, body) stands for `if (setjmp(buffer) == 0) ... else ...`: it runs body(0) and
// returns what body returns; a Longjmp(buffer, value) from anywhere below it (a nested typed
// function, a call through the function table, a raw guest function) unwinds every frame in
// between (C++ destructors, stack frames, guest termination handlers) and runs body(value) again,
// with the registers as they were at the Setjmp (r1 included). Host locals of the typed function
// keep the values they had at the Longjmp.
//
//   uint32_t Guarded(uint32_t input) {
//     return vdk::guest::Setjmp(kJumpBuffer, [&](int32_t raised) -> uint32_t {
//       if (raised != 0) return kFailed;
//       return kParseValue(input);             // may Longjmp(kJumpBuffer, 1) from deep inside
//     });
//   }
#pragma once

#include <cstdint>
#include <utility>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/guest_setjmp.h>

namespace vdk::guest {

template <typename Body>
decltype(auto) Setjmp(uint32_t buffer, Body&& body) {
  return GuestSetjmp(Ctx(), buffer, std::forward<Body>(body));
}
template <typename T, typename Body>
decltype(auto) Setjmp(GuestPtr<T> buffer, Body&& body) {
  return GuestSetjmp(Ctx(), buffer.address(), std::forward<Body>(body));
}

// Continues at the Setjmp (or guest setjmp) that last recorded the buffer on this thread, with
// the value (1 for 0).
[[noreturn]] inline void Longjmp(uint32_t buffer, int32_t value) {
  GuestLongjmp(buffer, value);
}
template <typename T>
[[noreturn]] inline void Longjmp(GuestPtr<T> buffer, int32_t value) {
  GuestLongjmp(buffer.address(), value);
}

}  // namespace vdk::guest
