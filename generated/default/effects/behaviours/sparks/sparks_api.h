// The small sprite behaviours: spark burst (id 2), animated puff (id 4), drifting puff (id 10),
// still sprite (no id), spinning glow (id 5), beam (id 9) and shard cluster (id 21). This header
// declares their start functions and the shard element routines (the factory calls them) and the
// members the method tables name; the class constructors are in base/plumbing_api.h with the rest
// of the plain plumbing.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/base/start_forms.h"
#include "effects/behaviours/sparks/sparks_records.h"

namespace tavo::effects::behaviours {

// ---- What the factory calls by address: start functions (register forms in
// base/start_forms.h), constructors and element routines

// SparkBurstBehaviour (id 2; also InitSparkSpray): form C.
inline constexpr vdk::guest::Entry<0x82197200, StartFormC> kInitSparkBurst;
// AnimatedPuffBehaviour (id 4; also the flipbook sprite's set-up): form B.
inline constexpr vdk::guest::Entry<0x821977B0, StartFormB> kInitAnimatedPuff;
// SpinningGlowBehaviour (id 5; also InitSpinningSprite): form A.
inline constexpr vdk::guest::Entry<0x82197C68, StartFormA> kInitSpinningGlow;
// BeamBehaviour (id 9; also InitTexturedBeam): form D (f1 the float the factory's r8 names,
// f2 the spawn's float).
inline constexpr vdk::guest::Entry<0x82198450, StartFormD> kInitBeam;
// DriftingPuffBehaviour (id 10; the drifting flipbook sprite): form A.
inline constexpr vdk::guest::Entry<0x82197690, StartFormA> kInitDriftingPuff;
// ShardClusterBehaviour (id 21; also InitDebrisBurst): form B.
inline constexpr vdk::guest::Entry<0x82197E10, StartFormB> kInitShardCluster;

// The 56-byte shard (debris shard) of the id-21 cluster.
inline constexpr vdk::guest::Entry<0x82197E00, BehaviourConstructor> kConstructDebrisShard;
inline constexpr vdk::guest::Entry<0x82197E08, ElementDestructor> kDestroyDebrisShard;

// ---- Spark burst (table 0x8200F9B8: Release, the plain trigger, Update, Draw) -------------------

// Release (slot 1): frees the spark block and clears its handle. Also ReleaseSparkBlock.
inline constexpr vdk::guest::Entry<0x82197388, uint32_t(uint32_t object)> kReleaseSparkBurst;
inline constexpr auto kReleaseSparkBlock = kReleaseSparkBurst;
// Update (slot 3): sparks fly and fall, the alpha fades (finished at 0), the size shrinks to a
// floor. Also UpdateSparkBurst.
inline constexpr vdk::guest::Entry<0x821973C8, void(uint32_t object)> kUpdateSparkSpray;
inline constexpr auto kUpdateSparkBurst = kUpdateSparkSpray;
// Draw (slot 4): one plain billboard per spark at the burst's alpha. Also DrawSparkSpray.
inline constexpr vdk::guest::Entry<0x821974E0, void(uint32_t object, uint32_t view)>
    kDrawSparkBurst;
inline constexpr auto kDrawSparkSpray = kDrawSparkBurst;

// ---- Sheet puffs (tables 0x8200F9E0 and 0x8200F9F4) ---------------------------------------------

// Update of the standing puff (slot 3): the sheet cell for its age; finished at its duration.
// Also UpdateFlipbookSprite.
inline constexpr vdk::guest::Entry<0x821978B0, void(uint32_t object)> kUpdateAnimatedPuff;
inline constexpr auto kUpdateFlipbookSprite = kUpdateAnimatedPuff;
// Update of the drifting puff (slot 3): as the standing one, then it travels, rises and grows.
// Also UpdateDriftingFlipbookSprite.
inline constexpr vdk::guest::Entry<0x82197948, void(uint32_t object)> kUpdateDriftingPuff;
inline constexpr auto kUpdateDriftingFlipbookSprite = kUpdateDriftingPuff;
// The draw of both puffs (slot 4): two code-identical copies, the first in the standing puff's
// table (DrawFlipbookSprite), the second in the drifting puff's (DrawSheetPuff).
inline constexpr vdk::guest::Entry<0x82197A68, void(uint32_t object, uint32_t view)>
    kDrawFlipbookSprite;
inline constexpr vdk::guest::Entry<0x82197AF0, void(uint32_t object, uint32_t view)> kDrawSheetPuff;
inline constexpr vdk::guest::EntrySet<kDrawFlipbookSprite, kDrawSheetPuff> kSheetPuffDraws;

// ---- Still sprite (table 0x8200F9CC; no factory id builds it) -----------------------------------

// Draw (slot 4): DrawStillSprite, the whole texture turning with the effect clock.
// (kDrawSpinningSprite below is the spinning glow's draw, not this one.)
inline constexpr vdk::guest::Entry<0x82197B78, void(uint32_t object, uint32_t view)>
    kDrawStillSprite;

// ---- Spinning glow (table 0x8200FA08; also SpinningSprite) --------------------------------------

// Draw (slot 4): the whole texture with the depth test suspended around it.
inline constexpr vdk::guest::Entry<0x82197D60, void(uint32_t object, uint32_t view)>
    kDrawSpinningGlow;
inline constexpr auto kDrawSpinningSprite = kDrawSpinningGlow;
inline constexpr auto kInitSpinningSprite = kInitSpinningGlow;
inline constexpr auto kFinishSpinningSprite = kTriggerSpinningGlow;

// ---- Beam (table 0x8200FA1C; also TexturedBeam) -------------------------------------------------

// Draw (slot 4): one textured quad from the position to the end point, turned to the view.
inline constexpr vdk::guest::Entry<0x821984C0, void(uint32_t object, uint32_t view)>
    kDrawTexturedBeam;
inline constexpr auto kDrawBeam = kDrawTexturedBeam;
inline constexpr auto kInitTexturedBeam = kInitBeam;
inline constexpr auto kFinishTexturedBeam = kTriggerBeam;

// ---- Shard cluster (table 0x8200FC94; also DebrisBurst) -----------------------------------------

// Update (slot 3): every live shard flies, fades, grows and turns; finished once all eight were
// dead at the start of an update.
inline constexpr vdk::guest::Entry<0x821980A8, void(uint32_t object)> kUpdateDebrisBurst;
inline constexpr auto kUpdateShardCluster = kUpdateDebrisBurst;
// Draw (slot 4): every live shard as a turned sprite of the whole texture, its alpha its life.
inline constexpr vdk::guest::Entry<0x82198320, void(uint32_t object, uint32_t view)>
    kDrawDebrisBurst;
inline constexpr auto kDrawShardCluster = kDrawDebrisBurst;
inline constexpr auto kInitDebrisBurst = kInitShardCluster;

// ---- Shared by the classes above (islands) ------------------------------------------------------

// One random term: (f32)((f32)((f32)rand() * scale) * the image's rand scale + offset), the last
// step fused. One call of the C runtime's rand().
float SparksRandomTerm(float scale, float offset);
// Copies the three position words at source into destination when source names guest memory;
// leaves destination as it was otherwise.
void CopyVectorWords(uint32_t destination, uint32_t source);

}  // namespace tavo::effects::behaviours
