// The behaviour classes' routines that the factory and the teardown call by address: start
// functions, constructors and element routines. The classes are built apart from the factory;
// until a class is registered at its address, a call of its entry fails loudly with the address.
//
// Start functions take r3 = the object and the factory's arguments in one of five register forms:
//   A: r4 position, r5 second vector, r6 material word, f1 value
//   B: r4 position, r5 material word, f1 value
//   C: r4 position, r5 material word, r6 second vector, f1 value
//   D: r4 position, r5 second vector, r6 material word, f1 first float, f2 value
//   E: r4 position
// Constructors take r3 = the object's zero-filled storage and return the object in r3.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours {

// Register forms of the start functions (r3 = the object).
using StartFormA = void(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                        float value);
using StartFormB = void(uint32_t object, uint32_t position, uint32_t material, float value);
using StartFormC = void(uint32_t object, uint32_t position, uint32_t material, uint32_t second,
                        float value);
using StartFormD = void(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                        float first, float value);
using StartFormE = void(uint32_t object, uint32_t position);
// A constructor or element constructor: r3 = the storage; returns the object.
using BehaviourConstructor = uint32_t(uint32_t object);
// An element destructor: r3 = the element.
using ElementDestructor = void(uint32_t element);

// ---- Start functions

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
// RibbonTrailBehaviour (id 12; also AddRibbonTrailPoint): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821985E8, StartFormA> kEmitRibbonTrail;
// The id-13 class, the billboard ring (also InitId13Behaviour): form A.
inline constexpr vdk::guest::Entry<0x821993D0, StartFormA> kInitBillboardRing;
inline constexpr auto kInitId13Behaviour = kInitBillboardRing;
// TintedTrailBehaviour (id 14; also AddSpriteTrailPoint): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x82198D30, StartFormA> kEmitTintedTrail;
// The id-15 puff cluster pool (also InitId15Behaviour): adds a cluster; form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821998B8, StartFormA> kAddPuffCluster;
inline constexpr auto kInitId15Behaviour = kAddPuffCluster;
// PuffTrailBehaviour (id 16; also AddBlendedPuffCluster): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219A408, StartFormA> kEmitPuffTrail;
// FadeInOutSpriteBehaviour (id 17): form A.
inline constexpr vdk::guest::Entry<0x8219AFE0, StartFormA> kInitFadeInOutSprite;
// ScalingSpriteBehaviour (id 18; the size-curve sprite): form A.
inline constexpr vdk::guest::Entry<0x8219B1B0, StartFormA> kInitScalingSprite;
// MaterialScrollBehaviour (id 19; also SetUpMaterialUvAnimation): form A.
inline constexpr vdk::guest::Entry<0x8219B330, StartFormA> kInitMaterialScroll;
// SegmentQuadBehaviour (id 20; the streak, also SetUpStreak): form A.
inline constexpr vdk::guest::Entry<0x8219B678, StartFormA> kInitSegmentQuad;
// ShardClusterBehaviour (id 21; also InitDebrisBurst): form B.
inline constexpr vdk::guest::Entry<0x82197E10, StartFormB> kInitShardCluster;
// RingColumnBehaviour (id 22; also SetUpQuadStack): form A.
inline constexpr vdk::guest::Entry<0x8219BA80, StartFormA> kInitRingColumn;
// RippleRingsBehaviour (id 23; also SetUpAxisRings): form A.
inline constexpr vdk::guest::Entry<0x8219C0E8, StartFormA> kInitRippleRings;
// MotionTrailBehaviour (id 24; also SetUpSpiralTrail): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219C6A8, StartFormA> kStartMotionTrail;
// QuadShellBehaviour (id 25): form A with f1 replaced by 1.0 (new) or 0.0 (existing).
inline constexpr vdk::guest::Entry<0x8219CEC0, StartFormA> kStartQuadShell;
// SpriteBurstBehaviour (id 26): form A.
inline constexpr vdk::guest::Entry<0x8219D658, StartFormA> kStartSpriteBurst;
// DelayedFadeSpriteBehaviour (id 27; also SetUpDelayedFadeSprite): form A.
inline constexpr vdk::guest::Entry<0x8219E1C0, StartFormA> kInitDelayedFadeSprite;
// ComboScoreBehaviour (ids 28 and 29; also SetUpComboWindow): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x8219E8B8, StartFormA> kApplyComboCommand;
// SpriteSwarmBehaviour (id 30; the motion emitter): form A.
inline constexpr vdk::guest::Entry<0x821A0628, StartFormA> kInitSpriteSwarm;
// FadingSpriteBehaviour (id 31): form A.
inline constexpr vdk::guest::Entry<0x821A10C0, StartFormA> kInitFadingSprite;
// SpriteStreamBehaviour (id 32): form A.
inline constexpr vdk::guest::Entry<0x821A1320, StartFormA> kInitSpriteStream;
// FocusQuadBehaviour (id 33; the oriented quad, also SetUpOrientedQuad): form A.
inline constexpr vdk::guest::Entry<0x821A1A08, StartFormA> kInitFocusQuad;
// TypewriterCaptionBehaviour (id 34; the caption text, also SetUpCaptionText): form E.
inline constexpr vdk::guest::Entry<0x821A1E68, StartFormE> kInitTypewriterCaption;
// SegmentChainBehaviour (id 999; also BuildSegmentedArc): form A, on every spawn.
inline constexpr vdk::guest::Entry<0x821A21F0, StartFormA> kInitSegmentChain;

// ---- Constructors

// RibbonTrailBehaviour (id 12).
inline constexpr vdk::guest::Entry<0x82198550, BehaviourConstructor> kConstructRibbonTrail;
// TintedTrailBehaviour (id 14; also ConstructSpriteTrail).
inline constexpr vdk::guest::Entry<0x82198C98, BehaviourConstructor> kConstructTintedTrail;
// RingColumnBehaviour (id 22; also ConstructQuadStack).
inline constexpr vdk::guest::Entry<0x8219B930, BehaviourConstructor> kConstructRingColumn;
// RippleRingsBehaviour (id 23).
inline constexpr vdk::guest::Entry<0x8219C088, BehaviourConstructor> kConstructRippleRings;
// MotionTrailBehaviour (id 24; also ConstructSpiralTrail).
inline constexpr vdk::guest::Entry<0x8219C640, BehaviourConstructor> kConstructMotionTrail;
// QuadShellBehaviour (id 25).
inline constexpr vdk::guest::Entry<0x8219CD58, BehaviourConstructor> kConstructQuadShell;
// SpriteBurstBehaviour (id 26).
inline constexpr vdk::guest::Entry<0x8219D610, BehaviourConstructor> kConstructSpriteBurst;
// ComboScoreBehaviour (ids 28 and 29; also ConstructComboWindow).
inline constexpr vdk::guest::Entry<0x821A36E8, BehaviourConstructor> kConstructComboScore;
// SpriteSwarmBehaviour (id 30; also ConstructMotionEmitter).
inline constexpr vdk::guest::Entry<0x821A0598, BehaviourConstructor> kConstructSpriteSwarm;
// SpriteStreamBehaviour (id 32).
inline constexpr vdk::guest::Entry<0x821A1250, BehaviourConstructor> kConstructSpriteStream;
// FocusQuadBehaviour (id 33; also ConstructOrientedQuad).
inline constexpr vdk::guest::Entry<0x821A19C8, BehaviourConstructor> kConstructFocusQuad;
// TypewriterCaptionBehaviour (id 34; also ConstructCaptionText).
inline constexpr vdk::guest::Entry<0x821A1DD0, BehaviourConstructor> kConstructTypewriterCaption;

// ---- Element routines of the container classes

// The 572-byte puff cluster of the id-15 pool: constructs its two drift vectors (also
// ConstructId15Element).
inline constexpr vdk::guest::Entry<0x82199850, BehaviourConstructor> kConstructPuffCluster;
// The 56-byte shard (debris shard) of the id-21 cluster.
inline constexpr vdk::guest::Entry<0x82197E00, BehaviourConstructor> kConstructDebrisShard;
inline constexpr vdk::guest::Entry<0x82197E08, ElementDestructor> kDestroyDebrisShard;

// ---- The screen text effect and the combo display, which the screen layer draws

// Draws the typewriter caption whose handle kTypewriterCaptionHandle holds on the target (none
// while the word is 0 or the handle does not resolve), then flushes the immediate batch. Also
// DrawActiveCaptionText and DrawTypewriterCaptionOverlay (caption/caption_api.h).
inline constexpr vdk::guest::Entry<0x821A38C8, void(uint32_t metrics)> kDrawScreenTextEffect;
// Draws the combo display on the sprite target when the selector-1 combo handle resolves (the
// screen layer runs it after its sprites). Also DrawActiveComboWindow, ScreenSpritesDoneHook.
inline constexpr vdk::guest::Entry<0x821A36A0, void(uint32_t target)> kDrawComboOverlay;
inline constexpr auto kDrawActiveComboWindow = kDrawComboOverlay;

}  // namespace tavo::effects::behaviours
