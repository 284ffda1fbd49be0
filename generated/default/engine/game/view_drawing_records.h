// Globals of the view drawing, the overlay pass and the fatal-error loop, and the other
// subsystems' flags they read and set under the names these use.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/objects/objects_kinds_records.h"
#include "render/context/context_records.h"
#include "render/passes/effect_primitive_records.h"
#include "render/scene_driver/scene_driver_records.h"

namespace tavo::engine::game {

// Set to 1 before each scene view is drawn.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSceneDrawingFlag{0x82B38578};
// Non-zero while a full-screen front-end page covers the level (set by the front end): the scene
// views are not drawn and the overlay pass draws the pages.
inline constexpr auto kFrontEndScreenFlag = objects::kObjectStepsSuspended;
// 1 while the view closing draws the effects, else 0.
inline constexpr auto kEffectsDrawingFlag = render::passes::kEffectImmediateDrawFlag;
// Non-zero: the overlay pass of the full-screen slot draws the full-screen tint.
inline constexpr auto kFullScreenTintFlag = render::scene_driver::kScreenOverlayFlag;

// A sector's ambient light: the light of kind 6 in the sector volume's own light list; its
// colour (red, green, blue and a value not used) is the light's second colour.
inline constexpr uint16_t kSectorAmbientLightKind = render::context::kLightObjectParameters;
// The most light cells one walk of a sector's light list visits (a cycle longer than a self-link
// in level data ends there).
inline constexpr uint32_t kMaxSectorLightCells = 1024;

// The fatal-error loop's request word: 1 asks the frame end to take note, 2 is its answer.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEndOfFrameRequest{0x828761B8};
inline constexpr uint32_t kEndOfFrameRequested = 1;
inline constexpr uint32_t kEndOfFrameNoted = 2;
// 1 while the full-screen quad draws, else 0.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFullScreenQuadBusy{0x828761B4};

}  // namespace tavo::engine::game
