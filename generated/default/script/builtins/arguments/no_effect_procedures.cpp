// Placeholder procedures and the empty built-ins: handlers the image's tables point at that
// evaluate their arguments and do nothing else, or pass the values to empty functions of other
// subsystems. They must still consume exactly the argument nodes they evaluate, in order.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/objects/objects_services_api.h"
#include "frontend/menus/menus_api.h"
#include "motion/camera/camera_api.h"
#include "render/passes/passes_api.h"
#include "script/builtins/arguments/reader.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;
using vdk::guest::EntrySet;
using Procedure = uint32_t(uint32_t owner, uint32_t first);

// The handlers without an argument (the empty built-ins and the no-operation procedure) and the
// ones that evaluate one argument and drop it: one body each at every entry of its set. As
// procedures they leave status 0; as functions they leave the caller's result value as it was.
inline constexpr Entry<0x8223BD30, Procedure> kEmptyBuiltin;
inline constexpr Entry<0x8223C6A0, Procedure> kEmptyBuiltinSecond;
inline constexpr Entry<0x82243488, Procedure> kNoOperation;
// The three entries share the body of NoOperation, which reads no node; a handler that takes an
// argument must not join this set, since its argument would be left unevaluated.
inline constexpr EntrySet<kEmptyBuiltin, kEmptyBuiltinSecond, kNoOperation> kNoArgumentSet;
inline constexpr Entry<0x8223BDD0, Procedure> kDiscardArgumentBuiltin;
inline constexpr Entry<0x8223C6A8, Procedure> kDiscardArgumentBuiltinSecond;
inline constexpr Entry<0x82243AB8, Procedure> kSkipOneArgument;
inline constexpr Entry<0x82243F10, Procedure> kSkipOneArgumentSecond;
// Members here must take exactly one argument: SkipOneArgument makes one Any() call for whichever
// of the four addresses was called and does not look at its index.
inline constexpr EntrySet<kDiscardArgumentBuiltin, kDiscardArgumentBuiltinSecond, kSkipOneArgument,
                          kSkipOneArgumentSecond>
    kOneArgumentSet;
inline constexpr Entry<0x82243AE0, Procedure> kSkipValueAndText;
// The number in this name and in the next four is the index the handler accepts; the test itself
// uses the template argument given at registration, so the two have to be kept equal.
inline constexpr Entry<0x82243038, Procedure> kSkipOneArgumentIf706;
inline constexpr Entry<0x82243BA8, Procedure> kSkipOneArgumentIf833;
inline constexpr Entry<0x82243BF0, Procedure> kSkipOneArgumentIf834;
inline constexpr Entry<0x82243C38, Procedure> kSkipOneArgumentIf835;
inline constexpr Entry<0x82243080, Procedure> kSkipThreeArgumentsIf709;
inline constexpr Entry<0x82243730, Procedure> kPassIntegerToEmptyObjectQueryA;
inline constexpr Entry<0x82243790, Procedure> kPassIntegerToEmptyObjectQueryB;
inline constexpr Entry<0x82243C80, Procedure> kPassIntegersToEmptyPassHook;
inline constexpr Entry<0x82243D20, Procedure> kPassVectorToEmptyPassHook;
inline constexpr Entry<0x82243D78, Procedure> kPassVectorFloatIntegerToEmptyPassHook;
inline constexpr Entry<0x82243E50, Procedure> kPassIntegerToEmptyCameraHookMode1;
inline constexpr Entry<0x82243EB0, Procedure> kPassIntegerToEmptyCameraHookMode2;
inline constexpr Entry<0x82243F38, Procedure> kCallEmptyFrontEndHook;

// The first argument node: the call continues after its call node.
uint32_t NoOperation(uint32_t /*owner*/, uint32_t first) {
  vdk::guest::Enter(kNoArgumentSet);
  return first;
}
VDK_GUEST_FUNCTION(kNoArgumentSet, NoOperation);

// The argument's effects happen; its value is dropped.
uint32_t SkipOneArgument(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kOneArgumentSet);
  ArgumentReader arguments(owner, first);
  arguments.Any();
  return arguments.next();
}
VDK_GUEST_FUNCTION(kOneArgumentSet, SkipOneArgument);

// The second argument goes through Text() rather than Any(), so the value is also turned into a
// text address and checked; an unreadable text is reported as a script error even though the
// address is then dropped.
uint32_t SkipValueAndText(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSkipValueAndText);
  ArgumentReader arguments(owner, first);
  arguments.Any();
  arguments.Text();
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSkipValueAndText, SkipValueAndText);

// Evaluates `count` arguments when called under `index`; under any other index nothing.
template <const auto& kEntry, uint32_t kIndex, int kCount>
uint32_t SkipArgumentsIfIndexed(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kEntry);
  ArgumentReader arguments(owner, first);
  // Another index leaves the arguments unevaluated and, unlike ConsumeArguments, reports no error.
  if (arguments.own_index() != kIndex) return first;
  for (int i = 0; i < kCount; ++i)
    arguments.Any();
  return arguments.next();
}
// The extra parentheses keep the commas of the template argument list from being taken as
// separators of macro arguments. Index 706 evaluates one argument here, while 707 would return the
// first node untouched.
VDK_GUEST_FUNCTION(kSkipOneArgumentIf706, (SkipArgumentsIfIndexed<kSkipOneArgumentIf706, 706, 1>));
VDK_GUEST_FUNCTION(kSkipOneArgumentIf833, (SkipArgumentsIfIndexed<kSkipOneArgumentIf833, 833, 1>));
VDK_GUEST_FUNCTION(kSkipOneArgumentIf834, (SkipArgumentsIfIndexed<kSkipOneArgumentIf834, 834, 1>));
VDK_GUEST_FUNCTION(kSkipOneArgumentIf835, (SkipArgumentsIfIndexed<kSkipOneArgumentIf835, 835, 1>));
VDK_GUEST_FUNCTION(kSkipThreeArgumentsIf709,
                   (SkipArgumentsIfIndexed<kSkipThreeArgumentsIf709, 709, 3>));

// One body per pair of entry and query: both are bound by reference at compile time, so each
// instantiation enters its own address and calls its own target. Whatever the query returns is
// ignored.
template <const auto& kEntry, const auto& kQuery>
uint32_t PassIntegerToEmptyObjectQuery(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kEntry);
  ArgumentReader arguments(owner, first);
  kQuery(arguments.Integer());
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPassIntegerToEmptyObjectQueryA,
                   (PassIntegerToEmptyObjectQuery<kPassIntegerToEmptyObjectQueryA,
                                                  engine::objects::kEmptyObjectQueryA>));
VDK_GUEST_FUNCTION(kPassIntegerToEmptyObjectQueryB,
                   (PassIntegerToEmptyObjectQuery<kPassIntegerToEmptyObjectQueryB,
                                                  engine::objects::kEmptyObjectQueryB>));

uint32_t PassIntegersToEmptyPassHook(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kPassIntegersToEmptyPassHook);
  ArgumentReader arguments(owner, first);
  // Two statements fix the reading order. Written as two calls inside the hook's argument list,
  // the order would be unspecified in C++, and a and b could come from swapped nodes.
  const int32_t a = arguments.Integer();
  const int32_t b = arguments.Integer();
  render::passes::kEmptyPassHookB(a, b);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPassIntegersToEmptyPassHook, PassIntegersToEmptyPassHook);

uint32_t PassVectorToEmptyPassHook(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kPassVectorToEmptyPassHook);
  ArgumentReader arguments(owner, first);
  // Declared after the reader, so it is released before the reader's value; the hook gets the
  // address of this local, which is valid only until the handler returns.
  vdk::guest::StackLocal<engine::transform::Vector3> vector;
  render::passes::kEmptyPassHookA(arguments.Vector(vector.ptr()));
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPassVectorToEmptyPassHook, PassVectorToEmptyPassHook);

uint32_t PassVectorFloatIntegerToEmptyPassHook(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kPassVectorFloatIntegerToEmptyPassHook);
  ArgumentReader arguments(owner, first);
  vdk::guest::StackLocal<engine::transform::Vector3> vector;
  // The vector is copied into its own local before the float and the integer are read, because
  // both later reads overwrite the reader's single value. The order of the three statements is the
  // order of the argument nodes.
  const uint32_t v = arguments.Vector(vector.ptr());
  const float f = arguments.Float();
  const int32_t n = arguments.Integer();
  render::passes::kEmptyPassHookC(v, f, n);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPassVectorFloatIntegerToEmptyPassHook, PassVectorFloatIntegerToEmptyPassHook);

template <const auto& kEntry, uint32_t kMode>
uint32_t PassIntegerToEmptyCameraHook(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kEntry);
  ArgumentReader arguments(owner, first);
  // Only the second operand reads a node; the mode is the template constant 1 or 2, so a script
  // cannot choose it.
  motion::camera::kEmptyCameraHook(kMode, arguments.Integer());
  return arguments.next();
}
VDK_GUEST_FUNCTION(kPassIntegerToEmptyCameraHookMode1,
                   (PassIntegerToEmptyCameraHook<kPassIntegerToEmptyCameraHookMode1, 1>));
VDK_GUEST_FUNCTION(kPassIntegerToEmptyCameraHookMode2,
                   (PassIntegerToEmptyCameraHook<kPassIntegerToEmptyCameraHookMode2, 2>));

// No reader is needed: there are no argument nodes to consume, so the node after the call node is
// returned as it came.
uint32_t CallEmptyFrontEndHook(uint32_t /*owner*/, uint32_t first) {
  vdk::guest::Enter(kCallEmptyFrontEndHook);
  frontend::menus::kEmptyFrontEndHook();
  return first;
}
VDK_GUEST_FUNCTION(kCallEmptyFrontEndHook, CallEmptyFrontEndHook);

}  // namespace
}  // namespace tavo::script::builtins
