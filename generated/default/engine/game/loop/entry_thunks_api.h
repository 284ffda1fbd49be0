// Entry thunks of the game entry module: reached only through function pointers of the console
// image, each forwards to the level loop, the display set-up or the platform services.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// IsLevelEnding's result (0 or 1).
inline constexpr vdk::guest::Entry<0x828060F0, uint32_t()> kIsLevelEndingEntry;
// IsEngineQuitting's result (0 or 1).
inline constexpr vdk::guest::Entry<0x82806118, uint32_t()> kIsEngineQuittingEntry;
inline constexpr vdk::guest::Entry<0x82806140, void()> kEndLevelEntry;
inline constexpr vdk::guest::Entry<0x82806148, void()> kEndPlatformSessionEntry;
// The platform services' initialisation and its result.
inline constexpr vdk::guest::Entry<0x82806150, uint32_t()> kInitPlatformServicesEntry;
// SetUpDisplay's result (1 on success, 0 on failure).
inline constexpr vdk::guest::Entry<0x82806350, uint32_t()> kSetUpDisplayEntry;
inline constexpr vdk::guest::Entry<0x82806390, void()> kInitLevelEntry;

}  // namespace tavo::engine::game
