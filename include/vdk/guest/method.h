// Calls through an object's method table in guest memory.
//
// An object whose class has methods starts with the guest address of its class's method table: a
// table of 32-bit guest code addresses, slot n at byte offset 4 * n. A method is named by its slot
// number and its typed signature, whose first parameter is the object (a GuestPtr or a guest
// address); calling it reads the table pointer from the object, the slot's code address from the
// table, and calls that address through the function table with the object in r3 and the other
// arguments after it, as Call does.
//
//   inline constexpr vdk::guest::Method<3, void(GuestPtr<Behaviour> self)> kUpdateBehaviour;
//   kUpdateBehaviour(behaviour);                        // slot 3: byte offset 12 of the table
//   vdk::guest::CallMethod<void(uint32_t, uint32_t)>(slot, object, flags);  // a slot known late
//
// A call that cannot be made fails clearly: an object 0, a method table pointer 0, a slot holding
// 0 or a code address no function serves is logged on "cpu" with the object, the slot and the
// table, then raises the guest fault the console takes there (a read access violation at the word
// it would read, or an execute fault at the code address), which is fatal unless a guest scope
// handles it.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include <vdk/guest/call.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/calls.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/indirect.h>

namespace vdk::guest {

// Bytes per slot of a method table, and the slots a call may name (a table of 4 KB).
inline constexpr uint32_t kMethodSlotSize = 4;
inline constexpr uint32_t kMaxMethodSlots = 1024;

namespace detail {
// The failures: each logs one line on "cpu" and raises the guest fault (see above).
[[noreturn]] void MethodSlotOutOfRange(uint32_t object, uint32_t slot);
[[noreturn]] void NoGuestThreadForMethod(uint32_t object, uint32_t slot);
[[noreturn]] void NoMethodTable(uint32_t object, uint32_t slot);
[[noreturn]] void NoMethod(uint32_t object, uint32_t slot, uint32_t table, uint32_t code);

template <typename T>
inline uint32_t ObjectAddress(T object) {
  if constexpr (vdk::detail::IsGuestPtr<T>::value) {
    return object.address();
  } else {
    static_assert(std::is_same_v<T, uint32_t>, "the object is a GuestPtr or a uint32_t address");
    return object;
  }
}
}  // namespace detail

// The code address slot `slot` of the object's method table holds (0 when the slot is empty).
inline uint32_t MethodAddress(uint32_t object, uint32_t slot) {
  if (slot >= kMaxMethodSlots) [[unlikely]]
    detail::MethodSlotOutOfRange(object, slot);
  if (!HasCurrentThread()) [[unlikely]]
    detail::NoGuestThreadForMethod(object, slot);
  if (object == 0) [[unlikely]]
    detail::NoMethodTable(object, slot);
  const uint32_t table = mem::Load32(Base(), object);
  if (table == 0) [[unlikely]]
    detail::NoMethodTable(object, slot);
  return mem::Load32(Base(), table + kMethodSlotSize * slot);
}

// Calls slot `slot` of the method table of `object` (the first argument) with the signature.
template <typename Signature, typename Object, typename... Params>
inline auto CallMethod(uint32_t slot, Object object, Params&&... args) {
  const uint32_t address = detail::ObjectAddress(object);
  const uint32_t code = MethodAddress(address, slot);
  // A slot whose function has a typed face of this signature is called straight: it has a
  // function, so none of the checks below can fail for it.
  if constexpr (!kIsVariadic<Signature>) {
    if (runtime::FunctionTableServes(code)) {
      if (auto* typed = runtime::TypedTableFunction<Signature>(code))
        return typed(object, std::forward<Params>(args)...);
    }
  }
  if (ppc::TableFunction(Base(), code) == nullptr) [[unlikely]] {
    if (code == 0 || runtime::FindExtraFunction(code) == nullptr)
      detail::NoMethod(address, slot, mem::Load32(Base(), address), code);
  }
  return Call<Signature>(code, object, std::forward<Params>(args)...);
}

// A method: its slot and its typed signature, the object first; declared once, beside the class's
// records.
template <uint32_t Slot, typename Signature>
struct Method;

template <uint32_t Slot, typename R, typename Object, typename... Args>
struct Method<Slot, R(Object, Args...)> {
  static_assert(Slot < kMaxMethodSlots, "a method slot lies within kMaxMethodSlots");
  static_assert(std::is_same_v<Object, uint32_t> || vdk::detail::IsGuestPtr<Object>::value,
                "a method's first parameter is its object: a GuestPtr or a uint32_t address");
  using Signature = R(Object, Args...);
  static constexpr uint32_t kSlot = Slot;
  static constexpr uint32_t kOffset = Slot * kMethodSlotSize;  // byte offset in the table

  R operator()(Object object, Args... args) const {
    return CallMethod<Signature>(Slot, object, args...);
  }
};

}  // namespace vdk::guest
