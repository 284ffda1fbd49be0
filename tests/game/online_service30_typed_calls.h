// The thirty-method service's typed request builders and call wrappers, called with an argument
// list: for method n (1 to 30), Service30TypedCall(n).build(call, message, arguments) and
// .send(proxy, call, arguments) call BuildMethodNRequest and CallMethodN with the list's words as
// their arguments after the first two (the list must have the method's argument count).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "online/remote_calls/service30_call_wrappers.h"
#include "online/remote_calls/service30_request_builders.h"

namespace s30 {

using CallArguments = std::vector<uint32_t>;
using TypedInvoke = std::function<bool(uint32_t, uint32_t, const CallArguments&)>;

namespace typed_detail {
// Spreads a run-time list over a fixed parameter list: I... runs from 0 to one less than the
// number of P, so with three P the call becomes f(a, b, args[0], args[1], args[2]). The list's
// length is not looked at here; Take compares it first.
template <typename... P, size_t... I>
bool Apply(bool (*f)(uint32_t, uint32_t, P...), uint32_t a, uint32_t b, const CallArguments& args,
           std::index_sequence<I...>) {
  return f(a, b, args[I]...);
}
// P... is deduced from the function's own signature, which fixes the expected argument count at
// compile time and lets functions with different parameter lists share the one TypedInvoke type.
template <typename... P>
TypedInvoke Take(bool (*f)(uint32_t, uint32_t, P...)) {
  return [f](uint32_t a, uint32_t b, const CallArguments& args) {
    // This has to come before Apply, since vector's operator[] does no bounds check. ADD_FAILURE
    // records the failure without leaving the function, hence the explicit return; f is not called
    // then.
    if (args.size() != sizeof...(P)) {
      ADD_FAILURE() << "argument count " << args.size() << " for " << sizeof...(P);
      return false;
    }
    // With no P the index sequence is empty and f gets just a and b.
    return Apply(f, a, b, args, std::index_sequence_for<P...>{});
  };
}
}  // namespace typed_detail

// The table below fills this by position, and both members have the same type, so a swapped pair
// would still compile.
struct TypedCall {
  TypedInvoke build;  // (call, message, arguments)
  TypedInvoke send;   // (proxy, call, arguments)
};

inline const TypedCall& Service30TypedCall(uint32_t n) {
  namespace rc = tavo::online::remote_calls;
  using typed_detail::Take;
  // Built on the first call and kept until the program ends, so returned references stay valid. A
  // row's position is what ties it to its method; a row left out would shift the later ones and
  // leave the last entry's functions empty.
  static const std::array<TypedCall, 30> calls = {{
      {Take(&rc::BuildMethod1Request), Take(&rc::CallMethod1)},
      {Take(&rc::BuildMethod2Request), Take(&rc::CallMethod2)},
      {Take(&rc::BuildMethod3Request), Take(&rc::CallMethod3)},
      {Take(&rc::BuildMethod4Request), Take(&rc::CallMethod4)},
      {Take(&rc::BuildMethod5Request), Take(&rc::CallMethod5)},
      {Take(&rc::BuildMethod6Request), Take(&rc::CallMethod6)},
      {Take(&rc::BuildMethod7Request), Take(&rc::CallMethod7)},
      {Take(&rc::BuildMethod8Request), Take(&rc::CallMethod8)},
      {Take(&rc::BuildMethod9Request), Take(&rc::CallMethod9)},
      {Take(&rc::BuildMethod10Request), Take(&rc::CallMethod10)},
      {Take(&rc::BuildMethod11Request), Take(&rc::CallMethod11)},
      {Take(&rc::BuildMethod12Request), Take(&rc::CallMethod12)},
      {Take(&rc::BuildMethod13Request), Take(&rc::CallMethod13)},
      {Take(&rc::BuildMethod14Request), Take(&rc::CallMethod14)},
      {Take(&rc::BuildMethod15Request), Take(&rc::CallMethod15)},
      {Take(&rc::BuildMethod16Request), Take(&rc::CallMethod16)},
      {Take(&rc::BuildMethod17Request), Take(&rc::CallMethod17)},
      {Take(&rc::BuildMethod18Request), Take(&rc::CallMethod18)},
      {Take(&rc::BuildMethod19Request), Take(&rc::CallMethod19)},
      {Take(&rc::BuildMethod20Request), Take(&rc::CallMethod20)},
      {Take(&rc::BuildMethod21Request), Take(&rc::CallMethod21)},
      {Take(&rc::BuildMethod22Request), Take(&rc::CallMethod22)},
      {Take(&rc::BuildMethod23Request), Take(&rc::CallMethod23)},
      {Take(&rc::BuildMethod24Request), Take(&rc::CallMethod24)},
      {Take(&rc::BuildMethod25Request), Take(&rc::CallMethod25)},
      {Take(&rc::BuildMethod26Request), Take(&rc::CallMethod26)},
      {Take(&rc::BuildMethod27Request), Take(&rc::CallMethod27)},
      {Take(&rc::BuildMethod28Request), Take(&rc::CallMethod28)},
      {Take(&rc::BuildMethod29Request), Take(&rc::CallMethod29)},
      {Take(&rc::BuildMethod30Request), Take(&rc::CallMethod30)},
  }};
  // Methods count from 1 and the array from 0: n = 30 gives calls[29]. The index is unchecked, so
  // n must be 1 to 30.
  return calls[n - 1];
}

}  // namespace s30
