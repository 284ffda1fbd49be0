// Effect behaviours: the behaviour base record and its virtual slots, the virtual table addresses
// of the classes, the behaviour table and the factory's words, the per-kind singleton words, the
// globals of the per-frame effect pass and the segment lists. Globals the effects core owns (the
// clock, the frame delta, the particle pool and its counts, the countdown, the scene driver word)
// are declared in effects/particles/particles_records.h and only named here.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "effects/particles/particles_api.h"
#include "effects/particles/particles_records.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_records.h"
#include "engine/transform/transform_records.h"
#include "render/passes/effect_primitive_records.h"

namespace tavo::effects::behaviours {

using Vector3 = engine::transform::Vector3;

// ---- The behaviour base record ------------------------------------------------------------------

// The first 0x20 bytes of every behaviour object (the base class is exactly this). Derived
// classes append their fields from +0x20.
struct EffectBehaviour {
  vdk::be_u32 vptr;        // +0x00 the class's virtual table (five slots)
  vdk::be_f32 start_time;  // +0x04 the effect clock when the behaviour was set up
  Vector3 position;        // +0x08 where the behaviour stands
  vdk::be_f32 scale;       // +0x14 the image's 1.0 (the position's fourth component)
  vdk::be_u32 material;    // +0x18 the material word the drawing calls take
  vdk::be_u8 finished;     // +0x1C 0 while alive; non-zero asks the registry to release it
  uint8_t unused[3];       // +0x1D
};
VDK_RECORD_SIZE(EffectBehaviour, 0x20);
VDK_RECORD_OFFSET(EffectBehaviour, start_time, 0x04);
VDK_RECORD_OFFSET(EffectBehaviour, position, 0x08);
VDK_RECORD_OFFSET(EffectBehaviour, scale, 0x14);
VDK_RECORD_OFFSET(EffectBehaviour, material, 0x18);
VDK_RECORD_OFFSET(EffectBehaviour, finished, 0x1C);

// Byte offsets of the five virtual slots. Slot 1 is the one the registry calls just before it
// frees the block: the class gives back what it holds there (Release; the destructor of the
// smaller classes, which only restores the base table).
inline constexpr uint32_t kSlotDeletingDestructor = 0;  // r3 object, r4 flags; returns r3
inline constexpr uint32_t kSlotRelease = 4;             // r3 object
inline constexpr uint32_t kSlotDestructor = kSlotRelease;
inline constexpr uint32_t kSlotTrigger = 8;   // r3 object, r4.. passed on; non-zero: finished
inline constexpr uint32_t kSlotUpdate = 12;   // r3 object
inline constexpr uint32_t kSlotDraw = 16;     // r3 object, r4 view
inline constexpr uint32_t kVirtualSlotCount = 5;

// ---- Virtual table addresses (tables in the image) ---------------------------------------------

inline constexpr uint32_t kEffectBehaviourVtable = 0x8200F9A4;  // the base class, factory id 1
inline constexpr uint32_t kSparkBurstVtable = 0x8200F9B8;       // id 2 (SparkSpray)
inline constexpr uint32_t kSparkSprayVtable = kSparkBurstVtable;
inline constexpr uint32_t kStillSpriteVtable = 0x8200F9CC;      // no id creates it
inline constexpr uint32_t kAnimatedPuffVtable = 0x8200F9E0;     // id 4 (FlipbookSprite)
inline constexpr uint32_t kFlipbookSpriteVtable = kAnimatedPuffVtable;
inline constexpr uint32_t kDriftingPuffVtable = 0x8200F9F4;     // id 10 (DriftingFlipbookSprite)
inline constexpr uint32_t kDriftingFlipbookSpriteVtable = kDriftingPuffVtable;
inline constexpr uint32_t kSpinningGlowVtable = 0x8200FA08;     // id 5 (SpinningSprite)
inline constexpr uint32_t kSpinningSpriteVtable = kSpinningGlowVtable;
inline constexpr uint32_t kBeamVtable = 0x8200FA1C;             // id 9 (TexturedBeam)
inline constexpr uint32_t kTexturedBeamVtable = kBeamVtable;
inline constexpr uint32_t kRibbonTrailVtable = 0x8200FA30;      // id 12
inline constexpr uint32_t kTintedTrailVtable = 0x8200FA54;      // id 14 (SpriteTrail)
inline constexpr uint32_t kSpriteTrailVtable = kTintedTrailVtable;
inline constexpr uint32_t kBillboardRingVtable = 0x8200FA74;    // id 13 (also TimedFlash's)
inline constexpr uint32_t kFadeInOutSpriteVtable = 0x8200FAAC;  // id 17
inline constexpr uint32_t kScalingSpriteVtable = 0x8200FAC0;    // id 18
inline constexpr uint32_t kMaterialScrollVtable = 0x8200FAD4;   // id 19
inline constexpr uint32_t kSegmentQuadVtable = 0x8200FAE8;      // id 20 (the streak segment)
inline constexpr uint32_t kDelayedFadeSpriteVtable = 0x8200FBBC;  // id 27
inline constexpr uint32_t kFadingSpriteVtable = 0x8200FC18;     // id 31
inline constexpr uint32_t kSegmentChainVtable = 0x8200FC80;     // id 999 (SegmentedArc)
inline constexpr uint32_t kShardClusterVtable = 0x8200FC94;     // id 21 (DebrisBurst)
inline constexpr uint32_t kDebrisBurstVtable = kShardClusterVtable;
inline constexpr uint32_t kPuffTrailVtable = 0x8200FDA0;        // id 16

// ---- The behaviour table and the factory's words ----------------------------------------------

// Handles of the live behaviours, 0 = free slot.
inline constexpr uint32_t kEffectBehaviourTableSize = 2048;
inline constexpr uint32_t kEffectBehaviourTableAddress = 0x8288B4D8;
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBehaviourTable{kEffectBehaviourTableAddress};
// The number of live behaviours (+1 per allocation, -1 per release; no floor).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBehaviourCount{0x8288D5C0};
// While non-zero, finished behaviours are not released (set by a draw pass of the scene driver).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectReapBlocked{0x8288D5C4};
// The engine frame counter at the last behaviour update.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBehaviourFrameStamp{0x82837E94};
// The engine frame counter (the engine state block's +0x64).
inline constexpr auto kEngineFrameCounter = engine::game::kEngineFrameCounter;

// The handle the factory allocated last (0 after a failed allocation). Also the effect state word.
inline constexpr vdk::GuestPtr<vdk::be_u32> kLastEffectBehaviour{0x8288D5B4};
inline constexpr auto kEffectStateWord = kLastEffectBehaviour;
// Reuse mode: while the flag is non-zero the factory sets up the object of the reuse handle
// instead of allocating one.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBehaviourReuseFlag{0x8288D5B8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectBehaviourReuseHandle{0x8288D5BC};
// A word factory id 6 sets to 0 (no other reader among the behaviours).
inline constexpr vdk::GuestPtr<vdk::be_u32> kIdSixWord{0x8288D5C8};

// ---- Per-kind singleton words (handles) ---------------------------------------------------------
// Each holds the handle of the one live object of its id, 0 when there is none. The id-15 word
// holds a handle too (resolved at every spawn): an object address would go stale at the next
// compaction.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRibbonTrailInstance{0x8288D5D0};  // id 12
inline constexpr vdk::GuestPtr<vdk::be_u32> kTintedTrailInstance{0x8288D5D4};  // id 14
inline constexpr auto kSpriteTrailHandle = kTintedTrailInstance;
inline constexpr vdk::GuestPtr<vdk::be_u32> kPuffClusterPoolHandle{0x8288D5E0};  // id 15
inline constexpr vdk::GuestPtr<vdk::be_u32> kPuffTrailInstance{0x8288D5E4};      // id 16
inline constexpr auto kBlendedPuffClusterPoolHandle = kPuffTrailInstance;
inline constexpr vdk::GuestPtr<vdk::be_u32> kMotionTrailHandle{0x8288D5E8};  // id 24
inline constexpr auto kSpiralTrailHandle = kMotionTrailHandle;
// Id 25's ten numbered objects: entry k at +4k.
inline constexpr uint32_t kQuadShellSlotCount = 10;
inline constexpr vdk::GuestPtr<vdk::be_u32> kQuadShellSlots{0x8288D5EC};
// Entry 0: id 28's combo window; entry 1 (0x8288D658): id 29's.
inline constexpr uint32_t kComboHandleCount = 2;
inline constexpr vdk::GuestPtr<vdk::be_u32> kComboHandles{0x8288D654};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTypewriterCaptionHandle{0x8288D660};  // id 34
inline constexpr auto kCaptionTextHandle = kTypewriterCaptionHandle;
inline constexpr vdk::GuestPtr<vdk::be_u32> kSegmentChainHandle{0x8288D664};  // id 999
inline constexpr auto kSegmentedArcHandle = kSegmentChainHandle;
// The span of the singleton words, first to last inclusive (0x8288D5D0 .. 0x8288D664).
inline constexpr uint32_t kSingletonWordsFirst = kRibbonTrailInstance.address();
inline constexpr uint32_t kSingletonWordsLast = kSegmentChainHandle.address();

// ---- Globals of the per-frame effect pass -------------------------------------------------------

// 0 until the first pass, then 1.
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectPassStarted{0x8288B424};
// The reference position the pass refreshes (the effects core's tracked point), with the copies
// taken after and before the refresh.
inline constexpr auto kFocusPosition = particles::kTrackedPoint.As<Vector3>();
inline constexpr vdk::GuestPtr<Vector3> kFocusPositionCurrent{0x82C3BA90};
inline constexpr vdk::GuestPtr<Vector3> kFocusPositionPrevious{0x82C3BB40};
// Set to 0 at the start of every pass.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectViewWord{0x82837E50};
// The particle mode a script built-in requests (the single-view mode byte, which the view layout
// built-in sets: also kSingleViewMode) and the latch that follows it while the link-spawned flag
// is clear.
inline constexpr vdk::GuestPtr<vdk::be_u8> kParticleModeRequest{0x82B3CA1A};
inline constexpr auto kSingleViewMode = kParticleModeRequest;
inline constexpr vdk::GuestPtr<vdk::be_u32> kParticleModeLatch{0x8288B42C};
// The countdown effect id 3003 starts: the pass counts it up to 10, then 0.
inline constexpr auto kEffectCountdown = particles::kEffectCountdown;

// The countdown under the name the object shader-parameter fill gives it (the flicker counter):
// while it is not 0 the fill draws random values in place of its inputs.
inline constexpr auto kShaderParamFlickerCounter = kEffectCountdown;

// The ceiling of the effect frame delta, an image constant only the effect pass reads (a larger
// step is replaced by the image constant at 0x8200F514).
inline constexpr vdk::GuestPtr<vdk::be_f32> kFrameDeltaCeiling{0x8200F120};

// ---- Segment lists (the point-pair slot table) --------------------------------------------------

// One of the five lists: capacity segments of storage (engine allocation), count added so far,
// the intensity (level) kept between 0.0 and 1.0.
struct SegmentList {
  vdk::be_u32 capacity;   // +0
  vdk::be_u32 count;      // +4
  vdk::be_f32 intensity;  // +8
  vdk::be_u32 storage;    // +12 address of capacity Segments, 0 = none
};
VDK_RECORD_SIZE(SegmentList, 16);
VDK_RECORD_OFFSET(SegmentList, count, 4);
VDK_RECORD_OFFSET(SegmentList, intensity, 8);
VDK_RECORD_OFFSET(SegmentList, storage, 12);
using PointPairSlot = SegmentList;

// Two homogeneous points, each with w = 1.0.
struct Segment {
  Vector3 a;          // +0
  vdk::be_f32 a_w;    // +12
  Vector3 b;          // +16
  vdk::be_f32 b_w;    // +28
};
VDK_RECORD_SIZE(Segment, 32);
VDK_RECORD_OFFSET(Segment, a_w, 12);
VDK_RECORD_OFFSET(Segment, b, 16);
VDK_RECORD_OFFSET(Segment, b_w, 28);
using PointPair = Segment;

// The address of the table of five lists (80 bytes), 0 = none.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSegmentListTable{0x8288B47C};
inline constexpr auto kPointPairSlotTable = kSegmentListTable;
// 0 until the table has been created (the reset stores 0 into the whole word).
inline constexpr vdk::GuestPtr<vdk::be_u8> kSegmentListsReady{0x8288B480};
inline constexpr auto kPointPairSlotTableCreated = kSegmentListsReady;
// The layer switch word (the scene passes' debug line material word).
inline constexpr auto kEffectLayerEnabled = render::passes::kDebugLineMaterial;
inline constexpr auto kPointPairMaterial = kEffectLayerEnabled;

}  // namespace tavo::effects::behaviours
