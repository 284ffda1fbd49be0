// The control tests of a player's control, on its two binding records.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "script/input/controls_api.h"

namespace tavo::script::input {
namespace {

using ControlTest = uint32_t (*)(uint32_t record);

// The binding record of the table for the player's control: 0 outside the ranges or when the
// word there is no control of the table.
uint32_t BindingRecord(vdk::GuestPtr<vdk::be_u32> table, uint32_t player, uint32_t control) {
  if (player >= kPlayerBindingPlayers || control >= kPlayerBindingControls) return 0;
  const uint32_t record = table[kPlayerBindingControls * player + control];
  return IsTableControl(record) ? record : 0;
}

uint32_t EitherBinding(ControlTest test, uint32_t player, uint32_t control) {
  return test(BindingRecord(kPlayerBindingsA, player, control)) != 0 ||
                 test(BindingRecord(kPlayerBindingsB, player, control)) != 0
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
