// The values of the render parameters' own constants: the mesh emitters' fifteen floats and
// their texture marker, and the object shader parameters' flicker values. They live in placed
// globals that start zero, so the renderer's first start writes them before any level is built.
//
// The emitters' time unit is the second (the engine clock counts milliseconds; the nominal frame
// step is a frame's duration in seconds). A random draw spans [addend, addend + spread) or
// [-offset, spread - offset): the x and y velocities are symmetric about zero, the z velocity
// rises, the particles live half a second to two seconds and are pulled back towards the anchor.
#include <vdk/guest/strings.h>

#include "render/parameters/mesh_emitters_api.h"
#include "render/parameters/object_shader_params_api.h"

namespace tavo::render::parameters {

void SetRenderParameterConstants() {
  MeshEmitterConstants& emitter = *kMeshEmitterConstants;
  emitter.velocity_spread_xy = 8.0f;  // x and y velocities in [-4, 4) units a second
  emitter.velocity_offset_xy = 4.0f;  // a step above four frames is taken as one frame
  emitter.velocity_spread_z = 1.0f;
  emitter.velocity_base_z = 0.5f;     // z velocity in [0.5, 1.5)
  emitter.jitter_spread = 0.5f;
  emitter.jitter_offset = 0.25f;      // start within a quarter unit of the anchor in x and y
  emitter.alpha_spread = 0.5f;
  emitter.alpha_base = 0.5f;          // alpha in [0.5, 1), fading at [0.5, 1) a second
  emitter.size_spread = 0.25f;
  emitter.size_base = 0.25f;          // size in [0.25, 0.5)
  emitter.pull_factor = 8.0f;         // pull of 2 per second squared per unit of offset
  emitter.shrink_rate = 0.1f;
  emitter.prewarm_step = 0.02f;       // 100 pre-warm steps: two seconds
  emitter.quad_aspect = 1.0f;         // square billboards
  emitter.clock_scale = 0.001f;       // milliseconds to seconds
  vdk::guest::WriteString(kEmitterTextureMarker, "_emit", kEmitterTextureMarkerCapacity);

  // While the flicker counter runs the fog flashes: a far range in [50, 150), the first value
  // at half and the fifth in [0.25, 0.75).
  ShaderParamFlickerConstants& flicker = *kShaderParamFlickerConstants;
  flicker.a_value = 0.5f;
  flicker.d_span = 100.0f;
  flicker.d_base = 50.0f;
  flicker.c_span = 0.5f;
  flicker.c_base = 0.25f;
}

}  // namespace tavo::render::parameters
