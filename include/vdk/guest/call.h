// Calls from host code into guest functions by guest address, with typed arguments and result.
//
// Call<Signature>(target, args...) marshals the arguments into the current guest thread's
// context as the calling convention lays down (slots beyond eight go into a frame on the guest
// stack), sets LR to kHostReturnAddress, calls through the function table (or the resolver for a
// target the table does not serve, which fails loudly with the address when no function is
// there) and reads the result. Use it for calls through function pointers and tables of the
// console image; calls of another subsystem's entry go through its Entry constant (entry.h).
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/convention.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/calls.h>
#include <vdk/ppc/context.h>

namespace vdk::guest {

namespace detail {
// Guest code was called on a host thread that has no guest thread bound: a fatal set-up error.
[[noreturn]] void NoGuestThread(uint32_t target);

template <typename Signature>
struct Caller;

template <typename R, typename... Args>
struct Caller<R(Args...)> {
  using Traits = SignatureTraits<R(Args...)>;

  static R Call(uint32_t target, Args... args) {
    if (!HasCurrentThread()) [[unlikely]]
      NoGuestThread(target);
    PPCContext& ctx = Ctx();
    uint8_t* base = Base();
    if constexpr (Traits::kStackSlots > 0) {
      StackFrame frame(ctx, base, kSlotSize * Traits::kStackSlots);
      return CallIn(ctx, base, target, args...);
    } else {
      return CallIn(ctx, base, target, args...);
    }
  }

 private:
  static R CallIn(PPCContext& ctx, uint8_t* base, uint32_t target, Args... args) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (WriteArgument<Args>(ctx, base, Traits::kLayout[I], args), ...);
    }
    (std::index_sequence_for<Args...>{});
    ppc::CallIndirect(ctx, base, target, kHostReturnAddress);
    return ReadResult<R>(ctx);
  }
};
}  // namespace detail

template <typename Signature, typename... Params>
inline auto Call(uint32_t target, Params&&... args) {
  return detail::Caller<Signature>::Call(target, std::forward<Params>(args)...);
}

}  // namespace vdk::guest
