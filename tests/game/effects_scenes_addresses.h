// The addresses the joined effect scenes and the effect and behaviour requests fuzz targets give
// stand-ins: routines outside the effect subsystems (they run the real behaviour classes). Free of
// GoogleTest so that a fuzz target can include it.
#pragma once

#include <cstdint>

#include "effects/behaviours/behaviours_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "frontend/ui/ui_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"

namespace effects_scenes_test {

// Routines outside the effect subsystems that the scenes reach (renderer, engine queries, the
// reset's screen, text, surface and sound services). Each answers 0 in r3 and f1.
inline constexpr uint32_t kOutsideRoutines[] = {
    0x821EC988,  // SetRenderAlpha
    0x821ECA50,  // GetRenderAlpha
    0x821E1988,  // FlushImmediateBatch
    0x821E6830,  // SetEffectViewInverse
    0x821EC468,  // BeginDebugLinePass
    0x821F1E48,  // EmptyEffectDrawHook
    0x821F1E50,  // AddEffectLight
    0x821F1DD0,  // ConfigureScreenFilter
    0x821D3758,  // OpenSpriteBatch (the particle quads' begin)
    0x821D38A0,  // the particle quads' end
    0x821D38B0,  // UpdateMaterialAndGetTexture
    0x821D3DB8,  // DrawFacingParticleSprites
    0x821D3A50,  // DrawAxialParticleSprites
    0x821D4808,  // DrawOrientedParticleSprites
    0x821D4098,  // DrawJaggedBeam
    0x821D4AA8,  // DrawPointListQuads
    0x821D2110,  // EmptyImageHook
    0x821D1FB0,  // ClearSurfaceHandle
    0x821E85C0,  // QueueMaterialQuad
    0x821EA0C8,  // AddMaterialQuad
    0x821E9DE0,  // DrawMaterialOrientedQuad
    0x821E9618,  // AddMaterialBillboard
    0x821E21B8,  // DrawMaterialTrianglePair
    0x821EAF10,  // AddSpriteSheetBillboard
    0x821EB990,  // AddMaterialBeam
    0x821EC558,  // DrawTimedMaterialBillboard
    0x821EC738,  // DrawTimedMaterialFlatQuad
    0x821E3C70,  // DrawScreenRect
    0x821E30E0,  // DrawScreenSprite
    0x821E67A8,  // DrawScreenOverlay
    0x821E4EA8,  // HideGaugeA
    0x821E4F00,  // HideGaugeB
    0x821E4F10,  // DrawScreenGaugeA
    0x821E5C20,  // DrawScreenGaugeB
    0x821E72E0,  // StartScreenFade
    0x821DFFC0,  // ConfigureScreenEffect
    0x821C4BF0,  // ForwardSceneDraw
    0x821BD108,  // the main loop's renderer hook
    0x821C5AF0,  // SetViewGlowIntensity
    0x821C5B68,  // SetViewPostPath
    0x821EFB88,  // DisturbRippleSurfacesAt
    0x821EECD8,  // MoveRippleSurfacesAt
    0x821EFBF0,  // SetRandomDropsAt
    0x822233F0,  // RefreshTextEntryVisibility
    0x82223520,  // ResetTextEntries
    0x821437D0,  // SetPendingSoundId
    0x82102528,  // IsGamePaused
    0x820FFBE0,  // IsEngineHeld
    0x8210FE98,  // GetPlayerViewCount
};

// Routines outside the effect subsystems that the behaviour classes call (renderer, camera and
// transforms, UI text). Each answers 0 in r3 and f1 and writes nothing.
inline constexpr uint32_t kClassOutsideRoutines[] = {
    tavo::render::passes::kAddFadedMaterialStrip.kAddress,
    tavo::render::passes::kAddMaterialQuadCornerAlpha.kAddress,
    tavo::render::passes::kAddRotatedMaterialBillboard.kAddress,
    tavo::render::passes::kDrawColoredMaterialOrientedQuad.kAddress,
    tavo::render::passes::kDrawMaterialBeam.kAddress,
    tavo::render::passes::kDrawRotatedOrientedQuad.kAddress,
    tavo::render::passes::kDrawTimedColoredMaterialBillboard.kAddress,
    tavo::render::passes::kRestoreDepthTest.kAddress,
    tavo::render::passes::kSuspendDepthTest.kAddress,
    tavo::render::core::kCopyRenderViewGroup.kAddress,
    tavo::render::core::kGetCameraTransform.kAddress,
    tavo::render::geometry::kComputeNormalizedAxes.kAddress,
    tavo::render::geometry::kGetMaterialUvMotion.kAddress,
    tavo::render::geometry::kSetMaterialBlendMode11.kAddress,
    tavo::render::geometry::kSetMaterialUvMotion.kAddress,
    tavo::engine::transform::kInvertTransform.kAddress,
    tavo::engine::transform::kSetTransformFromAxes.kAddress,
    tavo::frontend::ui::kGetLocalizedText.kAddress,
    tavo::frontend::ui::kResetTextStyle.kAddress,
    tavo::frontend::ui::kMeasureText.kAddress,
    tavo::frontend::ui::kDrawTextColoured.kAddress,
};

}  // namespace effects_scenes_test
