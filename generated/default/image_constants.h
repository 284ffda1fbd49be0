// Constants of the console image that code of several subsystems reads: floats and doubles of
// the image's read-only data, each read from guest memory at its address (the loaded image holds
// the value; nothing is copied into the program): `*image::kOne`. One name per address; no
// subsystem declares its own copy of one of these. Where the value is known the name says it;
// otherwise the name carries the address's low digits, and the comment says what the readers use
// the value for and the other names they give it.
// A macro guard rather than #pragma once: the precompiled header and the game's own headers reach
// this file by different paths, and GCC then takes it for two files.
#ifndef TAVO_IMAGE_CONSTANTS_H
#define TAVO_IMAGE_CONSTANTS_H

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::image {

// ---- Single-precision floats --------------------------------------------------------------------

// 1.0; also called ConstOne, LightUnitW, ToneThreshold.
inline constexpr vdk::GuestPtr<vdk::be_f32> kOne{0x82005388};
// 2.0; also called ImageFloat538C, PulseReflectFactor, SweepRadiusFactor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTwo{0x8200538C};
// 0.0; also called ConstZero, LightAngleZero, ToneFloor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kZero{0x82005390};
// Camera lens value, wait factor, alignment gain.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat539C{0x8200539C};
// Overlay text size, side offset, pivot distance; also called ChainGapLimitInit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat56A0{0x820056A0};
// Least time scale, camera plane value, line length, distance factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat56A4{0x820056A4};
// 0.5; also called ImageFloat56A8, IntensityDefault, SweepCentreFactor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kHalf{0x820056A8};
// Point-mesh size, floor of a derived pitch; also called VolumeProbeOffset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5D9C{0x82005D9C};
// Milliseconds to seconds, near-zero tolerance, screen coordinate factor, the key tolerance of
// duplicate contacts; also called SweepMinLengthSq and PlaneTolerance.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DA0{0x82005DA0};
// Motion and effect parameter; some readers copy its raw word.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DA4{0x82005DA4};
// Seconds to milliseconds, frame-time scale, camera plane value; also called PeriodScale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DA8{0x82005DA8};
// Turns a 0..1 colour or opacity into 0..255; also full alpha, initial opacity, full fade level.
inline constexpr vdk::GuestPtr<vdk::be_f32> kColourByteScale{0x82005DB8};
// -1.0; also called ImageFloat5DBC, LightMarkerLength, RestingContactTime; lower clamp of cosines.
inline constexpr vdk::GuestPtr<vdk::be_f32> kMinusOne{0x82005DBC};
// Colour component scale, full screen size in layouts, button step value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DC0{0x82005DC0};
// Half the angle period; also called ScoreFoldLimit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kHalfAnglePeriod{0x82005DC4};
// An angle: reflection limit, pose angle, band centre, index-to-angle step; also called
// LightOffsetTurnAngle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DC8{0x82005DC8};
// Minimum opacity, camera translation value, default speed, free-aim length.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DCC{0x82005DCC};
// Camera lens value, probe length, sound parameter default.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat5DD0{0x82005DD0};
// Quad alpha, aim ray length, segment length.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat913C{0x8200913C};
// Green of the shared emitter's light 3015.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9194{0x82009194};
// Effect radius and switch value; also called SwitchOnValue.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9198{0x82009198};
// Effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat91A0{0x820091A0};
// Effect colour factor, vertical range.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat91D0{0x820091D0};
// Path slot and effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat91D4{0x820091D4};
// Render alpha, velocity weight.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat92B0{0x820092B0};
// Initial best distance, result for a degenerate segment, an empty section box's minimum corner.
inline constexpr vdk::GuestPtr<vdk::be_f32> kFarDistance{0x820092CC};
// Component limit, tolerance.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat92E8{0x820092E8};
// Blend and layout scale, unit factor; also called LightEffectScale, ScoreHeadingWeight.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat92EC{0x820092EC};
// Multiplies integer queries of emitters and object pairs.
inline constexpr vdk::GuestPtr<vdk::be_f32> kEmitterQueryScale{0x8200933C};
// Flatness limit, colour and particle size term.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9388{0x82009388};
// The full angle period; also called LightSpinWrap.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAnglePeriod{0x8200938C};
// Discriminant factor, squared radius after a reset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9390{0x82009390};
// Record start value, particle parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9394{0x82009394};
// Snap distance, circle centre; also called ModeTwoLiftOther.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9398{0x82009398};
// Record start value, contact position tolerance.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93A0{0x820093A0};
// Record start value, band bound; also called SweepPitchA.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93A8{0x820093A8};
// Record start value, effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93AC{0x820093AC};
// Record start value, shortest probe; also called LineExtension.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93B0{0x820093B0};
// Fade start value, particle alpha.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93B4{0x820093B4};
// Initial largest value, maximum corner start.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93B8{0x820093B8};
// Angle limit, state value; also called SetUpPairOtherA.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93C0{0x820093C0};
// Default weight of an empty history; also called EmptyHistoryWeight.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat93C4{0x820093C4};
// Animation and effect factor; also called ChainProgressInit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat940C{0x8200940C};
// The transform tolerance: values whose difference is below it count as equal (the transform
// library's scale, kind and comparison tests); also the threshold of direction, snapping,
// projection and contact key tests, and a turn-rate scale; also called DirectionEpsilon.
inline constexpr vdk::GuestPtr<vdk::be_f32> kTransformTolerance{0x82009450};
// Handle scale, angle step, effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9990{0x82009990};
// Step weight; also called SweepBackoffMargin.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat99AC{0x820099AC};
// Circle radius, effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat99DC{0x820099DC};
// State value, effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat99EC{0x820099EC};
// Height range of a homing swarm element's heading.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9A20{0x82009A20};
// Sector limit, vertical offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9A2C{0x82009A2C};
// Vertical speed range of a weighted fountain particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9A48{0x82009A48};
// Input dead band, frame count scale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9A80{0x82009A80};
// Life cap of the shared emitter's rate-limited stream.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9A84{0x82009A84};
// Effect parameter set at creation, ring step.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9AA4{0x82009AA4};
// Least size of a shared-emitter burst particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9AA8{0x82009AA8};
// Speed range of a particle placed around a direction.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9AB8{0x82009AB8};
// Focus value, cell offset; also called FocusValueA2.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9B40{0x82009B40};
// Candidate distance; also called ExtraCandidateFar.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9B88{0x82009B88};
// Approach value, range offset; also called ApproachValue.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9BD0{0x82009BD0};
// Upper bound of a published distance, fall factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9BE4{0x82009BE4};
// Reach range of a fountain emitter's spawn offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9C1C{0x82009C1C};
// Upper end of path progress, exponent factor; also called ChainProgressLimit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9C2C{0x82009C2C};
// The render alpha from which an immediate draw is opaque (below it: translucent).
inline constexpr vdk::GuestPtr<vdk::be_f32> kOpaqueRenderAlpha{0x82009C4C};
// Cone limit of the fountains: a particle whose direction from the emitter falls below it is
// thrown again.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9C60{0x82009C60};
// The screen x at which the typewriter caption ends, and its y.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9CBC{0x82009CBC};
// Life a ribbon trail point loses per unit of frame delta.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9CE4{0x82009CE4};
// Ripple ring fade-out start.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9D20{0x82009D20};
// Size factor of the motion emitter's refill.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9D60{0x82009D60};
// Scale of contributions.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9D68{0x82009D68};
// Smoothing factor, probe extension, distance margin.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9D84{0x82009D84};
// Motion record start value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9D88{0x82009D88};
// Starting alpha of a fountain particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9DB8{0x82009DB8};
// Starting alpha of a flutter quad.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9E50{0x82009E50};
// Motion record start value, random-chance constant.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat9E78{0x82009E78};
// Turns a random integer into a fraction.
inline constexpr vdk::GuestPtr<vdk::be_f32> kRandomScale{0x82009F18};
// Button low value, sound gain start; also called ScoreScaleC.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatA43C{0x8200A43C};
// Effect colour and alpha term.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatDD54{0x8200DD54};
// Forward distance of the effects' heading offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF3AC{0x8200F3AC};
// Initial nearest distance of a search.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF3B0{0x8200F3B0};
// Vertical spread factor of a three-particle effect burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF3B4{0x8200F3B4};
// Motion and colour factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF3F4{0x8200F3F4};
// Pitch limit, floor value; also called ModeTwoValue452.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF400{0x8200F400};
// Largest normal agreement, spike length.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF404{0x8200F404};
// Effect parameter; also called ModeTwoLiftTwo.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF408{0x8200F408};
// Parallel limit, random offset factor; also called ParallelLimit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF40C{0x8200F40C};
// Second direction component of the single kind-15 effect instance.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF410{0x8200F410};
// Effect corner factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF414{0x8200F414};
// Tone level scale; also called ToneLevelScale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF41C{0x8200F41C};
// Effect pull.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF424{0x8200F424};
// Base of a homing swarm element's vertical heading.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF42C{0x8200F42C};
// Size range of a shared-emitter burst particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF438{0x8200F438};
// End angle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF454{0x8200F454};
// Angle range of the effects' jittered link particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF458{0x8200F458};
// Animation speed range of the effects' directional spray.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF45C{0x8200F45C};
// Speed range of the effects' directional spray.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF460{0x8200F460};
// Vector component, effect set-up value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF464{0x8200F464};
// Pitch offset, draw width.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF470{0x8200F470};
// Puff vertex jitter range of the puff trail.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF478{0x8200F478};
// Vertical speed range of a ballistic cloud element.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF480{0x8200F480};
// Speed and width range of the effects' default-override particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF490{0x8200F490};
// First value of the shared emitter's second gauge settings (id 5606).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF494{0x8200F494};
// Second value of the shared emitter's second gauge settings (id 5606).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF498{0x8200F498};
// First value of the shared emitter's first gauge settings (id 4606).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF49C{0x8200F49C};
// Second value of the shared emitter's first gauge settings (id 4606).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4A0{0x8200F4A0};
// Effect value stored at an emit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4A4{0x8200F4A4};
// Highest pitch.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4A8{0x8200F4A8};
// First direction component of the single kind-15 effect instance.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4AC{0x8200F4AC};
// Angle step of the effects' ring of twelve directions.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4B0{0x8200F4B0};
// Diagonal-neighbour weight, height offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4B4{0x8200F4B4};
// Height wave factor of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4B8{0x8200F4B8};
// Circle factor of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4BC{0x8200F4BC};
// Height wave factor of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4C0{0x8200F4C0};
// Height offset of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4C4{0x8200F4C4};
// Phase offset of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4C8{0x8200F4C8};
// Phase offset of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4CC{0x8200F4CC};
// Height wave factor of a clock-driven effect puff.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4D0{0x8200F4D0};
// Height an effect's particles are raised by.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4D4{0x8200F4D4};
// Animation speed of a single effect particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4D8{0x8200F4D8};
// Third angle rate of the effects' spiral pair.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4DC{0x8200F4DC};
// Second angle rate of the effects' spiral pair.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4E0{0x8200F4E0};
// Axis threshold.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4E4{0x8200F4E4};
// Upper life limit of a single effect particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4E8{0x8200F4E8};
// Vertical speed range of a shared-emitter burst particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4EC{0x8200F4EC};
// Vertical speed range of a shared-emitter burst particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4F0{0x8200F4F0};
// Size range of a shared-emitter burst particle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4F4{0x8200F4F4};
// Spark drop rate of the sprite burst.
// Centre of the sprite swarm's random seeding offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4F8{0x8200F4F8};
// Probe factor; also called FaceProbeFactor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF4FC{0x8200F4FC};
// Vertical velocity range of a thrown debris shard.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF500{0x8200F500};
// State value, effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF508{0x8200F508};
// Launch lift factor; also called LaunchLiftFactor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF510{0x8200F510};
// Frame delta replacement, frame scale without correction; also called EffectFrameDelta.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF514{0x8200F514};
// Ripple ring fade-out rate per phase.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF69C{0x8200F69C};
// Height of one texture frame of the delayed fade sprite's sheet (the v extent of its rectangle).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatF85C{0x8200F85C};
// Colour weight of a trail group (red channel, against the strength).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA44{0x8200FA44};
// Colour weight of a trail group (blue channel, by the strength).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA48{0x8200FA48};
// Colour weight of a trail group (green channel, by the strength).
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA4C{0x8200FA4C};
// Size-table steps per unit of strength of a ribbon trail point.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA50{0x8200FA50};
// Full-strength size of a tinted trail point.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA68{0x8200FA68};
// Life of a tinted trail point at its first update; also its in-between stand-in.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA6C{0x8200FA6C};
// Size-table steps per unit of alpha of a tinted trail in-between point.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA70{0x8200FA70};
// Billboard ring sprite size range.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA88{0x8200FA88};
// Billboard ring angle step per sprite.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA8C{0x8200FA8C};
// Effect loop factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA90{0x8200FA90};
// Billboard ring widening rate past the age limit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA94{0x8200FA94};
// Effect loop factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA98{0x8200FA98};
// Billboard ring radius rate.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFA9C{0x8200FA9C};
// Puff drift lift range of the puff pools.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFAA0{0x8200FAA0};
// Puff growth range of the puff pools.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFAA4{0x8200FAA4};
// Puff drift phase scale of the puff cluster pool.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFAA8{0x8200FAA8};
// Ring column radius scale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB10{0x8200FB10};
// Ring column rotation rate.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB14{0x8200FB14};
// Ring column radius step per ring.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB18{0x8200FB18};
// Ring column first tilt radius.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB1C{0x8200FB1C};
// Diagonal factor, cosine and sine of a vertical direction.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB20{0x8200FB20};
// Slope band bound, angle offset.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB24{0x8200FB24};
// Ring column phase length.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB28{0x8200FB28};
// Ring column fade threshold step per ring.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB2C{0x8200FB2C};
// Ring column fade-out rate.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB30{0x8200FB30};
// Ring column angle step per ring.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB34{0x8200FB34};
// Phase advance per unit of frame delta of a motion trail.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB60{0x8200FB60};
// Effect loop factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB78{0x8200FB78};
// Effect loop factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB7C{0x8200FB7C};
// Quad shell angle perturbation.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB80{0x8200FB80};
// Effect parameter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB84{0x8200FB84};
// Effect loop factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFB88{0x8200FB88};
// Puff angle step of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBA0{0x8200FBA0};
// Puff seed offset of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBA4{0x8200FBA4};
// Spark fade rate of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBA8{0x8200FBA8};
// Spark fade start of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBAC{0x8200FBAC};
// Puff fade rate of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBB0{0x8200FBB0};
// Puff fade start of the sprite burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBB4{0x8200FBB4};
// Effect age scale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBB8{0x8200FBB8};
// Lift value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBD0{0x8200FBD0};
// Third word of the sprite swarm's anchor as constructed.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFBFC{0x8200FBFC};
// The factor applied to script angles.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAngleArgumentScale{0x8200FC00};
// Rate of the motion emitter's second distance accumulator.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC04{0x8200FC04};
// Rate of the motion emitter's first distance accumulator.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC08{0x8200FC08};
// Set-up value; also called SetUpValue180.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC0C{0x8200FC0C};
// Size spread of the sprites the sprite swarm's spray mode seeds.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC10{0x8200FC10};
// Smoothing factor with modifier, damping factor.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC14{0x8200FC14};
// Initial roll angle or size of an effect.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC54{0x8200FC54};
// The focus quad's turn bounds: a cosine at or below this gives the fixed turn angle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC58{0x8200FC58};
// The focus quad's turn bounds: a cosine at or above this gives no turn.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFC5C{0x8200FC5C};
// Initial puff size of the behaviours' puff cluster pools.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFD18{0x8200FD18};
// Angle step of the effect cosine table.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE84{0x8200FE84};
// Step factor of the steady sprite line; the time-step cap of the particle kinds.
// Fall factor of a spark burst.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE88{0x8200FE88};
// Horizontal speed base of a fountain particle at set-up.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE8C{0x8200FE8C};
// Largest time step an effect kind moves its elements by.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE90{0x8200FE90};
// Reach range of the kind-19 fountain's throw.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE94{0x8200FE94};
// Distance factor of a homing swarm's steering jitter.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE98{0x8200FE98};
// Offset range of a ballistic cloud element.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFE9C{0x8200FE9C};
// Atlas time scale of the flickering sprite line.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEA0{0x8200FEA0};
// Band height of the ring burst's rising band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEA4{0x8200FEA4};
// Clock rate of the ring bursts' rising band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEA8{0x8200FEA8};
// Clock rate of the ring burst's second ring.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEAC{0x8200FEAC};
// Rise per quad of the spiral ring burst's third band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEB8{0x8200FEB8};
// Clock rate of the spiral ring burst's third band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEBC{0x8200FEBC};
// Width step of the spiral ring burst's second band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEC0{0x8200FEC0};
// Clock rate of the spiral ring burst's second band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEC4{0x8200FEC4};
// Quad height of the spiral ring burst's first band.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEC8{0x8200FEC8};
// Starting alpha of a shell burst quad.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFECC{0x8200FECC};
// Fade range of a shell burst quad.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFED0{0x8200FED0};
// Approach threshold; also called ApproachThreshold.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFED4{0x8200FED4};
// Spike tilt: the z factor of x.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFED8{0x8200FED8};
// Spike tilt: the x factor of the first turn.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEDC{0x8200FEDC};
// Spike tilt: the z factor of the first turn.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEE0{0x8200FEE0};
// Spike tilt: the x factor of x.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEE4{0x8200FEE4};
// Spike tilt: the cosine of the first turn.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEE8{0x8200FEE8};
// Spike tilt: the sine of the first turn.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEEC{0x8200FEEC};
// Least normal agreement, spike length.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEF0{0x8200FEF0};
// Angle between two corner lines of the effects' tube.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEF4{0x8200FEF4};
// Factor of the effect clock in the swirl's alpha phase.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFEF8{0x8200FEF8};
// Approach limit.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFFB0{0x8200FFB0};
// Least obstacle height, snap band bound.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloatFFC0{0x8200FFC0};
// View size scale.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat10294{0x82010294};
// Factor from the callers' scale to a stored colour value.
inline constexpr vdk::GuestPtr<vdk::be_f32> kColourUnpackScale{0x820104D4};
// Circle centre; also called ModeTwoValueC.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat10AA0{0x82010AA0};
// The factor applied to angle results.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAngleResultScale{0x82012B4C};
// Lowest pitch; also called ModeTwoValue448.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat12D04{0x82012D04};
// Rate used when the computed rate is zero; also called NormaliseEpsilon.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat14A94{0x82014A94};
// Also called AxisAlignEpsilon, EdgeParamMin.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat1502C{0x8201502C};
// Lower bound of float-to-integer truncation.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat15158{0x82015158};
// Upper bound of float-to-integer truncation.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat1515C{0x8201515C};
// Lowest pitch; also called FollowPresetAExtra1.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat151EC{0x820151EC};
// Also called SetUpPairOneB.
inline constexpr vdk::GuestPtr<vdk::be_f32> kImageFloat15210{0x82015210};

// ---- Double-precision floats --------------------------------------------------------------------

// A weight scale and a time numerator.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble36A8{0x820036A8};
// Recentre end angle, stop threshold, shortest segment; also called ChainSegmentBase.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble5DB0{0x82005DB0};
// Start angle of circles and corner lines, lower colour clamp.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble91B8{0x820091B8};
// Follow factor, offset of a double-precision step.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble9278{0x82009278};
// Radius factor of the ring bursts' rings and bands.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDoubleFEB0{0x8200FEB0};
// Default smoothing rate, least point distance.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble151B0{0x820151B0};
// Step cap, style value.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble151C0{0x820151C0};
// Distance scale, height offset; also called ChainShortSpanBase.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble151D0{0x820151D0};
// Pitch rate; also called EasedSteerScale.
inline constexpr vdk::GuestPtr<vdk::be_f64> kImageDouble151F8{0x820151F8};

// ---- Texts ------------------------------------------------------------------------------------
// Zero-terminated texts of the image's read-only data, by address (guest string reads take them).

// The special level's name.
inline constexpr uint32_t kSpecialLevelNameText = 0x82005514;
// The 8 bytes written over the start of an exit's name from the special level.
inline constexpr uint32_t kReturnLevelNameText = 0x82005418;
// The 8 bytes written over the start of a world-end exit's name during a revisit.
inline constexpr uint32_t kRevisitReturnText = 0x820054BC;
// The C runtime's open mode for reading a file as raw bytes; the image readers, the engine's
// named values, the index buffer pools, the DDS reader and the sound file stream open with it.
inline constexpr uint32_t kReadModeText = 0x82005D78;

}  // namespace tavo::image

#endif  // TAVO_IMAGE_CONSTANTS_H
