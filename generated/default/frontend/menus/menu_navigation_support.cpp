// The small helpers the navigation, activation, input and list files share.
#include <vdk/guest/guest.h>
#include <vdkruntime/system/users.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/ui/text/text_store_api.h"
#include "frontend/ui/ui_api.h"
#include "script/input/controls_api.h"

namespace tavo::frontend::menus::navigation {

using vdk::GuestPtr;

// Only a result of exactly 1 counts as a press.
bool ControlJustPressed(uint32_t control) {
  return script::input::IsControlJustPressed(script::input::ControlRecordAt(control)) == 1;
}

// An index at or past kFrontEndPageCount gives a null pointer, which callers detect with address()
// == 0. The slot is unsigned, so a stored -1 is refused by the same test.
GuestPtr<FrontEndPage> PageOrNull(uint32_t slot) {
  if (slot >= kFrontEndPageCount) return GuestPtr<FrontEndPage>{0};
  return kFrontEndPages + slot;
}

GuestPtr<FrontEndPage> CurrentPageOrNull() { return PageOrNull(*kCurrentPageSlot); }

// With no current page it answers kNoPageId, so the control handlers can compare ids without a
// null test of their own.
uint32_t CurrentPageId() {
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  return page.address() == 0 ? kNoPageId : static_cast<uint32_t>(page->pageId);
}

// The cursor is kept relative to the visible window: with firstVisible 4 and kSelectedItem 2 the
// item is 6.
uint32_t SelectedIndex() {
  const GuestPtr<FrontEndPage> page = CurrentPageOrNull();
  const uint32_t first = page.address() == 0 ? 0 : static_cast<uint32_t>(page->firstVisible);
  return first + *kSelectedItem;
}

uint32_t ActiveSigninState() {
  return vdk::system::XamUserGetSigninState(kStorageState->active_user);
}

// name_word holds the address of the name, not its text; a zero word matches no level.
bool CurrentLevelIs(GuestPtr<vdk::be_u32> name_word) {
  const uint32_t name = *name_word;
  if (name == 0) return false;
  const uint32_t current = engine::game::kGetCurrentLevelName();
  constexpr size_t kLimit = engine::game::kLevelNameFieldBytes;
  // The texts are compared, not the addresses, and both reads get the same limit.
  return vdk::guest::ReadString(current, kLimit) == vdk::guest::ReadString(name, kLimit);
}

uint32_t FrontEndText(uint32_t entry) { return ui::GetFrontEndText(entry); }

void OpenConfirmBox(uint32_t text) {
  *kMenuMode = kMenuConfirmBox;
  *kConfirmText = text;
  // The choice starts at 0, so one left from an earlier box does not carry over.
  ui::SetConfirmChoice(0);
}

void OpenMessagePage(uint32_t text) {
  *kMenuMode = kMenuMessagePage;
  *kMessageText = text;
}

// When the device is lost, save_in_progress is left at 1; it returns to 0 only when the check
// passes.
bool PassDeviceCheck() {
  kStorageState->save_in_progress = 1;
  if (kStorageState->device_lost != 0) return false;
  kStorageState->save_in_progress = 0;
  return true;
}

}  // namespace tavo::frontend::menus::navigation
