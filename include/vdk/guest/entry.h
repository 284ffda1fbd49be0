// Guest entries: a guest function's entry address and typed signature, declared once.
//
// A subsystem declares each function other subsystems may call in its public header:
//
//   inline constexpr vdk::guest::Entry<0x82189610, uint32_t(uint32_t size, uint32_t second)>
//       kEngineAlloc;
//
// Callers call the constant, which goes through the function table by the address with the
// typed signature (so a test double registered there answers, and a function not built yet
// fails loudly with its address). The implementing subsystem names the same constant in the
// function's trace hook and its registration, which checks the signature at compile time:
//
//   uint32_t EngineAlloc(uint32_t size, uint32_t second) {
//     vdk::guest::Enter(kEngineAlloc);
//     ...
//   }
//   VDK_GUEST_FUNCTION(kEngineAlloc, EngineAlloc);
//
// A raw guest function (one that works on the context's registers, GuestFunction) has the
// signature RawSignature; calling its entry runs it on the registers as the caller set them.
#pragma once

#include <cstdint>
#include <utility>

#include <vdk/guest/call.h>
#include <vdk/ppc/calls.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/image.h>
#include <vdk/trace.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::guest {

using RawSignature = void(PPCContext&, uint8_t*);

// True for a guest address the function table serves (4-byte aligned, within its range).
constexpr bool IsServedEntry(uint32_t address) {
  return (address & 3) == 0 && address - image::kCodeBase <= image::kIndirectRange;
}

template <uint32_t Address, typename Signature>
struct Entry;

template <uint32_t Address, typename R, typename... Args>
struct Entry<Address, R(Args...)> {
  static_assert(IsServedEntry(Address),
                "a guest entry is 4-byte aligned and lies in the range the function table serves");
  using Signature = R(Args...);
  static constexpr uint32_t kAddress = Address;
  static constexpr auto kTraceName = trace::SubTraceName(Address);

  R operator()(Args... args) const requires(!kIsVariadic<Signature>) {
    return Call<Signature>(Address, args...);
  }
  // A variadic entry: the fixed arguments, then any number of further ones.
  template <typename... Params>
  requires kIsVariadic<Signature> R operator()(Params&&... args) const {
    return Call<Signature>(Address, std::forward<Params>(args)...);
  }
};

template <uint32_t Address>
struct Entry<Address, RawSignature> {
  static_assert(IsServedEntry(Address),
                "a guest entry is 4-byte aligned and lies in the range the function table serves");
  using Signature = RawSignature;
  static constexpr uint32_t kAddress = Address;
  static constexpr auto kTraceName = trace::SubTraceName(Address);

  // Calls the entry on the context's registers as they stand (LR is the caller's to set).
  void operator()(PPCContext& ctx, uint8_t* base) const { ppc::CallIndirect(ctx, base, Address); }
};

// The trace hook at the top of a guest function with a known entry (typed: the current thread's
// context; raw: the context it was given).
template <uint32_t Address, typename Signature>
inline void Enter(Entry<Address, Signature>) {
  trace::M2Enter(Entry<Address, Signature>::kTraceName.c_str());
}
template <uint32_t Address, typename Signature>
inline void Enter(Entry<Address, Signature>, PPCContext& ctx) {
  trace::M2Enter(Entry<Address, Signature>::kTraceName.c_str(), &ctx);
}

// The trace hook of a function without a known entry: Enter<"LockImmediateBufferForAppend">().
template <trace::OwnTraceName Name>
inline void Enter() {
  trace::M2Enter(Name.c_str());
}
template <trace::OwnTraceName Name>
inline void Enter(PPCContext& ctx) {
  trace::M2Enter(Name.c_str(), &ctx);
}

}  // namespace vdk::guest
