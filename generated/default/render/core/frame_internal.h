// The frame steps' functions the renderer core's own files call.
#pragma once

#include <cstdint>

#include "render/core/core_api.h"

namespace tavo::render::core {

void FinishFrame();
uint32_t IsRendererRunning();

// The clock in use: the platform's unless a test gave its own.
const RenderClock& CurrentRenderClock();

namespace testing {
// The loading-screen frames (animated, finished) and image-set loads the background render thread
// asked for since the last call.
struct LoadingScreenRequests {
  uint32_t animated_frames;
  uint32_t finished_frames;
  uint32_t image_set_loads;
};
LoadingScreenRequests TakeLoadingScreenRequests();
}  // namespace testing

}  // namespace tavo::render::core
