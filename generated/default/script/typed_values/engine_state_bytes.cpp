// Four bytes of the engine state block that scripts store and read back: two values (while the
// guard byte is 0), a third value, and the two values copied into two of the owner's variables.

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/builtins/arguments/reader.h"

namespace tavo::script::typed_values {

using builtins::ArgumentReader;
using Procedure = interpreter::ProcedureFn;
namespace game = engine::game;

inline constexpr vdk::guest::Entry<0x82248150, Procedure> kEngineStateBytes;

namespace {

// The byte, or 0 (and the byte cleared) while the guard is set; stored into the variable whose
// number is the node's payload's low byte, as a value of type 6.
void CopyByteToVariable(uint32_t owner, uint32_t node, vdk::GuestPtr<vdk::be_u8> byte,
                        vdk::GuestPtr<interpreter::ScriptValue> value) {
  const uint8_t number = static_cast<uint8_t>(interpreter::ReadScriptNode(node).payload);
  uint8_t b = *byte;
  if (*game::kScriptStateGuard != 0) {
    b = 0;
    *byte = 0;
  }
  value->word[0] = b;
  value->type = interpreter::kIntegerValue;
  interpreter::kStoreObjectVariable(number, 0, interpreter::VariableHolderOf(owner),
                                    value.address());
}

}  // namespace

uint32_t EngineStateBytes(uint32_t owner, uint32_t first, uint32_t /*result*/) {
  vdk::guest::Enter(kEngineStateBytes);
  ArgumentReader args(owner, first);
  switch (args.own_index()) {
    case 375: {
      const uint32_t a = args.RawWord();
      if (*game::kScriptStateGuard == 0) *game::kScriptStateByteA = static_cast<uint8_t>(a);
      const uint32_t b = args.RawWord();
      if (*game::kScriptStateGuard == 0) *game::kScriptStateByteB = static_cast<uint8_t>(b);
      return args.next();
    }
    case 376: {
      vdk::guest::StackLocal<interpreter::ScriptValue> value;
      CopyByteToVariable(owner, first, game::kScriptStateByteA, value.ptr());
      CopyByteToVariable(owner, first + 8, game::kScriptStateByteB, value.ptr());
      return first + 16;
    }
    case 377:
      *game::kScriptStateByteC = static_cast<uint8_t>(args.RawWord());
      return args.next();
    default:
      return first;
  }
}
VDK_GUEST_FUNCTION(kEngineStateBytes, EngineStateBytes);

}  // namespace tavo::script::typed_values
