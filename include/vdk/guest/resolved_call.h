// A call target resolved once for many calls of one (non-variadic) signature: a walk's routine, a
// loop's handler. The typed function the typed table holds at the target is looked up when the
// ResolvedCall is made (one thread test, one range test, one tag compare for the whole loop);
// each call then goes straight to it, or, when there is none, through Call's register path. A
// function written over the target while the loop runs is seen by the register path only.
#pragma once

#include <cstdint>

#include <vdk/guest/call.h>
#include <vdk/guest/thread.h>
#include <vdkruntime/function_table.h>

namespace vdk::guest {

template <typename Signature>
class ResolvedCall;

template <typename R, typename... Args>
class ResolvedCall<R(Args...)> {
 public:
  explicit ResolvedCall(uint32_t target) : target_(target) {
    if (!HasCurrentThread()) [[unlikely]]
      detail::NoGuestThread(target);
    if (runtime::FunctionTableServes(target)) {
      typed_ = runtime::TypedTableFunction<R(Args...)>(target);
    }
  }

  R operator()(Args... args) const {
    if (typed_) [[likely]]
      return typed_(args...);
    return Call<R(Args...)>(target_, args...);
  }

 private:
  uint32_t target_;
  R (*typed_)(Args...) = nullptr;
};

}  // namespace vdk::guest
