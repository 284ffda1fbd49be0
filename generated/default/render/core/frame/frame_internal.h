// The frame steps' functions the renderer core's own files call.
#pragma once

#include <cstdint>

#include "render/core/core_api.h"

namespace tavo::render::core {

void FinishFrame();
uint32_t IsRendererRunning();

// The clock in use: the platform's unless a test gave its own.
const RenderClock& CurrentRenderClock();

}  // namespace tavo::render::core
