// The register-convention face of a typed guest function: an adapter generated from its C++
// signature that reads the arguments from the context, calls the function and stores its result.
#pragma once

#include <cstdint>
#include <type_traits>

#include <vdk/guest/convention.h>
#include <vdk/ppc/context.h>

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

}  // namespace vdk::guest
