// Front-end menu flow and save games: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "frontend/menus/data_files_api.h"
#include "frontend/menus/save_game_api.h"
#include "frontend/menus/script_variables_api.h"
#include "frontend/menus/storage_api.h"

namespace tavo::frontend::menus {

// Front-end steps run after a level change by name (they update the front-end words
// 0x82876108 to 0x82876128).
inline constexpr vdk::guest::Entry<0x82104C98, void()> kFrontEndLevelStepA;
inline constexpr vdk::guest::Entry<0x82104BE0, void()> kFrontEndLevelStepB;
// Records the engine timer's elapsed count (pause) or restores the clock words and restarts the
// timer (resume). Also known as PauseEngineClock, ClockPause; ResumeEngineClock, ClockResume.
inline constexpr vdk::guest::Entry<0x8210D6E0, void()> kPauseGameClock;
inline constexpr vdk::guest::Entry<0x8210D760, void()> kResumeGameClock;
inline constexpr auto kClockPause = kPauseGameClock;
inline constexpr auto kClockResume = kResumeGameClock;
// Starts the stopwatch service, makes the clock stopwatch (kind 1; an earlier call's stopwatch is
// reused) and stores the ticks per millisecond. Safe to call at every boot.
inline constexpr vdk::guest::Entry<0x8210D280, void()> kClockInit;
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
// The front-end screens a script opens, and one front-end step.
inline constexpr vdk::guest::Entry<0x8210A3E0, void()> kOpenFrontEndScreen0;
inline constexpr vdk::guest::Entry<0x82105038, void()> kOpenFrontEndScreen2;
inline constexpr vdk::guest::Entry<0x82104ED8, void(uint32_t mode)> kOpenFrontEndScreen3;
inline constexpr vdk::guest::Entry<0x82107910, void()> kUpdateFrontEndFrame;

// ---- Entries the script built-ins call

// The front end's progress records.
inline constexpr vdk::guest::Entry<0x82104A18, void(uint32_t world, uint32_t value)>
    kStoreWorldValue;
inline constexpr vdk::guest::Entry<0x82104AA8, void(uint32_t world, uint32_t count)>
    kStoreWorldCount;
inline constexpr vdk::guest::Entry<0x82104D88, void(uint32_t world)> kStoreCurrentWorld;
inline constexpr vdk::guest::Entry<0x82104DE8, void(uint32_t value)> kStoreProgressFlagB;
inline constexpr vdk::guest::Entry<0x82104DD8, void(uint32_t value)> kStoreProgressFlagA;
inline constexpr vdk::guest::Entry<0x821048B0, void(uint32_t value)> kStoreProgressWord;
// A world's score for a script (while a revisit runs, the revisit's total for world 0 and its
// world score for the others), a world's count (0 for a world past 9), and the storage state.
uint32_t GetScoreForScript(uint32_t world);
uint32_t GetProgressCount(uint32_t world);
uint8_t GetStorageState();
// The front-end value (0 while its gate word is 0), and the request flag set to 1.
uint32_t GetFrontEndValue();
void RequestFrontEndFlag();


// Called by the game entry module's level loop.
// Sets the input module's flag from a global when that global is set.
inline constexpr vdk::guest::Entry<0x8210C340, void()> kUpdateInputFlag;
// Called by the game entry module's frame step and boot.
// The front end's second per-frame step.
inline constexpr vdk::guest::Entry<0x82114530, void()> kFrontEndFrameStepB;
// The front end's response to a platform event, and its reset.
inline constexpr vdk::guest::Entry<0x82107AC0, void()> kRespondToPlatformEvent;
inline constexpr vdk::guest::Entry<0x82113DC0, void()> kResetPlatformEventResponse;
// The front end's start at boot.
inline constexpr vdk::guest::Entry<0x82106940, void()> kStartFrontEnd;
// Called by the game entry module's level load, set-up and unload.
// The front end's reset when the reference level is loaded.
inline constexpr vdk::guest::Entry<0x821143E8, void()> kResetFrontEndForReferenceLevel;
// The front end's level-start step for levels other than the reference level (r3 = 0).
inline constexpr vdk::guest::Entry<0x82113D28, void(uint32_t value)> kFrontEndLevelStart;
// Called by the game entry module's overlay pass.
// The front end's pause-menu step and menu step, run every frame.
inline constexpr vdk::guest::Entry<0x82112E98, void()> kFrontEndPauseMenuStep;
inline constexpr vdk::guest::Entry<0x821121F0, void()> kFrontEndMenuStep;

// ---- The save game, the script variables, the data folder's files and the frame time

// Writes the save of that name (with_list_location: resume at the level list's position); 1 when
// written, 0 when refused, deferred until a device is back, or not written.
inline constexpr vdk::guest::Entry<0x8210C5F0, uint8_t(uint32_t name, uint8_t with_list_location)>
    kSaveGameToStorage;
// Reads the save of that name and takes it over whole; 1 when taken. Also LoadSaveFile.
inline constexpr vdk::guest::Entry<0x8210CDB8, uint8_t(uint32_t name)> kLoadGameFromStorage;
// Takes the variables' heap number, makes the 131,072-byte pool, empties the list. Also
// StartFrontEndModule.
inline constexpr vdk::guest::Entry<0x8210AA28, void()> kInitScriptVariables;
inline constexpr auto kStartFrontEndModule = kInitScriptVariables;
// Frees the pool; every variable goes with it. Also FrontEndTeardown.
inline constexpr vdk::guest::Entry<0x8210AB00, void()> kReleaseScriptVariablePool;
inline constexpr auto kFrontEndTeardown = kReleaseScriptVariablePool;
// The declaration letters into a type word and kept and saved bytes. Also ParseSaveEntryOptions.
inline constexpr vdk::guest::Entry<0x8210ABE8, void(uint32_t letters, uint32_t type_out,
                                                    uint32_t kept_out, uint32_t saved_out)>
    kParseVariableDeclaration;
// The variable type (1..6, 0 none) a script value type is kept as. Also SaveStorageType.
inline constexpr vdk::guest::Entry<0x8210AE50, uint32_t(uint32_t value_type)> kVarTypeForValueType;
// The variable of that name (letter case aside), or 0. Also FindSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B108, uint32_t(uint32_t name)> kFindScriptVariable;
inline constexpr auto kFindSaveEntry = kFindScriptVariable;
// A new variable of the type and count (replacing one of that name). Also DefineSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B1A0, void(uint32_t name, uint32_t type, uint32_t count,
                                                    uint8_t kept, uint8_t saved)>
    kDeclareScriptVariable;
// Deletes the variable of that name. Also DeleteSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B2D8, void(uint32_t name)> kDeleteScriptVariableByName;
// Deletes the variable of that name unless it is kept. Also FinishSaveEntry.
inline constexpr vdk::guest::Entry<0x8210B308, void(uint32_t name)> kDeleteUnkeptVariable;
inline constexpr auto kFinishSaveEntry = kDeleteUnkeptVariable;
// Stores the script value into element index (element 0) of the named variable. Also
// StoreSaveEntryElement, StoreSaveEntryValue.
inline constexpr vdk::guest::Entry<0x8210B420, void(uint32_t name, uint32_t index, uint32_t value)>
    kSetScriptVariableElement;
inline constexpr vdk::guest::Entry<0x8210BA08, void(uint32_t name, uint32_t value)>
    kSetScriptVariable;
// The named file of the data folder exists (and save data is then present). Also TestSaveFile.
inline constexpr vdk::guest::Entry<0x8210C0C0, uint8_t(uint32_t name)> kCheckDataFileExists;
// Frees the data folder's file list. Also UnloadFrontEndLevel (the level unload step).
inline constexpr vdk::guest::Entry<0x8210C130, void()> kFreeDataFileList;
inline constexpr auto kUnloadFrontEndLevel = kFreeDataFileList;
// Lists the data folder's files, their extensions cut off; 1. Also ListSaveFiles.
inline constexpr vdk::guest::Entry<0x8210C170, uint32_t()> kListDataFiles;
// Passes 4096 to an empty function. Also RequestStorage.
inline constexpr vdk::guest::Entry<0x8210C560, void()> kEmptyFrontEndHook;
// The name the loading-frame thread saves under next. Also SetLoadingScreenText, RequestSave.
inline constexpr vdk::guest::Entry<0x8210C568, void(uint32_t name)> kSetLoadingSaveName;
inline constexpr auto kSetLoadingScreenText = kSetLoadingSaveName;
// The engine's frame time from the renderer's frame interval and the counter's rate. Also
// SetUpFrameTimeBounds.
inline constexpr vdk::guest::Entry<0x8210D2D8, void()> kSetFrameTime;
inline constexpr auto kSetUpFrameTimeBounds = kSetFrameTime;

}  // namespace tavo::frontend::menus
