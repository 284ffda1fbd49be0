// The control tests of a player's control, on its two binding records.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/input/controls_api.h"

namespace tavo::script::input {
namespace {

using ControlTest = uint32_t (*)(uint32_t record);

// Pad slot 0's control words start at 0x82C8CA70 and 0x82C8CAB0.
static_assert(offsetof(InputBlock, sources) + kFirstPadSlotSource * sizeof(InputSourceRecord) +
                  offsetof(InputSourceRecord, primary_controls) ==
              0x82C8CA70 - 0x82C8C7A0);
static_assert(offsetof(InputSourceRecord, secondary_controls) -
                  offsetof(InputSourceRecord, primary_controls) ==
              0x82C8CAB0 - 0x82C8CA70);

// The binding records of a player's control: the control words of the player's pad slot source.
// 0 for a player or control outside the input layer's ranges or a word that is no control of the
// table.
uint32_t BindingRecord(bool secondary, uint32_t player, uint32_t control) {
  if (player >= kPlayerBindingPlayers || control >= kPlayerBindingControls) return 0;
  const InputSourceRecord& source = kInputBlock->sources[player + kFirstPadSlotSource];
  const uint32_t record =
      secondary ? source.secondary_controls[control] : source.primary_controls[control];
  return IsTableControl(record) ? record : 0;
}

uint32_t EitherBinding(ControlTest test, uint32_t player, uint32_t control) {
  return test(BindingRecord(false, player, control)) != 0 ||
                 test(BindingRecord(true, player, control)) != 0
             ? 1
             : 0;
}

}  // namespace

uint32_t IsPlayerControlDown(uint32_t player, uint32_t control) {
  vdk::guest::Enter<"IsPlayerControlDown">();
  return EitherBinding(IsControlDown, player, control);
}
uint32_t IsPlayerControlJustPressed(uint32_t player, uint32_t control) {
  vdk::guest::Enter<"IsPlayerControlJustPressed">();
  return EitherBinding(IsControlJustPressed, player, control);
}
uint32_t IsPlayerControlUp(uint32_t player, uint32_t control) {
  vdk::guest::Enter<"IsPlayerControlUp">();
  return EitherBinding(IsControlUp, player, control);
}
uint32_t IsPlayerControlJustReleased(uint32_t player, uint32_t control) {
  vdk::guest::Enter<"IsPlayerControlJustReleased">();
  return EitherBinding(IsControlJustReleased, player, control);
}

}  // namespace tavo::script::input
