// Distance curves: evaluation through the table of 128 ascending values, the setter, the
// getters, the table's accessors and the float byte swap.
#include <bit>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "image_constants.h"
#include "sound/playback/listeners/distance_curve_api.h"

namespace tavo::sound::playback {

// Turns a distance into a value by stepping through a table of ascending floats. Evaluation first
// finds where the curve's far value sits in that table, then walks from there towards the last
// entry as the distance nears the near end. The setter fills the three floats of the curve record
// that evaluation and the getters read, and the table itself is only read.
float SoundDistanceTableValue(uint32_t index) {
  vdk::guest::Enter(kSoundDistanceTableValue);
  return vdk::guest::At<vdk::be_f32>(kSoundDistanceTable + 4 * index);
}
VDK_GUEST_FUNCTION(kSoundDistanceTableValue, SoundDistanceTableValue);

// Entry 0 is never compared, so a value below the whole table gives 0. A value equal to an entry
// moves past it, and a NaN fails each comparison and gives 127.
uint32_t SoundDistanceTableFind(float value) {
  vdk::guest::Enter(kSoundDistanceTableFind);
  for (uint32_t i = 0; i < kSoundDistanceTableLast; ++i) {
    if (SoundDistanceTableValue(i + 1) > value) return i;
  }
  return kSoundDistanceTableLast;
}
VDK_GUEST_FUNCTION(kSoundDistanceTableFind, SoundDistanceTableFind);

float SoundDistanceCurveEvaluate(CurvePtr curve, float distance) {
  vdk::guest::Enter(kSoundDistanceCurveEvaluate);
  const float near_distance = curve->near_distance;
  // The negated tests send a NaN distance here. A curve whose far distance is not above its near
  // distance never reaches the division, since no distance passes both tests.
  if (!(distance > near_distance)) return *image::kZero;
  const float far_distance = curve->far_distance;
  if (!(distance < far_distance)) return curve->far_value;
  const uint32_t first = SoundDistanceTableFind(curve->far_value);
  const float a = far_distance - distance;
  const float b = far_distance - near_distance;
  const float q = a / b;
  const float p = static_cast<float>(static_cast<int32_t>(kSoundDistanceTableLast - first)) * q;
  // Inside the curve a <= b, so 0 <= p <= 127 - first; an infinite distance makes q a NaN, whose
  // -2^31 wraps to the same entry in the table's address.
  const int32_t steps = vdk::ppc::ConvertToInt32TowardZero(p);
  // With near 10, far 110 and first 27, distance 60 gives q 0.5 and p 50, so entry 77 is read.
  // Truncation keeps the index from passing 127.
  return SoundDistanceTableValue(first + static_cast<uint32_t>(steps));
}
VDK_GUEST_FUNCTION(kSoundDistanceCurveEvaluate, SoundDistanceCurveEvaluate);

void SoundDistanceCurveSet(CurvePtr curve, float near_distance, float far_distance,
                           float far_value) {
  vdk::guest::Enter(kSoundDistanceCurveSet);
  curve->far_distance = far_distance;
  curve->near_distance = near_distance;
  curve->far_value = far_value;
}
VDK_GUEST_FUNCTION(kSoundDistanceCurveSet, SoundDistanceCurveSet);

float SoundDistanceCurveGetFar(CurvePtr curve) {
  vdk::guest::Enter(kSoundDistanceCurveGetFar);
  return curve->far_distance;
}
VDK_GUEST_FUNCTION(kSoundDistanceCurveGetFar, SoundDistanceCurveGetFar);

float SoundDistanceCurveGetNear(CurvePtr curve) {
  vdk::guest::Enter(kSoundDistanceCurveGetNear);
  return curve->near_distance;
}
VDK_GUEST_FUNCTION(kSoundDistanceCurveGetNear, SoundDistanceCurveGetNear);

float SoundDistanceCurveGetFarValue(CurvePtr curve) {
  vdk::guest::Enter(kSoundDistanceCurveGetFarValue);
  return curve->far_value;
}
VDK_GUEST_FUNCTION(kSoundDistanceCurveGetFarValue, SoundDistanceCurveGetFarValue);

// Swapped as an integer: 1.0 is 0x3F800000 and becomes the float with bits 0x0000803F.
float SoundFloatByteSwap(float value) {
  vdk::guest::Enter(kSoundFloatByteSwap);
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(value)));
}
VDK_GUEST_FUNCTION(kSoundFloatByteSwap, SoundFloatByteSwap);

}  // namespace tavo::sound::playback
