// The register-convention face of a typed guest function: an adapter generated from its C++
// signature that reads the arguments from the context, calls the function and stores its result;
// and its typed face, which the typed table holds for calls that know the signature.
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/convention.h>
#include <vdk/ppc/context.h>
#include <vdkruntime/function_table.h>

namespace vdk::guest {

template <auto Fn>
inline constexpr bool kIsRawFunction = std::is_same_v<decltype(Fn), GuestFunction>;

template <auto Fn>
void Adapter(PPCContext& ctx, uint8_t* base) {
  using Signature = std::remove_pointer_t<decltype(Fn)>;
  static_assert(std::is_function_v<Signature>, "a guest function is a plain function");
  InvokeWithContext<Signature>(Fn, ctx, base);
}

// The GuestFunction that runs Fn: Fn itself when it is raw, else its adapter.
template <auto Fn>
constexpr GuestFunction HostFunction() {
  if constexpr (kIsRawFunction<Fn>) {
    return Fn;
  } else {
    return &Adapter<Fn>;
  }
}

// The typed function Fn as the typed table holds it: none for a raw function or a variadic one
// (whose arguments are read from the registers).
template <auto Fn>
runtime::TypedFunction TypedHostFunction() {
  using Signature = std::remove_pointer_t<decltype(Fn)>;
  if constexpr (kIsRawFunction<Fn> || kIsVariadic<Signature>) {
    return {};
  } else {
    return {reinterpret_cast<runtime::AnyFunction>(Fn), runtime::TagOf<Signature>()};
  }
}

}  // namespace vdk::guest
