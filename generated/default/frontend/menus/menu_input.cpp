// The front end's menu input: the gate (acknowledged save errors, a progress commit, the save-slot
// thumbnails), then at most one pressed control turned into one menu action per frame.
#include <vdk/guest/guest.h>
#include <vdkruntime/input/input_exports.h>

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
inline constexpr uint32_t kErrorNotInUserMask = 131072;
// Acknowledged save errors the gate acts on.
inline constexpr uint32_t kAckKeyboardReset = 1024;
inline constexpr uint32_t kAckNoSpace = 8;
inline constexpr uint32_t kAckNameSpace = 16384;
inline constexpr uint32_t kAckNewSaveSpace = 8192;
inline constexpr uint32_t kAckOverwrite = 512;
inline constexpr uint16_t kBackspace = 8;
inline constexpr uint16_t kLineFeed = 10;

void Sound(uint32_t number) { ui::PlayUiSound(number); }

// Leaves the page the acknowledged message was about.
uint32_t LeaveAfterMessage(uint32_t name_entry_saved) {
  *kAcknowledgedErrorBits = 0;
  *kNameEntrySaved = name_entry_saved;
  PopPage();
  return 1;
}

// The thumbnail loader of the save-slot page: the first frame on the page starts the first load,
// the next one finishes it.
void RunThumbnailLoader() {
  const GuestPtr<ui::SaveThumbnailState> thumbnails = ui::kSaveThumbnailState;
  if (thumbnails->initialised == 0) {
    thumbnails->shown.fade = *ui::kThumbnailFadeStart;
    thumbnails->shown.word_a = 0;
    thumbnails->shown.started = 0;
    thumbnails->shown.after_index = 1;
    thumbnails->spare = 0;
    thumbnails->initialised = 1;
    const uint32_t name = thumbnails.Field(&ui::SaveThumbnailState::shown)
                              .Field(&ui::ShownSlotRecord::name)
                              .address();
    const int32_t shown = StepSaveSlotBack(-1, name);
    thumbnails->shown.index = shown;
    if (shown == -1) return;
    thumbnails->busy = 1;
    thumbnails->transition = 1;
    thumbnails->read_ok = render::core::LoadContentImageTexture(
        name, thumbnails.Field(&ui::SaveThumbnailState::current_texture));
    return;
  }
  if (thumbnails->transition != 1) return;
  if (thumbnails->read_ok != 0) {
    render::core::BindContentImageToMaterial(
        thumbnails.Field(&ui::SaveThumbnailState::current_texture));
    ui::SwapSaveThumbnailTextures();
    thumbnails->ready = 1;
  } else {
    thumbnails->ready = 0;
  }
  thumbnails->busy = 0;
  thumbnails->transition = 0;
}

// The first control pressed in the dispatcher's order.
void DispatchControls() {
  using namespace navigation;
  if (ControlJustPressed(kControlClose) || ControlJustPressed(kControlCloseB)) {
    if (*kFrontEndMode != kFrontEndModePause && PromptSlot(1) == 0) CloseFrontEnd();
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
    MenuIdleInput();
  }
}

}  // namespace

uint32_t UpdateMenuGate() {
  vdk::guest::Enter<"UpdateMenuGate">();
  if (*kSaveErrorBits != 0) {
    *ui::kHighlightPulseEnabled = 0;
    return 0;
  }
  *ui::kHighlightPulseEnabled = 1;
  switch (static_cast<uint32_t>(*kAcknowledgedErrorBits)) {
    case kAckKeyboardReset:
      *kAcknowledgedErrorBits = 0;
      *ui::kKeyRows = 5;
      *ui::kKeyColumn = 6;
      return 1;
    case kAckNoSpace:
    case kAckNameSpace:
    case kAckNewSaveSpace:
      return LeaveAfterMessage(0);
    case kAckOverwrite:
      if (*kSaveMessagePhase == 2) return LeaveAfterMessage(1);
      if (*kSaveMessagePhase == 1) return LeaveAfterMessage(0);
      break;
    default:
      break;
  }
  if (*kCurrentPageSlot == *kNameEntrySlot && *kMenuMode == kMenuModeBusy) {
    PopPage();
    return 1;
  }
  if (*kProgressCommitRequest != 0) {
    *kProgressCommitRequest = 0;
    for (uint32_t i = 0; i < kProgressEntryCount; ++i) {
      kProgressTable[i].count = kProgressRecord->table[i].count;
      kProgressTable[i].score = kProgressRecord->table[i].score;
    }
    kCommitRevisitScores();
    StartLevelFromFrontEnd(kProgressRecord.Field(&ProgressRecord::resume_level).address());
    return 1;
  }
  if (*kCurrentPageSlot == *kSaveSlotsSlot && *kMenuMode != kMenuModeSlideOut) {
    RunThumbnailLoader();
  }
  return 1;
}

void DispatchMenuInput() {
  vdk::guest::Enter<"DispatchMenuInput">();
  if (UpdateMenuGate() == 0) return;
  const uint32_t mode = *kMenuMode;
  if (mode == kMenuModeSlideOut || mode == kMenuModeSlideIn) {
    if (!ControlJustPressed(navigation::kControlRingPrevious) &&
        !ControlJustPressed(navigation::kControlRingNext)) {
      return;
    }
  }
  if (*kMenuMode == kMenuModeMessage) {
    if (ControlJustPressed(navigation::kControlBack) ||
        ControlJustPressed(navigation::kControlAccept)) {
      *kMenuMode = kMenuModeNormal;
    }
    return;
  }
  if (navigation::CurrentPageId() == kPageLeaderboard && !services::IsActiveUserLive()) {
    ReportSaveError(kErrorNotInUserMask, 0);
  }
  if (*kMenuMode == kMenuModeConfirm) {
    HandleConfirmBox();
    return;
  }
  DispatchControls();
}

void MenuLeftAction() {
  vdk::guest::Enter<"MenuLeftAction">();
  if (navigation::PromptSlot(3) == 0) ShowPreviousRingPage();
  const uint32_t slot = *kCurrentPageSlot;
  if (slot == *kTextSetSlot) {
    Sound(navigation::kSoundPage);
    if (*kTextSetIndex > 0) *kTextSetIndex = *kTextSetIndex - 1;
  } else if (slot == *kPictureSlot) {
    Sound(navigation::kSoundCursor);
    const int32_t index = *kPictureIndex;
    *kPictureIndex = index <= 0 || index > kLastPictureIndex ? kLastPictureIndex : index - 1;
  }
}

void MenuRightAction() {
  vdk::guest::Enter<"MenuRightAction">();
  if (navigation::PromptSlot(2) == 0) ShowNextRingPage();
  const uint32_t slot = *kCurrentPageSlot;
  if (slot == *kTextSetSlot) {
    Sound(navigation::kSoundPage);
    if (*kTextSetIndex <= 0) *kTextSetIndex = *kTextSetIndex + 1;
  } else if (slot == *kPictureSlot) {
    Sound(navigation::kSoundCursor);
    const int32_t index = *kPictureIndex + 1;
    *kPictureIndex = index > kLastPictureIndex || index < 0 ? 0 : index;
  }
}

void MenuBackAction() {
  vdk::guest::Enter<"MenuBackAction">();
  const uint32_t slot = *kCurrentPageSlot;
  if (slot == *kVolumeSlot || slot == *kControllerOptionsSlot) {
    *kMenuMode = kMenuModeConfirm;
    *kConfirmText = navigation::FrontEndText(kTextLeaveOptions);
    return;
  }
  if (slot == *kLeaderboardSlot && ui::IsLeaderboardReadPending()) {
    services::CancelLeaderboardRead();
  }
  PopPage();
}

void MenuIdleInput() {
  vdk::guest::Enter<"MenuIdleInput">();
  if (navigation::CurrentPageId() != kPageNameEntry) return;
  const vdk::guest::StackLocal<vdk::input::KeystrokeRecord> stroke;
  if (vdk::input::XamInputGetKeystrokeEx(vdk::input::kAnyUser, 0, stroke.ptr()) !=
      vdk::input::kInputSuccess) {
    return;
  }
  // A key's release comes as a keystroke too: only the press types.
  if ((stroke->flags & vdk::input::kKeyDown) == 0) return;
  if (*kFrontEndMode > kFrontEndModeNameEntry) return;
  const uint16_t character = stroke->unicode;
  if (IsNameEntryKey(character) != 0) {
    Sound(navigation::kSoundAccept);
    ui::TypeNameCharacter(character, character == kBackspace ? 1 : 0);
  } else if (character == kLineFeed) {
    *ui::kKeyRow = *ui::kKeyRows - 1;
    ActivateMenuItem();
  }
}

}  // namespace tavo::frontend::menus
