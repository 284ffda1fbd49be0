// Helpers the navigation, activation, input and list files share.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_records.h"
#include "frontend/menus/menus_records.h"
#include "frontend/ui/frame/ui_sounds_api.h"

namespace tavo::frontend::menus::navigation {

// The UI sounds of the front end.
inline constexpr uint32_t kSoundCursor = ui::kUiSoundCursorMoved;
inline constexpr uint32_t kSoundAccept = ui::kUiSoundAccepted;
inline constexpr uint32_t kSoundPage = ui::kUiSoundPageChanged;
inline constexpr uint32_t kSoundRefused = ui::kUiSoundRefused;

// The front end's control records (records of the input layer's control table), the one
// declaration of each: the menus read records 42 to 57; the save messages and the choice panel
// read the accept (43) and the up and down controls as their previous (44) and next (45); the
// debug view reads the close control (42) to show or hide the debug menu, the notifications
// control (0) and the view step control (60).
inline constexpr uint32_t kControlNotifications = 0;
inline constexpr uint32_t kControlClose = 42;
inline constexpr uint32_t kControlAccept = 43;
inline constexpr uint32_t kControlUp = 44;
inline constexpr uint32_t kControlDown = 45;
inline constexpr uint32_t kControlLeft = 46;
inline constexpr uint32_t kControlRight = 47;
inline constexpr uint32_t kControlRingPrevious = 48;
inline constexpr uint32_t kControlRingNext = 49;
inline constexpr uint32_t kControlJump = 50;
inline constexpr uint32_t kControlFind = 51;
inline constexpr uint32_t kControlIgnored = 52;
inline constexpr uint32_t kControlFilter = 53;
inline constexpr uint32_t kControlBack = 54;
inline constexpr uint32_t kControlCloseB = 55;
inline constexpr uint32_t kControlHelp = 57;
inline constexpr uint32_t kControlViewStep = 60;
// Whether control record k of the table was pressed this frame (false past the table's count).
bool ControlJustPressed(uint32_t control);

// MenuMode while a save or a named content write runs (the gate pops the name-entry page then).
inline constexpr uint32_t kMenuSaving = 1;
// The option bytes of a page.
inline constexpr uint32_t kOptionByteCount = 4;

// The page of a slot, or a null pointer for a slot past the table (the slot words are guest
// memory anyone may write).
vdk::GuestPtr<FrontEndPage> PageOrNull(uint32_t slot);
vdk::GuestPtr<FrontEndPage> CurrentPageOrNull();
// The current page's id, kNoPageId without a page.
inline constexpr uint32_t kNoPageId = 0xFFFFFFFF;
uint32_t CurrentPageId();
// The first visible row plus the selected row: the item under the cursor.
uint32_t SelectedIndex();
// The active user's sign-in state (0 none, 1 local, 2 online).
uint32_t ActiveSigninState();
// Whether the current level's name equals the text a name word points to (a 0 word never does).
bool CurrentLevelIs(vdk::GuestPtr<vdk::be_u32> name_word);
// The text of entry k of the front end's text-id table.
uint32_t FrontEndText(uint32_t entry);
// The confirm box with the text, the message page with the text.
void OpenConfirmBox(uint32_t text);
void OpenMessagePage(uint32_t text);
// The storage device check before saves and loads: false when the device is lost (the storage
// worker takes over with the in-progress word left set).
bool PassDeviceCheck();

}  // namespace tavo::frontend::menus::navigation
