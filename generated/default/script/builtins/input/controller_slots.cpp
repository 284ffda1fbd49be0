// The controller slot built-ins: script values passed to the settings of the 16 controller
// slots, a slot's four words, the suspension and resumption of all slots, and an input record's
// code.
#include <bit>

#include <vdk/ppc/fpu.h>

#include "engine/objects/live_records.h"
#include "engine/transform/transform_records.h"
#include "script/builtins/arguments/handlers_internal.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/input/input_records.h"
#include "script/input/setup_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {

using vdk::guest::Enter;
using vdk::guest::Entry;

namespace {
// Decodes script arguments and hands them to the input setters. Three handlers read through an
// ArgumentReader, in script order, and return args.next(); CyclePadSlots reads no arguments and
// returns first unchanged. A handler that serves several procedures picks its action from its own
// index. Slot numbers go through PadSlotOf, so the slot setters receive only 0 to 15.
inline constexpr Entry<0x8223DD38, BuiltinProcedure> kSetInputRecordCodeBuiltin;
inline constexpr Entry<0x8223DDB0, BuiltinProcedure> kSetPadSlotSetting;
inline constexpr Entry<0x8223E128, BuiltinProcedure> kSetPadSlotWordsBuiltin;
inline constexpr Entry<0x8223F388, BuiltinProcedure> kCyclePadSlots;

inline constexpr uint8_t kLastPadSlot = 15;

// Slots 0 to 15; a larger byte selects slot 0.
uint8_t PadSlotOf(uint8_t b) {
  // 15 stays 15, while 16 and 255 both become 0.
  return b <= kLastPadSlot ? b : 0;
}
}  // namespace

uint32_t SetInputRecordCodeBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetInputRecordCodeBuiltin);
  ArgumentReader args(owner, first);
  // Any other index leaves before an argument is read.
  if (args.own_index() != 407) return args.next();
  // The control record is one of the game's binding records; any other word is refused.
  const uint32_t record =
      args.Record(engine::objects::LiveKind::kBinding, sizeof(input::ControlRecord));
  // Read even when the record was refused, so that args.next() follows both arguments in either
  // case.
  const uint32_t code = args.RawWord();
  if (record != 0) input::kSetControlBindingKey(record, code);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetInputRecordCodeBuiltin, SetInputRecordCodeBuiltin);

uint32_t SetPadSlotSetting(uint32_t owner, uint32_t first) {
  Enter(kSetPadSlotSetting);
  ArgumentReader args(owner, first);
  args.Any();
  const interpreter::ScriptValue& v = args.value();
  // The single argument supplies both the slot and the setting: a first word of 0x0103 selects
  // slot 3, and index 401 then passes 0x0103 as the value.
  const uint32_t w0 = v.word[0];
  const uint8_t slot = PadSlotOf(static_cast<uint8_t>(w0));
  const float n = FloatForm(v);
  switch (args.own_index()) {
    case 400: {
      // The setter takes an address, so the three words are copied bit for bit, without float
      // conversion, into a local that lives until the end of this case.
      const vdk::guest::StackLocal<engine::transform::Vector3> copy;
      auto words = copy.ptr().As<vdk::be_u32>();
      words[0] = w0;
      words[1] = uint32_t{v.word[1]};
      words[2] = uint32_t{v.word[2]};
      input::kSetPadSlotVector(slot, copy.address());
      break;
    }
    case 401:
      input::kSetPadSlotShortA(slot, static_cast<uint16_t>(w0));
      break;
    case 402:
      input::kSetPadSlotShortB(slot, static_cast<uint16_t>(w0));
      break;
    case 403:
      input::kSetPadSlotFloatA(slot, n);
      break;
    case 404:
      input::kSetPadSlotFloatB(slot, n);
      break;
    case 405:
      input::kSetPadSlotFloatC(slot, n);
      break;
    case 406:
      input::kSetPadSlotWordD(slot, w0);
      break;
    default:
      break;
  }
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPadSlotSetting, SetPadSlotSetting);

uint32_t SetPadSlotWordsBuiltin(uint32_t owner, uint32_t first) {
  Enter(kSetPadSlotWordsBuiltin);
  ArgumentReader args(owner, first);
  const float x = args.Float();
  // The float is truncated toward zero and only its low byte is kept before the range check: 3.9
  // gives slot 3, 16.0 gives slot 0, and 257.0 gives slot 1.
  const uint8_t slot = PadSlotOf(static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(x)));
  // Separate statements fix the reading order; C++ leaves the order of evaluation inside one
  // call's argument list open.
  const uint32_t a = args.RawWord();
  const uint32_t c = args.RawWord();
  const uint32_t d = args.RawWord();
  const uint32_t e = args.RawWord();
  input::kSetPadSlotFourWords(slot, a, c, d, e);
  return args.next();
}
VDK_GUEST_FUNCTION(kSetPadSlotWordsBuiltin, SetPadSlotWordsBuiltin);

uint32_t CyclePadSlots(uint32_t /*owner*/, uint32_t first) {
  Enter(kCyclePadSlots);
  switch (OwnIndex(first)) {
    case 530:
      // Suspension must come first, as the resumption works on suspended slots; index 531 stops
      // after the suspension.
      input::kSuspendActivePads();
      input::kResumeSuspendedPads();
      break;
    case 531:
      input::kSuspendActivePads();
      break;
    default:
      interpreter::kReportScriptError(interpreter::kErrorIndexNotServedA, 0);
      break;
  }
  return first;
}
VDK_GUEST_FUNCTION(kCyclePadSlots, CyclePadSlots);

}  // namespace tavo::script::builtins
