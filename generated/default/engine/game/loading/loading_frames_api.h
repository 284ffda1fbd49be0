// The loading-frame thread: a second guest thread that runs the per-frame step while the main
// thread is suspended, so that the previous level keeps running while the next one loads.
// (The load lock, the loading-screen, level-transition and frames-active tests are in game_api.h.)
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Initialises the load lock and creates the loading-frame thread suspended.
inline constexpr vdk::guest::Entry<0x821036E0, void()> kCreateLoadingFrameThread;
// The thread's body (parameter ignored); it never returns.
inline constexpr vdk::guest::Entry<0x821035C8, uint32_t(uint32_t parameter)>
    kLoadingFrameThreadProc;
// Sets the level-transition, loading-screen, loading and frames-active flags, clears the loading
// mark and resumes the thread.
inline constexpr vdk::guest::Entry<0x821037E8, void()> kBeginLoadingFrames;
// Clears the frames-active flag, waits until the thread is idle and suspends it.
inline constexpr vdk::guest::Entry<0x82103840, void()> kEndLoadingFrames;
// Stores the low byte of flag as the loading flag (the main thread is still loading).
inline constexpr vdk::guest::Entry<0x821034A8, void(uint32_t flag)> kSetLoadingFlag;
inline constexpr vdk::guest::Entry<0x821034B8, uint8_t()> kIsLoading;
// The level-load mark (set by the level-load step at the start of every level load).
inline constexpr vdk::guest::Entry<0x82103528, uint8_t()> kGetLevelLoadMark;
// Sets the loading mark (cleared by BeginLoadingFrames).
inline constexpr vdk::guest::Entry<0x82103850, void()> kMarkLoadingFrames;
// Suspends the main thread unless this thread already holds it suspended; resumes it only when
// it does (suspensions never nest).
inline constexpr vdk::guest::Entry<0x82103540, void()> kSuspendMainThread;
inline constexpr vdk::guest::Entry<0x82103588, void()> kResumeMainThread;
inline constexpr vdk::guest::Entry<0x82103738, void()> kResumeLoadingFrameThread;
// Waits (0 ms sleeps) until the thread has found no work, then suspends it.
inline constexpr vdk::guest::Entry<0x82103748, void()> kSuspendLoadingFrameThreadWhenIdle;

}  // namespace tavo::engine::game
