// The screen quad effect, the renderer's one full-screen glow: created at renderer start-up with
// its quad buffer, prepared each frame (the scene then draws into scratch target A), drawn by the
// resolve-and-quad pass, blurred and composited back by the second pass, destroyed at shutdown.
// The renderer reaches it through the entries that pass the global effect on; each entry does
// nothing (or answers 0) while there is no effect.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "resource/mesh/screen_quad_effect/screen_quad_effect_records.h"

namespace tavo::resource::mesh {

// ---- The effect's operations

// Clears the scratch words, takes the amount and the variation from the image and creates the
// 192-byte quad buffer for a width x height screen (called with 1280 x 720); a buffer that could
// not be created stays 0 and is not filled. Also called InitGlowEffect.
void CreateScreenQuadBuffers(vdk::GuestPtr<ScreenQuadEffect> effect, uint32_t width,
                             uint32_t height);
inline void InitGlowEffect(vdk::GuestPtr<ScreenQuadEffect> effect, uint32_t width,
                           uint32_t height) {
  CreateScreenQuadBuffers(effect, width, height);
}

// Releases the quad buffer (the record itself is freed by its owner). Also ReleaseGlowEffect.
void ReleaseScreenQuadBuffer(vdk::GuestPtr<ScreenQuadEffect> effect);
inline void ReleaseGlowEffect(vdk::GuestPtr<ScreenQuadEffect> effect) {
  ReleaseScreenQuadBuffer(effect);
}

// The resolve-and-quad pass: the current render target resolved into the texture of scratch
// target A, the saved viewport set again, the renderer's quad drawn with the pass's shaders and
// four render states off (put back afterwards). Also called PresentGlowStep.
void DrawScreenQuadEffect(vdk::GuestPtr<ScreenQuadEffect> effect);
inline void PresentGlowStep(vdk::GuestPtr<ScreenQuadEffect> effect) {
  DrawScreenQuadEffect(effect);
}

// With the amount 0.0: 0, nothing done. Otherwise borrows scratch targets A and B and the third
// scratch item, saves the viewport, makes surface A render target 0, clears it and answers 1.
// Also called BeginGlowCapture.
uint8_t PrepareScreenQuadEffectStep(vdk::GuestPtr<ScreenQuadEffect> effect);
inline uint8_t BeginGlowCapture(vdk::GuestPtr<ScreenQuadEffect> effect) {
  return PrepareScreenQuadEffectStep(effect);
}

// The second pass: the flicker level kept, texture A blurred into B by two additive four-tap
// passes, B composited twice onto the entry's render target weighted by the level; the render
// target, depth surface, depth test and viewport restored and the scratch targets given back.
void CompositeGlow(vdk::GuestPtr<ScreenQuadEffect> effect);

// ---- The renderer's entries, on the global effect

// Allocates the effect zero-filled and keeps it in kScreenQuadEffect (0 when the allocation
// failed: then nothing else is done), then its buffers for 1280 x 720.
void CreateGlowEffect();
// Releases the buffer and frees the effect; kScreenQuadEffect becomes 0.
void DestroyGlowEffect();
// The preparation step's answer on the global effect (0 without one), which the renderer keeps as
// its capture-active word. Also called BeginGlowCaptureEntry.
uint8_t PrepareScreenQuadEffect();
inline uint8_t BeginGlowCaptureEntry() {
  return PrepareScreenQuadEffect();
}
// The draw pass and the second pass on the global effect.
void PresentGlowCapture();
void CompositeGlowEntry();

}  // namespace tavo::resource::mesh
