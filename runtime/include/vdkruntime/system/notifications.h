// System notifications: each listener has its own queue of the notifications of the areas it
// asked for; the system software posts them (system UI shown and hidden around every dialog,
// sign-in changes, storage device changes).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace vdk::system {

inline constexpr uint32_t kNotifySystemUi = 9;          // parameter 1 shown, 0 hidden
inline constexpr uint32_t kNotifySignInChanged = 10;    // parameter: the mask of signed-in users
inline constexpr uint32_t kNotifyStorageDevices = 11;   // parameter 0

// Queues the notification for every listener whose areas include it. Any thread.
void PostNotification(uint32_t id, uint32_t parameter);

}  // namespace vdk::system
