// The words of the material animation: the shared sequence time line the screen passes switch on
// around a sequence of draws, the rate that turns designer time into clock units, the list of
// materials whose time lines restart with the clock, and the constants of the conversions.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::geometry {

// 1 when a sequenced update ran past the last frame while the last frame is held (0 when an
// update starts); non-zero: the frames follow the sequence time line; non-zero: that time line
// stops at the last frame instead of wrapping.
inline constexpr vdk::GuestPtr<vdk::be_u8> kSequenceEnded{0x82AABB14};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSequencedAnimation{0x82AABB15};
inline constexpr vdk::GuestPtr<vdk::be_u8> kSequenceHoldLast{0x82AABB16};
// The start of the current frame on the sequence time line.
inline constexpr vdk::GuestPtr<vdk::be_f32> kSequenceTime{0x82C420D0};
// Clock units per unit of designer time: scales frame durations and converts speeds.
inline constexpr vdk::GuestPtr<vdk::be_f32> kAnimationRateFactor{0x82C21D7C};

// The words without a known image address (placed): the renderer setting that scales frame
// durations on the sequence time line, and the materials whose frame time restarts with the
// clock (an array of material addresses and its count).
struct MaterialAnimationWords {
  vdk::be_f32 sequence_time_scale;
  vdk::be_u32 animated_materials;
  vdk::be_u32 animated_material_count;
};
VDK_RECORD_SIZE(MaterialAnimationWords, 12);
inline constexpr vdk::GuestPtr<MaterialAnimationWords> kMaterialAnimationWords{
    placed::kMaterialAnimationWords.first};
static_assert(sizeof(MaterialAnimationWords) <= placed::kMaterialAnimationWords.size);

// This port's values of the animation constants. The clock counts milliseconds; speeds and
// angles come per designer time unit, angles in degrees.
inline constexpr float kSequenceAdvanceFactor = 1.0f;
// The sequence time scale the renderer's first start sets: frame durations as given.
inline constexpr float kDefaultSequenceTimeScale = 1.0f;
inline constexpr float kMaterialClockLimit = 1.0e6f;  // past it the per-material time lines restart
inline constexpr float kSpeedInputScale = 1.0f;
inline constexpr float kAngleInputScale = 0.017453292f;  // degrees to radians
inline constexpr float kSpeedOutputScale = 1.0f;
inline constexpr float kAnimatedAngleOutputScale = 57.29578f;  // radians to degrees
inline constexpr float kStaticAngleOutputScale = 57.29578f;

// Bounds of the walks over data a level or a script supplies: the frames a frame walk visits, the
// frames one update steps over, the animated materials restarted, and the rotation steps one
// advance applies (a larger count comes from a negative or not-a-number clock step).
inline constexpr uint32_t kMaxMaterialFrames = 4096;
inline constexpr uint32_t kMaxFrameCatchUpSteps = 65536;
inline constexpr uint32_t kMaxAnimatedMaterials = 65536;
inline constexpr uint32_t kMaxRotationSteps = 4096;

}  // namespace tavo::render::geometry
