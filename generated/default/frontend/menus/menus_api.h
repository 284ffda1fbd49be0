// Front-end menu flow and save games: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "frontend/menus/storage_api.h"

namespace tavo::frontend::menus {

// Front-end steps run after a level change by name (they update the front-end words
// 0x82876108 to 0x82876128).
inline constexpr vdk::guest::Entry<0x82104C98, void()> kFrontEndLevelStepA;
inline constexpr vdk::guest::Entry<0x82104BE0, void()> kFrontEndLevelStepB;
// Copies the text into the loading-screen text at 0x82875E18.
inline constexpr vdk::guest::Entry<0x8210C568, void(uint32_t text)> kSetLoadingScreenText;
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

// Passes 4096 to an empty function. Also RequestStorage.
inline constexpr vdk::guest::Entry<0x8210C560, void()> kEmptyFrontEndHook;
// The front end's progress records.
inline constexpr vdk::guest::Entry<0x82104A18, void(uint32_t world, uint32_t value)>
    kStoreWorldValue;
inline constexpr vdk::guest::Entry<0x82104AA8, void(uint32_t world, uint32_t count)>
    kStoreWorldCount;
inline constexpr vdk::guest::Entry<0x82104D88, void(uint32_t world)> kStoreCurrentWorld;
inline constexpr vdk::guest::Entry<0x82104DE8, void(uint32_t value)> kStoreProgressFlagB;
inline constexpr vdk::guest::Entry<0x82104DD8, void(uint32_t value)> kStoreProgressFlagA;
inline constexpr vdk::guest::Entry<0x821048B0, void(uint32_t value)> kStoreProgressWord;
// The script variables (also called save entries or named records): the variable of that name
// (letter case aside), or 0; the variable taken off the list unless it is kept (flag 0x10).
inline constexpr vdk::guest::Entry<0x8210B108, uint32_t(uint32_t name)> kFindSaveEntry;
inline constexpr vdk::guest::Entry<0x8210B308, void(uint32_t name)> kFinishSaveEntry;
// Element index of the named variable into the script value with its type; nothing when there is
// no such variable or element. A text element is copied only into a localized text value (type
// 36), into the text it names and no longer than that text already is.
void LoadSaveEntryElement(uint32_t name, uint32_t index, uint32_t value);
// A world's score for a script (while a revisit runs, the revisit's total for world 0 and its
// world score for the others), a world's count (0 for a world past 9), and the storage state.
uint32_t GetScoreForScript(uint32_t world);
uint32_t GetProgressCount(uint32_t world);
uint8_t GetStorageState();
// The front-end value (0 while its gate word is 0), and the request flag set to 1.
uint32_t GetFrontEndValue();
void RequestFrontEndFlag();

// The engine clock's frame duration = the renderer's ticks per frame / the performance counter's
// tick rate (kind 1); a rate of 0 leaves it as it was.
void SetFrameDuration();

// Writes the game save of that name.
inline constexpr vdk::guest::Entry<0x8210C5F0, void(uint32_t name, uint32_t zero)>
    kSaveGameToStorage;

// Called by the game entry module's level loop.
// Sets the input module's flag from a global when that global is set.
inline constexpr vdk::guest::Entry<0x8210C340, void()> kUpdateInputFlag;
// The front end's tear-down at quit.
inline constexpr vdk::guest::Entry<0x8210AB00, void()> kFrontEndTeardown;
// Called by the game entry module's frame step and boot.
// The front end's second per-frame step.
inline constexpr vdk::guest::Entry<0x82114530, void()> kFrontEndFrameStepB;
// The front end's response to a platform event, and its reset.
inline constexpr vdk::guest::Entry<0x82107AC0, void()> kRespondToPlatformEvent;
inline constexpr vdk::guest::Entry<0x82113DC0, void()> kResetPlatformEventResponse;
// Registers the front end's module number, creates its heap and pool 0, fills its byte table.
inline constexpr vdk::guest::Entry<0x8210AA28, void()> kStartFrontEndModule;
// Sets the front end's frame-time values from the kind-1 tick rate.
inline constexpr vdk::guest::Entry<0x8210D2D8, void()> kSetUpFrameTimeBounds;
// The front end's start at boot.
inline constexpr vdk::guest::Entry<0x82106940, void()> kStartFrontEnd;
// Called by the game entry module's level load, set-up and unload.
// The front end's reset when the reference level is loaded.
inline constexpr vdk::guest::Entry<0x821143E8, void()> kResetFrontEndForReferenceLevel;
// The front end's unload step.
inline constexpr vdk::guest::Entry<0x8210C130, void()> kUnloadFrontEndLevel;
// The front end's level-start step for levels other than the reference level (r3 = 0).
inline constexpr vdk::guest::Entry<0x82113D28, void(uint32_t value)> kFrontEndLevelStart;
// Called by the game entry module's overlay pass.
// The front end's pause-menu step and menu step, run every frame.
inline constexpr vdk::guest::Entry<0x82112E98, void()> kFrontEndPauseMenuStep;
inline constexpr vdk::guest::Entry<0x821121F0, void()> kFrontEndMenuStep;

}  // namespace tavo::frontend::menus
