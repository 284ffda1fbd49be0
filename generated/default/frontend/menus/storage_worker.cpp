// The storage device: its choice on a worker thread pinned to hardware thread 5, which drives the
// device selector and four two-button system boxes through eight states, and the system
// notifications that pause, resume or invalidate the device.
//
// Two threads share the storage state without a lock. Two things keep that safe here:
// - The pending save is not written on the worker: the worker hands it to the main thread's next
//   notification pass and waits until it is written, so the save records, the variable list and
//   the option words are only ever read by the main thread, and the worker's state order is kept
//   (save_in_progress is cleared only after the write).
// - One worker at a time: a worker that ResetStorageState let go while it still ran is waited for
//   (and its handle closed) before a new one starts.
// The worker yields after every pass, also one that reopens the selector or a box: with no device
// and no one to answer the boxes, selector -> no-device box -> reselect would otherwise spin.
#include <atomic>

#include <vdk/guest/atomic.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/exports_threads.h>
#include <vdkruntime/kernel/status.h>
#include <vdkruntime/kernel/text_conversion.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/dialogs.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>

#include "engine/game/game_api.h"
#include "engine/game/pause/pause_api.h"
#include "frontend/menus/front_end_page_records.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/storage_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/ui/text/text_store_records.h"
#include "frontend/ui/ui_api.h"

namespace tavo::frontend::menus {
namespace {

using vdk::GuestPtr;
using vdk::be_u16;
using vdk::be_u32;
using vdk::guest::LoadAcquire;
using vdk::guest::StoreRelease;

inline constexpr vdk::guest::Entry<kStorageWorkerEntryAddress, uint32_t(uint32_t argument)>
    kRunStorageDialogWorker;

constexpr uint32_t kNotifySystemUi = 9;
constexpr uint32_t kNotifyStorageDevices = 11;
constexpr uint32_t kFrontEndModeNameEntry = 2;
constexpr uint32_t kMenuModeBack = 1;
// The worker's texts: entries of the front end's text id table.
constexpr uint32_t kTextNoDeviceTitle = 172;
constexpr uint32_t kTextNoDeviceText = 173;
constexpr uint32_t kTextReselect = 174;
constexpr uint32_t kTextDecline = 175;
constexpr uint32_t kTextRemovedTitle = 176;
constexpr uint32_t kTextRemovedText = 177;
constexpr uint32_t kTextOverwriteTitle = 181;
constexpr uint32_t kTextOverwriteText = 182;
constexpr uint32_t kTextOverwrite = 183;
constexpr uint32_t kTextNoSpaceTitle = 184;
constexpr uint32_t kTextNoSpaceText = 185;
// How long a start waits for a worker that was let go (in 10 ms rounds), and how long the
// profile read waits for its block.
constexpr uint32_t kWorkerLeaveRounds = 3000;
constexpr uint32_t kProfileReadRounds = 3000;
constexpr uint32_t kWaitRoundMs = 10;
// A profile read larger than this is refused.
constexpr uint32_t kMostProfileResultBytes = 0x1000;
constexpr uint32_t kSettingValueOffset = 32;

// The worker's texts and button lists, on its own stack for the whole run.
struct WorkerTexts {
  be_u16 no_device_title[kBoxTitleUnits];
  be_u16 no_device_text[kBoxTextUnits];
  be_u16 reselect[kBoxTitleUnits];
  be_u16 decline[kBoxTitleUnits];
  be_u16 removed_title[kBoxTitleUnits];
  be_u16 removed_text[kBoxTextUnits];
  be_u16 overwrite_title[kBoxTitleUnits];
  be_u16 overwrite_text[kBoxTextUnits];
  be_u16 overwrite[kBoxTitleUnits];
  be_u16 no_space_title[kBoxTitleUnits];
  be_u16 no_space_text[kBoxTextUnits];
  be_u32 reselect_or_decline[2];  // list 1
  be_u32 overwrite_or_reselect[2];  // list 2
};

template <size_t N>
uint32_t AddressOf(be_u16 (&field)[N]) {
  return vdk::guest::AddressOf(&field[0]);
}

// Entry k of the text id table as wide text into a buffer of that many units (the buffer starts
// empty; its last unit stays 0).
template <size_t N>
void LoadWideText(be_u16 (&out)[N], uint32_t entry) {
  const uint32_t text = ui::kGetLocalizedText(ui::kFrontEndTextIdTable[entry]);
  if (text == 0) return;
  const uint32_t length = static_cast<uint32_t>(vdk::guest::ReadString(text, N - 1).size());
  vdk::kernel::RtlMultiByteToUnicodeN(AddressOf(out), 2 * (N - 1), GuestPtr<be_u32>{0}, text,
                                      length + 1);
}

uint32_t Exchange(be_u32& word, uint32_t value) {
  std::atomic_ref<uint32_t> raw(*reinterpret_cast<uint32_t*>(&word));
  return __builtin_bswap32(raw.exchange(__builtin_bswap32(value), std::memory_order_acq_rel));
}

void ClearOverlapped() {
  kStorageDialog->dialog_overlapped = vdk::files::XOverlapped{};
}

bool DialogPending() {
  return LoadAcquire(kStorageDialog->dialog_overlapped.internal_low) == kOverlappedPending;
}

// Marks the system UI as shown before a box opens: a box answered at once posts its "shown" and
// "hidden" notifications inside the call, and the main thread's pass may take both before the
// worker goes on; marked after the call, the word would stay 1 and the selector wait for ever.
void MarkSystemUiShown() { StoreRelease(kStorageState->system_ui_visible, 1u); }

void OpenBox(uint32_t title, uint32_t text, uint32_t buttons) {
  ClearOverlapped();
  const GuestPtr<StorageState> st = kStorageState;
  vdk::system::XamShowMessageBoxUI(
      st->active_user, GuestPtr<be_u16>{title}, GuestPtr<be_u16>{text}, 2,
      GuestPtr<be_u32>{buttons}, 0, kMessageBoxStyle,
      GuestPtr<be_u32>{st.address() + static_cast<uint32_t>(offsetof(StorageState, message_box_result))},
      GuestPtr<vdk::files::XOverlapped>{
          kStorageDialog.address() +
          static_cast<uint32_t>(offsetof(StorageDialogState, dialog_overlapped))});
}

// The box's answer: true for the first button; a failed query counts as the second.
bool FirstButtonChosen() {
  const uint32_t failed = vdk::files::XGetOverlappedResult(
      GuestPtr<vdk::files::XOverlapped>{
          kStorageDialog.address() +
          static_cast<uint32_t>(offsetof(StorageDialogState, dialog_overlapped))},
      GuestPtr<be_u32>{0}, 1);
  return failed == 0 && kStorageState->message_box_result == 0;
}

// Where the worker would write the pending save: it hands it to the main thread and waits until
// the main thread's notification pass has written it.
void HandOverPendingSave() {
  if (LoadAcquire(kStorageState->save_pending) == 0) return;
  StoreRelease(*kPendingSaveHandOver, 1u);
  while (LoadAcquire(*kPendingSaveHandOver) != 0) vdk::kernel::Sleep(1);
}

// The main thread's side of the hand-over.
void ServicePendingSaveHandOver() {
  if (LoadAcquire(*kPendingSaveHandOver) == 0) return;
  RunPendingSave();
  StoreRelease(*kPendingSaveHandOver, 0u);
}

enum class OtherWorker { kNone, kIsCaller, kStillRuns };

// Waits for a worker that was let go to leave, then closes its handle.
OtherWorker SettleForgottenWorker() {
  const uint32_t running = LoadAcquire(*kRunningWorkerId);
  if (running != 0 && kStorageState->worker_thread == 0) {
    if (running == vdk::kernel::GetCurrentThreadId()) return OtherWorker::kIsCaller;
    for (uint32_t round = 0; round < kWorkerLeaveRounds; ++round) {
      ServicePendingSaveHandOver();
      if (LoadAcquire(*kRunningWorkerId) == 0) break;
      vdk::kernel::Sleep(kWaitRoundMs);
    }
    if (LoadAcquire(*kRunningWorkerId) != 0) return OtherWorker::kStillRuns;
  }
  if (LoadAcquire(*kRunningWorkerId) == 0) {
    const uint32_t forgotten = Exchange(*kForgottenWorker, 0);
    if (forgotten != 0) vdk::kernel::CloseHandle(forgotten);
  }
  return OtherWorker::kNone;
}

void RefreshListWhenShown() {
  if (*kCurrentPageSlot == *kSaveListSlot) RefreshSaveList();
}

std::atomic<StorageWorkerYieldHook> worker_yield_hook{nullptr};

// The yield after every pass but the last (also after a pass that changed the state: with no
// device and no presenter every pass changes it, and the worker must not spin).
void YieldBetweenPasses(uint32_t next_state) {
  if (const StorageWorkerYieldHook hook = worker_yield_hook.load(std::memory_order_acquire)) {
    hook(next_state);
  }
  vdk::kernel::Sleep(1);
}

// One pass of the state machine; returns the state to go on with.
uint32_t RunState(uint32_t state, WorkerTexts& texts, bool& done) {
  const GuestPtr<StorageState> st = kStorageState;
  const bool ui_visible = LoadAcquire(st->system_ui_visible) != 0;
  switch (state) {
    case kDialogChooseDevice:
      if (ui_visible) return state;
      ClearOverlapped();
      vdk::system::XamShowDeviceSelectorUI(
          st->active_user, kContentTypeSavedGame, kDeviceSelectorFlags, 0,
          GuestPtr<be_u32>{st.address() + static_cast<uint32_t>(offsetof(StorageState, device_id))},
          GuestPtr<vdk::files::XOverlapped>{
              kStorageDialog.address() +
              static_cast<uint32_t>(offsetof(StorageDialogState, dialog_overlapped))});
      return kDialogSelectorAnswered;
    case kDialogSelectorAnswered: {
      if (ui_visible || DialogPending()) return state;
      ClearOverlapped();
      if (LoadAcquire(st->device_id) == 0) {
        MarkSystemUiShown();
        OpenBox(AddressOf(texts.no_device_title), AddressOf(texts.no_device_text),
                vdk::guest::AddressOf(&texts.reselect_or_decline[0]));
        return kDialogTwoChoiceAnswer;
      }
      st->device_lost = 0;
      const uint32_t name =
          st.address() + static_cast<uint32_t>(offsetof(StorageState, pending_save_name));
      if (st->save_pending != 0 && services::FindSaveGameContent(0, name)) {
        return kDialogSaveExists;
      }
      if (services::GetSaveDeviceFreeBlocks() >= kLeastFreeUnits) {
        RefreshListWhenShown();
        HandOverPendingSave();
        return kDialogDone;
      }
      return kDialogNotEnoughSpace;
    }
    case kDialogDeviceRemoved:
      if (ui_visible || DialogPending()) return state;
      MarkSystemUiShown();
      OpenBox(AddressOf(texts.removed_title), AddressOf(texts.removed_text),
              vdk::guest::AddressOf(&texts.reselect_or_decline[0]));
      return kDialogTwoChoiceAnswer;
    case kDialogTwoChoiceAnswer:
      if (DialogPending()) return state;
      if (FirstButtonChosen()) return kDialogChooseDevice;
      st->device_lost = 0;
      RefreshListWhenShown();
      if (*kCurrentPageSlot == *kNameEntryScriptSlot && *kFrontEndMode == kFrontEndModeNameEntry) {
        *kMenuMode = kMenuModeBack;
      }
      st->saving_declined = 1;
      HandOverPendingSave();
      return kDialogDone;
    case kDialogNotEnoughSpace:
      if (ui_visible || DialogPending()) return state;
      MarkSystemUiShown();
      OpenBox(AddressOf(texts.no_space_title), AddressOf(texts.no_space_text),
              vdk::guest::AddressOf(&texts.reselect_or_decline[0]));
      st->device_id = 0;
      return kDialogTwoChoiceAnswer;
    case kDialogSaveExists:
      if (ui_visible || DialogPending()) return state;
      MarkSystemUiShown();
      OpenBox(AddressOf(texts.overwrite_title), AddressOf(texts.overwrite_text),
              vdk::guest::AddressOf(&texts.overwrite_or_reselect[0]));
      st->save_in_progress = 1;
      return kDialogOverwriteAnswered;
    case kDialogOverwriteAnswered:
      if (DialogPending()) return state;
      if (!FirstButtonChosen()) {
        st->save_in_progress = 0;
        return kDialogChooseDevice;
      }
      if (LoadAcquire(st->device_lost) != 0) return kDialogDeviceRemoved;
      HandOverPendingSave();
      st->save_in_progress = 0;
      return kDialogDone;
    case kDialogDone:
      done = true;
      return state;
    default:
      return state;
  }
}

}  // namespace

void SetStorageWorkerYieldHookForTesting(StorageWorkerYieldHook hook) {
  worker_yield_hook.store(hook, std::memory_order_release);
}

uint8_t IsSaveUnavailable() {
  vdk::guest::Enter<"IsSaveUnavailable">();
  const GuestPtr<StorageState> st = kStorageState;
  if (LoadAcquire(st->device_id) == 0) return 1;
  return st->saving_declined;
}

void EnsureNotificationListener() {
  vdk::guest::Enter<"EnsureNotificationListener">();
  const GuestPtr<StorageState> st = kStorageState;
  if (st->notify_listener != 0) return;
  st->notify_listener = vdk::system::XamNotifyCreateListener(kNotifyAreaMask);
}

uint32_t StartStorageDialogWorker() {
  vdk::guest::Enter<"StartStorageDialogWorker">();
  const GuestPtr<StorageState> st = kStorageState;
  if (st->worker_thread != 0) return 1;
  // The new thread's id is the running worker's from its creation on, before it runs: a reset
  // between the start and the worker's first step then lets it go rather than lose it.
  const uint32_t handle =
      vdk::kernel::CreateThread(0, 0, kRunStorageDialogWorker.kAddress, 0,
                                vdk::kernel::kCreateSuspended, kRunningWorkerId);
  StoreRelease(st->worker_thread, handle);
  if (handle != 0) {
    vdk::kernel::KeSetAffinityThread(handle, 1u << kHardwareThreadOfWorker, GuestPtr<be_u32>{0});
    vdk::kernel::NtResumeThread(handle, GuestPtr<be_u32>{0});
  }
  return 1;
}

uint32_t StartStorageDeviceSelection(uint32_t force) {
  vdk::guest::Enter(kStartStorageDeviceSelection);
  EnsureNotificationListener();
  const GuestPtr<StorageState> st = kStorageState;
  if (force == 0 && LoadAcquire(st->device_id) != 0) return 0;
  const OtherWorker other = SettleForgottenWorker();
  if (other == OtherWorker::kStillRuns) return 0;
  st->saving_declined = 0;
  st->save_in_progress = 0;
  ClearOverlapped();
  StoreRelease(st->device_id, 0u);
  if (other == OtherWorker::kNone) StartStorageDialogWorker();
  return 0;
}
VDK_GUEST_FUNCTION(kStartStorageDeviceSelection, StartStorageDeviceSelection);

uint32_t RunStorageDialogWorker(uint32_t /*argument*/) {
  vdk::guest::Enter(kRunStorageDialogWorker);
  StoreRelease(*kRunningWorkerId, vdk::kernel::GetCurrentThreadId());
  vdk::guest::StackLocal<WorkerTexts> local;
  WorkerTexts& texts = *local;
  LoadWideText(texts.no_device_title, kTextNoDeviceTitle);
  LoadWideText(texts.no_device_text, kTextNoDeviceText);
  LoadWideText(texts.reselect, kTextReselect);
  LoadWideText(texts.decline, kTextDecline);
  LoadWideText(texts.removed_title, kTextRemovedTitle);
  LoadWideText(texts.removed_text, kTextRemovedText);
  LoadWideText(texts.overwrite_title, kTextOverwriteTitle);
  LoadWideText(texts.overwrite_text, kTextOverwriteText);
  LoadWideText(texts.overwrite, kTextOverwrite);
  LoadWideText(texts.no_space_title, kTextNoSpaceTitle);
  LoadWideText(texts.no_space_text, kTextNoSpaceText);
  texts.reselect_or_decline[0] = AddressOf(texts.reselect);
  texts.reselect_or_decline[1] = AddressOf(texts.decline);
  texts.overwrite_or_reselect[0] = AddressOf(texts.overwrite);
  texts.overwrite_or_reselect[1] = AddressOf(texts.reselect);

  const GuestPtr<StorageState> st = kStorageState;
  const GuestPtr<StorageDialogState> dialog = kStorageDialog;
  uint32_t state = kDialogChooseDevice;
  if (LoadAcquire(st->device_id) != 0) {
    state = kDialogDone;
  } else if (LoadAcquire(st->device_lost) != 0) {
    state = kDialogDeviceRemoved;
  }
  StoreRelease(dialog->device_dialog_state, state);
  bool done = false;
  while (!done) {
    const uint32_t next = RunState(state, texts, done);
    StoreRelease(dialog->device_dialog_state, next);
    PumpStorageNotifications();
    const uint32_t read = LoadAcquire(dialog->device_dialog_state);
    if (!done) YieldBetweenPasses(read);
    state = read;
  }
  const uint32_t handle = Exchange(st->worker_thread, 0);
  if (handle != 0) vdk::kernel::CloseHandle(handle);
  StoreRelease(*kRunningWorkerId, 0u);
  return 1;
}
VDK_GUEST_FUNCTION(kRunStorageDialogWorker, RunStorageDialogWorker);

void PumpStorageNotifications() {
  vdk::guest::Enter<"PumpStorageNotifications">();
  const GuestPtr<StorageState> st = kStorageState;
  const uint32_t listener = st->notify_listener;
  if (listener == 0) return;
  vdk::guest::StackLocal<be_u32> id;
  vdk::guest::StackLocal<be_u32> parameter;
  if (vdk::system::XNotifyGetNext(listener, 0, id.ptr(), parameter.ptr()) != 0) {
    if (*id == kNotifySystemUi) {
      StoreRelease(st->system_ui_visible, uint32_t{*parameter});
      if (LoadAcquire(st->save_pending) == 0) {
        const bool paused = engine::game::kIsGamePaused() != 0;
        if (*parameter != 0 && !paused) engine::game::kPauseGame();
        if (*parameter == 0 && paused) engine::game::kResumeGame();
      }
    } else if (*id == kNotifyStorageDevices) {
      const uint32_t device = LoadAcquire(st->device_id);
      if (device != 0 && vdk::system::XamContentGetDeviceState(
                             device, GuestPtr<vdk::files::XOverlapped>{0}) == kDeviceNotConnected) {
        StoreRelease(st->device_lost, 1u);
        StoreRelease(st->device_id, 0u);
      }
    }
  }
  if (st->save_in_progress != 0 && LoadAcquire(st->device_lost) != 0 &&
      services::IsActiveUserSignedIn()) {
    StartStorageDeviceSelection(1);
  }
}

void UpdateStorageNotifications() {
  vdk::guest::Enter(kUpdateStorageNotifications);
  PumpStorageNotifications();
  ServicePendingSaveHandOver();
}
VDK_GUEST_FUNCTION(kUpdateStorageNotifications, UpdateStorageNotifications);

void RunPendingSave() {
  vdk::guest::Enter<"RunPendingSave">();
  const GuestPtr<StorageState> st = kStorageState;
  if (LoadAcquire(st->save_pending) == 0) return;
  StoreRelease(st->save_pending, 0u);
  kSaveGameToStorage(st.address() + static_cast<uint32_t>(offsetof(StorageState, pending_save_name)),
                     st->pending_save_slot);
  if (engine::game::kIsGamePaused() != 0) engine::game::kResumeGame();
}

uint8_t SetPendingSave(uint32_t name, uint8_t slot) {
  vdk::guest::Enter<"SetPendingSave">();
  const GuestPtr<StorageState> st = kStorageState;
  const uint32_t field =
      st.address() + static_cast<uint32_t>(offsetof(StorageState, pending_save_name));
  if (name != 0 && vdk::guest::At<vdk::be_u8>(name) != 0) {
    vdk::guest::WriteString(field, vdk::guest::ReadString(name, kPendingSaveNameBytes - 1),
                            kPendingSaveNameBytes);
    st->pending_save_slot = slot;
    return slot;
  }
  vdk::guest::WriteString(field, "", kPendingSaveNameBytes);
  st->pending_save_slot = 0;
  return 0;
}

void ResetStorageState() {
  vdk::guest::Enter(kResetStorageState);
  const GuestPtr<StorageState> st = kStorageState;
  StoreRelease(st->device_lost, 0u);
  st->save_in_progress = 0;
  StoreRelease(st->device_id, 0u);
  const uint32_t handle = Exchange(st->worker_thread, 0);
  if (handle == 0) return;
  // A worker that still runs is let go, not stopped: the next start waits for it to leave.
  if (LoadAcquire(*kRunningWorkerId) != 0) {
    const uint32_t earlier = Exchange(*kForgottenWorker, handle);
    if (earlier != 0) vdk::kernel::CloseHandle(earlier);
  } else {
    vdk::kernel::CloseHandle(handle);
  }
}
VDK_GUEST_FUNCTION(kResetStorageState, ResetStorageState);

uint32_t ReadProfileFlag() {
  vdk::guest::Enter<"ReadProfileFlag">();
  ClearOverlapped();
  vdk::guest::StackLocal<be_u32> size;
  vdk::system::XamUserReadProfileSettings(0, 0, 0, GuestPtr<vdk::be_u64>{0}, 1, kProfileSettingIds,
                                          size.ptr(), 0, GuestPtr<vdk::files::XOverlapped>{0});
  const uint32_t bytes = *size;
  if (bytes < 8 || bytes > kMostProfileResultBytes) return 0;
  const uint32_t buffer = vdk::crt::Malloc(bytes);
  if (buffer == 0) return 0;
  std::memset(vdk::guest::HostOf(buffer), 0, bytes);
  const uint32_t overlapped =
      kStorageDialog.address() + static_cast<uint32_t>(offsetof(StorageDialogState, dialog_overlapped));
  vdk::system::XamUserReadProfileSettings(0, kStorageState->profile_user, 0,
                                          GuestPtr<vdk::be_u64>{0}, 1, kProfileSettingIds,
                                          size.ptr(), buffer,
                                          GuestPtr<vdk::files::XOverlapped>{overlapped});
  uint32_t rounds = 0;
  while (DialogPending() && rounds++ < kProfileReadRounds) vdk::kernel::Sleep(kWaitRoundMs);
  uint32_t result = 0;
  if (!DialogPending()) {
    const uint32_t settings = vdk::guest::At<be_u32>(buffer + 4);
    // The settings pointer must lie inside the buffer the read filled.
    if (settings != 0 && settings >= buffer && settings - buffer + kSettingValueOffset + 4 <= bytes) {
      result = vdk::guest::At<be_u32>(settings + kSettingValueOffset) != 0 ? 1 : 0;
    }
  }
  vdk::crt::Free(buffer);
  return result;
}

}  // namespace tavo::frontend::menus
