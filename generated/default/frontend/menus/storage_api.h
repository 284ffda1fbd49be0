// The storage device and the save messages: the device selection and its worker thread, the
// system notifications, the pending save, the save contents and names, the save errors with
// their in-game messages and the timed saving notice, and the message panels that show them.
#pragma once

#include <cstdint>

#include "frontend/menus/storage_records.h"

namespace tavo::frontend::menus {

// The six entries the engine calls (StartStorageDeviceSelection, ResetStorageState,
// ResetStorageUsers, UpdateStorageNotifications, UpdateSavingNotice, UpdateSaveMessages) are
// declared in menus_api.h.

// ---- The device selection and the notifications -------------------------------------------------

uint32_t StartStorageDeviceSelection(uint32_t force);
// Starts the worker unless one runs (one worker at a time: a worker whose handle was forgotten is
// waited for first). Returns 1.
uint32_t StartStorageDialogWorker();
// The worker's thread routine: the device selector and the four boxes, until it is done.
uint32_t RunStorageDialogWorker(uint32_t argument);
void EnsureNotificationListener();
// Takes one system notification: system UI shown or hidden, storage devices changed.
void PumpStorageNotifications();
void UpdateStorageNotifications();
// True when no device is chosen or the player declined saving.
uint8_t IsSaveUnavailable();
// Writes the save that waited for a device, once.
void RunPendingSave();
// Remembers a save that must wait for a device: the slot, or 0 for a null or empty name.
uint8_t SetPendingSave(uint32_t name, uint8_t slot);
void ResetStorageState();
// The profile user becomes the owner of the dialogs and of the pads.
void BindActiveUser();
uint32_t ResetStorageUsers();
// The one profile setting the pause menu asks: 1 when it is set.
uint32_t ReadProfileFlag();

// ---- Save contents and names ---------------------------------------------------------------------

// 1 once a save content was found on the device (sticky).
uint8_t HasAnySaveContent();
// The accepted saves that open.
uint16_t CountSaveContents();
// The lowest numbered save name not in use into out (7 bytes), or out untouched.
void MakeNewSaveName(uint32_t out);
void FormatSaveName(uint32_t out, uint16_t n);
// A name of at most seven characters from source into out, when there is space.
void PrepareSaveName(uint32_t source, uint32_t out);
void FormatNameWithNumber(uint32_t source, uint32_t dest, uint16_t number);
// The current language's text when the named save exists, else 0.
uint32_t GetExistingSaveText(uint32_t name);
uint32_t GetNamedSaveText(uint32_t name);
uint32_t WideToMultiByte(uint32_t out, uint32_t out_size, uint32_t wide);
// The current language's entry of a per-language text table (the first language's for a
// language number outside the tables).
uint32_t SaveLanguageText(SaveTextTable table);

// Test hook: the worker calls it after every pass but its last, with the state it goes on with,
// right before it yields (it still yields). nullptr (the default): none.
using StorageWorkerYieldHook = void (*)(uint32_t next_state);
void SetStorageWorkerYieldHookForTesting(StorageWorkerYieldHook hook);

// ---- Save errors and messages --------------------------------------------------------------------

// Records the code (argument: a name or an 8-byte value by code, or 0) and pauses the game.
void ReportSaveError(uint32_t code, uint32_t argument);
// Removes the codes (0xFFFFFFFF: all) and resumes the game when none are left.
void AcknowledgeSaveErrors(uint32_t codes);
void UpdateSaveMessages();
void BeginSavingNotice(uint32_t bits, uint32_t milliseconds);
uint32_t ClearSavingNoticeBits(uint32_t bits);
uint32_t UpdateSavingNotice();

// ---- Message panels -------------------------------------------------------------------------------

// Breaks the text into lines that fit the panel, in place, never past capacity bytes.
void WrapPanelText(uint32_t text, uint32_t capacity);
void DrawMessagePanel(uint32_t text, uint8_t prompt, float y);
// texts: the question then count choices; returns the cursor (1..count), or minus it on accept.
int8_t DrawChoicePanel(uint32_t texts, uint8_t count, int8_t cursor, uint8_t style, float y);
float MeasurePanelLine(uint32_t text);
void DrawPanelText(uint32_t text, uint32_t colour, float y);
void CreatePanelMaterial();
void ResetPanelTextStyle();

}  // namespace tavo::frontend::menus
