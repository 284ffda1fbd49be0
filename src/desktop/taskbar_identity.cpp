// Window class of the game process, handed to SDL through the process environment.
#include "desktop/taskbar_identity.h"

#include <SDL.h>

#include <vdkglue/app_log.h>
#include <vdkruntime/platform/env.h>

#include "desktop/desktop_identity.h"

namespace tavo::desktop {
namespace {

constexpr const char* kX11ClassVariable = "SDL_VIDEO_X11_WMCLASS";
constexpr const char* kWaylandClassVariable = "SDL_VIDEO_WAYLAND_WMCLASS";

bool g_requested_before_video = false;

}  // namespace

bool RequestProcessIdentity() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    // The runtime's copy of the environment is taken first, so that the class meant for this
    // process's windows is not handed on to the programs it starts.
    vdk::platform::env::is_set(kX11ClassVariable);
    const bool set = SDL_setenv(kX11ClassVariable, kAppUserModelId, 1) == 0 &&
                     SDL_setenv(kWaylandClassVariable, kAppUserModelId, 1) == 0;
    g_requested_before_video = g_requested_before_video || set;
  }
  return g_requested_before_video;
}

bool ApplyTaskbarIdentity() {
  const bool identity = RequestProcessIdentity();
  VDK_LOG_INFO(vdk::AppLog(), "TAVO taskbar_identity={}", identity ? "game" : "system_fallback");
  return identity;
}

namespace testing {
void ResetProcessIdentity() {
  g_requested_before_video = false;
}
}  // namespace testing

}  // namespace tavo::desktop
