// Conditions on controller input and global game state: a control's state, controller slots, a
// few engine and front-end bytes, and whether a named entry or a busy named sequence exists.
// None has a target. Control records, player, control and slot
// numbers come from scripts: only the input layer's control records and its ranges are read.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/objects/objects_services_api.h"
#include "frontend/menus/menus_api.h"
#include "script/builtins/arguments/reader.h"
#include "script/input/controls_api.h"
#include "script/input/setup_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/view_control/object_conditions_internal.h"
#include "script/view_control/view_control_api.h"

namespace tavo::script::view_control {
namespace {

using namespace object_conditions;
using interpreter::ScriptValue;
using vdk::guest::StackLocal;

inline constexpr uint32_t kControllerSlots = 16;

uint32_t EvaluateWord(uint32_t owner, uint32_t node, uint32_t& word) {
  const StackLocal<ScriptValue> value;
  const uint32_t next = interpreter::kEvaluateScriptNode(owner, node, value.address());
  word = value->word[0];
  return next;
}

// The text of the evaluated argument (a text or a localized text id), 0 for another value or a
// text not in guest memory (the argument reader's text form).
uint32_t EvaluateText(uint32_t owner, uint32_t node, uint32_t& text) {
  builtins::ArgumentReader args(owner, node);
  text = args.Text();
  return args.next();
}

}  // namespace

// Own index 45 to 48: down, just pressed, up, just released of the control record; 145 to 148
// the same of a player's control.
uint32_t CondControlState(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondControlState">();
  const uint32_t k = OwnIndex(first);
  uint32_t next = first;
  uint32_t truth = 0;
  if (k >= 45 && k <= 48) {
    uint32_t word = 0;
    next = EvaluateWord(owner, first, word);
    const uint32_t record = input::IsTableControl(word) ? word : 0;
    switch (k) {
      case 45:
        truth = input::IsControlDown(record);
        break;
      case 46:
        truth = input::IsControlJustPressed(record);
        break;
      case 47:
        truth = input::IsControlUp(record);
        break;
      default:
        truth = input::IsControlJustReleased(record);
        break;
    }
  } else if (k >= 145 && k <= 148) {
    uint32_t player = 0;
    uint32_t control = 0;
    next = EvaluateWord(owner, first, player);
    next = EvaluateWord(owner, next, control);
    switch (k) {
      case 145:
        truth = input::IsPlayerControlDown(player, control);
        break;
      case 146:
        truth = input::IsPlayerControlJustPressed(player, control);
        break;
      case 147:
        truth = input::IsPlayerControlUp(player, control);
        break;
      default:
        truth = input::IsPlayerControlJustReleased(player, control);
        break;
    }
  }
  StoreTruth(truth_word, truth & 0xFF);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 45, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 46, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 47, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 48, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 145, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 146, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 147, CondControlState);
VDK_GUEST_SLOT(interpreter::kConditionTable, 148, CondControlState);

// Some controller slot is in use; the argument is evaluated and not looked at.
uint32_t CondAnyControllerActive(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondAnyControllerActive">();
  uint32_t ignored = 0;
  const uint32_t next = EvaluateWord(owner, first, ignored);
  StoreTruth(truth_word, input::IsAnyPadSlotOpen() & 0xFF);
  return next;
}

// Own index 68: the controller slot (0 to 15) is connected and enabled; 69: false after
// evaluating its argument.
uint32_t CondControllerSlotEnabled(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondControllerSlotEnabled">();
  const uint32_t k = OwnIndex(first);
  if (k != 68 && k != 69) {
    StoreTruth(truth_word, 0);
    return first;
  }
  uint32_t word = 0;
  const uint32_t next = EvaluateWord(owner, first, word);
  const uint8_t slot = static_cast<uint8_t>(word);
  StoreTruth(truth_word,
             k == 68 && slot < kControllerSlots ? input::IsPadSlotEnabled(slot) & 0xFF : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 68, CondControllerSlotEnabled);
VDK_GUEST_SLOT(interpreter::kConditionTable, 69, CondControllerSlotEnabled);

uint32_t CondEngineByte(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondEngineByte">();
  StoreTruth(truth_word, *engine::game::kScriptStateGuard != 0 ? 1 : 0);
  return first;
}

uint32_t CondFrontEndByte(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFrontEndByte">();
  StoreTruth(truth_word, *engine::game::kSystemByteA != 0 ? 1 : 0);
  return first;
}

// Own index 151: the front end's state byte is 0.
uint32_t CondFrontEndByteClear(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondFrontEndByteClear">();
  if (OwnIndex(first) != 151) {
    interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
    return first;
  }
  StoreTruth(truth_word, *engine::game::kFrontEndStateByte == 0 ? 1 : 0);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 151, CondFrontEndByteClear);

// Own index 65: the scene layer's state byte is set.
uint32_t CondSceneByte(uint32_t, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondSceneByte">();
  StoreTruth(truth_word, OwnIndex(first) == 65 && *engine::game::kSceneStateByte != 0 ? 1 : 0);
  return first;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 65, CondSceneByte);

// Own index 70: the front end holds an entry of the text's name.
uint32_t CondNamedEntryPresent(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondNamedEntryPresent">();
  uint32_t text = 0;
  const uint32_t next = EvaluateText(owner, first, text);
  StoreTruth(
      truth_word,
      OwnIndex(first) == 70 && text != 0 && frontend::menus::kFindScriptVariable(text) != 0 ? 1 : 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 70, CondNamedEntryPresent);

// Own index 149: the sequence of the text's name is busy (its actors stepped once on the way);
// false when there is no such sequence.
uint32_t CondNamedRecordTest(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondNamedRecordTest">();
  uint32_t text = 0;
  const uint32_t next = EvaluateText(owner, first, text);
  const uint32_t record = text == 0 ? 0 : engine::objects::kFindNamedListRecord(text);
  StoreTruth(truth_word, record == 0 ? 0 : engine::objects::kPrepareAttachmentRelease(record));
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 149, CondNamedRecordTest);

// Own index 152: false; the argument is evaluated for what it does.
uint32_t CondEvaluateOnly(uint32_t owner, uint32_t first, uint32_t truth_word) {
  vdk::guest::Enter<"CondEvaluateOnly">();
  if (OwnIndex(first) != 152) {
    interpreter::kReportScriptError(interpreter::kErrorConditionNotServed, 0);
    return first;
  }
  uint32_t ignored = 0;
  const uint32_t next = EvaluateWord(owner, first, ignored);
  StoreTruth(truth_word, 0);
  return next;
}
VDK_GUEST_SLOT(interpreter::kConditionTable, 152, CondEvaluateOnly);

}  // namespace tavo::script::view_control
