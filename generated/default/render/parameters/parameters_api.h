// The render parameters by name: what other subsystems call, gathered from the topic headers.
// The compiled-shader caches and the shaders created from them (shader_cache_api.h), the shader
// include files (include_cache_api.h), the deferred draws and their split pass
// (draw_records_api.h), the matrix palettes (matrix_palettes_api.h), the mesh particle emitters
// (mesh_emitters_api.h) and the object shader parameters (object_shader_params_api.h).
#pragma once

#include "render/parameters/draw_records_api.h"
#include "render/parameters/include_cache_api.h"
#include "render/parameters/matrix_palettes_api.h"
#include "render/parameters/mesh_emitters_api.h"
#include "render/parameters/object_shader_params_api.h"
#include "render/parameters/parameters_records.h"
#include "render/parameters/shader_cache_api.h"

namespace tavo::render::parameters {

// Writes the values of the mesh emitters' constants and marker text and of the object shader
// parameters' flicker constants into their globals; the renderer's first start calls it.
void SetRenderParameterConstants();

}  // namespace tavo::render::parameters
