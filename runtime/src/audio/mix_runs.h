// The inner loops of a source voice's mix: frames of 16-bit big-endian PCM read straight from
// guest memory, linearly interpolated, through a gain matrix and added into the mastering voice's
// interleaved frames. Every output sample is computed as the per-frame formula computes it, in
// the same order of roundings (x = s0 + (s1 - s0) * t; sum = 0 + x0 * g0 + x1 * g1 ...; o += sum),
// whatever the rounding mode, so the vector paths and the scalar one give the same bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "vdkruntime/audio/voice_mixer.h"

namespace vdk::audio::mix {

inline constexpr float kSampleScale = 1.0f / 32768.0f;

inline float BigEndianSample(const uint8_t* p) {
  uint16_t raw;
  std::memcpy(&raw, p, sizeof(raw));
  return static_cast<float>(static_cast<int16_t>(__builtin_bswap16(raw))) * kSampleScale;
}

// The fraction of a 32.32 position as a float in [0, 1).
inline float Fraction(uint64_t pos) {
  return static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
}

// One frame x (ch samples) through gains (oc x ch) added into o.
inline void ApplyFrame(const float* x, uint32_t ch, const float* gains, uint32_t oc, float* o) {
  for (uint32_t d = 0; d < oc; ++d) {
    float sum = 0.0f;
    for (uint32_t s = 0; s < ch; ++s)
      sum += x[s] * gains[d * ch + s];
    o[d] += sum;
  }
}

// n output frames from the frames at p (align bytes apart), from position pos (32.32, relative to
// p) in steps of step, interpolated (at unit step from a whole position: the frames themselves),
// through gains (oc x ch) added into out. The caller guarantees that frame (pos + (n - 1) * step)
// >> 32, and the one after it, lie in the data.
using RunKernel = void (*)(const uint8_t* p, uint32_t align, uint64_t pos, uint64_t step,
                           uint32_t n, const float* gains, uint32_t ch, uint32_t oc, float* out);

// The kernel for ch source channels into oc output channels.
RunKernel KernelFor(uint32_t ch, uint32_t oc);

}  // namespace vdk::audio::mix
