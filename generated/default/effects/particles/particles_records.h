// Records and globals of the particles core: the particle record and its pool, the effect clock,
// the spawn parameters, the emitter parameter block, and the fixed tables of the screen layer,
// the decals (fade list), the trails and the strip points. Names given twice (two names for one
// field or global) are kept as aliases of one declaration.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "engine/game/game_records.h"
#include "engine/objects/lists/engine_lists_records.h"
#include "engine/objects/objects_kinds_records.h"
#include "engine/objects/objects_pool_records.h"
#include "engine/transform/transform_records.h"
#include "placed_globals.h"
#include "render/core/screen/view_post_records.h"
#include "render/geometry/materials/material_animation_records.h"

namespace tavo::effects::particles {

using Vector3 = engine::transform::Vector3;

// ---- The particle record ----------------------------------------------------------------------

// One particle. The spawn never clears a record: fields neither it nor its caller writes keep
// what the slot held before. Second names in the comments are the same fields under their
// other name.
struct ParticleRecord {
  vdk::be_u32 kind;         // +0 the kind word (flags): bits below
  vdk::be_u32 stamp;        // +4 stamp word; type 12: the spiral's angular rate (as f32)
  vdk::be_f32 birth_time;   // +8 effects clock at spawn (effect time at creation)
  Vector3 aux;              // +12 per-type values; first a copy of the position (start position)
  vdk::be_f32 aux_w;        // +24 not written by the spawn
  Vector3 position;         // +28
  vdk::be_f32 position_w;   // +40 not written by the spawn
  Vector3 vector;           // +44 velocity, target, axis or end point (second vector)
  vdk::be_f32 vector_w;     // +56 not written by the spawn
  Vector3 axis2;            // +60 draw modes 2 and 9: the second axis; else per-type values
  vdk::be_f32 axis2_w;      // +72 not written by the spawn
  vdk::be_u32 user_word;    // +76 written by some emitters
  vdk::be_f32 width;        // +80
  vdk::be_f32 height;       // +84 (length)
  vdk::be_f32 size_scale;   // +88 copy of the spawn size scale (animation speed); type 12: angle
  vdk::be_f32 width_rate;   // +92 size programs
  vdk::be_f32 height_rate;  // +96 size programs
  vdk::be_f32 alpha_rate;   // +100 alpha programs
  vdk::be_f32 param;        // +104 the spawn's parameter (life): radius, countdown, floor ...
  vdk::be_u32 material;     // +108 material handle (Material pointer); 0: not drawn
  vdk::be_f32 alpha;        // +112
  vdk::be_u32 generation;   // +116 copy of the clock's tick word at spawn
  vdk::be_u32 draw_key;     // +120 the texture the draw-only pass groups by
  vdk::be_u32 drawn_flag;   // +124 set by the draw-only pass (drawn mark)
  vdk::be_u32 spare;        // +128 0 at spawn (group number)
};
VDK_RECORD_SIZE(ParticleRecord, 132);
VDK_RECORD_OFFSET(ParticleRecord, stamp, 4);
VDK_RECORD_OFFSET(ParticleRecord, birth_time, 8);
VDK_RECORD_OFFSET(ParticleRecord, aux, 12);
VDK_RECORD_OFFSET(ParticleRecord, aux_w, 24);
VDK_RECORD_OFFSET(ParticleRecord, position, 28);
VDK_RECORD_OFFSET(ParticleRecord, position_w, 40);
VDK_RECORD_OFFSET(ParticleRecord, vector, 44);
VDK_RECORD_OFFSET(ParticleRecord, vector_w, 56);
VDK_RECORD_OFFSET(ParticleRecord, axis2, 60);
VDK_RECORD_OFFSET(ParticleRecord, axis2_w, 72);
VDK_RECORD_OFFSET(ParticleRecord, user_word, 76);
VDK_RECORD_OFFSET(ParticleRecord, width, 80);
VDK_RECORD_OFFSET(ParticleRecord, height, 84);
VDK_RECORD_OFFSET(ParticleRecord, size_scale, 88);
VDK_RECORD_OFFSET(ParticleRecord, width_rate, 92);
VDK_RECORD_OFFSET(ParticleRecord, height_rate, 96);
VDK_RECORD_OFFSET(ParticleRecord, alpha_rate, 100);
VDK_RECORD_OFFSET(ParticleRecord, param, 104);
VDK_RECORD_OFFSET(ParticleRecord, material, 108);
VDK_RECORD_OFFSET(ParticleRecord, alpha, 112);
VDK_RECORD_OFFSET(ParticleRecord, generation, 116);
VDK_RECORD_OFFSET(ParticleRecord, draw_key, 120);
VDK_RECORD_OFFSET(ParticleRecord, drawn_flag, 124);
VDK_RECORD_OFFSET(ParticleRecord, spare, 128);

// ---- The kind word ------------------------------------------------------------------------------

inline constexpr uint32_t kTypeMask = 0x000000FF;  // motion and draw family
inline constexpr uint32_t kSizeProgramShift = 8;
inline constexpr uint32_t kSizeProgramMask = 0x00000F00;
inline constexpr uint32_t kAlphaProgramShift = 12;
inline constexpr uint32_t kAlphaProgramMask = 0x0000F000;
inline constexpr uint32_t kGroundSplashFlag = 0x00020000;  // becomes a splash at its floor
inline constexpr uint32_t kCappedFlag = 0x00080000;        // counted in the capped class
inline constexpr uint32_t kMarkedFlag = kCappedFlag;
inline constexpr uint32_t kExpiredFlag = 0x01000000;       // no longer drawn; compacted away
inline constexpr uint32_t kEndedFlag = kExpiredFlag;
inline constexpr uint32_t kNoDepthFlag = 0x04000000;
inline constexpr uint32_t kLiftFlag = 0x08000000;
inline constexpr uint32_t kDrawModeShift = 28;
inline constexpr uint32_t kDrawModeMask = 0xF0000000;

inline constexpr uint32_t ParticleType(uint32_t kind) { return kind & kTypeMask; }
inline constexpr uint32_t SizeProgram(uint32_t kind) {
  return (kind & kSizeProgramMask) >> kSizeProgramShift;
}
inline constexpr uint32_t AlphaProgram(uint32_t kind) {
  return (kind & kAlphaProgramMask) >> kAlphaProgramShift;
}
inline constexpr uint32_t DrawMode(uint32_t kind) { return kind >> kDrawModeShift; }

// A kind word the reuse search treats as its own class: the first record holding exactly this
// word starts the search, later ones are never chosen as the oldest.
inline constexpr uint32_t kReusableKindWord = 0x60000000;
// Types the reuse search never picks as the oldest.
inline constexpr uint32_t kProtectedTypeA = 20;
inline constexpr uint32_t kProtectedTypeB = 22;
// Effect id 7's first-style kind word: with a vector the spawn takes the alpha from vector.x.
inline constexpr uint32_t kVectorAlphaKind = 0x10003300;
// The screen-overlay type that the overlay expiry ends all at once.
inline constexpr uint32_t kOverlayType = 17;

// ---- The pool -------------------------------------------------------------------------------

inline constexpr uint32_t kParticleCapacity = 800;
inline constexpr uint32_t kParticleRecordSize = sizeof(ParticleRecord);
inline constexpr uint32_t kParticlePoolAddress = 0x82C21D80;
inline constexpr vdk::GuestPtr<ParticleRecord> kParticlePool{kParticlePoolAddress};
// Records 0 to count - 1 are in use (live or expired); the rest are free. Walks never go past
// kParticleCapacity whatever the word says.
inline constexpr vdk::GuestPtr<vdk::be_u32> kParticleCount{0x8288B3DC};
// In-use records that carry kCappedFlag (raised by the spawn, lowered by the compaction).
inline constexpr vdk::GuestPtr<vdk::be_u32> kMarkedParticleCount{0x8288B41C};
inline constexpr auto kCappedParticleCount = kMarkedParticleCount;
inline constexpr uint32_t kCappedParticleLimit = 35;

inline constexpr uint32_t ParticleAddress(uint32_t index) {
  return kParticlePoolAddress + index * kParticleRecordSize;
}

// ---- The effect clock -------------------------------------------------------------------------

// 1 while the scene frame driver draws its views (the clock latches then). Also
// SceneDriverActive.
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectsActiveWord{0x82B3CB84};
inline constexpr auto kSceneDriverActive = kEffectsActiveWord;
// The engine's time counter the clock reads.
inline constexpr auto kEffectTimeCounter = engine::objects::kEngineClock;
// The counter as a float, captured while the scene driver draws, and 1 while it waits to be
// replayed once.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectClockLatched{0x8288B3D4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectClockLatchSet{0x8288B428};
// The counter at the last unlatched reading, and its value before that. A change marks a new
// effects frame. Also ParticleGeneration / PreviousGeneration (the spawn copies the first into
// every record).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectsFrameStamp{0x82C1D540};
inline constexpr auto kEffectClockTicks = kEffectsFrameStamp;
inline constexpr auto kParticleGeneration = kEffectsFrameStamp;
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectClockTicksPrevious{0x82C191A8};
inline constexpr auto kPreviousGeneration = kEffectClockTicksPrevious;
// The effects clock of this frame (written by the per-frame pass and by every spawn), the one of
// the frame before, and the frame's step. Also LastEffectsClock / EffectsFrameStep.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectsClock{0x8288B40C};
inline constexpr auto kEffectTime = kEffectsClock;
inline constexpr auto kLastEffectsClock = kEffectsClock;
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectTimePrevious{0x8288B410};
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectFrameDelta{0x8288B414};
inline constexpr auto kEffectsFrameStep = kEffectFrameDelta;

// ---- Spawn parameters and per-pass words -------------------------------------------------------

// Copied into every new record's size scale; set to 1.0 before each effect request. Also
// SpawnSizeScale (and the material animation's rate factor, the same word).
inline constexpr auto kParticleAnimSpeed = render::geometry::kAnimationRateFactor;
inline constexpr auto kSpawnSizeScale = kParticleAnimSpeed;
// Set to 1 by the level reset; cleared by an effect pass that had particles; while non-zero the
// timed and rate-limited emitters restart their schedules. Also EffectsResetFlag.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpawnContextWord{0x82837E4C};
inline constexpr auto kEffectsResetFlag = kSpawnContextWord;
// Alternates 0 and 1 with each effect pass that has particles.
inline constexpr vdk::GuestPtr<vdk::be_u32> kParticlePassParity{0x8288B3E0};
// Bytes of the pass and the shared emitter: the link-spawned latch and the countdown of id 3003.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLinkSpawnedFlag{0x8288B3E5};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectCountdown{0x8288B3E6};
// Set by id 167, read by id 4604. Also EffectStyleFlag.
inline constexpr vdk::GuestPtr<vdk::be_u8> kStreamVariantFlag{0x8288B3E7};
inline constexpr auto kEffectStyleFlag = kStreamVariantFlag;
// The grouped particle draw: the draw key being drawn, 1 while the groups are drawn, a word
// cleared before and after, and the material animation's sequenced byte set for the groups.
inline constexpr vdk::GuestPtr<vdk::be_u32> kCurrentParticleTexture{0x82B13DC8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kParticlePassActive{0x8288B3F8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kParticleDrawAuxWord{0x8288B3FC};
inline constexpr auto kMaterialAnimationModeByte = render::geometry::kSequencedAnimation;
// The engine's distinguished records (their +4 word the focus object); the current view number.
inline constexpr auto kFocusRecords = engine::objects::kDistinguishedRecords;
inline constexpr auto kCurrentViewNumber = engine::game::kCurrentViewSlot;
// The word holding the address of the 512-entry sine table (entry k & 511 is the sine of step k,
// entry (128 - k) & 511 its cosine).
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectSineTablePointer{0x82837E90};
inline constexpr uint32_t kEffectSineSteps = 512;

// ---- The emitter parameter block (the spawn override) -----------------------------------------

// A parameter set armed for the next spawned effect, read only while the flag byte is set: two
// vectors and a value (the effect's parameter word is kSpawnOverrideMaterial beside it). The
// fourth word of the first vector is the strip list's active count, as the image places it.
struct SpawnOverrideParams {
  Vector3 a;            // +0 a triple or a colour
  vdk::be_u32 a_w;      // +12 the strip active count's word (kEffectStripActiveCount)
  Vector3 b;            // +16 a vector whose address is passed on
  vdk::be_f32 scalar;   // +28
};
VDK_RECORD_SIZE(SpawnOverrideParams, 32);
VDK_RECORD_OFFSET(SpawnOverrideParams, a_w, 12);
VDK_RECORD_OFFSET(SpawnOverrideParams, b, 16);
VDK_RECORD_OFFSET(SpawnOverrideParams, scalar, 28);
inline constexpr uint32_t kSpawnOverrideParamsAddress = 0x82C1D550;
inline constexpr vdk::GuestPtr<SpawnOverrideParams> kSpawnOverrideParams{
    kSpawnOverrideParamsAddress};
inline constexpr auto kEmitterParams = kSpawnOverrideParams;
// The same block as eight floats (the script built-in's view).
inline constexpr auto kEffectParameterBlock = kSpawnOverrideParams.As<vdk::be_f32>();
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectParameterActive{0x8288B3E4};
inline constexpr auto kSpawnOverrideFlag = kEffectParameterActive;
inline constexpr auto kEmitterParamsSet = kEffectParameterActive;
// The parameter word armed with the block (a material; EmitterParams' word).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpawnOverrideMaterial{0x8288B3EC};
inline constexpr auto kEmitterParamsWord = kSpawnOverrideMaterial;

// ---- Globals of the shared emitter and the timed emitters --------------------------------------

// Id 3003's direction and position, whose addresses it passes on.
inline constexpr vdk::GuestPtr<Vector3> kAnchorDirection{0x8288B3B4};
inline constexpr vdk::GuestPtr<Vector3> kAnchorPosition{0x8288B3C4};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStoredMaterialA{0x8288B3D8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStoredMaterialB{0x8288B3E8};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStoredMaterialC{0x8288B3F0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kStoredMaterialD{0x8288B448};
// Id 4604: the time before which it spawns nothing (zero: unset).
inline constexpr vdk::GuestPtr<vdk::be_f32> kNextStreamSpawnTime{0x8288B420};
// Id 132's three persistent angles.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSpiralAngles{0x8288B464};
// Id 3000 copies the spawning owner word into it.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSavedRenderWord{0x82C21D60};
// Id 2027 writes its scale into the view glow intensity.
inline constexpr auto kRenderSlotValue0 = render::core::kViewGlowIntensity;
// The rate-limited emitters' next emission times (zero: not set).
inline constexpr vdk::GuestPtr<vdk::be_f32> kEmitterRateNextTime{0x8288B43C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kEmitterRateNextTimeAlt{0x8288B440};

// ---- The screen layer's tables ------------------------------------------------------------------

// A screen sprite (effect slot record): a textured rectangle of one view.
struct EffectSlotRecord {
  vdk::be_f32 x0;          // +0
  vdk::be_f32 y0;          // +4
  vdk::be_f32 x1;          // +8
  vdk::be_f32 y1;          // +12
  vdk::be_f32 depth;       // +16 the first corner's third component (0.0 stored as 1.0)
  vdk::be_u32 material;    // +20
  vdk::be_s32 alpha;       // +24 drawn while above 0; 0: the slot is free
  vdk::be_u8 view;         // +28
  vdk::Pad<3> unused_29;
  vdk::be_f32 tu0;         // +32
  vdk::be_f32 tv0;         // +36
  vdk::be_f32 tu1;         // +40
  vdk::be_f32 tv1;         // +44
};
VDK_RECORD_SIZE(EffectSlotRecord, 48);
VDK_RECORD_OFFSET(EffectSlotRecord, material, 20);
VDK_RECORD_OFFSET(EffectSlotRecord, alpha, 24);
VDK_RECORD_OFFSET(EffectSlotRecord, view, 28);
VDK_RECORD_OFFSET(EffectSlotRecord, tu0, 32);
using ScreenSprite = EffectSlotRecord;
inline constexpr uint32_t kEffectSlotCount = 200;
inline constexpr vdk::GuestPtr<EffectSlotRecord> kEffectSlotRecords{0x82C1AD40};
inline constexpr auto kScreenSpriteTable = kEffectSlotRecords;

// A screen gauge: a bar filled to a fraction (the 36-byte slot table id 120 fills).
struct ScreenGauge {
  vdk::be_f32 x0;                   // +0
  vdk::be_f32 y0;                   // +4
  vdk::be_f32 x1;                   // +8
  vdk::be_f32 y1;                   // +12
  vdk::be_u32 background_material;  // +16
  vdk::be_u32 fill_material;        // +20
  vdk::be_f32 fill;                 // +24
  vdk::be_s32 alpha;                // +28 drawn while above 0
  vdk::be_u8 view;                  // +32
  vdk::Pad<3> unused_33;
};
VDK_RECORD_SIZE(ScreenGauge, 36);
VDK_RECORD_OFFSET(ScreenGauge, background_material, 16);
VDK_RECORD_OFFSET(ScreenGauge, fill, 24);
VDK_RECORD_OFFSET(ScreenGauge, alpha, 28);
VDK_RECORD_OFFSET(ScreenGauge, view, 32);
inline constexpr uint32_t kScreenGaugeCount = 40;
inline constexpr vdk::GuestPtr<ScreenGauge> kScreenGaugeTable{0x82C191C0};

// A screen surface (screen rectangle entry).
struct ScreenRectEntry {
  vdk::be_f32 x0;         // +0
  vdk::be_f32 y0;         // +4
  vdk::be_f32 x1;         // +8
  vdk::be_f32 y1;         // +12
  vdk::be_u32 word_a;     // +16 first word given to the setter
  vdk::be_u32 word_b;     // +20 second word given to the setter
  vdk::be_u32 handle;     // +24 surface handle; 0: not in use
  vdk::be_u8 view;        // +28
  vdk::Pad<3> unused_29;
};
VDK_RECORD_SIZE(ScreenRectEntry, 32);
VDK_RECORD_OFFSET(ScreenRectEntry, word_a, 16);
VDK_RECORD_OFFSET(ScreenRectEntry, handle, 24);
VDK_RECORD_OFFSET(ScreenRectEntry, view, 28);
using ScreenSurface = ScreenRectEntry;
inline constexpr uint32_t kScreenRectCount = 20;
inline constexpr vdk::GuestPtr<ScreenRectEntry> kScreenRectEntries{0x82C1D2C0};
inline constexpr auto kScreenSurfaceTable = kScreenRectEntries;

// ---- The decals (fade effect list) -------------------------------------------------------------

struct FadeEffectEntry {
  vdk::be_f32 centre[4];  // +0 centre, then 1.0
  vdk::be_f32 axis_b[4];  // +16 in-plane direction, then 0.0
  vdk::be_f32 axis_a[4];  // +32 direction x normal; the fourth not written
  vdk::be_u32 material;   // +48
  vdk::be_f32 fade;       // +52 1.0 when added; drawn while above zero
};
VDK_RECORD_SIZE(FadeEffectEntry, 56);
VDK_RECORD_OFFSET(FadeEffectEntry, axis_b, 16);
VDK_RECORD_OFFSET(FadeEffectEntry, axis_a, 32);
VDK_RECORD_OFFSET(FadeEffectEntry, material, 48);
VDK_RECORD_OFFSET(FadeEffectEntry, fade, 52);
using DecalRecord = FadeEffectEntry;
inline constexpr uint32_t kFadeEffectCapacity = 100;
inline constexpr vdk::GuestPtr<FadeEffectEntry> kFadeEffectList{0x82C19760};
inline constexpr auto kDecalPool = kFadeEffectList;
inline constexpr vdk::GuestPtr<vdk::be_u32> kFadeEffectCount{0x8288B478};
inline constexpr auto kDecalCount = kFadeEffectCount;

// ---- Trails and strip points ---------------------------------------------------------------------

// The trail triangles: 200 entries of 80 bytes, their count, and the per-draw frame counter.
inline constexpr uint32_t kEffectTrailCapacity = 200;
inline constexpr uint32_t kEffectTrailEntrySize = 80;
inline constexpr uint32_t kEffectTrailList = 0x82C1D580;
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectTrailCount{0x8288B470};
inline constexpr vdk::GuestPtr<vdk::be_u32> kTrailFrameCounter{0x8288B474};

// The strip points: 150 points of 16 bytes, one active byte each, and the list's words. The
// active count's word is the spawn override block's +12 (SpawnOverrideParams::a_w).
struct EffectStripPoint {
  Vector3 position;
  vdk::be_f32 w;  // 1.0 when added
};
VDK_RECORD_SIZE(EffectStripPoint, 16);
inline constexpr uint32_t kEffectStripCapacity = 150;
inline constexpr vdk::GuestPtr<EffectStripPoint> kEffectStripPoints{0x82C21400};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectStripActive{0x82C3BAA0};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectStripPointCount{0x82C3BB38};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectStripActiveCount{0x82C1D55C};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectStripMaterial{0x82C3BA9C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectStripRadiusSq{0x82C3BB4C};

// ---- Words without a known address (placed) ---------------------------------------------------

// The material of ground splashes (0: no splashes until an effect sets one).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSplashMaterial{placed::kSplashMaterial.first};
// Effect id 7's next schedule time (0.0: not yet scheduled).
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffect7ScheduleTime{placed::kEffect7ScheduleTime.first};
// Added into each new record's stamp; 0.0 at the start of every effect request.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSpawnStampOffset{placed::kSpawnStampOffset.first};
// The running time the stamp is taken from (advanced by the game loop, outside the effects).
inline constexpr vdk::GuestPtr<vdk::be_f32> kRunningTime{placed::kRunningTime.first};
// Words of the shared emitter, the per-frame pass and the reset that the reset clears.
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedEmitterWordA{placed::kSharedEmitterWordA.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedEmitterWordB{placed::kSharedEmitterWordB.first};
inline constexpr vdk::GuestPtr<vdk::be_f32> kEffectsPassTimer{placed::kEffectsPassTimer.first};
inline constexpr vdk::GuestPtr<vdk::be_u32> kEffectsResetWord{placed::kEffectsResetWord.first};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectsPassByteA{placed::kEffectsPassByteA.first};
inline constexpr vdk::GuestPtr<vdk::be_u8> kEffectsPassByteB{placed::kEffectsPassByteB.first};

}  // namespace tavo::effects::particles
