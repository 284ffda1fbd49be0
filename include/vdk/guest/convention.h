// The guest calling convention for typed values: where each argument of a signature travels and
// how results come back.
//
// Every argument takes the next argument slot whatever its type. An integer or pointer in slot n
// (1 to 8) is in general register r(n + 2) (r3 for slot 1); a float or double is in the next
// floating-point argument register (f1, f2, ... f13), and the integer register of its slot carries
// nothing. Slot n from 9 on is the doubleword at r1 + 80 + 8 * (n - 9) at entry, so a 32-bit value
// is the word at r1 + 84 + 8 * (n - 9); a float in such a slot still travels in its floating-point
// register. Results come back in r3, sign- or zero-extended to 64 bits as the type says (bool as
// 1 or 0), or in f1 (a float as the double of the float).
//
// A signature whose last parameter is VarArgs (vdk/guest/varargs.h) is variadic: the arguments
// after the fixed ones take the next slots, each in its integer register or stack doubleword, a
// double (or a float, promoted) as its 64-bit pattern and never in a floating-point register.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::guest {

inline constexpr uint32_t kMinFrameSize = runtime::kMinFrameSize;
inline constexpr uint32_t kStackAlignment = runtime::kStackAlignment;
inline constexpr int kRegisterSlots = 8;
inline constexpr int kFloatRegisters = 13;
// Doubleword of slot 9 above the stack pointer at entry; slot n + 1 lies kSlotSize above slot n.
inline constexpr uint32_t kFirstStackSlotOffset = 80;
inline constexpr uint32_t kSlotSize = 8;
inline constexpr uint32_t kFirstStackSlot = kRegisterSlots + 1;

// Doubleword of slot n (1-based) above the stack pointer at entry: where slots from 9 on travel,
// and, for slots 1 to 8, where a callee may store the register of the slot (a variadic function
// does, so that all its slots lie in one run of memory).
constexpr uint32_t SlotOffset(uint32_t slot) {
  return kFirstStackSlotOffset + kSlotSize * (slot - kFirstStackSlot);
}
// LR while a guest function runs on behalf of host code: the address it "returns" to.
inline constexpr uint32_t kHostReturnAddress = 0xCA11BAC0;

// The variadic part of a signature, last; defined in vdk/guest/varargs.h.
class VarArgs;

template <typename T>
concept GuestFloat = std::is_same_v<T, float> || std::is_same_v<T, double>;
template <typename T>
concept GuestInteger = std::is_integral_v<T> || std::is_enum_v<T>;
// What a typed guest function may take and return (besides void results).
template <typename T>
concept GuestValue = GuestFloat<T> || GuestInteger<T> || vdk::detail::IsGuestPtr<T>::value;

// A value in a general register: zero- or sign-extended to 64 bits as its type says.
template <GuestValue T>
requires(!GuestFloat<T>) inline uint64_t ToRegisterBits(T value) {
  if constexpr (vdk::detail::IsGuestPtr<T>::value) {
    return value.address();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? 1 : 0;
  } else if constexpr (std::is_enum_v<T>) {
    return ToRegisterBits(static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<uint64_t>(static_cast<int64_t>(value));
  } else {
    return static_cast<uint64_t>(value);
  }
}

// A value read from a general register's 64 bits (bool from the low byte, as the console tests).
template <GuestValue T>
requires(!GuestFloat<T>) inline T FromRegisterBits(uint64_t bits) {
  if constexpr (vdk::detail::IsGuestPtr<T>::value) {
    return T(static_cast<uint32_t>(bits));
  } else if constexpr (std::is_same_v<T, bool>) {
    return (bits & 0xFF) != 0;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(FromRegisterBits<std::underlying_type_t<T>>(bits));
  } else {
    return static_cast<T>(bits);
  }
}

// A parameter of a guest signature: a value, or the variadic arguments (last).
template <typename T>
concept GuestParameter = GuestValue<T> || std::is_same_v<T, VarArgs>;

// Where one argument travels.
struct ArgLocation {
  enum class Kind : uint8_t { kGeneral, kFloat, kStack, kVariadic };
  Kind kind;
  uint8_t reg;            // general or floating-point register number
  uint32_t stack_offset;  // doubleword offset above r1 at entry (kStack)
  uint32_t slot = 0;      // the first variadic slot, 1-based (kVariadic)
};

template <typename... Args>
consteval std::array<ArgLocation, sizeof...(Args)> LayOutArguments() {
  std::array<ArgLocation, sizeof...(Args)> out{};
  constexpr bool kIsFloat[] = {GuestFloat<Args>..., false};
  constexpr bool kIsVariadic[] = {std::is_same_v<Args, VarArgs>..., false};
  int next_float = 1;
  for (size_t i = 0; i < sizeof...(Args); ++i) {
    const int slot = static_cast<int>(i) + 1;
    if (kIsVariadic[i]) {
      if (i + 1 != sizeof...(Args)) throw "VarArgs is the last parameter";
      out[i] = {ArgLocation::Kind::kVariadic, 0, 0, static_cast<uint32_t>(slot)};
    } else if (kIsFloat[i]) {
      if (next_float > kFloatRegisters) throw "more than 13 floating-point arguments";
      out[i] = {ArgLocation::Kind::kFloat, static_cast<uint8_t>(next_float++), 0};
    } else if (slot <= kRegisterSlots) {
      out[i] = {ArgLocation::Kind::kGeneral, static_cast<uint8_t>(slot + 2), 0};
    } else {
      out[i] = {ArgLocation::Kind::kStack, 0, SlotOffset(static_cast<uint32_t>(slot))};
    }
  }
  return out;
}

// Number of argument slots beyond the eight register slots (they need a caller frame).
template <typename... Args>
inline constexpr uint32_t kStackSlotCount =
    sizeof...(Args) > kRegisterSlots ? static_cast<uint32_t>(sizeof...(Args)) - kRegisterSlots : 0;

// Reads one argument from the context (and the stack at r1) at entry.
template <GuestValue T>
inline T ReadArgument(const PPCContext& ctx, uint8_t* base, ArgLocation where) {
  if constexpr (GuestFloat<T>) {
    return static_cast<T>(ctx.Fpr(where.reg).f64);
  } else {
    if (where.kind == ArgLocation::Kind::kGeneral)
      return FromRegisterBits<T>(ctx.Gpr(where.reg).u64);
    const uint32_t slot = ctx.r1.u32 + where.stack_offset;
    if constexpr (sizeof(T) == 8) return FromRegisterBits<T>(mem::Load64(base, slot));
    return FromRegisterBits<T>(mem::Load32(base, slot + 4));
  }
}

// The variadic arguments: a cursor from the first variadic slot.
template <typename T>
requires std::is_same_v<T, VarArgs>
inline T ReadArgument(const PPCContext& ctx, uint8_t* base, ArgLocation where) {
  return T::FromContext(ctx, base, where.slot);
}

// Writes one argument for a call; stack slots are relative to the callee's r1.
template <GuestValue T>
inline void WriteArgument(PPCContext& ctx, uint8_t* base, ArgLocation where, T value) {
  if constexpr (GuestFloat<T>) {
    ctx.Fpr(where.reg).f64 = static_cast<double>(value);
  } else {
    if (where.kind == ArgLocation::Kind::kGeneral) {
      ctx.Gpr(where.reg).u64 = ToRegisterBits(value);
    } else {
      mem::Store64(base, ctx.r1.u32 + where.stack_offset, ToRegisterBits(value));
    }
  }
}

template <typename R>
inline void WriteResult(PPCContext& ctx, R value) {
  static_assert(GuestValue<R>, "a guest function returns void, an integer, a float or a GuestPtr");
  if constexpr (GuestFloat<R>) {
    ctx.f1.f64 = static_cast<double>(value);
  } else {
    ctx.r3.u64 = ToRegisterBits(value);
  }
}

template <typename R>
inline R ReadResult(const PPCContext& ctx) {
  if constexpr (std::is_void_v<R>) {
    return;
  } else if constexpr (GuestFloat<R>) {
    return static_cast<R>(ctx.f1.f64);
  } else {
    static_assert(GuestValue<R>,
                  "a guest function returns void, an integer, a float or a GuestPtr");
    return FromRegisterBits<R>(ctx.r3.u64);
  }
}

template <typename Signature>
struct SignatureTraits;
template <typename R, typename... Args>
struct SignatureTraits<R(Args...)> {
  static_assert((GuestParameter<Args> && ...),
                "guest function arguments are integers, enums, float, double or GuestPtr, and "
                "VarArgs last for a variadic function");
  static_assert(std::is_void_v<R> || GuestValue<R>,
                "a guest function returns void, an integer, a float or a GuestPtr");
  using Result = R;
  static constexpr std::array<ArgLocation, sizeof...(Args)> kLayout = LayOutArguments<Args...>();
  static constexpr uint32_t kStackSlots = kStackSlotCount<Args...>;
};

// Whether a signature is variadic, and the signature of its fixed part (the signature itself when
// it is not variadic).
template <typename R, typename Params, typename Indices>
struct DropLastParameter;
template <typename R, typename Params, size_t... I>
struct DropLastParameter<R, Params, std::index_sequence<I...>> {
  using type = R(std::tuple_element_t<I, Params>...);
};

template <typename Signature>
struct VariadicTraits {
  static constexpr bool kIsVariadic = false;
  using FixedSignature = Signature;
};
template <typename R, typename... Args>
requires(sizeof...(Args) > 0 &&
         std::is_same_v<std::tuple_element_t<sizeof...(Args) - 1, std::tuple<Args...>>,
                        VarArgs>) struct VariadicTraits<R(Args...)> {
  static constexpr bool kIsVariadic = true;
  using FixedSignature =
      typename DropLastParameter<R, std::tuple<Args...>,
                                 std::make_index_sequence<sizeof...(Args) - 1>>::type;
};
template <typename Signature>
inline constexpr bool kIsVariadic = VariadicTraits<Signature>::kIsVariadic;

// Calls a typed callable with the arguments found in the context at entry and stores its result.
template <typename Signature, typename F>
inline void InvokeWithContext(F&& fn, PPCContext& ctx, uint8_t* base);

template <typename R, typename... Args, typename F>
inline void InvokeWithContextImpl(F&& fn, PPCContext& ctx, uint8_t* base, R (*)(Args...)) {
  using Traits = SignatureTraits<R(Args...)>;
  [&]<size_t... I>(std::index_sequence<I...>) {
    if constexpr (std::is_void_v<R>) {
      std::forward<F>(fn)(ReadArgument<Args>(ctx, base, Traits::kLayout[I])...);
    } else {
      WriteResult<R>(ctx,
                     std::forward<F>(fn)(ReadArgument<Args>(ctx, base, Traits::kLayout[I])...));
    }
  }
  (std::index_sequence_for<Args...>{});
}

template <typename Signature, typename F>
inline void InvokeWithContext(F&& fn, PPCContext& ctx, uint8_t* base) {
  InvokeWithContextImpl(std::forward<F>(fn), ctx, base, static_cast<Signature*>(nullptr));
}

}  // namespace vdk::guest
