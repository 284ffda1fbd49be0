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
inline constexpr uint32_t kActionWriteHostNull = 1;

}  // namespace tavo::test
