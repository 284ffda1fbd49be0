// One effects frame of a full pool: the particle step of 800 mixed records (falling, linear,
// rising and fixed-step motion; size programs 0, 1, 3 and 7; alpha programs 0, 1 and 12; the
// floors; the draw of each record still live, answered by an empty function) against the same
// steps on native-endian host records with a direct call of an empty draw. Both sides are checked
// to hold the same positions, sizes, alphas and kinds before timing and after it.
// Counters: ns per particle of each side and their ratio (guest / native).
// BM_ParticleFrameGuestVsNative: one frame of a full pool from empty: 800 particles of that mix
// spawned through the pool writer (the clock reading, the slot, the fields it fills, the homing
// start), then all 800 stepped, against the same spawn and step on host records.
#if __has_include("effects/particles/step/step_api.h")
#include <cstdint>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/particles_api.h"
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
// The same bit that marks a record as ended for the pool compaction.
constexpr uint32_t kExpired = 0x01000000;
constexpr float kDt = 1.0f / 4096.0f;
constexpr uint32_t kFrameDeltaAddress = 0x8288B414;
// The three lists have 5, 4 and 3 entries, which share no common factor, so indexing each by i
// modulo its length yields all 60 combinations before the pattern repeats.
constexpr uint32_t kTypes[5] = {1, 3, 9, 18, 0};
constexpr uint32_t kSizePrograms[4] = {0, 1, 3, 7};
constexpr uint32_t kAlphaPrograms[3] = {0, 1, 12};

// Guest records lie 132 bytes apart. The offsets used below are kind 0, aux 12, position 28,
// vector 44, width 80, height 84, the three rates 92 to 100, param 104 and alpha 112.
uint32_t Record(uint32_t i) { return kPool + 132 * i; }

uint32_t g_draws = 0;
void GuestDraw(uint32_t, uint32_t) { ++g_draws; }
// Kept out of line so that the native side pays for a real call per drawn particle. It raises the
// same counter as the guest draw.
[[gnu::noinline]] void NativeDraw(uint32_t, uint32_t) { ++g_draws; }

struct HostParticle {
  uint32_t kind;
  float aux[3];
  float position[3];
  float vector[3];
  float width, height, width_rate, height_rate, alpha_rate, param, alpha;
};

// Runs motion, size, size floors, alpha, alpha floor and draw in that order. Each stage picks its
// program from its own bits of kind, and setting kExpired does not disturb them. An expired record
// is still moved and sized on later steps; only its draw stops.
void HostStep(HostParticle& p, uint32_t index, float dt) {
  switch (p.kind & 0xFF) {
    case 1:
      // Fnmsub(a, b, c) is c - a * b with one rounding. The speed changes first, and the fall into
      // the next case then moves the position with the new speed.
      p.vector[2] = Fnmsub(tuning::kGravityA, dt, p.vector[2]);
      [[fallthrough]];
    case 3:
      for (int k = 0; k < 3; ++k) p.position[k] = Fmadd(p.vector[k], dt, p.position[k]);
      break;
    case 9: {
      // The same amount is added to all three components, as a rounded product followed by a
      // separate add. Fusing the two could change the last bit, which Same would report.
      const float a = tuning::kRiseRate * dt;
      for (int k = 0; k < 3; ++k) p.vector[k] = p.vector[k] + a;
      for (int k = 0; k < 3; ++k) p.position[k] = Fmadd(p.vector[k], dt, p.position[k]);
      break;
    }
    case 18:
      // aux is a step per frame and is not scaled by dt.
      p.position[2] = p.position[2] + p.aux[2];
      p.position[0] = p.position[0] + p.aux[0];
      p.position[1] = p.position[1] + p.aux[1];
      // param counts the steps taken, and the record expires on the step that brings it to kE10.
      // The negated comparison would also expire a NaN.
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
  // Written as a negated test so that zero, negative and NaN widths all land here. The record gets
  // a replacement size as well as the expired bit, so later steps go on from that size.
  if (!(p.width > 0.0f)) {
    p.width = tuning::Value(tuning::kE21);
    p.kind |= kExpired;
  }
  // Size program 7 gets here with the rates set below: the height loses 0.25 / 4096 per step, so
  // from 4.0 it reaches zero on step 65536.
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
  // Unlike the size floors, an alpha of exactly zero does not expire the record. Alpha program 7
  // is exempt from this floor.
  if (p.alpha < 0.0f && ((p.kind >> 12) & 0xF) != 7) {
    p.alpha = 0.0f;
    p.kind |= kExpired;
  }
  // The bit is read after all the floors, so a particle that expires in this step is not drawn in
  // it.
  if ((p.kind & kExpired) == 0) NativeDraw(index, 0);
}

// Compares floats exactly, without a tolerance, so both sides must do the same operations with the
// same roundings. aux and param are left out, though a param that ran out shows up as the expired
// bit in kind.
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
  // Calls to the guest function at this address go to GuestDraw, so the guest step runs its own
  // draw path up to an empty body.
  overrides.Install(0x8218C338, vdk::guest::HostFunction<&GuestDraw>(),
                    vdk::guest::TypedHostFunction<&GuestDraw>());
  PutF(kFrameDeltaAddress, kDt);
  PutF(0x820092EC, 0.75f);  // an image constant the floors read
  PutF(0x8288B40C, 10.0f);
  Put(0x82C191A8, 0);
  Put(particles::kSplashMaterial.address(), 0);
  std::vector<HostParticle> host(kCount);
  for (uint32_t i = 0; i < kCount; ++i) {
    HostParticle& p = host[i];
    // Type in bits 0 to 7, size program in bits 8 to 11, alpha program in bits 12 to 15. Record 7
    // takes type 9, size 7 and alpha 1, which gives 0x1709.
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
    // Clears all 33 words first, so the fields not set below start at zero instead of holding what
    // was in guest memory.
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
  // Nothing resets the records between runs, so every step builds on the last one. The comparison
  // after timing can hold only if both sides have run equally often, and this pair of calls keeps
  // them level.
  native();
  guest();
  if (!Same(host)) state.SkipWithError("the two sides differ before timing");
  TimePair(state, kCount, native, guest, "native_ns", "guest_ns");
  if (!Same(host)) state.SkipWithError("the two sides differ after timing");
  benchmark::DoNotOptimize(g_draws);
}
BENCHMARK(BM_ParticleStepFullPool)->Unit(benchmark::kMicrosecond);

constexpr uint32_t kSpawnPosition = 0x82950000;
constexpr uint32_t kSpawnVector = 0x82950010;
constexpr uint32_t kEngineCounter = 0x82C0628C;
constexpr uint32_t kClockScale = 0x82005DA0;

// The pool writer's work for these kinds on a host record: the clock read (the counter times the
// scale, the tick words moved on), the fields filled, and the homing type's start steps.
struct HostFrame {
  // Birth time, material and stamp have no place in this file's HostParticle, so they sit in
  // parallel arrays under the same slot index.
  std::vector<HostParticle> records = std::vector<HostParticle>(kCount);
  std::vector<float> birth = std::vector<float>(kCount);
  std::vector<uint32_t> material = std::vector<uint32_t>(kCount);
  std::vector<uint32_t> stamp = std::vector<uint32_t>(kCount);
  uint32_t count = 0, ticks = 0, ticks_previous = 0, counter = 0;
  // scale must equal the float planted at kClockScale, or the host clock would differ from the
  // guest's.
  float last_clock = 0.0f, size_scale = 1.0f, running = 0.0f, stamp_offset = 0.0f, scale = 0.5f;

  // Fills the next slot and returns its number plus one, which leaves 0 free to mean a full pool.
  // The three rates are not touched, so a slot keeps the ones it was set up with.
  [[gnu::noinline]] uint32_t Spawn(uint32_t kind, const float* at, const float* vector,
                                   float param, float width, float height, uint32_t mat) {
    if (count >= kCount) return 0;
    const uint32_t slot = count++;
    HostParticle& r = records[slot];
    r.kind = kind;
    for (int k = 0; k < 3; ++k) {
      r.position[k] = at[k];
      r.aux[k] = at[k];
      r.vector[k] = vector[k];
    }
    // The old tick word has to be saved before the counter replaces it. With the counter at 40 and
    // a scale of 0.5 every particle is born at 20.0.
    ticks_previous = ticks;
    ticks = counter;
    const float now = static_cast<float>(ticks) * scale;
    r.width = width;
    r.height = height;
    birth[slot] = now;
    r.param = param;
    r.alpha = tuning::kE11;
    material[slot] = mat;
    last_clock = now;
    // The cast drops the fraction toward zero, so 2.75 becomes 2.0 before the offset is added.
    const float whole = static_cast<float>(static_cast<int32_t>(running));
    // Going through a signed 64-bit integer makes a negative sum wrap in a defined way: -1.0
    // becomes 0xFFFFFFFF, where a direct conversion to an unsigned type would be undefined.
    stamp[slot] = static_cast<uint32_t>(static_cast<int64_t>(whole + stamp_offset));
    if (((kind >> 12) & 0xF) == 7) r.alpha = tuning::kE13;
    // param is forced to zero whatever the caller passed, because HostStep counts this type's
    // steps in it. aux turns from a copy of the position into the step HostStep adds each frame.
    if ((kind & 0xFF) == 18) {
      r.param = 0.0f;
      for (int k = 0; k < 3; ++k) r.aux[k] = tuning::kHomingStep * (r.vector[k] - r.position[k]);
    }
    return slot + 1;
  }
};

// The same cycle of 60 kinds as in BM_ParticleStepFullPool. Index 3 gives type 18, size program 7
// and alpha program 0, which is 0x712.
uint32_t MixedKind(uint32_t i) {
  return kTypes[i % 5] | (kSizePrograms[i % 4] << 8) | (kAlphaPrograms[i % 3] << 12);
}

void BM_ParticleFrameGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  TableOverrides overrides;
  overrides.Install(0x8218C338, vdk::guest::HostFunction<&GuestDraw>(),
                    vdk::guest::TypedHostFunction<&GuestDraw>());
  PutF(kFrameDeltaAddress, kDt);
  PutF(0x820092EC, 0.75f);
  PutF(kClockScale, 0.5f);
  // Must match host.counter below, since both sides derive the birth time from it.
  Put(kEngineCounter, 40);
  Put(0x82C191A8, 0);
  Put(particles::kSplashMaterial.address(), 0);
  PutF(particles::kParticleAnimSpeed.address(), 1.0f);
  const float at[3] = {1.0f, 2.0f, 3.0f};
  const float vector[3] = {0.5f, -0.5f, -1.5f};
  // The guest writer takes addresses, so the host arrays are mirrored into guest memory as floats.
  for (uint32_t k = 0; k < 3; ++k) {
    PutF(kSpawnPosition + 4 * k, at[k]);
    PutF(kSpawnVector + 4 * k, vector[k]);
  }
  HostFrame host;
  host.counter = 40;
  // The rates the writer leaves alone: the same in both pools.
  for (uint32_t i = 0; i < kCount; ++i) {
    const uint32_t r = Record(i);
    for (uint32_t k = 0; k < 132; k += 4) Put(r + k, 0);
    // Planted once, before the first frame. Only size program 7 and alpha program 12 read these
    // rates, and restarting the pool leaves them in place.
    PutF(r + 92, 0.5f);
    PutF(r + 96, -0.25f);
    PutF(r + 100, 0.125f);
    host.records[i] = {};
    host.records[i].width_rate = 0.5f;
    host.records[i].height_rate = -0.25f;
    host.records[i].alpha_rate = 0.125f;
  }
  auto native = [&] {
    // Each frame starts from an empty pool and Spawn rewrites every field that the step changes,
    // including the expired bit. The result is therefore the same after any number of frames,
    // unlike the step benchmark, where changes add up.
    host.count = 0;
    for (uint32_t i = 0; i < kCount; ++i)
      benchmark::DoNotOptimize(host.Spawn(MixedKind(i), at, vector, 0.0f, 4.0f, 4.0f, 0x82510000));
    // Stepping starts only once all 800 slots are filled, so the frame is two full passes over the
    // pool.
    for (uint32_t i = 0; i < kCount; ++i) HostStep(host.records[i], i, kDt);
  };
  auto guest = [&] {
    Put(particles::kParticleCount.address(), 0);
    for (uint32_t i = 0; i < kCount; ++i) {
      benchmark::DoNotOptimize(particles::kWriteParticle(MixedKind(i), kSpawnPosition,
                                                         kSpawnVector, 0.0f, 4.0f, 4.0f,
                                                         0x82510000));
    }
    for (uint32_t i = 0; i < kCount; ++i) particles::kDrawParticleRecord(i, 0);
  };
  native();
  guest();
  if (!Same(host.records)) state.SkipWithError("the two sides differ before timing");
  // The divisor is the particle count, so each figure covers one spawn plus one step.
  TimePair(state, kCount, native, guest, "native_ns", "guest_ns");
  if (!Same(host.records)) state.SkipWithError("the two sides differ after timing");
  benchmark::DoNotOptimize(g_draws);
}
BENCHMARK(BM_ParticleFrameGuestVsNative)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
