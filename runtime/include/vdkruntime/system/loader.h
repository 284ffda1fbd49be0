// The title loader: leaving the game for the console's dashboard. There is no dashboard here, so
// leaving it ends the run the way the shell ends it when the game's main thread ends.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>

namespace vdk::system {

// Saves still open are waited for at most this long before the run ends.
inline constexpr uint32_t kLaunchSaveWaitMilliseconds = 30000;

// Does not return. Waits until no content is mounted (a save being written on another thread is
// committed first; at most kLaunchSaveWaitMilliseconds), asks the title's other threads to stop
// and ends the calling guest thread with code 0, so the shell quits in order. title_name 0 is
// the dashboard; another title cannot be started here and ends the run the same way.
[[noreturn]] void XamLoaderLaunchTitle(uint32_t title_name, uint32_t flags);

}  // namespace vdk::system

void __imp__XamLoaderLaunchTitle(vdk::PPCContext& ctx, uint8_t* base);
