// Emitters the effect dispatcher's table reaches for ids 5, 52, 60 and 62, and the ground splash
// spawner the game data reaches through a function pointer. Each emitter takes (position,
// direction, handle, scale): guest addresses of the caller's vectors, the particles' material
// handle and the request's scale.
#pragma once

#include <cstdint>

namespace tavo::effects::particles {

// Id 5: raises the caller's position z by S12 (written back, even when no particle is had), then
// four particles of kind 0x1103 around it, each with its own size scale.
void EmitFourPointCluster(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Id 52: one capped particle (0x90003) offset along the direction and the first parameter
// vector, whose velocity is jittered about that vector. The parameter block is read whether or
// not it is armed.
void EmitParamOffsetParticle(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Id 60: ten falling drops (0x21001) that splash at their start height; none while the style
// flag is set.
void EmitFallingDrops(uint32_t position, uint32_t direction, uint32_t handle, float scale);
// Id 62: ten particles (0x10003) thrown out horizontally; their parameter by the style flag.
void EmitHorizontalBurst(uint32_t position, uint32_t direction, uint32_t handle, float scale);

// One ground splash (0x10006100) at the point, in the splash material.
void SpawnSplashAt(uint32_t point);

}  // namespace tavo::effects::particles
