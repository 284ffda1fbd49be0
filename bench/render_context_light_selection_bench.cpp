// The per-instance light selection against a native baseline in the same run: SelectInstanceLights
// over the 50 slots of the active-light stack (directional, point, spot, beam and ambient lights,
// some masked, some unmarked, some out of reach) for 64 instances of one mesh at different places,
// against the same algorithm on native-endian host records (render_context_host_lights.h: the
// light records in the guest's layout reached through a stack of pointers, the instance sphere
// through the instance transform) with the same single-precision rounding, checked to give the
// same light lists and ambient words before timing.
// Counters: ns per instance of each side and their ratio (guest / native).
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "render_context_host_lights.h"
#include "render/context/context_api.h"

namespace {

namespace ctx = tavo::render::context;
using tavo::bench::Get;
using tavo::bench::GuestBenchEnvironment;
using tavo::bench::Put;
using tavo::bench::PutF;
using tavo::bench::TimePair;
namespace host_lights = tavo::bench::host_lights;
using host_lights::HostInstance;
using host_lights::HostLight;
using host_lights::HostLightStack;
using host_lights::HostTransform;
using HostList = host_lights::HostLightList;

constexpr int kLightCount = 50;
constexpr int kInstances = 64;

// Guest layout: the render context, draw list 0 and its current light list, the mesh, the
// instance transforms and the lights.
constexpr uint32_t kContextPointer = 0x82C42194;
constexpr uint32_t kContext = 0x82100000;
constexpr uint32_t kDrawList = 0x82180000;
constexpr uint32_t kLightList = 0x821C0000;
constexpr uint32_t kMesh = 0x821C0100;
constexpr uint32_t kTransforms = 0x821C1000;  // kInstances x 84 bytes
constexpr uint32_t kLights = 0x821D0000;      // 0x110 apart

struct Scene {
  std::array<HostLight, kLightCount> lights{};
  HostLightStack stack;
  std::array<HostTransform, kInstances> transforms{};
  float centre[3] = {0.5f, -1.0f, 2.0f};
  float radius = 1.5f;
  // Results of the host side, one list per instance.
  std::array<HostList, kInstances> lists{};
  HostInstance instance{};
  // The render context's draw flags and alpha, which the opened list records (left 0 in both).
  uint32_t render_mask = 0;
  float render_alpha = 0.0f;
};

// The light list opened for the instance, then filled from the stack.
void HostSelect(Scene& s, int instance) {
  HostList& list = s.lists[static_cast<size_t>(instance)];
  list.previous_count = list.count;
  list.previous_ambient = list.ambient;
  list.count = 0;
  list.ambient = 0;
  list.alpha = (s.render_mask & 0x8u) != 0 ? 1.0f : s.render_alpha;
  list.draw_flags = s.render_mask;
  host_lights::SelectLights(s.stack, s.stack.depth, s.centre, s.radius,
                            s.transforms[static_cast<size_t>(instance)], s.instance, list);
}

Scene MakeScene() {
  Scene s;
  std::mt19937 random(45);
  std::uniform_real_distribution<float> place(-20.0f, 20.0f), colour(0.0f, 0.4f);
  constexpr uint16_t kKinds[] = {1, 2, 2, 3, 7, 2, 4, 3, 2, 7};
  for (int i = 0; i < kLightCount; ++i) {
    HostLight& l = s.lights[static_cast<size_t>(i)];
    l.kind = kKinds[i % 10];
    l.enabled = i % 13 == 5 ? 0 : 1;
    l.subtree_mark = i % 17 == 3 ? 0 : 1;
    l.channel_mode = static_cast<uint8_t>(i % 3);
    l.outer_range = 4.0f + static_cast<float>(i % 7);
    l.transform.kind = 2;
    for (int c = 0; c < 3; ++c)
      l.transform.m[12 + c] = place(random);
    for (float& c : l.colour)
      c = colour(random);
    s.stack.slots[static_cast<size_t>(i)] = &l;
    s.stack.reach[static_cast<size_t>(i)] = i % 11 == 7 ? 0 : 1;
  }
  s.stack.depth = kLightCount;
  for (HostTransform& t : s.transforms) {
    t.kind = 2;  // a translation
    t.m[0] = t.m[5] = t.m[10] = t.m[15] = 1.0f;
    for (int c = 0; c < 3; ++c)
      t.m[12 + c] = place(random);
  }
  return s;
}

void PlantScene(const Scene& s) {
  PutF(0x82005390, 0.0f);
  PutF(0x82005388, 1.0f);
  PutF(0x82005DB8, 255.0f);
  Put(kContextPointer, kContext);
  Put(kContext + 0x5A664, kDrawList);
  Put(kDrawList + 219192, kLightList);
  PutF(kMesh + 44, s.radius);
  for (uint32_t c = 0; c < 3; ++c)
    PutF(kMesh + 48 + 4 * c, s.centre[c]);
  for (int i = 0; i < kInstances; ++i) {
    const uint32_t t = kTransforms + 84 * static_cast<uint32_t>(i);
    for (uint32_t b = 0; b < 84; b += 4)
      Put(t + b, 0);
    Put(t, 2);  // a translation
    for (uint32_t r = 0; r < 3; ++r)
      PutF(t + 4 + 20 * r, 1.0f);
    PutF(t + 64, 1.0f);
    for (uint32_t c = 0; c < 3; ++c)
      PutF(t + 52 + 4 * c, s.transforms[static_cast<size_t>(i)].m[12 + c]);
  }
  ctx::kClearActiveLights();
  for (int i = 0; i < kLightCount; ++i) {
    const HostLight& h = s.lights[static_cast<size_t>(i)];
    const uint32_t l = kLights + 0x110 * static_cast<uint32_t>(i);
    for (uint32_t b = 0; b < 272; ++b)
      vdk::guest::At<vdk::be_u8>(l + b) = 0;
    vdk::guest::At<vdk::be_u8>(l) = h.enabled;
    vdk::guest::At<vdk::be_u16>(l + 8) = h.kind;
    PutF(l + 12, h.outer_range);
    Put(l + 48, h.transform.kind);
    for (uint32_t c = 0; c < 3; ++c)
      PutF(l + 100 + 4 * c, h.transform.m[12 + c]);
    for (uint32_t c = 0; c < 4; ++c)
      PutF(l + 156 + 4 * c, h.colour[c]);
    vdk::guest::At<vdk::be_u8>(l + 176) = h.subtree_mark;
    vdk::guest::At<vdk::be_u8>(l + 179) = h.channel_mode;
    ctx::kPushActiveLight(0, l);
    ctx::kSetLightSlotByte(static_cast<uint32_t>(i), s.stack.reach[static_cast<size_t>(i)]);
  }
}

void GuestSelect(int instance) {
  Put(kContext + 0x5A598, kTransforms + 84 * static_cast<uint32_t>(instance));
  ctx::SelectInstanceLights(ctx::kActiveLightStack, kMesh, *ctx::kActiveLightDepth);
}

bool SameList(const Scene& s, int instance) {
  const HostList& h = s.lists[static_cast<size_t>(instance)];
  if (vdk::guest::At<vdk::be_u8>(kLightList) != h.count || Get(kLightList + 36) != h.ambient)
    return false;
  for (uint32_t i = 0; i < h.count; ++i) {
    const auto index = static_cast<uint32_t>(h.lights[i] - s.lights.data());
    if (Get(kLightList + 4 + 4 * i) != kLights + 0x110 * index) return false;
  }
  return true;
}

void BM_SelectInstanceLightsGuestVsNative(benchmark::State& state) {
  GuestBenchEnvironment env;
  Scene scene = MakeScene();
  PlantScene(scene);
  uint32_t listed = 0;
  for (int i = 0; i < kInstances; ++i) {
    HostSelect(scene, i);
    GuestSelect(i);
    if (!SameList(scene, i)) {
      state.SkipWithError("the native baseline computed something else");
      return;
    }
    listed += scene.lists[static_cast<size_t>(i)].count;
  }
  TimePair(
      state, kInstances,
      [&] {
        for (int i = 0; i < kInstances; ++i)
          HostSelect(scene, i);
        benchmark::ClobberMemory();
      },
      [&] {
        for (int i = 0; i < kInstances; ++i)
          GuestSelect(i);
        benchmark::ClobberMemory();
      },
      "native_ns", "guest_ns");
  state.counters["lights_per_instance"] = static_cast<double>(listed) / kInstances;
}
BENCHMARK(BM_SelectInstanceLightsGuestVsNative);

}  // namespace
