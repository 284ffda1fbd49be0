// Half-precision transforms and byte deltas: the compact forms in which an event track stores
// channel transforms and small position changes, and the reader of a compact transform at the
// track's cursor.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "motion/animation/event_track/event_track_records.h"

namespace tavo::engine::transform {
struct Transform;  // transform_records.h
}  // namespace tavo::engine::transform

namespace tavo::motion::animation {

// The half of the value (mantissa truncated, exponent rebiased), sign-extended from 16 bits.
inline constexpr vdk::guest::Entry<0x821145E8, int32_t(float value)> kFloatToHalf;
// The Transform a HalfTransform describes (each half widened by rebiasing its exponent). Also
// HalfTransformToTransform.
inline constexpr vdk::guest::Entry<0x82115168, void(vdk::GuestPtr<engine::transform::Transform> out,
                                                    vdk::GuestPtr<HalfTransform> in)>
    kExpandHalfTransform;
inline constexpr auto& kHalfTransformToTransform = kExpandHalfTransform;
// out = the three signed bytes of (a - b) quantised; and its inverse on a base vector. Also
// DecodePackedPosition (the decoder).
inline constexpr vdk::guest::Entry<0x82114730, void(uint32_t out, uint32_t a, uint32_t b)>
    kEncodeByteDelta;
inline constexpr vdk::guest::Entry<0x82114810, void(uint32_t out, uint32_t bytes, uint32_t base)>
    kDecodeByteDelta;
inline constexpr auto& kDecodePackedPosition = kDecodeByteDelta;

// Reads the compact transform at the event track's cursor into out and moves the cursor past it.
// Compact form: a u16 kind, then by kind 1: nothing; 2: translation (3 halves); 3: translation,
// scale; 4: translation, 3 scales; 5: translation, rotation (halves y, z, w, x); 6: translation,
// scale, rotation; 7 and 8: a whole 42-byte HalfTransform. A compact transform that does not lie
// wholly before the stream's end, or of another kind, is not read: out becomes the identity, the
// guest trap is raised for a bad kind, and the cursor moves to the stream's end (its length is
// unknown, so nothing after it can be read in step). Also DecodeCompactTransform.
inline constexpr vdk::guest::Entry<0x82115660, void(vdk::GuestPtr<HalfTransform> out)>
    kReadCompactHalfTransform;
inline constexpr auto& kDecodeCompactTransform = kReadCompactHalfTransform;
// The same for host callers: true when a compact transform was read.
bool ReadCompactHalfTransformAtCursor(vdk::GuestPtr<HalfTransform> out);
// The bytes of the compact transform at address (its kind included), or 0 when its kind is not
// one of 1 to 8 or it does not lie wholly below end.
uint32_t CompactHalfTransformSize(uint32_t address, uint32_t end);

// A HalfTransform of the transform's kind and its twenty floats narrowed.
void EncodeHalfTransform(vdk::GuestPtr<HalfTransform> out,
                         vdk::GuestPtr<engine::transform::Transform> in);
// 1 when all 42 bytes are equal, else 0.
uint32_t HalfTransformsEqual(vdk::GuestPtr<HalfTransform> a, vdk::GuestPtr<HalfTransform> b);

// The constants of the byte deltas: the double scale and the float step (the double offset is
// image::kImageDouble9278).
inline constexpr vdk::GuestPtr<vdk::be_f64> kByteDeltaScale{0x82009270};
inline constexpr vdk::GuestPtr<vdk::be_f32> kByteDeltaStep{0x82009280};

}  // namespace tavo::motion::animation
