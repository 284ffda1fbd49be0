// Platform services: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::frontend::services {

// The platform's reset step on its record at 0x82874F20.
inline constexpr vdk::guest::Entry<0x820F3138, void()> kPlatformResetStep;

// Awards the achievement with the number to the active user (whether it was awarded before is
// this layer's to decide).
inline constexpr vdk::guest::Entry<0x820F3890, void(int32_t number)> kAwardAchievement;

// The platform services' start (the singleton's creation with the online framework's start) and
// the end-of-run step.
inline constexpr vdk::guest::Entry<0x820F4668, uint32_t()> kInitPlatformServices;
inline constexpr vdk::guest::Entry<0x820F3000, void()> kEndPlatformSession;

// Called by the game entry module's level loop.
// The platform services' notification processing, after every frame step of the main loop.
inline constexpr vdk::guest::Entry<0x820F2FD8, void()> kPumpPlatformNotifications;
// Passes the current level (its name and its index in the level-name table) on for presence.
inline constexpr vdk::guest::Entry<0x820F2F20, void(uint32_t name, uint32_t index)>
    kReportLevelToPlatform;
// Called by the game entry module's frame step.
// One-shot bytes (0x82875930, 0x82875931): each returns its byte and clears it when it was set.
inline constexpr vdk::guest::Entry<0x820FB0E0, uint32_t()> kConsumePlatformFlag;
inline constexpr vdk::guest::Entry<0x820FB100, uint32_t()> kConsumeFrontEndRequest;

}  // namespace tavo::frontend::services
