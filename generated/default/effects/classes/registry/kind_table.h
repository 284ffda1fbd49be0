// The routines RegisterEffectKinds writes into the kind table, kinds 1 to 19, as guest code
// addresses (0: none). The kind routines are reached only through the table, by address.
#pragma once

#include <array>
#include <cstdint>

#include "effects/classes/instances/instances_api.h"

namespace tavo::effects::classes::registry {

// One kind's routines in the order of the table entry's words.
struct KindRoutines {
  uint32_t kind;
  uint32_t setup, begin_draw, draw, end_draw, update1, update2, update3;
};

// Routines shared by several kinds.
inline constexpr uint32_t kBeginParticleQuads = 0x821D3758;
inline constexpr uint32_t kEndParticleQuads = 0x821D38A0;
inline constexpr uint32_t kSetupSparkBurst = 0x821A5A60;
inline constexpr uint32_t kDrawSparkBurst = 0x821A5D18;
inline constexpr uint32_t kMoveSparkBurst = 0x821A5C08;
inline constexpr uint32_t kFadeSparkBurst = 0x821A5D90;
inline constexpr uint32_t kSetupFountain = 0x821A5F20;
inline constexpr uint32_t kDrawFountainParticles = 0x821A67C0;
inline constexpr uint32_t kCreateSpriteLine = 0x821A8768;
inline constexpr uint32_t kCreateRingBurst = 0x821A8D98;
inline constexpr uint32_t kEmptyEffectUpdate = 0x821A8760;
inline constexpr uint32_t kSetupOneFrameEffect = 0x821AAE98;
inline constexpr uint32_t kExpireOneFrameEffect = 0x821AAEA8;

// clang-format off
inline constexpr std::array<KindRoutines, 19> kKindRoutines = {{
    // kind  Setup                   BeginDraw            Draw                    EndDraw
    //       Update1                 Update2              Update3
    {1,  0x821A58E8 /*AcceptSpriteSetup*/, 0, 0x821A5820 /*DrawSpriteEffect*/, 0,
         0x821A5888 /*MoveSpriteEffect*/, 0x821A58F0 /*FadeSpriteEffect*/,
         0x821A5A08 /*ShrinkSpriteEffect*/},
    {2,  kSetupFountain, kBeginParticleQuads, kDrawFountainParticles, kEndParticleQuads,
         0x821A61D0 /*UpdateFountainKind2*/, 0, 0},
    {3,  0x821A5E88 /*SetupSingleFrameEffect*/, 0, 0x821A5ED0 /*DrawSingleFrameEffect*/, 0,
         0x821A5EC8 /*NoEffectUpdate*/, 0, 0},
    {4,  kSetupSparkBurst, kBeginParticleQuads, kDrawSparkBurst, kEndParticleQuads,
         kMoveSparkBurst, kFadeSparkBurst, 0},
    {5,  kSetupSparkBurst, kBeginParticleQuads, kResolveInstanceObject.kAddress, kEndParticleQuads,
         kMoveSparkBurst, kFadeSparkBurst, 0},
    {6,  0x821A6828 /*SetupWeightedFountain*/, kBeginParticleQuads, kDrawSparkBurst,
         kEndParticleQuads, 0x821A6B40 /*UpdateWeightedFountain*/, 0, 0},
    {7,  0x821A6EC0 /*SetupFlutterFountain*/, kBeginParticleQuads,
         0x821A7C28 /*DrawFlutterFountain*/, kEndParticleQuads,
         0x821A7488 /*UpdateFlutterFountain*/, 0, 0},
    {8,  0x821A7C88 /*SetupHomingSwarm*/, 0, 0x821A82B8 /*DrawHomingSwarm*/, 0,
         0x821A7FC0 /*UpdateHomingSwarm*/, 0, 0},
    {9,  0x821A8320 /*CreateBallisticCloud*/, kBeginParticleQuads, kDrawSparkBurst,
         kEndParticleQuads, 0x821A8518 /*MoveBallisticCloud*/, 0x821A8618 /*FadeBallisticCloud*/,
         0x821A8710 /*ShrinkBallisticCloud*/},
    {10, kCreateSpriteLine, 0, 0x821A88F0 /*DrawFlickerSpriteLine*/, 0, kEmptyEffectUpdate, 0, 0},
    {11, kCreateRingBurst, 0, 0x821A8DC0 /*DrawRingBurst*/, 0, kEmptyEffectUpdate, 0, 0},
    {12, kCreateRingBurst, 0, 0x821A9220 /*DrawSpiralRingBurst*/, 0, kEmptyEffectUpdate, 0, 0},
    {13, kCreateSpriteLine, 0, 0x821A8B58 /*DrawSteadySpriteLine*/, 0, kEmptyEffectUpdate, 0, 0},
    {14, 0x821A9700 /*SetupShellBurst*/, 0, 0x821AA2F0 /*DrawShellBurst*/, 0,
         0x821A9EE8 /*UpdateShellBurst*/, 0, 0},
    {15, 0x821AA8F8 /*SetupShellEffect*/, 0, 0x821AA210 /*DrawShellEffect*/, 0,
         0x821AAC88 /*UpdateShellEffect*/, 0, 0},
    {16, 0x821AA3B8 /*SetupSpikeStar*/, 0, 0x821AA5F0 /*DrawSpikeStar*/, 0,
         0x821AA3C8 /*ExpireSpikeStar*/, 0, 0},
    {17, kSetupOneFrameEffect, 0, 0x821AAEB8 /*DrawTubeEffect*/, 0, kExpireOneFrameEffect, 0, 0},
    {18, kSetupOneFrameEffect, 0, 0x821AB190 /*DrawSwirlEffect*/, 0, kExpireOneFrameEffect, 0, 0},
    {19, kSetupFountain, kBeginParticleQuads, kDrawFountainParticles, kEndParticleQuads,
         0x821A64C8 /*UpdateFountainKind19*/, 0, 0},
}};
// clang-format on

}  // namespace tavo::effects::classes::registry
