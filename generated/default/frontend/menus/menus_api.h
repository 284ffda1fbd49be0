// Front-end menu flow and save games: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/debug_view_api.h"
#include "frontend/menus/front_end_api.h"
#include "frontend/menus/front_end_options_api.h"
#include "frontend/menus/menu_navigation_api.h"
#include "frontend/menus/progress_api.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"
#include "frontend/menus/storage_api.h"

namespace tavo::frontend::menus {

// ---- Start-up, tear-down and the per-frame steps

// Creates the front end's materials and builds its pages, once at start-up. Also StartFrontEnd.
inline constexpr vdk::guest::Entry<0x82106940, void()> kInitFrontEnd;
// Registers the variable heap's module number, creates its heap and pool. Also
// StartFrontEndModule.
inline constexpr vdk::guest::Entry<0x8210AA28, void()> kInitScriptVariables;
// Frees the variable pool at quit. Also FrontEndTeardown.
inline constexpr vdk::guest::Entry<0x8210AB00, void()> kReleaseScriptVariablePool;
// The storage worker's notification step, run every frame. Also FrontEndFrameStepB.
inline constexpr vdk::guest::Entry<0x82114530, void()> kUpdateStorageNotifications;
// The storage state reset after a return to the title. Also ResetPlatformEventResponse,
// ResetStorageSelection.
inline constexpr vdk::guest::Entry<0x82113DC0, void()> kResetStorageState;
// The storage device selection at a level start (force 0 from the level start). Also
// FrontEndLevelStart.
inline constexpr vdk::guest::Entry<0x82113D28, uint32_t(uint32_t force)>
    kStartStorageDeviceSelection;
// The storage users' reset when the reference level is loaded. Also
// ResetFrontEndForReferenceLevel.
inline constexpr vdk::guest::Entry<0x821143E8, uint32_t()> kResetStorageUsers;
// The overlay pass's two steps: the saving notice (the result is not used), then the save
// messages. Also FrontEndPauseMenuStep and FrontEndMenuStep.
inline constexpr vdk::guest::Entry<0x82112E98, uint32_t()> kUpdateSavingNotice;
inline constexpr vdk::guest::Entry<0x821121F0, void()> kUpdateSaveMessages;
// The front end's unload step: frees the data file list. Also FreeDataFileList.
inline constexpr vdk::guest::Entry<0x8210C130, void()> kUnloadFrontEndLevel;
inline constexpr auto kFreeDataFileList = kUnloadFrontEndLevel;

// ---- Opening the front end and returning to the game

// Opens the top menu for a script. Also OpenFrontEndScreen0.
inline constexpr vdk::guest::Entry<0x8210A3E0, void()> kOpenFrontEndMenu;
// Opens the name-entry page for a script. Also OpenFrontEndScreen2.
inline constexpr vdk::guest::Entry<0x82105038, void()> kOpenFrontEndOnNameEntry;
// Opens the unlockables menu for a script; argument 1 lets Back close the front end there. Also
// OpenFrontEndScreen3.
inline constexpr vdk::guest::Entry<0x82104ED8, void(uint32_t argument)>
    kOpenFrontEndOnUnlockables;
// Opens the pause menu on the platform layer's request (the engine's frame step). Also
// UpdateFrontEndFrame.
inline constexpr vdk::guest::Entry<0x82107910, void()> kOpenPauseMenuFromPlatform;
// Saves when the game is in a listed level, resets the progress and starts the title level. Also
// RespondToPlatformEvent, ResetFrontEndState.
inline constexpr vdk::guest::Entry<0x82107AC0, void()> kReturnToTitle;

// ---- Progress

// A world's score (index 0..9; 0 the whole game), kept apart while a revisit runs. Also
// StoreWorldValue.
inline constexpr vdk::guest::Entry<0x82104A18, void(uint32_t index, uint32_t value)>
    kRecordProgressScore;
// A world's count; reaching its target sets the world's target bit. Also StoreWorldCount.
inline constexpr vdk::guest::Entry<0x82104AA8, void(uint32_t index, uint32_t count)>
    kSetProgressCount;
// The world played now (-1 none). Also StoreCurrentWorld.
inline constexpr vdk::guest::Entry<0x82104D88, void(uint32_t world)> kSetCurrentWorld;
// Takes the current scores as the world's start scores (and keeps a revisit's results). Also
// FrontEndLevelStepB, PrepareAutoSave, RefreshFrontEndProgress.
inline constexpr vdk::guest::Entry<0x82104BE0, void()> kCommitRevisitScores;
// Puts the start scores back (and a revisit's saved words). Also FrontEndLevelStepA.
inline constexpr vdk::guest::Entry<0x82104C98, void()> kRestoreRevisitScores;
// Also StoreProgressWord.
inline constexpr vdk::guest::Entry<0x821048B0, void(uint32_t value)> kSetScriptProgressFlag;
// The unlock list's open items and the unlock grid's open cells (low byte). Also
// StoreProgressFlagA and StoreProgressFlagB.
inline constexpr vdk::guest::Entry<0x82104DD8, void(uint32_t value)> kSetUnlockedListItems;
inline constexpr vdk::guest::Entry<0x82104DE8, void(uint32_t value)> kSetUnlockedGridCells;

// ---- Options

// Takes the stored volumes into the volume page's levels. Also ShowVolumeSteps.
inline constexpr vdk::guest::Entry<0x82105460, void()> kBeginVolumeEdit;
// Hands a waiting pad device over and sets the input flag from controller option word 0. Also
// UpdateInputFlag.
inline constexpr vdk::guest::Entry<0x8210C340, void()> kApplyControllerOption;

// ---- Save games and data files

// Writes the game save of that name; 1 when it was written. Called by the loading-frame thread
// with 0 as the second argument.
inline constexpr vdk::guest::Entry<0x8210C5F0, uint8_t(uint32_t name, uint8_t with_list_location)>
    kSaveGameToStorage;
// Reads the save of that name back; 1 when its body was taken over. Also LoadSaveFile,
// LoadGameFromBuffer.
inline constexpr vdk::guest::Entry<0x8210CDB8, uint8_t(uint32_t name)> kLoadGameFromStorage;
// Copies the name into the save name the loading-frame thread saves under. Also
// SetLoadingScreenText, RequestSave.
inline constexpr vdk::guest::Entry<0x8210C568, void(uint32_t name)> kSetLoadingSaveName;
// Passes 4096 to an empty function. Also RequestStorage.
inline constexpr vdk::guest::Entry<0x8210C560, void()> kEmptyFrontEndHook;
// 1 when the named data file exists (also kept in the save-data byte). Also TestSaveFile.
inline constexpr vdk::guest::Entry<0x8210C0C0, uint8_t(uint32_t name)> kCheckDataFileExists;
// Lists the data files of the folder, their names cut at the last dot; 1. Also ListSaveFiles.
inline constexpr vdk::guest::Entry<0x8210C170, uint32_t()> kListDataFiles;

// ---- Script variables (also called save entries or named records)

// Reads the declaration letters into the type, kept and saved answers (addresses of a word and
// two bytes). Also ParseSaveEntryOptions.
inline constexpr vdk::guest::Entry<0x8210ABE8,
                                   void(uint32_t letters, uint32_t type, uint32_t kept,
                                        uint32_t saved)>
    kParseVariableDeclaration;
// The variable type a script value type is stored as. Also SaveStorageType.
inline constexpr vdk::guest::Entry<0x8210AE50, uint32_t(uint32_t value_type)>
    kVarTypeForValueType;
// The variable of that name (letter case aside), or 0. Also FindSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B108, uint32_t(uint32_t name)> kFindScriptVariable;
// Declares the variable anew (an old one of that name goes). Also DefineSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B1A0, void(uint32_t name, uint32_t type, uint32_t count,
                                                    uint8_t kept, uint8_t saved)>
    kDeclareScriptVariable;
// Deletes the variable of that name, if any. Also DeleteSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B2D8, void(uint32_t name)> kDeleteScriptVariableByName;
// Deletes the variable of that name unless it is kept (flag 0x10). Also FinishSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B308, void(uint32_t name)> kDeleteUnkeptVariable;
// Stores the script value at `value` into element `index` of the named variable, and its element
// 0 form. Also StoreSaveEntryElement and StoreSaveEntryValue.
inline constexpr vdk::guest::Entry<0x8210B420, void(uint32_t name, uint32_t index, uint32_t value)>
    kSetScriptVariableElement;
inline constexpr vdk::guest::Entry<0x8210BA08, void(uint32_t name, uint32_t value)>
    kSetScriptVariable;

// ---- Script queries

// The storage state a script reads.
uint8_t GetStorageState();

// ---- The game clock

// Records the engine timer's elapsed count (pause) or restores the clock words and restarts the
// timer (resume). Also known as PauseEngineClock, ClockPause; ResumeEngineClock, ClockResume.
inline constexpr vdk::guest::Entry<0x8210D6E0, void()> kPauseGameClock;
inline constexpr vdk::guest::Entry<0x8210D760, void()> kResumeGameClock;
inline constexpr auto kClockPause = kPauseGameClock;
inline constexpr auto kClockResume = kResumeGameClock;
// Starts the stopwatch service, makes the clock stopwatch (kind 1; an earlier call's stopwatch is
// reused) and stores the ticks per millisecond. Safe to call at every boot. Also InitFrameTimer.
inline constexpr vdk::guest::Entry<0x8210D280, void()> kClockInit;
inline constexpr auto kInitFrameTimer = kClockInit;
// The engine's frame time: the renderer's ticks per frame / the performance counter's tick rate
// (kind 1); a rate of 0 leaves it as it was. Also SetUpFrameTimeBounds.
inline constexpr vdk::guest::Entry<0x8210D2D8, void()> kSetFrameTime;
// Restarts the clock stopwatch at a level start: game time from its count, frame counter 1, the
// phase counters cleared. Also ClockRestart.
inline constexpr vdk::guest::Entry<0x8210D508, void()> kResetGameClock;
inline constexpr auto kClockRestart = kResetGameClock;
// The smoothed frame time in whole milliseconds: the frame milliseconds clamped to the scaled
// bounds, averaged over a ring of five samples. Also ComputeSmoothedFrameTime.
inline constexpr vdk::guest::Entry<0x8210D348, uint32_t()> kUpdateFrameTime;
inline constexpr auto kComputeSmoothedFrameTime = kUpdateFrameTime;
// Stops the clock stopwatch. Also ClockStop.
inline constexpr vdk::guest::Entry<0x8210D5A0, void()> kStopGameClockTimer;
inline constexpr auto kClockStop = kStopGameClockTimer;

}  // namespace tavo::frontend::menus
