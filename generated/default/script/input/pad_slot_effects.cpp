// The scripts' rumble operations by pad slot: each puts the slot's device where the rumble
// operation takes a device and passes everything else on unchanged.
#include "script/input/controls_api.h"
#include "script/input/controls_internal.h"
#include "script/input/rumble_api.h"

namespace tavo::script::input {

namespace {

// The slot's device whatever its kind; 0 for a slot without one or outside the source records.
uint32_t DeviceOfSlot(uint8_t slot) {
  // PadSlotSource is reached only for a slot that IsPadSlot accepts. A rejected slot does not stop
  // the operations below: they still call the rumble function, with device 0, and that function
  // settles the result.
  return IsPadSlot(slot) ? uint32_t{PadSlotSource(slot).device} : 0;
}

}  // namespace

// Takes no start value, unlike PadSlotStartEffectAt and ProcessPadControlA. The answer is
// StartEffect's own, handed back unchanged.
int32_t PadSlotStartEffect(uint8_t slot, float p1, float p2, float p3, float p4, float p5,
                           float p6) {
  vdk::guest::Enter<"PadSlotStartEffect">();
  return StartEffect(DeviceOfSlot(slot), p1, p2, p3, p4, p5, p6);
}

void PadSlotClearEffect(uint8_t slot, int8_t record) {
  // The constant given to Enter is the one VDK_GUEST_FUNCTION names after the body, so the two
  // must change together. Functions that call Enter with a quoted name have no such line.
  vdk::guest::Enter(kPadSlotClearEffect);
  ClearDeviceEffect(DeviceOfSlot(slot), record);
}
VDK_GUEST_FUNCTION(kPadSlotClearEffect, PadSlotClearEffect);

void PadSlotClearEffects(uint8_t slot) {
  vdk::guest::Enter(kPadSlotClearEffects);
  ClearDeviceEffects(DeviceOfSlot(slot));
}
VDK_GUEST_FUNCTION(kPadSlotClearEffects, PadSlotClearEffects);

// Makes one call without a device instead of walking the slots, so DeviceOfSlot plays no part.
void ClearAllPadEffects() {
  vdk::guest::Enter(kClearAllPadEffects);
  ClearAllEffects();
}
VDK_GUEST_FUNCTION(kClearAllPadEffects, ClearAllPadEffects);

// The start value comes before the slot, and the rumble call keeps that order with the device in
// the slot's place.
void PadSlotStartEffectAt(uint32_t start, uint8_t slot, int8_t record) {
  vdk::guest::Enter(kPadSlotStartEffectAt);
  StartDeviceEffectAt(start, DeviceOfSlot(slot), record);
}
VDK_GUEST_FUNCTION(kPadSlotStartEffectAt, PadSlotStartEffectAt);

uint32_t PadSlotSetEffectEnd(uint32_t end, uint8_t slot, int8_t record) {
  vdk::guest::Enter(kPadSlotSetEffectEnd);
  return SetDeviceEffectEnd(end, DeviceOfSlot(slot), record);
}
VDK_GUEST_FUNCTION(kPadSlotSetEffectEnd, PadSlotSetEffectEnd);

// Despite the general name, this starts an effect through StartSlotEffect and returns its result.
int32_t ProcessPadControlA(uint32_t start, uint8_t slot, float p1, float p2, float p3, float p4,
                           float p5, float p6) {
  vdk::guest::Enter(kProcessPadControlA);
  return StartSlotEffect(start, DeviceOfSlot(slot), p1, p2, p3, p4, p5, p6);
}
VDK_GUEST_FUNCTION(kProcessPadControlA, ProcessPadControlA);

// Sets the end for one effect; PadSlotSetSlotEnds takes no effect number.
void ProcessPadControlB(uint32_t end, uint8_t slot, int8_t effect) {
  vdk::guest::Enter(kProcessPadControlB);
  SetDeviceSlotEnd(end, DeviceOfSlot(slot), effect);
}
VDK_GUEST_FUNCTION(kProcessPadControlB, ProcessPadControlB);

void PadSlotSetSlotEnds(uint32_t end, uint8_t slot) {
  vdk::guest::Enter(kPadSlotSetSlotEnds);
  SetDeviceSlotEnds(end, DeviceOfSlot(slot));
}
VDK_GUEST_FUNCTION(kPadSlotSetSlotEnds, PadSlotSetSlotEnds);

int32_t PadSlotStartRamp(uint32_t start, uint8_t slot, int8_t effect, float level, float time) {
  vdk::guest::Enter<"PadSlotStartRamp">();
  return StartSlotRamp(start, DeviceOfSlot(slot), effect, level, time);
}

void SetAllPadSlotEnds(uint32_t end) {
  vdk::guest::Enter(kSetAllPadSlotEnds);
  SetAllSlotEnds(end);
}
VDK_GUEST_FUNCTION(kSetAllPadSlotEnds, SetAllPadSlotEnds);

// The only action behind this name is muting the rumble.
void SetInputFlag() {
  vdk::guest::Enter(kSetInputFlag);
  MuteRumble();
}
VDK_GUEST_FUNCTION(kSetInputFlag, SetInputFlag);

void SetInputFlagFromGlobal() {
  vdk::guest::Enter(kSetInputFlagFromGlobal);
  MuteRumbleFromSetting();
}
VDK_GUEST_FUNCTION(kSetInputFlagFromGlobal, SetInputFlagFromGlobal);

}  // namespace tavo::script::input
