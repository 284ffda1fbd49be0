// The test title: the game executable with one more guest function, the entry routine of the
// test images, at the console image's entry address. The image's data says what it does.
#pragma once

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
// Written to the working folder by kActionCrashUnderLocks once both locks are held, just before
// the fault.
inline constexpr const char* kLocksHeldFile = "test_title_locks_held";
// What the check-function action returns when the function table has no function at the address.
inline constexpr uint32_t kNoFunctionExitCode = 1;

}  // namespace tavo::test
