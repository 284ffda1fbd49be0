// Control, input binding and controller slot procedures: single controls switched on and off,
// bindings captured, named and reset, and the per-slot settings of the pad code (setting words,
// the table of control pairs, the axis bounds and rest positions derived from the current
// readings of the slot's two analog controls).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/game/game_api.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/text/room.h"
#include "script/input/controls_api.h"
#include "script/input/input_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_error_codes.h"

namespace tavo::script::builtins {
namespace {

using vdk::guest::Entry;
using vdk::guest::StackLocal;
using Procedure = uint32_t(uint32_t owner, uint32_t first);
namespace input = script::input;

inline constexpr Entry<0x8223C638, Procedure> kControlRecordProcedures;
inline constexpr Entry<0x8223D0F0, Procedure> kInputBindingProcedures;
inline constexpr Entry<0x8223D858, Procedure> kSetPadSlotSettingWords;
inline constexpr Entry<0x8223D948, Procedure> kSetPadSlotTableEntry;
inline constexpr Entry<0x8223DA50, Procedure> kCentrePadSlotAxes;
inline constexpr Entry<0x8223DBD0, Procedure> kExtendPadSlotAxisRange;

enum ControlIndex : uint32_t {
  kDisableControlRecord = 68,
  kEnableControlRecord = 69,
  kSetGameSettingWord = 163,
  kCaptureInputBindingOnce = 164,
  kSetInputBindingValue = 165,
  kGetInputBindingName = 166,
  kWaitForInputBinding = 167,
  kResetInputBinding = 168,
};

inline constexpr uint32_t kPadSlots = 16;
inline constexpr uint32_t kControlPairs = 16;
inline constexpr uint8_t kCaptureMode = 1;

// A binding record: a signed token count and an array of 12-byte tokens whose first token's
// 16-bit code tells the binding's kind. A binding the script supplies must be a live binding
// record; any other address is refused.
struct BindingRecord {
  vdk::be_s32 token_count;
  vdk::be_u32 tokens;
};
VDK_RECORD_SIZE(BindingRecord, 8);

// A slot or pair number: the number as a single, truncated to 64 bits, its low byte; past the
// count the first.
uint8_t SlotNumber(float number, uint32_t count) {
  const auto low = static_cast<uint8_t>(vdk::ppc::ConvertToInt64TowardZero(number));
  return low >= count ? 0 : low;
}

// A control record a script named: an entry of the input block's control table, else, reported,
// none; 0 stays 0.
uint32_t ScriptControl(uint32_t control) {
  if (control == 0 || input::IsTableControl(control)) return control;
  interpreter::kReportScriptError(interpreter::kErrorBadScriptAddress, 0);
  return 0;
}

uint32_t ControlRecordProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kControlRecordProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t control = ScriptControl(arguments.RawWord());
  if (index == kDisableControlRecord) input::kResetAndDisableControl(control);
  if (index == kEnableControlRecord) input::kResetAndEnableControl(control);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kControlRecordProcedures, ControlRecordProcedures);

// True when the binding's first token is of a kind the capture understands: only such a binding
// can ever be captured, so only such a binding is waited for.
bool IsCapturable(uint32_t binding) {
  if (binding == 0) return false;
  const vdk::GuestPtr<BindingRecord> record(binding);
  if (record->token_count <= 0 || record->tokens == 0) return false;
  const uint16_t kind = vdk::guest::At<vdk::be_u16>(record->tokens);
  return kind == input::kKeyBinding || kind == input::kPadButtonBinding;
}

uint32_t InputBindingProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kInputBindingProcedures);
  ArgumentReader arguments(owner, first);
  const uint32_t index = arguments.own_index();
  const uint32_t word = arguments.RawWord();
  // The text form of the first argument, taken before the next argument is evaluated.
  const TextToWrite text =
      index == kGetInputBindingName ? arguments.TextToWriteOfValue() : TextToWrite{};
  // The first argument of the capture, value, wait and reset procedures is a binding.
  const bool names_binding = index == kCaptureInputBindingOnce || index == kSetInputBindingValue ||
                             index == kWaitForInputBinding || index == kResetInputBinding;
  const uint32_t a = names_binding ? CheckedRecord(engine::objects::LiveKind::kBinding, word,
                                                   sizeof(BindingRecord))
                                   : word;
  if (a != word) {
    // Refused: its second argument is evaluated as usual and nothing goes through the binding.
    if (index == kSetInputBindingValue || index == kWaitForInputBinding) arguments.RawWord();
    return arguments.next();
  }
  switch (index) {
    case kSetGameSettingWord:
      engine::game::kSetAudioSettingsWord0(a);
      break;
    case kCaptureInputBindingOnce:
      input::kCaptureControlBinding(a, kCaptureMode);
      break;
    case kSetInputBindingValue: {
      // A binding of 0 (an empty variable) is no record to write.
      const uint32_t value = arguments.RawWord();
      if (a != 0) input::kSetNodeListValue(a, value);
      break;
    }
    case kGetInputBindingName: {
      const uint32_t binding =
          arguments.Record(engine::objects::LiveKind::kBinding, sizeof(BindingRecord));
      CopyScriptText(text, input::kGetControlDisplayWord(binding));
      break;
    }
    case kWaitForInputBinding: {
      const auto mode = static_cast<uint8_t>(arguments.RawWord());
      if (!IsCapturable(a)) break;
      do {
        input::kPollInput(*engine::objects::kEngineClock);
      } while (static_cast<uint8_t>(input::kCaptureControlBinding(a, mode)) == 0);
      break;
    }
    case kResetInputBinding:
      if (a != 0) input::kCopyNodeListValues(a);
      break;
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kInputBindingProcedures, InputBindingProcedures);

uint32_t SetPadSlotSettingWords(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetPadSlotSettingWords);
  ArgumentReader arguments(owner, first);
  const uint8_t slot = SlotNumber(arguments.Float(), kPadSlots);
  uint32_t word[5];
  for (uint32_t& w : word)
    w = arguments.RawWord();
  // The setter takes them in the order c, d, a, b, e.
  input::kSetPadSlotFiveWords(slot, word[2], word[3], word[0], word[1], word[4]);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSetPadSlotSettingWords, SetPadSlotSettingWords);

uint32_t SetPadSlotTableEntry(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetPadSlotTableEntry);
  ArgumentReader arguments(owner, first);
  const uint8_t slot = SlotNumber(arguments.Float(), kPadSlots);
  const uint8_t entry = SlotNumber(arguments.Float(), kControlPairs);
  const uint32_t primary = arguments.RawWord();
  const uint32_t secondary = arguments.RawWord();
  input::kSetPadSlotControlPair(slot, entry, primary, secondary);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSetPadSlotTableEntry, SetPadSlotTableEntry);

// The slot's two axis readings and bounds.
struct AxisReadings {
  int32_t x = 0;
  int32_t y = 0;
  int8_t first_low = 0;
  int8_t first_high = 0;
  int8_t second_low = 0;
  int8_t second_high = 0;
};

int32_t Reading(uint32_t control) {
  if (control == 0) return 0;
  return vdk::ppc::ConvertToInt32TowardZero(input::kGetControlValue(control));
}

AxisReadings ReadAxes(uint8_t slot) {
  StackLocal<vdk::be_u32[2]> controls;
  StackLocal<vdk::be_s8[4]> bounds;
  input::kGetPadSlotWords(slot, controls.address(), controls.address() + 4);
  input::kGetPadSlotPairA(slot, bounds.address(), bounds.address() + 1);
  input::kGetPadSlotPairB(slot, bounds.address() + 2, bounds.address() + 3);
  AxisReadings r;
  r.x = Reading((*controls)[0]);
  r.y = Reading((*controls)[1]);
  r.first_low = (*bounds)[0];
  r.first_high = (*bounds)[1];
  r.second_low = (*bounds)[2];
  r.second_high = (*bounds)[3];
  return r;
}

void WriteBounds(uint8_t slot, const AxisReadings& r) {
  input::kSetPadSlotPairA(slot, static_cast<uint8_t>(r.first_low),
                          static_cast<uint8_t>(r.first_high));
  input::kSetPadSlotPairB(slot, static_cast<uint8_t>(r.second_low),
                          static_cast<uint8_t>(r.second_high));
}

// Moves the bounds so that the rest position lies strictly between them (8-bit wrap).
void EncloseRest(int8_t rest, int8_t& low, int8_t& high) {
  if (rest >= high) high = static_cast<int8_t>(rest + 1);
  if (rest <= low) low = static_cast<int8_t>(rest - 1);
}

uint32_t CentrePadSlotAxes(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kCentrePadSlotAxes);
  ArgumentReader arguments(owner, first);
  const uint8_t slot = SlotNumber(arguments.Float(), kPadSlots);
  AxisReadings r = ReadAxes(slot);
  const auto x = static_cast<int8_t>(r.x);
  const auto y = static_cast<int8_t>(r.y);
  input::kSetPadSlotPairC(slot, static_cast<uint8_t>(x), static_cast<uint8_t>(y));
  EncloseRest(x, r.first_low, r.first_high);
  EncloseRest(y, r.second_low, r.second_high);
  WriteBounds(slot, r);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kCentrePadSlotAxes, CentrePadSlotAxes);

// Widens the bounds to take in the reading (its low 16 bits, signed).
void Extend(int32_t reading, int8_t& low, int8_t& high) {
  const auto value = static_cast<int16_t>(reading);
  if (value > high) {
    high = static_cast<int8_t>(value);
  } else if (value < low) {
    low = static_cast<int8_t>(value);
  }
}

uint32_t ExtendPadSlotAxisRange(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kExtendPadSlotAxisRange);
  ArgumentReader arguments(owner, first);
  const uint8_t slot = SlotNumber(arguments.Float(), kPadSlots);
  AxisReadings r = ReadAxes(slot);
  Extend(r.y, r.second_low, r.second_high);
  Extend(r.x, r.first_low, r.first_high);
  WriteBounds(slot, r);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kExtendPadSlotAxisRange, ExtendPadSlotAxisRange);

}  // namespace
}  // namespace tavo::script::builtins
