// BlendSlotMeshes against a native baseline in the same run: one slot blending a 5,000-vertex
// level mesh from its base toward ten targets (every weight non-zero), and the same algorithm on
// native-endian host floats with the same rounding (each coordinate from the base, each target's
// term one multiply-add fused in double and rounded to single), checked to give the same
// positions bit for bit before timing.
// Counters: ns per vertex of each side and their ratio (guest / native).
#if __has_include("engine/scene/scene_blend_api.h")
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/function_table.h>

#include "engine/scene/scene_blend_api.h"
#include "guest_pair_bench.h"

namespace {

namespace sc = tavo::engine::scene;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::TimePair;

constexpr uint32_t kVertices = 5000;
constexpr uint32_t kTargets = 10;
constexpr uint32_t kArena = 0x82400000;
constexpr uint32_t kKeyedTableCountAt = 0x821D92F0;

uint32_t g_next = kArena;
uint32_t Take(uint32_t bytes) {
  const uint32_t block = g_next;
  g_next = (g_next + bytes + 15u) & ~15u;
  std::memset(vdk::guest::Base() + block, 0, bytes);
  return block;
}
void Word(uint32_t address, uint32_t v) {
  vdk::guest::At<vdk::be_u32>(address) = v;
}
void Half(uint32_t address, uint16_t v) {
  vdk::guest::At<vdk::be_u16>(address) = v;
}
void Float(uint32_t address, float v) {
  vdk::guest::At<vdk::be_f32>(address) = v;
}
float GetFloat(uint32_t address) {
  return vdk::guest::At<vdk::be_f32>(address);
}
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// The level count of a keyed table (its u16 +4), standing in for the renderer's routine.
uint32_t BenchTableCount(uint32_t table) {
  return vdk::guest::At<vdk::be_u16>(table + 4);
}

// A one-level model whose mesh has the given positions; returns the model.
uint32_t PlantModel(const std::vector<float>& positions, uint32_t* mesh_out) {
  const uint32_t mesh = Take(92);
  const uint32_t p = Take(12 * kVertices);
  for (uint32_t i = 0; i < 3 * kVertices; ++i) Float(p + 4 * i, positions[i]);
  Word(mesh, p);
  Half(mesh + 36, static_cast<uint16_t>(kVertices));
  for (uint32_t v = 0; v < 4; ++v) Float(mesh + 44 + 4 * v, positions[v]);
  const uint32_t table = Take(24);
  const uint32_t values = Take(4);
  Word(values, mesh);
  Half(table + 4, 1);
  Word(table + 12, values);
  const uint32_t model = Take(16);
  Word(model, table);
  *mesh_out = mesh;
  return model;
}

struct BlendData {
  std::vector<float> base, targets[kTargets], host_out;
  float weights[kTargets];
  uint32_t slot = 0, working_mesh = 0;

  BlendData() {
    std::mt19937 rng(35);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    const auto fill = [&](std::vector<float>& v) {
      v.resize(3 * kVertices);
      for (float& f : v) f = value(rng);
    };
    fill(base);
    for (auto& t : targets) fill(t);
    host_out.resize(3 * kVertices);
    // The owner: node -> game object -> core -> template list of eleven models.
    const uint32_t entries = Take(20 * (kTargets + 1));
    uint32_t mesh = 0;
    Word(entries + 4, PlantModel(base, &mesh));
    for (uint32_t i = 0; i < kTargets; ++i) Word(entries + 20 * (i + 1) + 4, PlantModel(targets[i], &mesh));
    const uint32_t working = PlantModel(base, &working_mesh);
    const uint32_t list = Take(16);
    Word(list + 4, entries);
    Half(list + 12, static_cast<uint16_t>(kTargets + 1));
    const uint32_t core = Take(436);
    Word(core + 16, list);
    const uint32_t object = Take(44);
    Word(object, core);
    const uint32_t node = Take(128);
    Word(node, 2);
    Word(node + 4, object);
    slot = sc::kModelBlendSlots.address();
    std::memset(vdk::guest::Base() + slot, 0, 168);
    vdk::guest::At<uint8_t>(slot) = 1;
    Word(slot + 4, node);
    vdk::guest::At<uint8_t>(slot + 38) = kTargets;
    for (uint32_t i = 0; i < kTargets; ++i) {
      Half(slot + 10 + 2 * i, static_cast<uint16_t>(i + 1));
      weights[i] = 0.05f * static_cast<float>(i + 1);
      Float(slot + 120 + 4 * i, weights[i]);
    }
    Word(slot + 164, working);
  }

  // The same blend on host floats: each coordinate from the base, the targets added in order.
  void Host() {
    const float* t[kTargets];
    for (uint32_t i = 0; i < kTargets; ++i) t[i] = targets[i].data();
    const float* b = base.data();
    float* o = host_out.data();
    for (uint32_t k = 0; k < 3 * kVertices; ++k) {
      const float bk = b[k];
      float v = bk;
      for (uint32_t i = 0; i < kTargets; ++i) v = vdk::ppc::Fmadd(t[i][k] - bk, weights[i], v);
      o[k] = v;
    }
  }
  bool Same() const {
    const uint32_t p = vdk::guest::At<vdk::be_u32>(working_mesh);
    for (uint32_t k = 0; k < 3 * kVertices; ++k)
      if (Bits(GetFloat(p + 4 * k)) != Bits(host_out[k])) return false;
    return true;
  }
};

void BM_BlendSlotMeshesGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  vdk::memory::GuestMemory::Active()->Commit(kArena, 0x00400000);
  g_next = kArena;
  const auto saved = vdk::runtime::ReadFunctionTable(env.base(), kKeyedTableCountAt);
  vdk::runtime::WriteFunctionTable(env.base(), kKeyedTableCountAt,
                                   vdk::guest::HostFunction<&BenchTableCount>());
  {
    BlendData d;
    TimePair(
        state, kVertices,
        [&] {
          d.Host();
          benchmark::ClobberMemory();
        },
        [&] {
          sc::kBlendSlotMeshes(sc::BlendSlotPtr(d.slot));
          benchmark::ClobberMemory();
        },
        "native_ns", "guest_ns");
    if (!d.Same()) state.SkipWithError("the native baseline computed something else");
  }
  vdk::runtime::WriteFunctionTable(env.base(), kKeyedTableCountAt, saved);
}
BENCHMARK(BM_BlendSlotMeshesGuestVsNative);

}  // namespace
#endif
