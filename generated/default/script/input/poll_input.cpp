// The per-frame input update: the pads are read, the controlling pad picked, the devices, the
// input events and every enabled control updated, then the rumble driven. A control's state
// counts frames down (1, 2, ...) or up (-1 on the first frame up, then -2, -3, ...), saturating;
// a state of 0 is never entered or left here.
#include <limits>

#include "engine/memory/input_devices.h"
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"
#include "script/input/events_api.h"
#include "script/input/input_api.h"
#include "script/input/setup_api.h"

namespace tavo::script::input {

namespace {

constexpr uint32_t kPadDeviceUpdateMode = 2;

bool StartDown(uint32_t pad) {
  return (kPadTable->pads[pad].buttons & kPadStart) != 0;
}

// The lowest pad that presses START while the controlling one does not takes control; once it
// has, no later pad takes it over in the same frame.
void PickControllingPad() {
  uint32_t controlling = kControlEvaluation->controlling_pad;
  for (uint32_t pad = 0; pad < kPadCount; ++pad) {
    // A word outside the four pads (never stored here) holds no START.
    const bool controlling_start = controlling < kPadCount && StartDown(controlling);
    if (StartDown(pad) && pad != controlling && !controlling_start) controlling = pad;
  }
  kControlEvaluation->controlling_pad = controlling;
}

void AdvanceState(ControlRecord& control, uint8_t result) {
  const int32_t state = control.state;
  if (result == 1) {
    if (state > 0) {
      if (state < std::numeric_limits<int32_t>::max()) control.state = state + 1;
    } else if (state < 0) {
      control.state = 1;
    }
  } else if (result == 0) {
    if (state < 0) {
      if (state > std::numeric_limits<int32_t>::min()) control.state = state - 1;
    } else if (state > 0) {
      control.state = -1;
    }
  }
}

void UpdateControls() {
  InputBlock& block = *kInputBlock;
  block.controls_active = 0;
  for (uint32_t i = 0; i < block.control_count; ++i) {
    const uint32_t address = block.controls + i * static_cast<uint32_t>(sizeof(ControlRecord));
    ControlRecord& control = Record(address);
    if (control.enabled != 1) continue;
    const uint8_t result = static_cast<uint8_t>(EvaluateControl(address));
    block.controls_active = static_cast<uint8_t>(block.controls_active | result);
    AdvanceState(control, result);
  }
}

}  // namespace

void PollInput(uint32_t effect_time) {
  vdk::guest::Enter(kPollInput);
  ReadPadStates(kPadTable);
  if (*kPadAssignmentMask == 0) PickControllingPad();
  const bool updated = kInputBlock->state == kInputPadsOpen &&
                       engine::memory::PollInputDevices(kPadDevice, kPadDeviceUpdateMode) != 0;
  if (kPadReader->input_enabled == 0) return;
  if (updated) {
    UpdateInputEvents();
    UpdateControls();
  }
  UpdateDeviceFeedback(effect_time);
}
VDK_GUEST_FUNCTION(kPollInput, PollInput);

}  // namespace tavo::script::input
