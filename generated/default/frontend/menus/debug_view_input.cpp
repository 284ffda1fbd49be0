// The debug view input: a development routine nothing in the game calls. Control 42 shows or
// hides the debug menu while no front-end page is up, control 0 runs the storage notifications,
// and control 60 steps view slot 0 through the marked objects of the object list. The controls
// are records of the input layer's control table, read as the menus read them.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "frontend/menus/debug_view_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "frontend/menus/storage_api.h"
#include "motion/animation/view_slots/view_slots_api.h"
#include "render/scene_driver/debug_menu/debug_menu_api.h"
#include "script/input/controls_api.h"

namespace tavo::frontend::menus {
namespace {

using navigation::ControlJustPressed;

// One press of the view step control.
void StepDebugView(DebugViewWords& words) {
  namespace animation = motion::animation;
  if (words.step != 0 && words.latch == 0) {
    words.saved_view = uint32_t{words.view_object};
    words.latch = 1;
    return;
  }
  uint32_t step = static_cast<uint8_t>(words.step + 1);
  words.step = static_cast<uint8_t>(step);
  if (step < words.view_count) {
    words.latch = 0;
    const uint32_t object = animation::kFindMarkedObject(static_cast<int32_t>(step));
    if (object == 0) {
      words.step = 0;
      return;
    }
    animation::kSetViewSlotObject(0, object);
    if (step == 1) {
      const uint32_t saved = words.saved_view;
      animation::kSetViewSlotObject(1, saved);
      words.saved_view_next = saved;
    }
    words.saved_view = animation::kFindMarkedObject(static_cast<int32_t>(step));
    return;
  }
  words.saved_view = uint32_t{words.view_object};
  animation::kSetViewSlotObject(0, 0);
  words.step = 0;
}

}  // namespace

void DebugViewInput() {
  vdk::guest::Enter<"DebugViewInput">();
  const auto hold = engine::game::EngineStateField<vdk::be_u8>(
      offsetof(engine::game::EngineStateBlock, front_end_hold));
  if (*hold != 0) return;
  script::input::kPollInput(0);
  namespace debug_menu = render::scene_driver::debug_menu;
  if (*kUiEnabled == 0 && ControlJustPressed(navigation::kControlClose))
    debug_menu::SetDebugMenuVisible(debug_menu::IsDebugMenuVisible() == 0 ? 1 : 0);
  if (ControlJustPressed(navigation::kControlNotifications)) {
    PumpStorageNotifications();
    kUpdateStorageNotifications();
  }
  DebugViewWords& words = *kDebugViewWords;
  if (ControlJustPressed(navigation::kControlViewStep) && words.view_object != 0)
    StepDebugView(words);
}

}  // namespace tavo::frontend::menus
