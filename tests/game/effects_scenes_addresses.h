// The addresses the joined effect scenes and the effect requests fuzz target give stand-ins:
// routines outside the effect subsystems, the behaviour classes that are not built yet, and the
// class tables whose methods the stand-ins plant. Free of GoogleTest so that a fuzz target can
// include it.
#pragma once

#include <cstdint>

#include "effects/behaviours/behaviours_api.h"

namespace effects_scenes_test {

namespace bh = tavo::effects::behaviours;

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

// The behaviour classes' start functions, constructors and element routines that are not built.
inline constexpr uint32_t kClassStarts[] = {
    bh::kInitSparkBurst.kAddress,        bh::kInitAnimatedPuff.kAddress,
    bh::kInitSpinningGlow.kAddress,      bh::kInitBeam.kAddress,
    bh::kInitDriftingPuff.kAddress,      bh::kEmitRibbonTrail.kAddress,
    bh::kInitBillboardRing.kAddress,     bh::kEmitTintedTrail.kAddress,
    bh::kAddPuffCluster.kAddress,        bh::kEmitPuffTrail.kAddress,
    bh::kInitFadeInOutSprite.kAddress,   bh::kInitScalingSprite.kAddress,
    bh::kInitMaterialScroll.kAddress,    bh::kInitSegmentQuad.kAddress,
    bh::kInitShardCluster.kAddress,      bh::kInitRingColumn.kAddress,
    bh::kInitRippleRings.kAddress,       bh::kStartMotionTrail.kAddress,
    bh::kStartQuadShell.kAddress,        bh::kStartSpriteBurst.kAddress,
    bh::kInitDelayedFadeSprite.kAddress, bh::kApplyComboCommand.kAddress,
    bh::kInitSpriteSwarm.kAddress,       bh::kInitFadingSprite.kAddress,
    bh::kInitSpriteStream.kAddress,      bh::kInitFocusQuad.kAddress,
    bh::kInitTypewriterCaption.kAddress, bh::kInitSegmentChain.kAddress,
};
inline constexpr uint32_t kClassConstructors[] = {
    bh::kConstructRibbonTrail.kAddress, bh::kConstructTintedTrail.kAddress,
    bh::kConstructRingColumn.kAddress,  bh::kConstructRippleRings.kAddress,
    bh::kConstructMotionTrail.kAddress, bh::kConstructQuadShell.kAddress,
    bh::kConstructSpriteBurst.kAddress, bh::kConstructComboScore.kAddress,
    bh::kConstructSpriteSwarm.kAddress, bh::kConstructSpriteStream.kAddress,
    bh::kConstructFocusQuad.kAddress,   bh::kConstructTypewriterCaption.kAddress,
};
// Element constructors and destructors: r3 back.
inline constexpr uint32_t kElementRoutines[] = {
    bh::kConstructPuffCluster.kAddress,
    bh::kConstructDebrisShard.kAddress,
    bh::kDestroyDebrisShard.kAddress,
};
// Every class's method table (five words each); the scene's methods are planted at each.
inline constexpr uint32_t kClassTables[] = {
    0x8200F9A4, 0x8200F9B8, 0x8200F9CC, 0x8200F9E0, 0x8200F9F4, 0x8200FA08, 0x8200FA1C,
    0x8200FA30, 0x8200FA54, 0x8200FA74, 0x8200FAAC, 0x8200FAC0, 0x8200FAD4, 0x8200FAE8,
    0x8200FBBC, 0x8200FC18, 0x8200FC80, 0x8200FC94, 0x8200FD1C, 0x8200FDA0,
};

}  // namespace effects_scenes_test
