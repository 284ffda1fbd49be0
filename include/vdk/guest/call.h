// Calls from host code into guest functions by guest address, with typed arguments and result.
//
// Call<Signature>(target, args...) calls whatever the function table serves at the target. When
// the typed table holds a typed function of the same (non-variadic) signature there, it is called
// straight with the C++ arguments: no register is written. Otherwise the arguments go into the
// current guest thread's context as the calling convention lays down (slots beyond eight into a
// frame on the guest stack), LR is set to kHostReturnAddress, the call goes through the function
// table (or the resolver for a target the table does not serve, which fails loudly with the
// address when no function is there) and the result is read back. Use it for calls through
// function pointers and tables of the console image; calls of another subsystem's entry go
// through its Entry constant (entry.h).
//
// A variadic signature (VarArgs last, vdk/guest/varargs.h) takes any number of further arguments
// after the fixed ones, each in the next integer slot (a double as its bit pattern):
//   Call<int32_t(uint32_t, uint32_t, VarArgs)>(sprintf, buffer, format, 42, 2.5);
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/convention.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/thread.h>
#include <vdk/guest/varargs.h>
#include <vdk/ppc/calls.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>

namespace vdk::guest {

namespace detail {
// Guest code was called on a host thread that has no guest thread bound: a fatal set-up error.
[[noreturn]] void NoGuestThread(uint32_t target);

// Writes the 64 bits of one variadic argument into its slot (1-based) for a call: its integer
// register, or its doubleword above the callee's r1.
inline void WriteSlotBits(PPCContext& ctx, uint8_t* base, uint32_t slot, uint64_t bits) {
  if (slot <= static_cast<uint32_t>(kRegisterSlots)) {
    ctx.Gpr(slot + 2).u64 = bits;
  } else {
    mem::Store64(base, ctx.r1.u32 + SlotOffset(slot), bits);
  }
}

// Calls with the fixed arguments of FixedSignature, then (for a variadic signature) the rest.
template <typename FixedSignature, bool kVariadic>
struct CallerFor;

template <typename R, typename... Fixed, bool kVariadic>
struct CallerFor<R(Fixed...), kVariadic> {
  using Traits = SignatureTraits<R(Fixed...)>;

  template <typename... Var>
  static R Call(uint32_t target, Fixed... fixed, Var... var) {
    static_assert(kVariadic || sizeof...(Var) == 0, "more arguments than the signature has");
    static_assert((GuestValue<Var> && ...),
                  "variadic arguments are integers, enums, float, double or GuestPtr");
    constexpr uint32_t kSlots = sizeof...(Fixed) + sizeof...(Var);
    constexpr uint32_t kRegisters = kRegisterSlots;
    constexpr uint32_t kStackSlots = kSlots > kRegisters ? kSlots - kRegisters : 0;
    if (!HasCurrentThread()) [[unlikely]]
      NoGuestThread(target);
    if constexpr (!kVariadic) {
      if (runtime::FunctionTableServes(target)) {
        if (auto* typed = runtime::TypedTableFunction<R(Fixed...)>(target)) return typed(fixed...);
      }
    }
    PPCContext& ctx = Ctx();
    uint8_t* base = Base();
    if constexpr (kStackSlots > 0) {
      StackFrame frame(ctx, base, kSlotSize * kStackSlots);
      return CallIn(ctx, base, target, fixed..., var...);
    } else {
      return CallIn(ctx, base, target, fixed..., var...);
    }
  }

 private:
  template <typename... Var>
  static R CallIn(PPCContext& ctx, uint8_t* base, uint32_t target, Fixed... fixed, Var... var) {
    [&]<size_t... I>(std::index_sequence<I...>) {
      (WriteArgument<Fixed>(ctx, base, Traits::kLayout[I], fixed), ...);
    }
    (std::index_sequence_for<Fixed...>{});
    [[maybe_unused]] uint32_t slot = sizeof...(Fixed);
    (WriteSlotBits(ctx, base, ++slot, VarArgBits(var)), ...);
    ppc::CallIndirect(ctx, base, target, kHostReturnAddress);
    return ReadResult<R>(ctx);
  }
};

template <typename Signature>
using Caller =
    CallerFor<typename VariadicTraits<Signature>::FixedSignature, kIsVariadic<Signature>>;
}  // namespace detail

template <typename Signature, typename... Params>
inline auto Call(uint32_t target, Params&&... args) {
  return detail::Caller<Signature>::Call(target, std::forward<Params>(args)...);
}

}  // namespace vdk::guest
