// The storage device's state, shared by the main thread and the storage-dialog worker: the chosen
// device, the player's answers, the pending save, the save error codes with their arguments, the
// timed saving notice and the message panels' words. All of it lies in kStorageGlobals (zero when
// the image is loaded), together with the image constants the save names and messages read.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>
#include <vdkruntime/own_entries.h>

#include "placed_globals.h"

namespace tavo::frontend::menus {

inline constexpr uint32_t kPendingSaveNameBytes = 256;
inline constexpr uint32_t kSaveErrorNameBytes = 24;

// The storage state. Every field is one aligned word or byte, written whole by either thread;
// save_error_bits is changed only by atomic read-modify-writes (save_messages.cpp).
struct StorageState {
  vdk::be_u64 saving_notice_start;    // +0 counter value when the saving notice began
  vdk::be_u64 saving_notice_minimum;  // +8 the notice's least duration, in counter ticks
  vdk::be_u32 device_id;              // +16 the chosen device; 0 none
  vdk::be_u8 save_content_missing;    // +20 a named save was looked for and not found
  vdk::be_u8 saving_declined;         // +21 the player goes on without saving
  vdk::Pad<2> pad_22;
  vdk::be_u32 save_error_bits;        // +24 pending save error codes, one bit each
  vdk::be_u8 save_in_progress;        // +28 a save is being attempted
  vdk::be_u8 paused_by_save_error;    // +29 a save error paused the game
  vdk::be_u8 save_messages_enabled;   // +30 the in-game save messages may run
  vdk::be_u8 save_content_seen;       // +31 sticky: a save content was found once
  vdk::be_u32 saving_notice_bits;     // +32
  vdk::be_u32 notify_listener;        // +36 the system-notification listener; 0 until made
  vdk::be_u32 worker_thread;          // +40 the running worker's handle; 0 when none
  vdk::be_u32 system_ui_visible;      // +44 nonzero while the system UI is shown
  vdk::be_u32 device_lost;            // +48 the chosen device was removed
  vdk::be_u32 save_pending;           // +52 a save waits for a usable device
  vdk::be_u8 pending_save_slot;       // +56
  vdk::be_u8 active_user;             // +57 the user who owns the dialogs and the save content
  vdk::be_u8 profile_user;            // +58 the user whose profile setting is read
  char pending_save_name[kPendingSaveNameBytes];  // +59 zero-terminated
  vdk::Pad<1> pad_315;
  vdk::be_u32 message_box_result;     // +316 the button pressed in the last box (0 the first)
  vdk::be_u32 stored_pad_word;        // +320 the input layer's first current-pad word, kept
};
VDK_RECORD_SIZE(StorageState, 324);
VDK_RECORD_OFFSET(StorageState, device_id, 16);
VDK_RECORD_OFFSET(StorageState, save_error_bits, 24);
VDK_RECORD_OFFSET(StorageState, notify_listener, 36);
VDK_RECORD_OFFSET(StorageState, pending_save_name, 59);
VDK_RECORD_OFFSET(StorageState, message_box_result, 316);

// The worker's states.
enum DeviceDialogState : uint32_t {
  kDialogChooseDevice = 0,
  kDialogSelectorAnswered = 1,
  kDialogDeviceRemoved = 2,
  kDialogTwoChoiceAnswer = 3,
  kDialogNotEnoughSpace = 4,
  kDialogSaveExists = 5,
  kDialogOverwriteAnswered = 6,
  kDialogDone = 7,
};

// The dialogs' state and the last save error's arguments.
struct StorageDialogState {
  vdk::be_u32 save_error_value[2];             // +0 the value of the last error carrying one
  char save_error_name[kSaveErrorNameBytes];   // +8 the name of the last error carrying one
  vdk::files::XOverlapped dialog_overlapped;   // +32 the worker's dialogs, the profile read
  vdk::be_u32 acknowledged_error_bits;         // +60 the codes of the last acknowledgement
  vdk::be_u8 save_message_phase;               // +64 0 acknowledged, 2 first choice taken
  vdk::be_u8 new_save_error_latch;             // +65 a new report since the last message frame
  vdk::Pad<2> pad_66;
  vdk::be_u32 device_dialog_state;             // +68 DeviceDialogState
};
VDK_RECORD_SIZE(StorageDialogState, 72);
VDK_RECORD_OFFSET(StorageDialogState, dialog_overlapped, 32);
VDK_RECORD_OFFSET(StorageDialogState, device_dialog_state, 68);

// Save error codes (bits of save_error_bits), by what reports them.
enum SaveErrorCode : uint32_t {
  kSaveErrorReadFailed = 0x1,          // a save content could not be read (name)
  kSaveErrorTooManySaves = 0x2,        // 100 saves already (also the fallback's acknowledgement)
  kSaveErrorUnreadableEntry = 0x4,     // a listed save could not be read (name)
  kSaveErrorNoSpace = 0x8,             // too little space to write (value: missing, required)
  kSaveErrorValue16 = 0x10,            // (value) one text, or the two-choice question
  kSaveErrorWriteFailed = 0x40,        // a save content could not be written (name)
  kSaveErrorContentMissing = 0x100,    // a named save was not found (name)
  kSaveErrorValue512 = 0x200,          // (value) the two-choice question
  kSaveErrorValue1024 = 0x400,         // (value)
  kSaveErrorNamed2048 = 0x800,         // (name)
  kSaveErrorNotOnline = 0x1000,        // the leaderboard needs an online sign-in
  kSaveErrorNewSaveSpace = 0x2000,     // too little space for a new save (value)
  kSaveErrorNamedSaveSpace = 0x4000,   // too little space for a named save (value)
  kSaveErrorNotOnlineMember = 0x10000, // the leaderboard needs an online sign-in (other text)
  kSaveErrorNotInUserMask = 0x20000,   // the leaderboard page's user is not in the user mask
  kSaveErrorLeaderboardRead = 0x40000, // a leaderboard read failed
};
// Every code the message table names (a code outside it shows the fallback text).
inline constexpr uint32_t kKnownSaveErrorBits = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x40 | 0x100 |
                                                0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 |
                                                0x4000 | 0x10000 | 0x20000 | 0x40000;

// Counts and statuses the storage routines use.
inline constexpr uint32_t kOverlappedPending = 997;
inline constexpr uint32_t kDeviceNotConnected = 1167;
inline constexpr uint32_t kHardwareThreadOfWorker = 5;
inline constexpr uint32_t kNotifyAreaMask = 3;
inline constexpr uint32_t kContentTypeSavedGame = 1;
inline constexpr uint32_t kDeviceSelectorFlags = 0x200;
inline constexpr uint32_t kLeastFreeUnits = 15;  // units of 64 KiB a chosen device needs
inline constexpr uint32_t kMessageBoxStyle = 2;
inline constexpr uint32_t kBoxTitleUnits = 260;  // wide characters of a title or a button
inline constexpr uint32_t kBoxTextUnits = 520;   // wide characters of a box text

// ---- Placed globals (kStorageGlobals) ---------------------------------------------------------
inline constexpr uint32_t kStorageFirst = placed::kStorageGlobals.first;

inline constexpr vdk::GuestPtr<StorageState> kStorageState{kStorageFirst + 0x000};
inline constexpr vdk::GuestPtr<StorageDialogState> kStorageDialog{kStorageFirst + 0x150};
static_assert(sizeof(StorageState) <= 0x150);
// The two-choice save message's cursor: 1 or 2, or minus the last choice accepted.
inline constexpr vdk::GuestPtr<vdk::be_s8> kSavePromptCursor{kStorageFirst + 0x1A0};
// The message panels' material; 0 until the first panel is drawn.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPanelMaterial{kStorageFirst + 0x1A4};
// The pending save the worker hands to the main thread: 1 while the worker waits for the main
// thread's notification pass to write it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPendingSaveHandOver{kStorageFirst + 0x1A8};
// The handle of a worker that ResetStorageState let go while it still ran; the next start waits
// for that worker to leave, then closes it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kForgottenWorker{kStorageFirst + 0x1AC};
// The running worker's thread id; 0 when no worker runs.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRunningWorkerId{kStorageFirst + 0x1B0};
// The worker's thread routine has no address in the image: the front end's own entry 0.
inline constexpr uint32_t kStorageWorkerEntryAddress = vdk::own::kFrontEndEntries.Address(0);

// ---- Image constants (the image holds them; tests plant them) ---------------------------------
// The profile setting the pause menu reads: a one-entry list of setting ids.
inline constexpr vdk::GuestPtr<vdk::be_u32> kProfileSettingIds{kStorageFirst + 0x1B8};
// The save names: the base name (three characters and the terminator) and the two number formats
// (1 to 99, 100 to 999).
inline constexpr uint32_t kBaseSaveName = kStorageFirst + 0x1C0;
inline constexpr uint32_t kSaveNumberFormatA = kStorageFirst + 0x1C4;
inline constexpr uint32_t kSaveNumberFormatB = kStorageFirst + 0x1D4;
// A named save's formats: the name format and the number format of FormatNameWithNumber, and the
// path format of GetNamedSaveText.
inline constexpr uint32_t kSaveNameFormat = kStorageFirst + 0x1E4;
inline constexpr uint32_t kSaveSuffixFormat = kStorageFirst + 0x1F4;
inline constexpr uint32_t kNamedSavePathFormat = kStorageFirst + 0x204;
inline constexpr uint32_t kImageFormatBytes = 16;

// Per-language text tables (one text address per language, five languages).
inline constexpr uint32_t kLanguageCount = 5;
inline constexpr uint32_t kLanguageTableBytes = 4 * kLanguageCount;
enum SaveTextTable : uint32_t {
  kTextExistingSave = 0,  // a named save exists
  kTextNamedSave,         // a save under the path format exists
  kTextA, kTextB, kTextC, kTextD, kTextE, kTextF, kTextG, kTextH, kTextJ, kTextK, kTextL,
  kTextM, kTextN, kTextP, kTextQ, kTextR, kTextS, kTextT, kTextU, kTextV,
  kSaveTextTableCount,
};
inline constexpr uint32_t kSaveTextTables = kStorageFirst + 0x220;
constexpr uint32_t SaveTextTableAddress(SaveTextTable table) {
  return kSaveTextTables + kLanguageTableBytes * table;
}
static_assert(kSaveTextTables + kLanguageTableBytes * kSaveTextTableCount <= kStorageFirst + 0x400);
// The text of a save error outside the message table (not per language).
inline constexpr uint32_t kSaveErrorFallbackText = kStorageFirst + 0x400;
inline constexpr uint32_t kSaveErrorFallbackBytes = 0x40;

// The message panels' layout floats.
struct PanelLayout {
  vdk::be_f32 wrap_limit;         // +0 widest line before a break
  vdk::be_f32 wrap_margin;        // +4 added to a measured text against the limit
  vdk::be_f32 centre_x;           // +8 the rectangle's centre
  vdk::be_f32 text_x;             // +12 where the text starts
  vdk::be_f32 text_scale;         // +16 the y scale of the panel's text
  vdk::be_f32 choice_pitch;       // +20 one choice line lower than the previous
  vdk::be_f32 choice_margin;      // +24 added to the widest text of a choice panel
  vdk::be_f32 panel_alpha;        // +28 the render alpha of the rectangle (0..255)
  vdk::be_f32 corners[2][4];      // +32 left, top, right, bottom offsets; [1] with a prompt
  vdk::be_f32 colour_red_alpha;   // +64 the material's red and alpha
  vdk::be_f32 colour_alpha;       // +68
  vdk::be_f32 colour_green_blue;  // +72 the material's green and blue
  vdk::be_f32 message_y;          // +76 the save messages' panel position
  vdk::be_f32 notice_y;           // +80 the saving notice's panel position
  vdk::be_f32 full_alpha;         // +84 the render alpha restored after the rectangle
};
VDK_RECORD_SIZE(PanelLayout, 88);
inline constexpr vdk::GuestPtr<PanelLayout> kPanelLayout{kStorageFirst + 0x440};
inline constexpr uint32_t kStoragePlacedEnd = kStorageFirst + 0x440 + sizeof(PanelLayout);
static_assert(kStoragePlacedEnd <= placed::kStorageGlobals.end());

}  // namespace tavo::frontend::menus
