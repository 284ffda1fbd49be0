// Platform services: the entries other subsystems call, and the topic headers of the layer's
// islands (tasks, the platform object, sign-in, save content, statistics, achievements).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "frontend/services/achievements_api.h"
#include "frontend/services/platform_api.h"
#include "frontend/services/save_content_api.h"
#include "frontend/services/signin_api.h"
#include "frontend/services/stats_api.h"
#include "frontend/services/tasks_api.h"

namespace tavo::frontend::services {

// The platform's reset step: the current level play record's (0x82874F20) forwarder at
// 0x820F5E20, on a script's return from a revisit to the last level.
inline constexpr vdk::guest::Entry<0x820F3138, void()> kPlatformResetStep;

// Awards the achievement with the number (sign-extended from 16 bits) to the active user.
inline constexpr vdk::guest::Entry<0x820F3890, void(int32_t number)> kAwardAchievement;

// The platform layer's start-up, once from the game's main routine (the thunk before it passes
// r3 on, so the entry keeps a word result: 0), and its shutdown after the main loop.
inline constexpr vdk::guest::Entry<0x820F4668, uint32_t()> kStartPlatformLayer;
inline constexpr auto kInitPlatformServices = kStartPlatformLayer;
inline constexpr vdk::guest::Entry<0x820F3000, void()> kShutdownPlatformLayer;
inline constexpr auto kEndPlatformSession = kShutdownPlatformLayer;

// Once per frame after the main loop's frame step (and from the movie player's frame wait):
// one system notification, then the platform tasks.
inline constexpr vdk::guest::Entry<0x820F2FD8, void()> kPumpPlatformNotifications;
// The current level (its name and its index in the level-name table) for presence.
inline constexpr vdk::guest::Entry<0x820F2F20, void(uint32_t name, uint32_t index)>
    kSetLevelPresence;
inline constexpr auto kReportLevelToPlatform = kSetLevelPresence;
// One-shot bytes (0x82875930 sign-out notice, 0x82875931 sign-in notice): each returns its byte
// and clears it when it was set.
inline constexpr vdk::guest::Entry<0x820FB0E0, uint32_t()> kConsumePlatformFlag;
inline constexpr vdk::guest::Entry<0x820FB100, uint32_t()> kConsumeSignInNotice;
inline constexpr auto kConsumeFrontEndRequest = kConsumeSignInNotice;
// The destructor of objects that need no clean-up: does nothing.
inline constexpr vdk::guest::Entry<0x820F2DC0, void(uint32_t object)> kEmptyDestructor;

}  // namespace tavo::frontend::services
