// Object list procedures: a script list filled from an object query, or lists combined as sets.
// The list mechanics (emptying, appending with the full-list error, membership) belong to the
// interpreter's list services.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;
using Procedure = uint32_t(uint32_t owner, uint32_t first);

// Turns script arguments into calls of the interpreter's list services, with one handler for
// queries and one for set operations. Both read their own index first, then the list to be
// changed, then as many further arguments as that index takes. The query handler also passes owner
// on to the query. Results go into the script's list, and the handlers return only args.next().
inline constexpr Entry<0x8223BF98, Procedure> kObjectQueryListProcedures;
inline constexpr Entry<0x8223C0F8, Procedure> kListSetProcedures;

// kQueryObjects and kQueryPointObjects must stay consecutive, because the query handler subtracts
// the first from the index to get a 0 or 1 argument.
enum ListIndex : uint32_t {
  kQueryObjects = 20,
  kQueryPointObjects = 21,
  kQueryObjectsB = 22,
  kQueryPointObjectsB = 23,
  kQueryObjectsBWithKey = 24,
  kQueryPointObjectsBWithKey = 25,
  kQueryObjectsC = 26,
  kListUnion = 40,
  kListIntersection = 41,
  kListDifference = 42,
  kAddMissingListItems = 43,
};

uint32_t ObjectQueryListProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kObjectQueryListProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t list = arguments.RawWord();
  // This query takes two full words, so it is handled before the 16-bit selector is read.
  if (index == kQueryObjectsC) {
    const uint32_t a = arguments.RawWord();
    const uint32_t b = arguments.RawWord();
    interpreter::kFillListFromQueryC(list, owner, a, b);
    return arguments.next();
  }
  // The selector sign-extended from 16 bits, the second selector zero-extended.
  const int32_t selector = static_cast<int16_t>(arguments.Half());
  if (index == kQueryObjects || index == kQueryPointObjects) {
    // Index 20 passes 0 and index 21 passes 1. The cast keeps the sign-extended bits, so a
    // selector of 0xFFFF arrives as 0xFFFFFFFF.
    interpreter::kFillListFromQueryA(list, owner, index - kQueryObjects,
                                     static_cast<uint32_t>(selector));
    return arguments.next();
  }
  // Stays 0 for indexes 22 and 23, which have no second selector; reading one for them would
  // evaluate an argument too many.
  uint32_t second = 0;
  if (index != kQueryObjectsB && index != kQueryPointObjectsB) second = arguments.Half();
  if (index == kQueryObjectsB || index == kQueryObjectsBWithKey) {
    interpreter::kFillListFromQueryB(list, owner, 0, static_cast<uint32_t>(selector), second);
  } else if (index == kQueryPointObjectsB || index == kQueryPointObjectsBWithKey) {
    interpreter::kFillListFromQueryB(list, owner, 1, static_cast<uint32_t>(selector), second);
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kObjectQueryListProcedures, ObjectQueryListProcedures);

uint32_t ListSetProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kListSetProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t destination = arguments.RawWord();
  const uint32_t a = arguments.RawWord();
  // The merge takes two lists, so it must return before the third argument is read.
  if (index == kAddMissingListItems) {
    interpreter::kMergeListInto(destination, a);
    return arguments.next();
  }
  const uint32_t b = arguments.RawWord();
  switch (index) {
    case kListUnion:
      interpreter::kUniteLists(destination, a, b);
      break;
    case kListIntersection:
      interpreter::kIntersectLists(destination, a, b);
      break;
    case kListDifference:
      interpreter::kSubtractLists(destination, a, b);
      break;
    // An index outside 40 to 43 has had three arguments read by now, and no list service is
    // called.
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kListSetProcedures, ListSetProcedures);

}  // namespace
}  // namespace tavo::script::builtins
