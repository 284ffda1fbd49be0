// One effects frame of a full pool: the particle step of 800 mixed records (falling, linear,
// rising and fixed-step motion; size programs 0, 1, 3 and 7; alpha programs 0, 1 and 12; the
// floors; the draw of each record still live, answered by an empty function) against the same
// steps on native-endian host records with a direct call of an empty draw. Both sides are checked
// to hold the same positions, sizes, alphas and kinds before timing and after it.
// Counters: ns per particle of each side and their ratio (guest / native).
#if __has_include("effects/particles/step/step_api.h")
#include <cstdint>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/step/step_api.h"
#include "guest_pair_bench.h"

namespace {

namespace particles = tavo::effects::particles;
namespace tuning = particles::tuning;
using tavo::bench::Get;
using tavo::bench::GetF;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TableOverrides;
using tavo::bench::TimePair;
using vdk::ppc::Fmadd;
using vdk::ppc::Fnmsub;

constexpr uint32_t kCount = 800;
constexpr uint32_t kPool = 0x82C21D80;
constexpr uint32_t kExpired = 0x01000000;
constexpr float kDt = 1.0f / 4096.0f;
constexpr uint32_t kTypes[5] = {1, 3, 9, 18, 0};
constexpr uint32_t kSizePrograms[4] = {0, 1, 3, 7};
constexpr uint32_t kAlphaPrograms[3] = {0, 1, 12};

uint32_t Record(uint32_t i) { return kPool + 132 * i; }

uint32_t g_draws = 0;
void GuestDraw(uint32_t, uint32_t) { ++g_draws; }
[[gnu::noinline]] void NativeDraw(uint32_t, uint32_t) { ++g_draws; }

struct HostParticle {
  uint32_t kind;
  float aux[3];
  float position[3];
  float vector[3];
  float width, height, width_rate, height_rate, alpha_rate, param, alpha;
};

void HostStep(HostParticle& p, uint32_t index, float dt) {
  switch (p.kind & 0xFF) {
    case 1:
      p.vector[2] = Fnmsub(tuning::kGravityA, dt, p.vector[2]);
      [[fallthrough]];
    case 3:
      for (int k = 0; k < 3; ++k) p.position[k] = Fmadd(p.vector[k], dt, p.position[k]);
      break;
    case 9: {
      const float a = tuning::kRiseRate * dt;
      for (int k = 0; k < 3; ++k) p.vector[k] = p.vector[k] + a;
      for (int k = 0; k < 3; ++k) p.position[k] = Fmadd(p.vector[k], dt, p.position[k]);
      break;
    }
    case 18:
      p.position[2] = p.position[2] + p.aux[2];
      p.position[0] = p.position[0] + p.aux[0];
      p.position[1] = p.position[1] + p.aux[1];
      p.param = p.param + 1.0f;
      if (!(p.param < tuning::kE10)) p.kind |= kExpired;
      break;
    default:
      break;
  }
  switch ((p.kind >> 8) & 0xF) {
    case 1:
      p.width = Fmadd(tuning::kS17, dt, p.width);
      p.height = Fmadd(tuning::kS17, dt, p.height);
      break;
    case 3:
      p.width = Fmadd(tuning::kCommonGain, dt, p.width);
      p.height = Fmadd(tuning::kCommonGain, dt, p.height);
      break;
    case 7:
      p.width = Fmadd(p.width_rate, dt, p.width);
      p.height = Fmadd(p.height_rate, dt, p.height);
      break;
    default:
      break;
  }
  if (!(p.width > 0.0f)) {
    p.width = tuning::Value(tuning::kE21);
    p.kind |= kExpired;
  }
  if (!(p.height > 0.0f)) {
    p.height = tuning::Value(tuning::kE21);
    p.kind |= kExpired;
  }
  switch ((p.kind >> 12) & 0xF) {
    case 1:
      p.alpha = Fnmsub(tuning::kE12, dt, p.alpha);
      break;
    case 12:
      p.alpha = Fnmsub(p.alpha_rate, dt, p.alpha);
      break;
    default:
      break;
  }
  if (p.alpha < 0.0f && ((p.kind >> 12) & 0xF) != 7) {
    p.alpha = 0.0f;
    p.kind |= kExpired;
  }
  if ((p.kind & kExpired) == 0) NativeDraw(index, 0);
}

bool Same(const std::vector<HostParticle>& host) {
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t r = Record(i);
    const HostParticle& p = host[i];
    if (Get(r) != p.kind || GetF(r + 80) != p.width || GetF(r + 84) != p.height ||
        GetF(r + 112) != p.alpha) {
      return false;
    }
    for (uint32_t k = 0; k < 3; ++k) {
      if (GetF(r + 28 + 4 * k) != p.position[k] || GetF(r + 44 + 4 * k) != p.vector[k]) return false;
    }
  }
  return true;
}

void BM_ParticleStepFullPool(benchmark::State& state) {
  GuestBenchEnvironment env;
  TableOverrides overrides;
  overrides.Install(0x8218C338, vdk::guest::HostFunction<&GuestDraw>(),
                    vdk::guest::TypedHostFunction<&GuestDraw>());
  PutF(0x8288B414, kDt);
  PutF(0x820092EC, 0.75f);  // an image constant the floors read
  PutF(0x8288B40C, 10.0f);
  Put(0x82C191A8, 0);
  Put(particles::kSplashMaterial.address(), 0);
  std::vector<HostParticle> host(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    HostParticle& p = host[i];
    p.kind = kTypes[i % 5] | (kSizePrograms[i % 4] << 8) | (kAlphaPrograms[i % 3] << 12);
    for (int k = 0; k < 3; ++k) {
      p.aux[k] = 0.25f * static_cast<float>(k + 1);
      p.position[k] = static_cast<float>(i) + static_cast<float>(k);
      p.vector[k] = static_cast<float>(k) - 1.0f;
    }
    p.width = p.height = 4.0f;
    p.width_rate = 0.5f;
    p.height_rate = -0.25f;
    p.alpha_rate = 0.125f;
    p.param = 0.0f;
    p.alpha = 1000.0f;
    const uint32_t r = Record(i);
    for (uint32_t k = 0; k < 132; k += 4) Put(r + k, 0);
    Put(r, p.kind);
    for (uint32_t k = 0; k < 3; ++k) {
      PutF(r + 12 + 4 * k, p.aux[k]);
      PutF(r + 28 + 4 * k, p.position[k]);
      PutF(r + 44 + 4 * k, p.vector[k]);
    }
    PutF(r + 80, p.width);
    PutF(r + 84, p.height);
    PutF(r + 92, p.width_rate);
    PutF(r + 96, p.height_rate);
    PutF(r + 100, p.alpha_rate);
    PutF(r + 104, p.param);
    PutF(r + 112, p.alpha);
  }
  auto native = [&] {
    for (uint32_t i = 0; i < kCount; ++i) HostStep(host[i], i, kDt);
  };
  auto guest = [&] {
    for (uint32_t i = 0; i < kCount; ++i) particles::kDrawParticleRecord(i, 0);
  };
  native();
  guest();
  if (!Same(host)) state.SkipWithError("the two sides differ before timing");
  TimePair(state, kCount, native, guest, "native_ns", "guest_ns");
  if (!Same(host)) state.SkipWithError("the two sides differ after timing");
  benchmark::DoNotOptimize(g_draws);
}
BENCHMARK(BM_ParticleStepFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
