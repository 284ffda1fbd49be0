// The front end's menu input: the gate (acknowledged save errors, a progress commit, the save-slot
// thumbnails), then at most one pressed control turned into one menu action per frame.
#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/input/input_exports.h>
#include <vdkruntime/input/input_system.h>

#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menu_navigation_internal.h"
#include "frontend/menus/menus_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/ui/ui_api.h"
#include "render/core/core_api.h"

namespace tavo::frontend::menus {

using navigation::ControlJustPressed;
using vdk::GuestPtr;

namespace {

inline constexpr uint32_t kTextHelp = 89;
inline constexpr uint32_t kTextLeaveOptions = 115;
// Acknowledged save errors the gate acts on.
inline constexpr uint32_t kAckKeyboardReset = kSaveErrorValue1024;
inline constexpr uint32_t kAckNoSpace = kSaveErrorNoSpace;
inline constexpr uint32_t kAckNameSpace = kSaveErrorNamedSaveSpace;
inline constexpr uint32_t kAckNewSaveSpace = kSaveErrorNewSaveSpace;
inline constexpr uint32_t kAckOverwrite = kSaveErrorValue512;
inline constexpr uint16_t kBackspace = 8;
inline constexpr uint16_t kLineFeed = 10;
// The shown slot's fade value as the loader starts it: the depth the UI texts are drawn at.
inline constexpr float kThumbnailFadeStart = 0.0f;

void Sound(uint32_t number) { ui::PlayUiSound(number); }

// Leaves the page the acknowledged message was about.
uint32_t LeaveAfterMessage(uint32_t name_entry_saved) {
  // The bits are cleared so that the next frame does not leave another page for the same message.
  // The result is handed on by the gate, so menu input continues in this frame on the page that
  // was uncovered.
  kStorageDialog->acknowledged_error_bits = 0;
  *kNameEntrySaved = name_entry_saved;
  PopPage();
  return 1;
}

// The thumbnail loader of the save-slot page: the first frame on the page starts the first load,
// the next one finishes it.
void RunThumbnailLoader() {
  // The state advances one step per call. The first call starts a read and sets transition to 1,
  // the second finishes it and sets transition back to 0, and later calls return early until
  // initialised is cleared again.
  const GuestPtr<ui::SaveThumbnailState> thumbnails = ui::kSaveThumbnails;
  const auto current_texture = thumbnails.Field(&ui::SaveThumbnailState::current_texture);
  if (thumbnails->initialised == 0) {
    thumbnails->shown.fade = kThumbnailFadeStart;
    thumbnails->shown.word_4 = 0;
    thumbnails->shown.started = 0;
    thumbnails->shown.word_after = 1;
    thumbnails->spare_flag = 0;
    // Set before the slot is looked up, so that an empty ring is not asked again on each frame.
    thumbnails->initialised = 1;
    const uint32_t name = vdk::guest::AddressOf(&thumbnails->shown.name[0]);
    // Passing -1 asks for the current slot and has its content path written into the name field,
    // which the texture load below reads. An answer of -1 means there is no list, and no load is
    // started.
    const int32_t shown = StepSaveSlotBack(-1, name);
    thumbnails->shown.shown_index = shown;
    if (shown == -1) return;
    thumbnails->busy = 1;
    thumbnails->transition = 1;
    thumbnails->read_ok = render::core::LoadContentImageTexture(name, current_texture) != 0 ? 1 : 0;
    return;
  }
  if (thumbnails->transition != 1) return;
  // The renderer has the texture ready as soon as the read returned.
  if (thumbnails->read_ok != 0) {
    // ready is raised only after the texture is bound and swapped in, so it never announces a
    // picture that is not in place yet.
    render::core::BindContentImageToMaterial(current_texture);
    ui::SwapSaveThumbnailTextures();
    thumbnails->ready = 1;
  } else {
    // A failed read ends the transition as well: busy drops while ready stays 0, so the page is
    // not left waiting.
    thumbnails->ready = 0;
  }
  thumbnails->busy = 0;
  thumbnails->transition = 0;
}

// The first control pressed in the dispatcher's order.
void DispatchControls() {
  using namespace navigation;
  // The chain takes the first pressed control and ignores the rest of the frame's presses: up and
  // accept together only move up. A close press uses up the frame even when the mode or the prompt
  // slot keeps the front end open.
  if (ControlJustPressed(kControlClose) || ControlJustPressed(kControlCloseB)) {
    if (*kFrontEndMode != kOpenedOnPauseMenu && *PromptSlot(1) == 0) CloseFrontEnd();
  } else if (ControlJustPressed(kControlHelp)) {
    OpenMessagePage(FrontEndText(kTextHelp));
  } else if (ControlJustPressed(kControlJump)) {
    HandleJumpControl();
  } else if (ControlJustPressed(kControlFind)) {
    HandleFindControl();
  } else if (ControlJustPressed(kControlLeft)) {
    HandleLeftControl();
  } else if (ControlJustPressed(kControlRight)) {
    HandleRightControl();
  } else if (ControlJustPressed(kControlRingPrevious)) {
    MenuLeftAction();
  } else if (ControlJustPressed(kControlRingNext)) {
    MenuRightAction();
  } else if (ControlJustPressed(kControlUp)) {
    HandleUpControl();
  } else if (ControlJustPressed(kControlDown)) {
    HandleDownControl();
  } else if (ControlJustPressed(kControlAccept)) {
    ActivateMenuItem();
  } else if (ControlJustPressed(kControlBack)) {
    MenuBackAction();
  } else if (ControlJustPressed(kControlIgnored)) {
    // pressed, and nothing to do
  } else if (ControlJustPressed(kControlFilter)) {
    HandleFilterControl();
  } else {
    // Typed keystrokes are read only when none of the controls above was pressed, so one press
    // cannot both act and type.
    MenuIdleInput();
  }
}

}  // namespace

// Returns 0 only while a save error is still raised. The other paths return 1, even after popping
// a page or starting a level, so the caller goes on to read the controls.
uint32_t UpdateMenuGate() {
  vdk::guest::Enter<"UpdateMenuGate">();
  // The acquire load keeps the reads that follow, such as the acknowledged bits, from being moved
  // ahead of this test.
  if (vdk::guest::LoadAcquire(kStorageState->save_error_bits) != 0) {
    ui::kHighlightPulse->enabled = 0;
    return 0;
  }
  ui::kHighlightPulse->enabled = 1;
  // The whole word is compared, so a case matches only when that value stands alone.
  switch (static_cast<uint32_t>(kStorageDialog->acknowledged_error_bits)) {
    case kAckKeyboardReset:
      kStorageDialog->acknowledged_error_bits = 0;
      *ui::kKeyRows = 5;
      *ui::kKeyColumn = 6;
      return 1;
    case kAckNoSpace:
    case kAckNameSpace:
    case kAckNewSaveSpace:
      return LeaveAfterMessage(0);
    case kAckOverwrite:
      // Phase 2 leaves the page with the name marked as saved, phase 1 with it marked as not
      // saved. In any other phase the bits stay set, the checks below still run, and the next
      // frame looks again.
      if (kStorageDialog->save_message_phase == 2) return LeaveAfterMessage(1);
      if (kStorageDialog->save_message_phase == 1) return LeaveAfterMessage(0);
      break;
    default:
      break;
  }
  // AcceptTypedName sets kMenuSaving after a direct save, and the page is left here on a later
  // pass through the gate.
  if (*kCurrentPageSlot == *kNameEntrySlot && *kMenuMode == navigation::kMenuSaving) {
    PopPage();
    return 1;
  }
  if (*kProgressCommitRequest != 0) {
    *kProgressCommitRequest = 0;
    // The request word is already cleared, so the commit runs once per load. The loaded counts and
    // scores go into the progress table before the revisit scores are committed and the level
    // starts.
    for (uint32_t i = 0; i < kProgressEntryCount; ++i) {
      kProgressTable[i].count = kProgressRecord->progress[i].count;
      kProgressTable[i].score = kProgressRecord->progress[i].score;
    }
    kCommitRevisitScores();
    // The resume level's name came from a save: one that fills its field is cut to the field
    // (the level loader refuses a name the game data does not hold).
    ProgressRecord& record = *kProgressRecord;
    record.resume_level[sizeof(record.resume_level) - 1] = 0;
    StartLevelFromFrontEnd(kProgressRecord.Field(&ProgressRecord::resume_level).address());
    return 1;
  }
  // While the page slides out no load is started or finished.
  if (*kCurrentPageSlot == *kSaveSlotsSlot && *kMenuMode != kMenuSlideOut) {
    RunThumbnailLoader();
  }
  return 1;
}

void DispatchMenuInput() {
  vdk::guest::Enter<"DispatchMenuInput">();
  if (UpdateMenuGate() == 0) return;
  const uint32_t mode = *kMenuMode;
  if (mode == kMenuSlideOut || mode == kMenuSlideIn) {
    // During a slide only the two ring controls get through, so the player can keep paging; other
    // presses are dropped, not kept for later.
    if (!ControlJustPressed(navigation::kControlRingPrevious) &&
        !ControlJustPressed(navigation::kControlRingNext)) {
      return;
    }
  }
  // The return is taken whether or not a button closes the message, so the accept that dismisses
  // it cannot also activate the item underneath.
  if (*kMenuMode == kMenuMessagePage) {
    if (ControlJustPressed(navigation::kControlBack) ||
        ControlJustPressed(navigation::kControlAccept)) {
      *kMenuMode = kMenuNormal;
    }
    return;
  }
  if (navigation::CurrentPageId() == kLeaderboardPageId && !services::IsActiveUserLive()) {
    ReportSaveError(kSaveErrorNotInUserMask, 0);
  }
  if (*kMenuMode == kMenuConfirmBox) {
    HandleConfirmBox();
    return;
  }
  DispatchControls();
}

void MenuLeftAction() {
  vdk::guest::Enter<"MenuLeftAction">();
  // The ring moves first and the slot is read afterwards, so the checks below apply to the page
  // that is now current.
  if (*PromptSlot(3) == 0) ShowPreviousRingPage();
  const uint32_t slot = *kCurrentPageSlot;
  if (slot == *kTextSetSlot) {
    Sound(navigation::kSoundPage);
    if (*kTextSetIndex > 0) *kTextSetIndex = *kTextSetIndex - 1;
  } else if (slot == *kPictureSlot) {
    Sound(navigation::kSoundCursor);
    // Steps back through 0 to 22 with wrap: 5 gives 4 and 0 gives 22. A value above 22 is also
    // brought to 22.
    const int32_t index = *kPictureIndex;
    *kPictureIndex = index <= 0 || index > kLastPictureIndex ? kLastPictureIndex : index - 1;
  }
}

void MenuRightAction() {
  vdk::guest::Enter<"MenuRightAction">();
  if (*PromptSlot(2) == 0) ShowNextRingPage();
  const uint32_t slot = *kCurrentPageSlot;
  if (slot == *kTextSetSlot) {
    Sound(navigation::kSoundPage);
    // The set index stops at its ends instead of wrapping: 0 becomes 1, and 1 stays.
    if (*kTextSetIndex <= 0) *kTextSetIndex = *kTextSetIndex + 1;
  } else if (slot == *kPictureSlot) {
    Sound(navigation::kSoundCursor);
    // The step forward wraps the other way: 22 gives 23, which becomes 0. A sum that is still
    // negative also becomes 0.
    const int32_t index = *kPictureIndex + 1;
    *kPictureIndex = index > kLastPictureIndex || index < 0 ? 0 : index;
  }
}

void MenuBackAction() {
  vdk::guest::Enter<"MenuBackAction">();
  const uint32_t slot = *kCurrentPageSlot;
  // These two pages hold edits not yet accepted, so back opens the confirm box and leaves the page
  // in place.
  if (slot == *kVolumeSlot || slot == *kControllerOptionsSlot) {
    *kMenuMode = kMenuConfirmBox;
    *kConfirmText = navigation::FrontEndText(kTextLeaveOptions);
    return;
  }
  // A read still pending is cancelled before its page goes away.
  if (slot == *kLeaderboardSlot && ui::IsLeaderboardReadPending()) {
    services::CancelLeaderboardRead();
  }
  PopPage();
}

void MenuIdleInput() {
  vdk::guest::Enter<"MenuIdleInput">();
  if (navigation::CurrentPageId() != kNameEntryPageId) return;
  const vdk::guest::StackLocal<vdk::input::KeystrokeRecord> stroke;
  const vdk::guest::StackLocal<vdk::be_u32> user;
  *user = vdk::input::kAnyUser;
  // One keystroke is taken per call, so at most one character is typed per frame; no keystroke or
  // a failure ends the call.
  if (vdk::input::XamInputGetKeystrokeEx(user.ptr(), 0, stroke.ptr()) !=
      vdk::input::kInputSuccess) {
    return;
  }
  // A key's release comes as a keystroke too: only the press types.
  if ((stroke->flags & vdk::input::kKeyDown) == 0) return;
  if (*kFrontEndMode > kOpenedOnNameEntry) return;
  const uint16_t character = stroke->unicode;
  if (IsNameEntryKey(character) != 0) {
    Sound(navigation::kSoundAccept);
    ui::TypeNameCharacter(static_cast<uint8_t>(character), character == kBackspace ? 1 : 0);
  } else if (character == kLineFeed) {
    *ui::kKeyRow = *ui::kKeyRows - 1;
    // With the cursor on the last row, ActivateMenuItem goes through ActivateNameEntry to
    // AcceptTypedName, so the line feed acts just like an accept on the confirm row.
    ActivateMenuItem();
  }
}

}  // namespace tavo::frontend::menus
