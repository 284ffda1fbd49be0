// The action argument binder: evaluates an action call's arguments once and stores each, as its
// signature letter asks, into the next parameter slot of the running instance's current
// suspension entry. At most the entry's eight slots are filled: a further letter's argument is
// evaluated and dropped; an action index past the table is a script error and no argument is
// evaluated.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_internal.h"
#include "script/interpreter/interpreter_suspension_records.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/vectors/vectors_api.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::interpreter {

uint32_t RunningInstanceOf(uint32_t owner) {
  const uint32_t holder = VariableHolderOf(owner);
  if (holder == 0) return 0;
  const vdk::GuestPtr<ScriptHolder> h(holder);
  const InstanceRef running = h->running_second != 0 ? h->second_instance : h->first_instance;
  return running.address();
}

uint32_t BindActionArguments(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kBindActionArguments);
  const uint32_t index = vdk::guest::At<vdk::be_u32>(first - kNodeSize);
  if (index >= kActionStartTable.count) {
    kReportScriptError(kErrorBadBuiltinIndex, 0);
    return SkipCallArguments(first);
  }
  const uint32_t signature = vectors::kGetExternalCallSignature(index);
  uint32_t letters = 0;
  while (letters < kActionSignatureBytes && vdk::guest::At<vdk::be_u8>(signature + letters) != 0) {
    ++letters;
  }
  vdk::guest::StackLocal<ScriptValue> value;
  uint32_t node = first;
  for (uint32_t i = 0; i < letters; ++i) {
    node = EvaluateScriptNode(owner, node, value.address());
    if (i >= kSuspensionParameterSlots) continue;
    const uint8_t letter = vdk::guest::At<vdk::be_u8>(signature + i);
    const uint32_t word = value->word[0];
    const bool is_float = value->type == kFloatValue;
    switch (letter & 0xDF) {  // upper case
      case 'L':
        view_control::kSetLatentSlotLong(
            i, owner,
            is_float ? static_cast<uint32_t>(
                           vdk::ppc::ConvertToInt32TowardZero(std::bit_cast<float>(word)))
                     : word);
        break;
      case 'X':
        view_control::kSetLatentSlotFloat(
            i, owner,
            is_float ? std::bit_cast<float>(word) : static_cast<float>(static_cast<int32_t>(word)));
        break;
      case 'V':
        view_control::kSetLatentSlotVector(i, owner, value.address());
        break;
      case 'A':
        view_control::kSetLatentSlotObject(i, owner, word);
        break;
      default:
        break;
    }
  }
  return node;
}
VDK_GUEST_FUNCTION(kBindActionArguments, BindActionArguments);

}  // namespace tavo::script::interpreter
