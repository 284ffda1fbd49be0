// The routines RegisterEffectKinds writes into the kind table, kinds 1 to 19, as the Entry
// constants of their owners (0: none). The kind routines are reached only through the table, by
// address. The helpers below take an Entry only of the form its column is called with, so a
// routine declared with another signature does not compile here.
#pragma once

#include <array>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "effects/classes/instances/instances_api.h"
#include "effects/classes/kinds/ballistic_cloud/ballistic_cloud_api.h"
#include "effects/classes/kinds/flutter/flutter_api.h"
#include "effects/classes/kinds/fountain/fountain_api.h"
#include "effects/classes/kinds/kind_forms.h"
#include "effects/classes/kinds/one_frame/one_frame_api.h"
#include "effects/classes/kinds/ring_burst/ring_burst_api.h"
#include "effects/classes/kinds/shell/shell_api.h"
#include "effects/classes/kinds/shell_burst/shell_burst_api.h"
#include "effects/classes/kinds/single_frame/single_frame_api.h"
#include "effects/classes/kinds/spark_burst/spark_burst_api.h"
#include "effects/classes/kinds/spike_star/spike_star_api.h"
#include "effects/classes/kinds/sprite/sprite_api.h"
#include "effects/classes/kinds/sprite_line/sprite_line_api.h"
#include "effects/classes/kinds/swarm/swarm_api.h"
#include "effects/classes/kinds/swirl/swirl_api.h"
#include "render/geometry/geometry_api.h"

namespace tavo::effects::classes::registry {

// One kind's routines in the order of the table entry's words.
struct KindRoutines {
  uint32_t kind;
  uint32_t setup, begin_draw, draw, end_draw, update1, update2, update3;
};

// A Setup column's routine.
template <uint32_t Address>
consteval uint32_t Setup(vdk::guest::Entry<Address, EffectKindSetupSignature>) {
  return Address;
}
// A Draw or Update column's routine (the instance).
template <uint32_t Address>
consteval uint32_t Routine(vdk::guest::Entry<Address, EffectKindRoutineSignature>) {
  return Address;
}
// A BeginDraw or EndDraw column's routine: the renderer's particle batch routines read no
// argument, so the view the drawing pass passes in r3 is ignored.
template <uint32_t Address>
consteval uint32_t Batch(vdk::guest::Entry<Address, void()>) {
  return Address;
}
// Kind 5's Draw is the instance table's object resolver: the drawing pass ignores its result,
// so kind 5 draws nothing.
template <uint32_t Address>
consteval uint32_t Resolver(vdk::guest::Entry<Address, uint32_t(uint32_t instance)>) {
  return Address;
}

inline constexpr uint32_t kBegin = Batch(render::geometry::kBeginParticleQuads);
inline constexpr uint32_t kEnd = Batch(render::geometry::kEndParticleQuads);

// clang-format off
inline constexpr std::array<KindRoutines, 19> kKindRoutines = {{
    // kind  Setup, BeginDraw, Draw, EndDraw, Update1, Update2, Update3
    {1,  Setup(kAcceptSpriteSetup), 0, Routine(kDrawSpriteEffect), 0,
         Routine(kMoveSpriteEffect), Routine(kFadeSpriteEffect), Routine(kShrinkSpriteEffect)},
    {2,  Setup(kSetupFountain), kBegin, Routine(kDrawFountainParticles), kEnd,
         Routine(kUpdateFountainKind2), 0, 0},
    {3,  Setup(kSetupSingleFrameEffect), 0, Routine(kDrawSingleFrameEffect), 0,
         Routine(kNoEffectUpdate), 0, 0},
    {4,  Setup(kSetupSparkBurst), kBegin, Routine(kDrawSparkBurst), kEnd,
         Routine(kMoveSparkBurst), Routine(kFadeSparkBurst), 0},
    {5,  Setup(kSetupSparkBurst), kBegin, Resolver(kResolveInstanceObject), kEnd,
         Routine(kMoveSparkBurst), Routine(kFadeSparkBurst), 0},
    {6,  Setup(kSetupWeightedFountain), kBegin, Routine(kDrawSparkBurst), kEnd,
         Routine(kUpdateWeightedFountain), 0, 0},
    {7,  Setup(kSetupFlutterFountain), kBegin, Routine(kDrawFlutterFountain), kEnd,
         Routine(kUpdateFlutterFountain), 0, 0},
    {8,  Setup(kSetupHomingSwarm), 0, Routine(kDrawHomingSwarm), 0,
         Routine(kUpdateHomingSwarm), 0, 0},
    {9,  Setup(kCreateBallisticCloud), kBegin, Routine(kDrawSparkBurst), kEnd,
         Routine(kMoveBallisticCloud), Routine(kFadeBallisticCloud),
         Routine(kShrinkBallisticCloud)},
    {10, Setup(kCreateSpriteLine), 0, Routine(kDrawFlickerSpriteLine), 0,
         Routine(kEmptyEffectUpdate), 0, 0},
    {11, Setup(kCreateRingBurst), 0, Routine(kDrawRingBurst), 0, Routine(kEmptyEffectUpdate), 0, 0},
    {12, Setup(kCreateRingBurst), 0, Routine(kDrawSpiralRingBurst), 0,
         Routine(kEmptyEffectUpdate), 0, 0},
    {13, Setup(kCreateSpriteLine), 0, Routine(kDrawSteadySpriteLine), 0,
         Routine(kEmptyEffectUpdate), 0, 0},
    {14, Setup(kSetupShellBurst), 0, Routine(kDrawShellBurst), 0, Routine(kUpdateShellBurst), 0, 0},
    {15, Setup(kSetupShellEffect), 0, Routine(kDrawShellEffect), 0, Routine(kUpdateShellEffect),
         0, 0},
    {16, Setup(kSetupSpikeStar), 0, Routine(kDrawSpikeStar), 0, Routine(kExpireSpikeStar), 0, 0},
    {17, Setup(kSetupOneFrameEffect), 0, Routine(kDrawTubeEffect), 0,
         Routine(kExpireOneFrameEffect), 0, 0},
    {18, Setup(kSetupOneFrameEffect), 0, Routine(kDrawSwirlEffect), 0,
         Routine(kExpireOneFrameEffect), 0, 0},
    {19, Setup(kSetupFountain), kBegin, Routine(kDrawFountainParticles), kEnd,
         Routine(kUpdateFountainKind19), 0, 0},
}};
// clang-format on

}  // namespace tavo::effects::classes::registry
