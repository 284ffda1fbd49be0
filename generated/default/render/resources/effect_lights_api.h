// The effect light pool's entries: effects add point lights for the frame, the scene drawing
// pushes them onto the active lights.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "engine/transform/transform_api.h"
#include "render/resources/effect_lights_records.h"

namespace tavo::render::resources {

// Adds a point light at the position (three floats) with the colour (four floats) and outer
// range for the current effects frame; the first call of a new frame empties the pool, and a
// thirteenth light in a frame is dropped. The first argument is not read. Also QueuePointLight.
inline constexpr vdk::guest::Entry<0x821F1E50, void(uint32_t effect,
                                                    engine::transform::Vector3Ptr position,
                                                    vdk::GuestPtr<vdk::be_f32> colour, float range)>
    kAddEffectLight;
void AddEffectLight(uint32_t effect, engine::transform::Vector3Ptr position,
                    vdk::GuestPtr<vdk::be_f32> colour, float range);

// Pushes the pool's lights in use, in order, onto the active lights (context passed through).
void PushEffectLights(uint32_t context);

}  // namespace tavo::render::resources
