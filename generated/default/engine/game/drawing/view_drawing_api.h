// The per-view drawing of the level: the drawing callback the frame step calls once per active
// scene view, the scene drawing of one view, its closing with the effects, and the ambient colour
// taken from the lights of the viewer's sector.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Draws scene view v (0 to 3): the letterbox step and the renderer's per-view reset always; the
// rest only when the view is shown (picture-in-picture and the front-end screen hide views).
inline constexpr vdk::guest::Entry<0x8210DF38, void(uint32_t view)> kDrawView;
// Activates view v and draws its scene: 1 drawn, -1 activated without output, 0 activation failed
// (error 0x2A raised).
inline constexpr vdk::guest::Entry<0x8210DD98, int32_t(uint32_t view)> kDrawSceneView;
// Flushes view v, deactivates it (error 0x2B on failure) and draws the effects (view 0 advances
// them, the other views only draw them).
inline constexpr vdk::guest::Entry<0x8210DB90, void(uint32_t view)> kFinishView;
// Sets the renderer's ambient colour from the first ambient light (kind 6) of the sector's light
// list; no sector content or no ambient light leaves the colour as it was.
inline constexpr vdk::guest::Entry<0x8210DCB0, void(uint32_t sector)> kApplyAmbientLightColour;

}  // namespace tavo::engine::game
