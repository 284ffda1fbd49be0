// The storage call built-in: the front end's storage request, and the argument's word 0 back as
// an integer.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"

namespace tavo::script::queries {
namespace {

inline constexpr vdk::guest::Entry<0x82258FB8, interpreter::FunctionFn> kFnStorageCall;

}  // namespace

uint32_t FnStorageCall(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnStorageCall);
  builtins::ArgumentReader args(owner, first);
  args.Any();
  frontend::menus::kEmptyFrontEndHook();
  // The argument as evaluated, typed as an integer.
  const interpreter::ValueRef out(result);
  *out = args.value();
  out->type = interpreter::kIntegerValue;
  return args.next();
}
VDK_GUEST_FUNCTION(kFnStorageCall, FnStorageCall);

}  // namespace tavo::script::queries
