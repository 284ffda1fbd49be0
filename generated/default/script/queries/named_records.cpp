// The named record built-in (a script variable's element read once or kept, and the storage
// state) and the front-end query built-in (a world's score or count).
#include <cstdint>

#include <vdk/guest/guest.h>

#include "frontend/menus/menus_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/queries_api.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {
namespace {

namespace menus = frontend::menus;

enum NamedRecordIndex : uint32_t {
  kReadOnce = 128,      // name: element 0, then the record released unless kept
  kReadElement = 129,   // name, number n: element n
  kStorageState = 130,  // no argument
};
enum FrontEndQueryIndex : uint32_t {
  kWorldScore = 438,
  kWorldCount = 439,
};

}  // namespace

uint32_t FnNamedRecord(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnNamedRecord);
  const uint32_t index = builtins::OwnIndex(first);
  if (index == kStorageState) {
    StoreInteger(result, menus::GetStorageState());
    return first;
  }
  builtins::ArgumentReader args(owner, first);
  const uint32_t name = args.Text();
  if (index == kReadOnce) {
    menus::GetScriptVariableElement(name, 0, result);
    menus::kDeleteUnkeptVariable(name);
  } else if (index == kReadElement) {
    const uint32_t element = static_cast<uint32_t>(args.Integer());
    menus::GetScriptVariableElement(name, element, result);
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kFnNamedRecord, FnNamedRecord);

uint32_t FnFrontEndQuery(uint32_t owner, uint32_t first, uint32_t result) {
  vdk::guest::Enter(kFnFrontEndQuery);
  builtins::ArgumentReader args(owner, first);
  const uint32_t v = args.RawWord();
  uint32_t answer = 0;
  switch (builtins::OwnIndex(first)) {
    case kWorldScore:
      answer = menus::GetScoreForScript(v);
      break;
    case kWorldCount:
      answer = menus::GetProgressCount(v);
      break;
    default:
      break;
  }
  StoreInteger(result, answer);
  return args.next();
}
VDK_GUEST_FUNCTION(kFnFrontEndQuery, FnFrontEndQuery);

}  // namespace tavo::script::queries
