// The surface render target that a mirror's reflected view is drawn into and its surface then
// samples.
#pragma once

namespace tavo::render::resources {

// Binds the surface target and clears its colour, depth (1.0) and stencil (0).
void BeginSurfaceTarget();
// Resolves what was drawn into the surface target's texture.
void ResolveSurfaceTarget();
// The surface target's device states (render states and four samplers) for drawing a surface.
void PrepareSurfaceTargetDraw();

}  // namespace tavo::render::resources
