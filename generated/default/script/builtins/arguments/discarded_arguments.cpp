// Built-ins that only evaluate their arguments (their side effects happen, the values are
// dropped).
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::guest::Enter;
using vdk::guest::Entry;
using vdk::guest::EntrySet;

namespace {
inline constexpr Entry<0x8223DFA0, BuiltinProcedure> kEvaluateAndDiscard;
// The image's tables may name any of the three identical entries.
inline constexpr Entry<0x8223E048, BuiltinProcedure> kEvaluateAndDiscardB;
inline constexpr Entry<0x8223E200, BuiltinProcedure> kEvaluateAndDiscardC;
// The one body below is registered at the three addresses together, and Enter takes the same set,
// so the group is edited here rather than in the function.
inline constexpr EntrySet<kEvaluateAndDiscard, kEvaluateAndDiscardB, kEvaluateAndDiscardC>
    kEvaluateAndDiscardSet;
inline constexpr Entry<0x8223E070, BuiltinProcedure> kConsumeArguments;
inline constexpr Entry<0x8223FD48, BuiltinProcedure> kConsumeOneArgument;
}  // namespace

uint32_t EvaluateAndDiscard(uint32_t owner, uint32_t first) {
  Enter(kEvaluateAndDiscardSet);
  ArgumentReader args(owner, first);
  args.Any();
  return args.next();
}
VDK_GUEST_FUNCTION(kEvaluateAndDiscardSet, EvaluateAndDiscard);

// One body serves three table indexes and derives the number of arguments from its own index: 408
// gives 408 - 407 = 1 evaluation, 409 gives 2 and 410 gives 3.
uint32_t ConsumeArguments(uint32_t owner, uint32_t first) {
  Enter(kConsumeArguments);
  ArgumentReader args(owner, first);
  const uint32_t index = args.own_index();
  // The range test has to come before the loop, because the count is an unsigned subtraction:
  // index 406 would wrap to 4294967295 evaluations.
  if (index < 408 || index > 410) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    return first;
  }
  for (uint32_t i = 0; i < index - 407; ++i)
    args.Any();
  return args.next();
}
VDK_GUEST_FUNCTION(kConsumeArguments, ConsumeArguments);

uint32_t ConsumeOneArgument(uint32_t owner, uint32_t first) {
  Enter(kConsumeOneArgument);
  ArgumentReader args(owner, first);
  if (args.own_index() != 561) {
    interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
    // Nothing has been evaluated at this point, so the node handed back is still the first
    // argument node, as after a refused index in ConsumeArguments.
    return first;
  }
  args.Any();
  return args.next();
}
VDK_GUEST_FUNCTION(kConsumeOneArgument, ConsumeOneArgument);

}  // namespace tavo::script::builtins
