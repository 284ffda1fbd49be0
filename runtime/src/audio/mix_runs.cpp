#include "mix_runs.h"

#include <utility>

#if defined(__AVX__)
#include <immintrin.h>
#endif

namespace vdk::audio::mix {
namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;

// The formula frame by frame, from output frame `first` on. Ch and Oc fix the channel counts at
// compile time; 0 takes ch and oc.
template <uint32_t Ch, uint32_t Oc>
void ScalarFrames(const uint8_t* p, uint32_t align, uint64_t pos, uint64_t step, uint32_t first,
                  uint32_t n, const float* gains, uint32_t ch_given, uint32_t oc_given,
                  float* out) {
  const uint32_t ch = Ch != 0 ? Ch : ch_given;
  const uint32_t oc = Oc != 0 ? Oc : oc_given;
  float x[kMaxChannels];
  if (step == kOne && pos == 0) {
    for (uint32_t f = first; f < n; ++f) {
      const uint8_t* a = p + size_t{f} * align;
      for (uint32_t c = 0; c < ch; ++c)
        x[c] = BigEndianSample(a + 2 * c);
      ApplyFrame(x, ch, gains, oc, out + size_t{f} * oc);
    }
    return;
  }
  pos += first * step;
  for (uint32_t f = first; f < n; ++f) {
    const uint8_t* a = p + (pos >> 32) * align;
    const float t = Fraction(pos);
    for (uint32_t c = 0; c < ch; ++c) {
      const float s0 = BigEndianSample(a + 2 * c);
      const float s1 = BigEndianSample(a + align + 2 * c);
      x[c] = s0 + (s1 - s0) * t;
    }
    ApplyFrame(x, ch, gains, oc, out + size_t{f} * oc);
    pos += step;
  }
}

template <uint32_t Ch, uint32_t Oc>
void ScalarRun(const uint8_t* p, uint32_t align, uint64_t pos, uint64_t step, uint32_t n,
               const float* gains, uint32_t ch, uint32_t oc, float* out) {
  ScalarFrames<Ch, Oc>(p, align, pos, step, 0, n, gains, ch, oc, out);
}

#if defined(__AVX__)

// Four frames at a time: per source channel a vector of its four samples (as floats); per group
// of eight output samples (Oc / 2 groups: the four frames' Oc channels, interleaved) each sample
// spread to the lanes of the frames they belong to and multiplied by the lanes' gains. Each lane
// computes what the scalar formula computes for its sample.
//
// Samples of channel c as whole numbers (not yet scaled) from 32-bit lanes that each hold a
// frame's first bytes as they lie in memory (Stride 4), or from frames packed two bytes apart
// (Stride 2, mono data).
template <uint32_t Stride>
inline __m128 Whole(__m128i lanes, uint32_t c) {
  const int8_t b = static_cast<int8_t>(2 * c);
  constexpr int8_t z = -128;  // a zero byte
  const __m128i mask = _mm_setr_epi8(z, z, static_cast<int8_t>(b + 1), b, z, z,
                                     static_cast<int8_t>(Stride + b + 1),
                                     static_cast<int8_t>(Stride + b), z, z,
                                     static_cast<int8_t>(2 * Stride + b + 1),
                                     static_cast<int8_t>(2 * Stride + b), z, z,
                                     static_cast<int8_t>(3 * Stride + b + 1),
                                     static_cast<int8_t>(3 * Stride + b));
  // Each sample into the upper half of its lane, then shifted down with its sign.
  return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_shuffle_epi8(lanes, mask), 16));
}

inline __m128 Scaled(__m128 whole) {
  return _mm_mul_ps(whole, _mm_set1_ps(kSampleScale));
}

// The frame at a and the one after it (the four samples of two mono frames, or the two stereo
// frames as two 32-bit lanes), as they lie in memory.
template <uint32_t Ch>
inline __m128i FramePair(const uint8_t* a) {
  if constexpr (Ch == 1) {
    int32_t w;
    std::memcpy(&w, a, sizeof(w));
    return _mm_cvtsi32_si128(w);
  } else {
    int64_t w;
    std::memcpy(&w, a, sizeof(w));
    return _mm_cvtsi64_si128(w);
  }
}

// The fractions of four positions (their low 32 bits) as floats times 2^-32. The upper and lower
// 16 bits convert exactly and their sum rounds once, as the scalar conversion of the whole word
// rounds, in any rounding mode.
inline __m128 Fractions(__m128i low) {
  const __m128 upper =
      _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(low, 16)), _mm_set1_ps(65536.0f));
  const __m128 lower = _mm_cvtepi32_ps(_mm_and_si128(low, _mm_set1_epi32(0xFFFF)));
  return _mm_mul_ps(_mm_add_ps(upper, lower), _mm_set1_ps(1.0f / 4294967296.0f));
}

// Four frames of Oc output channels are 4 Oc samples, eight a group (Oc is even). Lane j of group
// k holds sample 8 k + j: channel (8 k + j) % Oc of frame (8 k + j) / Oc. A channel's four frame
// samples lie in both halves of a 256-bit register, so that an in-half permute puts any frame's
// sample in any lane.
template <uint32_t Oc>
inline __m256i FrameSelector(uint32_t k) {
  alignas(32) int32_t frame[8];
  for (uint32_t j = 0; j < 8; ++j)
    frame[j] = static_cast<int32_t>((8 * k + j) / Oc);
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(frame));
}

inline __m256 BothHalves(__m128 x) {
  return _mm256_insertf128_ps(_mm256_castps128_ps256(x), x, 1);
}

template <uint32_t Ch, uint32_t Oc>
struct Spread {
  static_assert(Oc % 2 == 0, "four frames fill whole groups of eight samples");
  static constexpr uint32_t kGroups = Oc / 2;  // 4 frames x Oc samples, 8 a group
  __m256 gains[kGroups][Ch];                   // lane j of group k: its channel's gain of s
  __m256i select[kGroups];                     // lane j of group k: its frame

  explicit Spread(const float* g) {
    for (uint32_t k = 0; k < kGroups; ++k) {
      select[k] = FrameSelector<Oc>(k);
      for (uint32_t s = 0; s < Ch; ++s) {
        alignas(32) float level[8];
        for (uint32_t j = 0; j < 8; ++j)
          level[j] = g[((8 * k + j) % Oc) * Ch + s];
        gains[k][s] = _mm256_load_ps(level);
      }
    }
  }

  // Four frames of Ch channels (x[s]: the frames' samples of s) added into o (4 x Oc floats).
  void Add(const __m128 (&x)[Ch], float* o) const {
    __m256 both[Ch];
    for (uint32_t s = 0; s < Ch; ++s)
      both[s] = BothHalves(x[s]);
    AddGroups(both, o, std::make_integer_sequence<uint32_t, kGroups>());
  }

 private:
  // The groups unrolled, so that their selectors and gains stay in registers across blocks.
  template <uint32_t... K>
  void AddGroups(const __m256 (&x)[Ch], float* o, std::integer_sequence<uint32_t, K...>) const {
    (AddGroup<K>(x, o), ...);
  }
  template <uint32_t K>
  void AddGroup(const __m256 (&x)[Ch], float* o) const {
    // The formula's sum starts from 0: 0 + a differs from a only for a = -0 outside rounding
    // downwards, and that -0 then meets only a channel's value or a further product, neither of
    // which it changes where +0 would not (a channel's value is never -0 there). The same bits.
    __m256 sum = _mm256_mul_ps(_mm256_permutevar_ps(x[0], select[K]), gains[K][0]);
    for (uint32_t s = 1; s < Ch; ++s)
      sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permutevar_ps(x[s], select[K]), gains[K][s]));
    _mm256_storeu_ps(o + 8 * K, _mm256_add_ps(_mm256_loadu_ps(o + 8 * K), sum));
  }
};

// The samples of four frames at a time (x[c]: the four frames' samples of channel c), at unit
// step from a whole position: the frames themselves.
template <uint32_t Ch>
class WholeFrames {
 public:
  explicit WholeFrames(const uint8_t* p) : p_(p) {}
  void Next(__m128 (&x)[Ch]) {
    if constexpr (Ch == 1) {
      x[0] = Scaled(Whole<2>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p_)), 0));
    } else {
      const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
      x[0] = Scaled(Whole<4>(lanes, 0));
      x[1] = Scaled(Whole<4>(lanes, 1));
    }
    p_ += 4 * 2 * Ch;
  }

 private:
  const uint8_t* p_;
};

// The same, interpolated between each position's frame and the next.
template <uint32_t Ch>
class InterpolatedFrames {
 public:
  InterpolatedFrames(const uint8_t* p, uint64_t pos, uint64_t step)
      : p_(p),
        at_(pos),
        step_(step),
        low_(_mm_setr_epi32(static_cast<int32_t>(pos), static_cast<int32_t>(pos + step),
                            static_cast<int32_t>(pos + 2 * step),
                            static_cast<int32_t>(pos + 3 * step))),
        advance_(_mm_set1_epi32(static_cast<int32_t>(4 * step))) {}

  void Next(__m128 (&x)[Ch]) {
    constexpr uint32_t kAlign = 2 * Ch;
    const __m128i f0 = FramePair<Ch>(p_ + (at_ >> 32) * kAlign);
    const __m128i f1 = FramePair<Ch>(p_ + ((at_ + step_) >> 32) * kAlign);
    const __m128i f2 = FramePair<Ch>(p_ + ((at_ + 2 * step_) >> 32) * kAlign);
    const __m128i f3 = FramePair<Ch>(p_ + ((at_ + 3 * step_) >> 32) * kAlign);
    at_ += 4 * step_;
    const __m128 t = Fractions(low_);
    low_ = _mm_add_epi32(low_, advance_);
    // 32-bit lanes of each frame's samples (first) and the next frame's (second).
    __m128i first, second;
    if constexpr (Ch == 1) {
      first = _mm_unpacklo_epi64(_mm_unpacklo_epi32(f0, f1), _mm_unpacklo_epi32(f2, f3));
      second = first;
    } else {
      const __m128 lo = _mm_castsi128_ps(_mm_unpacklo_epi64(f0, f1));
      const __m128 hi = _mm_castsi128_ps(_mm_unpacklo_epi64(f2, f3));
      first = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
      second = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    for (uint32_t c = 0; c < Ch; ++c) {
      // Mono: the frame's sample is the lane's first, the next frame's its second.
      const __m128 s0 = Whole<4>(first, Ch == 1 ? 0 : c);
      const __m128 s1 = Whole<4>(second, Ch == 1 ? 1 : c);
      // The scale, a power of two, applied after the interpolation instead of to both samples:
      // the same roundings (every intermediate nonzero value stays above 2^-48).
      x[c] = Scaled(_mm_add_ps(s0, _mm_mul_ps(_mm_sub_ps(s1, s0), t)));
    }
  }

 private:
  const uint8_t* p_;
  uint64_t at_;
  uint64_t step_;
  __m128i low_;
  __m128i advance_;
};

// `blocks` blocks of four frames from source through spread into out. Each block's samples are
// read before the previous block's sums, so that the two chains overlap.
template <uint32_t Ch, uint32_t Oc, typename Source>
void AddBlocks(Source source, uint32_t blocks, const Spread<Ch, Oc>& spread, float* out) {
  if (blocks == 0) return;
  __m128 x[Ch];
  __m128 next[Ch];
  source.Next(x);
  for (uint32_t b = 0; b + 1 < blocks; ++b) {
    source.Next(next);
    spread.Add(x, out + size_t{4 * b} * Oc);
    for (uint32_t c = 0; c < Ch; ++c)
      x[c] = next[c];
  }
  spread.Add(x, out + size_t{4 * (blocks - 1)} * Oc);
}

template <uint32_t Ch, uint32_t Oc>
void VectorRun(const uint8_t* p, uint32_t align, uint64_t pos, uint64_t step, uint32_t n,
               const float* gains, uint32_t ch, uint32_t oc, float* out) {
  static_assert(Ch == 1 || Ch == 2, "a frame pair of one or two channels fills a lane or two");
  if (align != 2 * Ch) return ScalarFrames<Ch, Oc>(p, align, pos, step, 0, n, gains, ch, oc, out);
  const Spread<Ch, Oc> spread(gains);
  const uint32_t blocks = n / 4;
  if (step == kOne && pos == 0) {
    AddBlocks<Ch, Oc>(WholeFrames<Ch>(p), blocks, spread, out);
  } else {
    AddBlocks<Ch, Oc>(InterpolatedFrames<Ch>(p, pos, step), blocks, spread, out);
  }
  ScalarFrames<Ch, Oc>(p, align, pos, step, 4 * blocks, n, gains, ch, oc, out);
}

#else

template <uint32_t Ch, uint32_t Oc>
void VectorRun(const uint8_t* p, uint32_t align, uint64_t pos, uint64_t step, uint32_t n,
               const float* gains, uint32_t ch, uint32_t oc, float* out) {
  ScalarFrames<Ch, Oc>(p, align, pos, step, 0, n, gains, ch, oc, out);
}

#endif

}  // namespace

RunKernel KernelFor(uint32_t ch, uint32_t oc) {
  switch (ch * 8 + oc) {
    case 1 * 8 + 2:
      return &VectorRun<1, 2>;
    case 2 * 8 + 2:
      return &VectorRun<2, 2>;
    case 1 * 8 + 6:
      return &VectorRun<1, 6>;
    case 2 * 8 + 6:
      return &VectorRun<2, 6>;
    case 6 * 8 + 6:
      return &ScalarRun<6, 6>;
    default:
      return &ScalarRun<0, 0>;
  }
}

}  // namespace vdk::audio::mix
