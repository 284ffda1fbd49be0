// What the number and vector functions share.
#pragma once

#include <bit>
#include <cstdint>

#include <vdk/ppc/fpu.h>

#include "script/interpreter/interpreter_records.h"
#include "script/queries/result_values.h"

namespace tavo::script::queries {

// a * b + c fused, rounded once to single.
inline float Fma(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplyAddSingle(a, b, c));
}
// a * b - c fused, rounded once to single.
inline float Fms(float a, float b, float c) {
  return static_cast<float>(vdk::ppc::MultiplySubtractSingle(a, b, c));
}


// The whole frames the last frame time holds: the frame-time count over (tick length x the
// frame-time scale), plus one half, truncated with saturation (a NaN gives INT32_MIN).
int32_t FramesInFrameTime();
// t raised to the frame count: t for 1 ... t^5 for 5, t^6 for any other count (0, negative, 6
// and more), every product rounded to single.
float PowerOfFrames(float t, int32_t frames);

}  // namespace tavo::script::queries
