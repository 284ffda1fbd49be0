// One function body at several guest entries: the console image has distinct entry points whose
// code is the same (empty callbacks, shared getters), and the game reaches each by its address.
//
//   inline constexpr vdk::guest::Entry<0x82250100, void()> kEffectNoOpA;   // callers use these
//   inline constexpr vdk::guest::Entry<0x82250108, void()> kEffectNoOpB;
//   inline constexpr vdk::guest::EntrySet<kEffectNoOpA, kEffectNoOpB, 0x82250110> kEffectNoOps;
//
//   void EffectNoOp() { vdk::guest::Enter(kEffectNoOps); }
//   VDK_GUEST_FUNCTION(kEffectNoOps, EffectNoOp);  // registered at each of the three addresses
//
// Members are Entry constants or bare addresses; the Entry members must agree on one signature,
// which the registration checks against the function, and the addresses must be distinct and
// served by the function table (both checked at compile time). The trace name is that of the
// set's first member, the canonical address, at whichever address the function was reached:
// the adapter does not know which one the caller used.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <vdk/guest/entry.h>
#include <vdk/trace.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::guest {

namespace detail {

template <typename T>
struct IsEntry : std::false_type {};
template <uint32_t A, typename S>
struct IsEntry<Entry<A, S>> : std::true_type {};

// The address of an Entry constant or a bare address (0 for anything else, which no entry has).
template <auto EntryOrAddress>
constexpr uint32_t AddressOfEntry() {
  using Given = std::remove_cv_t<decltype(EntryOrAddress)>;
  if constexpr (IsEntry<Given>::value) {
    return Given::kAddress;
  } else if constexpr (std::is_integral_v<Given>) {
    return static_cast<uint32_t>(EntryOrAddress);
  } else {
    return 0;
  }
}

// The signature an Entry member declares; void for a bare address.
template <auto EntryOrAddress>
struct MemberSignature {
  using type = void;
};
template <auto EntryOrAddress>
requires IsEntry<std::remove_cv_t<decltype(EntryOrAddress)>>::value struct MemberSignature<
    EntryOrAddress> {
  using type = typename std::remove_cv_t<decltype(EntryOrAddress)>::Signature;
};

// The signature the set's Entry members agree on (void when none has one).
template <typename Found, auto... Members>
struct SetSignature {
  using type = Found;
};
template <typename Found, auto First, auto... Rest>
struct SetSignature<Found, First, Rest...> {
  using Own = typename MemberSignature<First>::type;
  using type =
      typename SetSignature<std::conditional_t<std::is_void_v<Found>, Own, Found>, Rest...>::type;
};

template <typename Signature, auto... Members>
constexpr bool kMembersAgree =
    ((std::is_void_v<typename MemberSignature<Members>::type> ||
      std::is_same_v<typename MemberSignature<Members>::type, Signature>)&&...);

template <size_t N>
constexpr bool AllDistinct(const std::array<uint32_t, N>& addresses) {
  for (size_t i = 0; i < N; ++i) {
    for (size_t j = i + 1; j < N; ++j) {
      if (addresses[i] == addresses[j]) return false;
    }
  }
  return true;
}

template <size_t N>
constexpr bool AllServed(const std::array<uint32_t, N>& addresses) {
  for (uint32_t address : addresses) {
    if (!IsServedEntry(address)) return false;
  }
  return true;
}

}  // namespace detail

// True when the members make a valid set (what EntrySet checks, usable without instantiating it).
template <auto... Members>
constexpr bool kIsValidEntrySet =
    sizeof...(Members) > 0 &&
    detail::AllServed(std::array<uint32_t, sizeof...(Members)>{
        detail::AddressOfEntry<Members>()...}) &&
    detail::AllDistinct(std::array<uint32_t, sizeof...(Members)>{
        detail::AddressOfEntry<Members>()...}) &&
    detail::kMembersAgree<typename detail::SetSignature<void, Members...>::type, Members...>;

template <auto First, auto... Rest>
struct EntrySet {
  static constexpr std::array<uint32_t, 1 + sizeof...(Rest)> kAddresses{
      detail::AddressOfEntry<First>(), detail::AddressOfEntry<Rest>()...};
  // The Entry members' common signature; void when every member is a bare address.
  using Signature = typename detail::SetSignature<void, First, Rest...>::type;

  static_assert(detail::AllServed(kAddresses),
                "each member is an Entry constant or a guest entry address (4-byte aligned, in "
                "the range the function table serves)");
  static_assert(detail::AllDistinct(kAddresses), "an entry set lists each address once");
  static_assert(detail::kMembersAgree<Signature, First, Rest...>,
                "the Entry members of a set declare different signatures");

  static constexpr uint32_t kCanonicalAddress = kAddresses[0];
  static constexpr auto kTraceName = trace::SubTraceName(kCanonicalAddress);
};

namespace detail {
template <typename T>
struct IsEntrySet : std::false_type {};
template <auto First, auto... Rest>
struct IsEntrySet<EntrySet<First, Rest...>> : std::true_type {};
}  // namespace detail

// The trace hook of a function registered at a set: the name of the set's canonical address.
template <auto First, auto... Rest>
inline void Enter(EntrySet<First, Rest...>) {
  trace::M2Enter(EntrySet<First, Rest...>::kTraceName.c_str());
}
template <auto First, auto... Rest>
inline void Enter(EntrySet<First, Rest...>, PPCContext& ctx) {
  trace::M2Enter(EntrySet<First, Rest...>::kTraceName.c_str(), &ctx);
}

}  // namespace vdk::guest
