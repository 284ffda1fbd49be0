// Locating objects in volumes against a native baseline in the same run:
// - FindVolume/<objects>/<volumes>: FindVolumeForPoint under a root of overlapping volume nodes
//   (random boxes, priorities and categories) for every object position, against the same search
//   (category, then priority, then distance to the centre) over native-endian host volumes.
#if __has_include("render/scene_driver/scene_driver_api.h")
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>

#include "guest_pair_bench.h"
#include "render/scene_driver/scene_driver_api.h"

namespace {

namespace sd = tavo::render::scene_driver;
using tavo::bench::Put;
using tavo::bench::PutF;

constexpr uint32_t kArena = 0x82A00000;  // the root, the volume nodes, their volumes, the points
constexpr uint32_t kUnsetMinimum = 0x820092CC;
constexpr float kFar = 1.0e30f;

// ---- The same search on native-endian host volumes --------------------------------------------

struct HostVolume {
  float lo[3], hi[3];
  uint8_t category;
  int8_t priority;
};
struct HostNode {
  const HostVolume* volume;
  const HostNode* next_sibling;
};

bool HostHolds(const HostVolume& v, const float* p) {
  for (int a = 0; a < 3; ++a)
    if (p[a] < v.lo[a] || p[a] > v.hi[a]) return false;
  return true;
}

const HostNode* HostFind(const HostNode* first, const float* p) {
  struct Candidate {
    const HostNode* node = nullptr;
    int32_t priority = 0;
    float distance = kFar;
  } primary, secondary;
  const HostNode* last = nullptr;
  for (const HostNode* c = first; c != nullptr; c = c->next_sibling) {
    last = c;
    const HostVolume& v = *c->volume;
    if (!HostHolds(v, p)) continue;
    float sum = 0.0f;
    for (int a = 0; a < 3; ++a) {
      const float d = (v.lo[a] + v.hi[a]) * 0.5f - p[a];
      sum = a == 0 ? d * d : sum + d * d;
    }
    const float d = std::sqrt(sum);
    Candidate& k = v.category == 0 ? primary : secondary;
    if (v.priority > k.priority) {
      k = {c, v.priority, d};
    } else if (v.priority == k.priority && d < k.distance) {
      k.node = c;
      k.distance = d;
    }
  }
  if (primary.node != nullptr) return primary.node;
  if (secondary.node != nullptr) return secondary.node;
  return last;
}

// ---- The level, planted twice
// --------------------------------------------------------------------

class VolumeBench {
 public:
  VolumeBench(int objects, int volumes) {
    std::mt19937 random(47);
    std::uniform_real_distribution<float> where(0.0f, 1000.0f);
    std::uniform_real_distribution<float> extent(20.0f, 200.0f);
    PutF(kUnsetMinimum, kFar);
    uint32_t next = kArena;
    auto take = [&](uint32_t size) {
      const uint32_t block = next;
      for (uint32_t k = 0; k < size; k += 4)
        Put(block + k, 0);
      next += (size + 15) & ~15u;
      return block;
    };
    root_ = take(128);
    host_volumes_.resize(static_cast<size_t>(volumes));
    host_nodes_.resize(static_cast<size_t>(volumes));
    uint32_t previous = 0;
    for (int k = 0; k < volumes; ++k) {
      HostVolume& h = host_volumes_[static_cast<size_t>(k)];
      for (int a = 0; a < 3; ++a) {
        h.lo[a] = where(random);
        h.hi[a] = h.lo[a] + extent(random);
      }
      h.category = random() % 8 == 0 ? 1 : 0;
      h.priority = static_cast<int8_t>(60 + random() % 8);
      const uint32_t node = take(128);
      const uint32_t volume = take(416);
      for (int a = 0; a < 3; ++a) {
        PutF(volume + 96 + 4 * a, h.lo[a]);
        PutF(volume + 108 + 4 * a, h.hi[a]);
      }
      vdk::guest::At<vdk::be_u8>(volume + 124) = h.category;
      vdk::guest::At<vdk::be_s8>(volume + 127) = h.priority;
      Put(node, 4);
      Put(node + 4, volume);
      Put(node + 28, root_);
      Put(previous == 0 ? root_ + 8 : previous + 20, node);
      previous = node;
      host_nodes_[static_cast<size_t>(k)] = {&h, nullptr};
      if (k > 0)
        host_nodes_[static_cast<size_t>(k - 1)].next_sibling = &host_nodes_[static_cast<size_t>(k)];
    }
    points_ = take(12 * static_cast<uint32_t>(objects));
    host_points_.resize(3 * static_cast<size_t>(objects));
    for (int i = 0; i < objects; ++i)
      for (int a = 0; a < 3; ++a) {
        const float x = where(random);
        host_points_[3 * static_cast<size_t>(i) + a] = x;
        PutF(points_ + 12 * static_cast<uint32_t>(i) + 4 * static_cast<uint32_t>(a), x);
      }
    objects_ = objects;
  }

  void Guest() {
    uint32_t sum = 0;
    for (int i = 0; i < objects_; ++i)
      sum += sd::kFindVolumeForPoint(root_, points_ + 12 * static_cast<uint32_t>(i));
    benchmark::DoNotOptimize(sum);
  }
  void Host() {
    uintptr_t sum = 0;
    for (int i = 0; i < objects_; ++i)
      sum += reinterpret_cast<uintptr_t>(
          HostFind(&host_nodes_[0], &host_points_[3 * static_cast<size_t>(i)]));
    benchmark::DoNotOptimize(sum);
  }

  // Both searches choose the same volume for every object.
  bool Agree() const {
    for (int i = 0; i < objects_; ++i) {
      const uint32_t guest =
          sd::kFindVolumeForPoint(root_, points_ + 12 * static_cast<uint32_t>(i));
      const HostNode* host = HostFind(&host_nodes_[0], &host_points_[3 * static_cast<size_t>(i)]);
      const auto k = static_cast<uint32_t>(host - &host_nodes_[0]);
      uint32_t node = vdk::guest::At<vdk::be_u32>(root_ + 8);
      for (uint32_t step = 0; step < k; ++step)
        node = vdk::guest::At<vdk::be_u32>(node + 20);
      if (node != guest) return false;
    }
    return true;
  }

 private:
  uint32_t root_ = 0;
  uint32_t points_ = 0;
  int objects_ = 0;
  std::vector<HostVolume> host_volumes_;
  std::vector<HostNode> host_nodes_;
  std::vector<float> host_points_;
};

void BM_FindVolume(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment guest;
  const int objects = static_cast<int>(state.range(0));
  VolumeBench bench(objects, static_cast<int>(state.range(1)));
  if (!bench.Agree()) {
    state.SkipWithError("the guest and host searches disagree");
    return;
  }
  tavo::bench::TimePair(
      state, objects, [&] { bench.Host(); }, [&] { bench.Guest(); }, "host_ns", "guest_ns");
}

BENCHMARK(BM_FindVolume)->ArgNames({"objects", "volumes"})->Args({1000, 200});

}  // namespace
#endif
