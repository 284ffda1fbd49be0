// Locating objects in volumes against a native baseline in the same run:
// - FindVolume/<objects>/<volumes>/<layout>: FindVolumeForPoint under a root of overlapping volume
//   nodes (random boxes, priorities and categories) for every object position, against the same
//   search (category, then priority, then distance to the centre; the box test comparing both
//   corners at once in one vector, as the guest's does) over native-endian host volumes.
//   Layout 0: the host nodes and volumes take the records' sizes (128 and 416 bytes), laid out
//   one after the other as the guest's are, so that both walks touch the same memory; layout 1:
//   compact host records (the cost of the records' size included in the ratio).
#if __has_include("render/scene_driver/scene_driver_api.h")
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <immintrin.h>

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
// The records' sizes, for the layout that matches the guest's.
constexpr size_t kNodeSize = 128, kVolumeSize = 416;
static_assert(sizeof(HostNode) <= kNodeSize && sizeof(HostVolume) <= kVolumeSize);

// The guest's box test compares both corners at once in one vector; so does this one (each corner
// loaded with the four bytes after it, which lie inside the record, and that lane left out).
bool HostHolds(const HostVolume& v, const float* p) {
  const __m128 point = _mm_setr_ps(p[0], p[1], p[2], 0.0f);
  const __m128 lo = _mm_loadu_ps(v.lo);
  const __m128 hi = _mm_loadu_ps(v.hi);
  const __m128 outside = _mm_or_ps(_mm_cmplt_ps(point, lo), _mm_cmpgt_ps(point, hi));
  return (_mm_movemask_ps(outside) & 0x7) == 0;
}
static_assert(offsetof(HostVolume, hi) + 16 <= sizeof(HostVolume));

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
  VolumeBench(int objects, int volumes, bool record_sizes) {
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
    const size_t stride = record_sizes ? kNodeSize + kVolumeSize : 0;
    host_records_.assign(record_sizes ? stride * static_cast<size_t>(volumes) : 0, 0);
    compact_volumes_.resize(record_sizes ? 0 : static_cast<size_t>(volumes));
    compact_nodes_.resize(record_sizes ? 0 : static_cast<size_t>(volumes));
    auto host_node = [&](int k) -> HostNode& {
      if (!record_sizes) return compact_nodes_[static_cast<size_t>(k)];
      return *reinterpret_cast<HostNode*>(&host_records_[stride * static_cast<size_t>(k)]);
    };
    auto host_volume = [&](int k) -> HostVolume& {
      if (!record_sizes) return compact_volumes_[static_cast<size_t>(k)];
      return *reinterpret_cast<HostVolume*>(
          &host_records_[stride * static_cast<size_t>(k) + kNodeSize]);
    };
    uint32_t previous = 0;
    for (int k = 0; k < volumes; ++k) {
      HostVolume& h = host_volume(k);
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
      host_node(k) = {&h, nullptr};
      if (k > 0) host_node(k - 1).next_sibling = &host_node(k);
      host_node_list_.push_back(&host_node(k));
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
          HostFind(host_node_list_[0], &host_points_[3 * static_cast<size_t>(i)]));
    benchmark::DoNotOptimize(sum);
  }

  // Both searches choose the same volume for every object.
  bool Agree() const {
    for (int i = 0; i < objects_; ++i) {
      const uint32_t guest =
          sd::kFindVolumeForPoint(root_, points_ + 12 * static_cast<uint32_t>(i));
      const HostNode* host =
          HostFind(host_node_list_[0], &host_points_[3 * static_cast<size_t>(i)]);
      const auto k =
          static_cast<uint32_t>(std::find(host_node_list_.begin(), host_node_list_.end(), host) -
                                host_node_list_.begin());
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
  alignas(16) std::vector<uint8_t> host_records_;  // layout 0: node, volume, node ...
  std::vector<HostVolume> compact_volumes_;        // layout 1
  std::vector<HostNode> compact_nodes_;
  std::vector<const HostNode*> host_node_list_;
  std::vector<float> host_points_;
};

void BM_FindVolume(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment guest;
  const int objects = static_cast<int>(state.range(0));
  VolumeBench bench(objects, static_cast<int>(state.range(1)), state.range(2) == 0);
  if (!bench.Agree()) {
    state.SkipWithError("the guest and host searches disagree");
    return;
  }
  tavo::bench::TimePair(
      state, objects, [&] { bench.Host(); }, [&] { bench.Guest(); }, "host_ns", "guest_ns");
}

BENCHMARK(BM_FindVolume)
    ->ArgNames({"objects", "volumes", "layout"})
    ->Args({1000, 200, 0})
    ->Args({1000, 200, 1});

}  // namespace
#endif
