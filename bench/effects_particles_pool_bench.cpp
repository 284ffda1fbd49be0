// The particle pool: 800 mixed particles spawned into an empty pool (the pool writer with its
// draws and start values), on guest records against the same algorithm on native-endian host
// records.
// BM_CompactParticlePoolGuestVsNative: the compaction of a full pool with half its records ended
// (every other one, some of them capped), the pool refilled before each iteration outside the
// timing; counters ns per record of each side and their ratio (guest / native).
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "effects/particles/particles_api.h"
#include "effects/particles/particles_tuning.h"
#include "guest_pair_bench.h"

namespace tavo::bench {
namespace {

namespace fx = effects::particles;
namespace tuning = effects::particles::tuning;

constexpr uint32_t kPosition = 0x82950000;
constexpr uint32_t kVector = 0x82950010;
constexpr uint32_t kCapacity = 800;
// A power of two (2^-15), so scaling by it shifts only the exponent and adds no rounding of its
// own. A raw value of 16384 becomes 0.5.
constexpr float kRandomScale = 1.0f / 32768.0f;
// The mix: plain, spinning, drifting, swaying, homing and axis particles.
constexpr uint32_t kKinds[] = {0x3, 0x6, 0x7, 0x8, 0x12, 0x20000003, 0x1003, 0x4010000};

// The host side: the same record with native fields, and the same rules.
struct HostParticle {
  uint32_t kind, stamp;
  float birth, aux[3], aux_w, position[3], position_w, vector[3], vector_w, axis2[3], axis2_w;
  uint32_t user_word;
  float width, height, size_scale, width_rate, height_rate, alpha_rate, param;
  uint32_t material;
  float alpha;
  uint32_t generation, draw_key, drawn_flag, spare;
};
// 33 words of four bytes with no padding between them. That puts spare at offset 128, the word the
// compaction benchmark reads and writes on the guest side as ParticleAddress(i) + 128.
static_assert(sizeof(HostParticle) == 132);

struct HostPool {
  std::vector<HostParticle> records = std::vector<HostParticle>(kCapacity);
  uint32_t count = 0, capped = 0, ticks = 0;
  float clock = 0.0f;

  // The same C runtime generator as the guest side.
  float Unit() { return static_cast<float>(vdk::crt::Rand()); }
  // The raw value times range is rounded first, then the scaling and the add share one fused
  // rounding. With range 1.5, a raw value of 16384 gives base + 0.75.
  float Draw(float range, float base) { return vdk::ppc::Fmadd(Unit() * range, kRandomScale, base); }
  // The single argument is the base, not the range: the range here is 1, so Draw(1.0f) starts at
  // 1.0.
  float Draw(float base) { return vdk::ppc::Fmadd(Unit(), kRandomScale, base); }
  float Span(float range) { return (Unit() * range) * kRandomScale; }

  // Takes the next slot at the end of the pool and returns its record, or null when the pool or
  // the capped quota is full. Slots are reused without being cleared, so a field not written here
  // keeps the value of the slot's previous particle.
  HostParticle* Spawn(uint32_t kind, const float* at, const float* vector, float param) {
    if (count >= kCapacity) return nullptr;
    // Both refusals come before count moves, so a refused particle takes no slot. At 35 live
    // capped particles the next one is turned down even if the pool has room.
    if ((kind & 0x80000) != 0) {
      if (capped >= 35) return nullptr;
      ++capped;
    }
    HostParticle& r = records[count++];
    r.kind = kind;
    std::memcpy(r.position, at, 12);
    // aux starts as a copy of the position. The types below that need something else there
    // overwrite it, in part or whole.
    std::memcpy(r.aux, at, 12);
    // Without a vector the slot keeps the one it held before.
    if (vector != nullptr) std::memcpy(r.vector, vector, 12);
    // The clock advances by one tick for each accepted particle, so the third spawn on a fresh
    // pool has birth 1.5 and generation 3.
    ++ticks;
    const float now = static_cast<float>(ticks) * 0.5f;
    r.width = 1.0f;
    r.height = 2.0f;
    r.birth = now;
    r.param = param;
    r.alpha = tuning::kE11;
    r.material = 0x82500000;
    r.generation = ticks;
    clock = now;
    r.size_scale = 1.0f;
    r.spare = 0;
    r.stamp = 0;
    if (((kind >> 12) & 0xF) == 7) r.alpha = tuning::kE13;
    switch (kind & 0xFF) {
      case 6:
        for (float& a : r.aux) a = Draw(tuning::kS14, -tuning::kSpinOffset);
        break;
      case 7:
        r.aux[0] = Draw(-tuning::kE7);
        r.aux[2] = Draw(1.0f);
        break;
      case 8:
        r.aux[0] = Span(tuning::kSwayRange);
        r.aux[1] = Draw(1.5f, -tuning::kE23);
        r.alpha = tuning::kE15;
        r.aux[2] = Draw(tuning::kE13);
        break;
      // 0x12 in the mix. The vector serves as a target point: for position 1, 2, 3 and vector 0.5,
      // -0.5, -1.5 the start steps are kHomingStep times -0.5, -2.5 and -4.5. The param passed in
      // is dropped for zero.
      case 18:
        r.param = 0.0f;
        for (int k = 0; k < 3; ++k) r.aux[k] = tuning::kHomingStep * (r.vector[k] - r.position[k]);
        break;
      default:
        break;
    }
    // Tests the top four bits, apart from the type in the low byte, and runs after the switch so
    // that the axes replace whatever aux held. Of the mix only 0x20000003 gets here.
    if ((kind >> 28) == 2) {
      const fx::PerpendicularAxes axes = fx::ComputePerpendicularAxes(r.vector[0], r.vector[1], r.vector[2]);
      std::memcpy(r.aux, axes.a, 12);
      std::memcpy(r.axis2, axes.b, 12);
    }
    return &r;
  }

  // Closes the gaps in one pass and keeps the order of the survivors. With ended, live, ended,
  // live, record 1 moves to slot 0, record 3 to slot 1, and count drops from 4 to 2.
  void Compact() {
    uint32_t write = 0, removed = 0;
    for (uint32_t read = 0; read < count; ++read) {
      const uint32_t kind = records[read].kind;
      if ((kind & 0x01000000) != 0) {
        // An ended capped particle gives its place back to the quota that Spawn checks. The zero
        // test keeps the unsigned counter from wrapping.
        if ((kind & 0x80000) != 0 && capped != 0) --capped;
        ++removed;
      } else {
        // write never passes read, so the target slot has already been examined and the two
        // records cannot overlap. Until the first ended record the indices are equal and nothing
        // is copied.
        if (read != write) std::memcpy(&records[write], &records[read], sizeof(HostParticle));
        ++write;
      }
    }
    count -= removed;
  }
};

// These values must agree with what the host side uses: 1/32768 is kRandomScale, the 0.5 at
// 0x82005DA0 is the scale Spawn applies to its ticks, and the loop plants 1, 2, 3 and 0.5, -0.5,
// -1.5, the same vectors BM_SpawnFullPool passes to the host.
void PlantConstants() {
  PutF(0x82009F18, kRandomScale);
  PutF(0x82005388, 1.0f);
  PutF(0x82005390, 0.0f);
  PutF(0x82005DA0, 0.5f);
  PutF(0x820056A4, 1.5f);
  PutF(fx::kParticleAnimSpeed.address(), 1.0f);
  for (uint32_t k = 0; k < 3; ++k) {
    PutF(kPosition + 4 * k, 1.0f + k);
    PutF(kVector + 4 * k, 0.5f - k);
  }
}

void BM_SpawnFullPool(benchmark::State& state) {
  GuestBenchEnvironment env;
  PlantConstants();
  HostPool host;
  const float at[3] = {1.0f, 2.0f, 3.0f};
  const float vector[3] = {0.5f, -0.5f, -1.5f};
  auto native = [&] {
    // Resetting the count is enough to start over, as the next run overwrites the slots from 0 on.
    // The eight kinds repeat 100 times in 800 spawns, and none has the 0x80000 bit, so capped
    // stays 0.
    host.count = 0;
    for (uint32_t i = 0; i < kCapacity; ++i)
      benchmark::DoNotOptimize(host.Spawn(kKinds[i % std::size(kKinds)], at, vector, 2.0f));
  };
  auto guest = [&] {
    Put(fx::kParticleCount.address(), 0);
    for (uint32_t i = 0; i < kCapacity; ++i) {
      benchmark::DoNotOptimize(
          fx::kWriteParticle(kKinds[i % std::size(kKinds)], kPosition, kVector, 2.0f, 1.0f, 2.0f,
                             0x82500000));
    }
  };
  // Each side's last run: the particles it spawned, the capped ones among them and their kinds.
  auto same = [&] {
    // An empty host pool counts as a mismatch, so two sides that spawned nothing do not pass.
    // Drawn values, positions and sizes are not compared.
    if (host.count == 0 || Get(fx::kParticleCount.address()) != host.count) return false;
    if (Get(fx::kMarkedParticleCount.address()) != host.capped) return false;
    for (uint32_t i = 0; i < host.count; ++i) {
      if (Get(fx::ParticleAddress(i)) != host.records[i].kind) return false;
    }
    return true;
  };
  vdk::crt::Srand(1);
  TimeComparedPair(state, kCapacity, native, guest, same, "native_ns", "guest_ns");
}
BENCHMARK(BM_SpawnFullPool)->Unit(benchmark::kMicrosecond);

// Even records are ended and odd ones live. Two in every 40 are capped, one of each sort: record 0
// is 0x01080003 and record 1 is 0x80003. Over 800 records that makes 40 capped, the number refill
// stores, of which 20 remain after compaction beside a count of 400.
uint32_t HalfEndedKind(uint32_t i) {
  const uint32_t capped = (i % 40 == 0 || i % 40 == 1) ? 0x80000 : 0;
  return ((i & 1) ? 0x3 : 0x01000003) | capped;
}

void BM_CompactParticlePoolGuestVsNative(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  GuestBenchEnvironment env;
  PlantConstants();
  HostPool host;
  for (uint32_t i = 0; i < kCapacity; ++i) {
    Put(fx::ParticleAddress(i) + 128, i);
    host.records[i].spare = i;
  }
  // Compaction overwrites the front of the pool, so the kinds and both counters have to be
  // restored on each side before another run. The index in the last word tags each record with its
  // original slot.
  auto refill = [&] {
    host.count = kCapacity;
    host.capped = 40;
    Put(fx::kParticleCount.address(), kCapacity);
    Put(fx::kMarkedParticleCount.address(), 40);
    for (uint32_t i = 0; i < kCapacity; ++i) {
      host.records[i].kind = HalfEndedKind(i);
      host.records[i].spare = i;
      Put(fx::ParticleAddress(i), HalfEndedKind(i));
      Put(fx::ParticleAddress(i) + 128, i);
    }
  };
  auto same = [&] {
    if (Get(fx::kParticleCount.address()) != host.count) return false;
    if (Get(fx::kMarkedParticleCount.address()) != host.capped) return false;
    for (uint32_t i = 0; i < host.count; ++i) {
      if (Get(fx::ParticleAddress(i)) != host.records[i].kind) return false;
      // The tag shows which record landed here: slot i should hold the one from 2i + 1. As the
      // last word of the record, it also shows that the copy reached the end.
      if (Get(fx::ParticleAddress(i) + 128) != host.records[i].spare) return false;
    }
    return true;
  };
  refill();
  host.Compact();
  fx::kCompactParticlePool();
  if (!same()) state.SkipWithError("the two sides differ");
  Clock::duration native{}, guest{};
  for (auto _ : state) {
    state.PauseTiming();
    refill();
    state.ResumeTiming();
    const auto t0 = Clock::now();
    host.Compact();
    benchmark::DoNotOptimize(host.records.data());
    // One reading ends the native span and starts the guest one, so the two spans of an iteration
    // lie back to back.
    const auto t1 = Clock::now();
    fx::kCompactParticlePool();
    const auto t2 = Clock::now();
    native += t1 - t0;
    guest += t2 - t1;
  }
  if (!same()) state.SkipWithError("the two sides differ after timing");
  // The divisor is the 800 records scanned, not the 400 that survive.
  const double total = static_cast<double>(state.iterations()) * kCapacity;
  const double native_ns = std::chrono::duration<double, std::nano>(native).count() / total;
  const double guest_ns = std::chrono::duration<double, std::nano>(guest).count() / total;
  state.counters["native_ns"] = native_ns;
  state.counters["guest_ns"] = guest_ns;
  state.counters["ratio"] = guest_ns / native_ns;
}
BENCHMARK(BM_CompactParticlePoolGuestVsNative)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo::bench
