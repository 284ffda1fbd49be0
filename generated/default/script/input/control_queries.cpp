// The queries on controls that scripts and menus use, the name searches and the resets. A state
// counts frames: n > 0 down for n frames, -1 the first frame up, below -1 up, 0 neither.
#include <vdkruntime/crt/memory_string.h>

#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"

namespace tavo::script::input {

namespace {

// Below -1, so a reset control reads as up, yet IsControlJustReleased stays 0: a reset never looks
// like a release.
constexpr int32_t kResetState = -2;

// The address of record i of the control table.
uint32_t ControlAt(uint32_t index) {
  // No range check here; callers keep index below control_count.
  return kInputBlock->controls + index * static_cast<uint32_t>(sizeof(ControlRecord));
}

bool NameMatches(uint32_t name, uint32_t text) {
  // A record without a name (0) is ruled out before the compare, so no text can match it.
  return name != 0 && vdk::crt::Stricmp(name, text) == 0;
}

}  // namespace

uint32_t GetControlCount() {
  vdk::guest::Enter<"GetControlCount">();
  return kInputBlock->control_count;
}

uint32_t ControlRecordAt(uint32_t n) {
  const InputBlock& block = *kInputBlock;
  // The table address is tested as well as the count, since ControlAt would turn a null table into
  // a small nonzero address.
  if (n >= block.control_count || block.controls == 0) return 0;
  return ControlAt(n);
}

uint32_t FindControlByName(uint32_t text) {
  vdk::guest::Enter<"FindControlByName">();
  uint32_t found = 0;
  for (uint32_t i = 0; i < kInputBlock->control_count; ++i) {
    const uint32_t control = ControlAt(i);
    // No early exit, so a later duplicate wins: if records 2 and 5 both match, the address of 5 is
    // returned.
    if (NameMatches(Record(control).name, text)) found = control;
  }
  return found;
}

uint32_t FindControlByAltName(uint32_t text) {
  vdk::guest::Enter<"FindControlByAltName">();
  for (uint32_t i = 0; i < kInputBlock->control_count; ++i) {
    const uint32_t control = ControlAt(i);
    // Unlike FindControlByName, this stops at the first match, so of records 2 and 5 it gives 2.
    if (NameMatches(Record(control).alternative_name, text)) return control;
  }
  return 0;
}

void ResetAndEnableControl(uint32_t record) {
  vdk::guest::Enter(kResetAndEnableControl);
  if (record == 0) return;
  Record(record).enabled = 1;
  Record(record).state = kResetState;
}
VDK_GUEST_FUNCTION(kResetAndEnableControl, ResetAndEnableControl);

void ResetAndDisableControl(uint32_t record) {
  vdk::guest::Enter(kResetAndDisableControl);
  if (record == 0) return;
  Record(record).enabled = 0;
  Record(record).state = kResetState;
}
VDK_GUEST_FUNCTION(kResetAndDisableControl, ResetAndDisableControl);

void ResetAllControls() {
  vdk::guest::Enter(kResetAllControls);
  // Controls that were disabled before come back enabled as well.
  for (uint32_t i = 0; i < kInputBlock->control_count; ++i)
    ResetAndEnableControl(ControlAt(i));
}
VDK_GUEST_FUNCTION(kResetAllControls, ResetAllControls);

void DisableAllControls() {
  vdk::guest::Enter<"DisableAllControls">();
  for (uint32_t i = 0; i < kInputBlock->control_count; ++i)
    ResetAndDisableControl(ControlAt(i));
}

uint8_t IsControlEnabled(uint32_t record) {
  vdk::guest::Enter<"IsControlEnabled">();
  // Passes on the stored byte as it is, not reduced to 0 or 1.
  return record == 0 ? 0 : uint8_t{Record(record).enabled};
}

uint32_t IsControlJustPressed(uint32_t record) {
  vdk::guest::Enter<"IsControlJustPressed">();
  return record != 0 && Record(record).state == 1;
}

uint32_t IsControlDown(uint32_t record) {
  vdk::guest::Enter(kIsControlDown);
  return record != 0 && Record(record).state > 0;
}
VDK_GUEST_FUNCTION(kIsControlDown, IsControlDown);

uint32_t IsControlJustReleased(uint32_t record) {
  vdk::guest::Enter<"IsControlJustReleased">();
  return record != 0 && Record(record).state == -1;
}

uint32_t IsControlUp(uint32_t record) {
  vdk::guest::Enter<"IsControlUp">();
  // No control counts as up, while a control in state 0 is neither up nor down.
  return record == 0 || Record(record).state < 0;
}

int32_t GetControlState(uint32_t record) {
  vdk::guest::Enter<"GetControlState">();
  // The answer for no control equals that of a freshly reset one, so the two can't be told apart
  // here.
  return record == 0 ? kResetState : int32_t{Record(record).state};
}

uint32_t GetControlHoldTime(uint32_t record) {
  vdk::guest::Enter<"GetControlHoldTime">();
  if (record == 0) return 0;
  const uint32_t state = static_cast<uint32_t>(int32_t{Record(record).state});
  // Negated as unsigned because negating the lowest int32_t would overflow; -5 is 0xFFFFFFFB and
  // gives 5. A control just reset gives 2.
  return static_cast<int32_t>(state) < 0 ? 0u - state : state;
}

float GetControlValue(uint32_t record) {
  vdk::guest::Enter(kGetControlValue);
  return record == 0 ? float{*image::kZero} : float{Record(record).value};
}
VDK_GUEST_FUNCTION(kGetControlValue, GetControlValue);

uint8_t GetControlsActiveFlag() {
  vdk::guest::Enter<"GetControlsActiveFlag">();
  return kInputBlock->controls_active;
}

}  // namespace tavo::script::input
