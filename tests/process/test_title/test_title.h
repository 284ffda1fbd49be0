// The test title: the game executable with one more guest function, the entry routine of the
// test images, at the console image's entry address. The image's data says what it does.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::test {

inline constexpr vdk::guest::Entry<0x820E13F8, uint32_t()> kTestTitleEntry;

inline constexpr uint32_t kExitCodeWord = 0x82001800;
inline constexpr uint32_t kRunMillisecondsWord = 0x82001804;
inline constexpr uint32_t kActionWord = 0x82001808;
inline constexpr uint32_t kCheckedAddressWord = 0x8200180C;
inline constexpr uint32_t kActionWriteHostNull = 1;
inline constexpr uint32_t kActionCheckFunction = 2;
inline constexpr uint32_t kActionCrashUnderLocks = 3;
// Creates the graphics device, clears its back buffer to kPresentedColor and presents it every
// 20 ms for the run's milliseconds (instead of sleeping).
inline constexpr uint32_t kActionPresentFrames = 4;
inline constexpr uint32_t kPresentedColor = 0xFF2050A0;
// Starts three guest threads that never end on their own and returns once each has run: one
// sleeping in short steps, one blocked in a wait that never ends, one busy calling a guest
// function that counts its calls in guest memory. The title's end must stop them.
inline constexpr uint32_t kActionLeaveThreadsRunning = 5;
// The threads' entries and the busy thread's callee: addresses no game function lies at.
inline constexpr vdk::guest::Entry<0x82411900, uint32_t(uint32_t)> kSleepingThreadEntry;
inline constexpr vdk::guest::Entry<0x82411904, uint32_t(uint32_t)> kBlockedThreadEntry;
inline constexpr vdk::guest::Entry<0x82411908, uint32_t(uint32_t)> kBusyThreadEntry;
inline constexpr vdk::guest::Entry<0x8241190C, void(uint32_t)> kCountCall;
// The functions the test title registers beyond the game's: its entry routine and the four above.
inline constexpr size_t kTestTitleOwnFunctions = 5;
// Written to the working folder by kActionCrashUnderLocks once both locks are held, just before
// the fault.
inline constexpr const char* kLocksHeldFile = "test_title_locks_held";
// What the check-function action returns when the function table has no function at the address.
inline constexpr uint32_t kNoFunctionExitCode = 1;

}  // namespace tavo::test
