// The C runtime's rand() stepped on the test's side from the tests' seed, with the random draw
// forms the emitters use (each result as a float; the product with a range rounded to single,
// then one fused multiply-add with the random scale 2^-15 the tests plant), and the count of
// rand() calls between two seeds.
#pragma once

#include <cstdint>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

namespace tavo::test {

class RandModel {
 public:
  // The random scale the tests plant at 0x82009F18: u x scale is exact for every result.
  static constexpr float kScale = 1.0f / 32768.0f;

  explicit RandModel(uint32_t seed) : seed_(seed) {}

  // The next result (0 to 32767), stepping the model's seed; as an integer and as the float the
  // draws take.
  uint32_t NextInt() {
    seed_ = seed_ * vdk::crt::kRandMultiplier + vdk::crt::kRandIncrement;
    return (seed_ >> 16) & 0x7FFF;
  }
  float Next() { return static_cast<float>(NextInt()); }
  // draw(range, base), draw(base), span(range) and spread(h).
  float Draw(float range, float base) { return vdk::ppc::Fmadd(Next() * range, kScale, base); }
  float Draw(float base) { return vdk::ppc::Fmadd(Next(), kScale, base); }
  float Span(float range) { return (Next() * range) * kScale; }
  float Spread(float h) { return vdk::ppc::Fmadd(Next() * (h - (-h)), kScale, -h); }
  void Skip(int n) {
    for (int k = 0; k < n; ++k)
      Next();
  }
  uint32_t seed() const { return seed_; }

 private:
  uint32_t seed_;
};

// The number of rand() calls that took the seed from `from` to `to` (at most `limit`; -1 when
// more).
inline int RandCallsBetween(uint32_t from, uint32_t to, int limit = 100000) {
  for (int n = 0; n <= limit; ++n) {
    if (from == to) return n;
    from = from * vdk::crt::kRandMultiplier + vdk::crt::kRandIncrement;
  }
  return -1;
}

}  // namespace tavo::test
