// Scene tree transform propagation and walks against native baselines in the same run:
// - Update/<shape>/<nodes>/stale: UpdateSubtreeTransforms from the root after the frame stamp
//   advanced (every global recomputed), against the same walk on native-endian host nodes with
//   the same composition (general local transforms: the 3x3 product fused per element).
// - Update/<shape>/<nodes>/current: the same walk with every node current (pushes and pops
//   only), against the native walk.
// - Eager/<shape>/<nodes>: the lazy update against recomputing every node eagerly from the root
//   (ComputeNodeGlobalTransform per node), both in guest code.
// - Walk/<shape>/<nodes>: ForEachNodeInSubtree with a guest routine, against a native recursion
//   calling a function pointer.
// The native nodes and transforms have the guest records' sizes.
// Shapes: wide (every node a child of the root), deep (chains of 45 under the root), random
// (random parents, at most 45 deep).
#if __has_include("engine/scene/scene_api.h")
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/guest_memory.h>

#include "engine/scene/scene_api.h"
#include "engine/transform/transform_api.h"
#include "guest_pair_bench.h"

namespace {

namespace sc = tavo::engine::scene;
namespace xf = tavo::engine::transform;

constexpr uint32_t kArena = 0x60000000;  // nodes, globals and locals (given back at the end)
constexpr uint32_t kArenaSize = 48u << 20;
constexpr uint32_t kBase = 0x82A00000;     // the stack's base transform
constexpr uint32_t kCounter = 0x82A00100;  // the walk routine's count
constexpr uint32_t kRoutine = 0x82810000;  // a code address the walk routine is registered at
constexpr int kMaxDepth = 45;

enum Shape { kWide, kDeep, kRandom };

// The tree's shape as parent indices (-1 for the root), parents before children.
std::vector<int> ShapeParents(Shape shape, int count) {
  std::vector<int> parent(static_cast<size_t>(count), 0);
  std::vector<int> depth(static_cast<size_t>(count), 0);
  parent[0] = -1;
  std::mt19937 random(7);
  for (int i = 1; i < count; ++i) {
    int p = 0;
    if (shape == kDeep) p = (i - 1) % kMaxDepth == 0 ? 0 : i - 1;
    if (shape == kRandom) {
      do {
        p = static_cast<int>(random() % static_cast<uint32_t>(i));
      } while (depth[static_cast<size_t>(p)] >= kMaxDepth);
    }
    parent[static_cast<size_t>(i)] = p;
    depth[static_cast<size_t>(i)] = depth[static_cast<size_t>(p)] + 1;
  }
  return parent;
}

// A general local transform with a small rotation-like part and a translation.
void LocalValues(std::mt19937& random, float* m) {
  std::uniform_real_distribution<float> d(-0.2f, 0.2f);
  const float rows[16] = {1, d(random), 0, 0, d(random), 1,         0,         0,
                          0, d(random), 1, 0, d(random), d(random), d(random), 1};
  std::memcpy(m, rows, sizeof rows);
}

// ---- The same algorithms on native-endian host nodes -------------------------------------------

// The host records have the guest records' strides (96-byte transforms, 128-byte nodes), so that
// both walks touch as many cache lines.
struct alignas(32) HostTransform {
  uint32_t kind;
  float m[16];
  float extra[4];
};
static_assert(sizeof(HostTransform) == 96);
struct alignas(128) HostNode {
  HostNode* first_child = nullptr;
  HostNode* next_sibling = nullptr;
  HostTransform* local = nullptr;
  HostTransform* global = nullptr;
  int32_t stamp = 0;
};
static_assert(sizeof(HostNode) == 128);

using vdk::ppc::Fmadd;

// out(p) = outer(inner(p)) for a general inner: the identity outer copies inner, any other
// takes inner's rows through outer's matrix, kind 8, inner's trailing floats.
void HostCompose(HostTransform& out, const HostTransform& outer, const HostTransform& inner) {
  if (outer.kind == 1) {
    out = inner;
    return;
  }
  const float* a = outer.m;
  const float* b = inner.m;
  float r[16];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      const float s = Fmadd(b[4 * i + 2], a[8 + j], Fmadd(b[4 * i + 1], a[4 + j], b[4 * i] * a[j]));
      r[4 * i + j] = i == 3 ? s + a[12 + j] : s;
    }
    r[4 * i + 3] = i == 3 ? 1.0f : 0.0f;
  }
  std::memcpy(out.m, r, sizeof r);
  out.kind = 8;
  std::memcpy(out.extra, inner.extra, sizeof out.extra);
}

struct HostStack {
  const HostTransform* slots[50];
  uint32_t depth = 0;
  const HostTransform* published = nullptr;  // the top, published in two words
  const HostTransform* published_copy = nullptr;
};

struct HostTree {
  std::vector<HostNode> nodes;
  std::vector<HostTransform> transforms;  // globals then locals
  HostTransform base{};
  HostStack stack;
  int32_t global_stamp = 1;

  bool Push(const HostTransform* t) {
    if (stack.depth >= 50) return false;
    stack.slots[stack.depth++] = t;
    stack.published = t;
    stack.published_copy = t;
    return true;
  }
  void Pop() {
    if (stack.depth == 0) return;
    --stack.depth;
    const HostTransform* top = stack.depth != 0 ? stack.slots[stack.depth - 1] : stack.published;
    stack.published = top;
    stack.published_copy = top;
  }
  bool PushNode(HostNode& node) {
    if (node.stamp != global_stamp && node.stamp != -1) {
      HostCompose(*node.global, *stack.slots[stack.depth - 1], *node.local);
      node.stamp = global_stamp;
    }
    return Push(node.global);
  }
  void Update(HostNode& node) {
    if (!PushNode(node)) return;
    for (HostNode* c = node.first_child; c != nullptr; c = c->next_sibling)
      Update(*c);
    Pop();
  }
  void Walk(HostNode& node, void (*routine)(HostNode&)) {
    routine(node);
    for (HostNode* c = node.first_child; c != nullptr; c = c->next_sibling)
      Walk(*c, routine);
  }
};

uint32_t g_host_visits = 0;
void HostVisit(HostNode&) {
  g_host_visits = g_host_visits + 1;
}

// ---- The guest tree ----------------------------------------------------------------------------

class SceneBench {
 public:
  SceneBench(Shape shape, int count) {
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    const std::vector<int> parent = ShapeParents(shape, count);
    std::mt19937 random(11);
    const uint32_t nodes = kArena;
    const uint32_t transforms = kArena + 128u * static_cast<uint32_t>(count);
    host_.nodes.resize(static_cast<size_t>(count));
    host_.transforms.resize(2 * static_cast<size_t>(count));
    std::vector<HostNode*> host_last(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i) {
      const sc::NodePtr node(nodes + 128u * static_cast<uint32_t>(i));
      std::memset(node.get(), 0, sizeof(sc::SceneNode));
      const xf::TransformPtr global(transforms + 96u * static_cast<uint32_t>(2 * i));
      const xf::TransformPtr local(transforms + 96u * static_cast<uint32_t>(2 * i + 1));
      xf::SetTransformIdentity(global);
      float m[16];
      LocalValues(random, m);
      local->kind = 8;
      for (int k = 0; k < 16; ++k)
        local->matrix.m[k] = m[k];
      for (int k = 0; k < 4; ++k)
        local->extra[k] = 0.0f;
      node->global = global;
      node->local = local;
      node->owner_kind = sc::kOwnerNone;
      nodes_.push_back(node);

      HostNode& h = host_.nodes[static_cast<size_t>(i)];
      h.global = &host_.transforms[2 * static_cast<size_t>(i)];
      h.local = &host_.transforms[2 * static_cast<size_t>(i) + 1];
      *h.global = HostTransform{1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
      h.local->kind = 8;
      std::memcpy(h.local->m, m, sizeof m);
      std::memset(h.local->extra, 0, sizeof h.local->extra);
      const int p = parent[static_cast<size_t>(i)];
      if (p >= 0) {
        sc::kLinkNodeAsLastChild(nodes_[static_cast<size_t>(p)], node);
        HostNode*& last = host_last[static_cast<size_t>(p)];
        (last ? last->next_sibling : host_.nodes[static_cast<size_t>(p)].first_child) = &h;
        last = &h;
      }
    }
    host_.base = HostTransform{1, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1}};
    sc::kTransformStack[0] = xf::TransformPtr(kBase);
    *sc::kGlobalUpdateStamp = 1;
  }

  ~SceneBench() { vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize); }
  SceneBench(const SceneBench&) = delete;
  SceneBench& operator=(const SceneBench&) = delete;

  void GuestUpdate(bool advance) {
    if (advance) sc::kAdvanceTransformStamp();
    sc::kResetTransformStack();
    sc::kUpdateSubtreeTransforms(nodes_[0]);
  }
  void HostUpdate(bool advance) {
    if (advance) host_.global_stamp = host_.global_stamp == -2 ? 0 : host_.global_stamp + 1;
    host_.stack.depth = 0;
    host_.Push(&host_.base);
    host_.Update(host_.nodes[0]);
  }
  // True when every node's global matrix is the same on both sides (to float rounding).
  bool SameGlobals() const {
    for (size_t i = 0; i < nodes_.size(); ++i) {
      const xf::TransformPtr global = nodes_[i]->global;
      const HostTransform& host = *host_.nodes[i].global;
      for (int k = 0; k < 16; ++k) {
        const float g = global->matrix.m[k];
        if (!(std::fabs(g - host.m[k]) <= 1e-3f * (1.0f + std::fabs(host.m[k])))) return false;
      }
    }
    return true;
  }
  void GuestEager() {
    for (const sc::NodePtr node : nodes_)
      sc::kComputeNodeGlobalTransform(node);
  }
  void GuestWalk() { sc::kForEachNodeInSubtree(nodes_[0], kRoutine); }
  void HostWalk() {
    // The routine is called through the pointer, as the guest walk calls its routine: the
    // compiler may not inline it into the recursion.
    void (*routine)(HostNode&) = HostVisit;
    benchmark::DoNotOptimize(routine);
    host_.Walk(host_.nodes[0], routine);
  }

 private:
  std::vector<sc::NodePtr> nodes_;
  HostTree host_;
};

void GuestVisit(uint32_t, uint32_t) {
  vdk::guest::Enter<"BenchVisit">();
  *vdk::GuestPtr<vdk::be_u32>(kCounter) += 1;
}

struct Environment {
  Environment() {
    *vdk::GuestPtr<vdk::be_f32>(0x82005388) = 1.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x8200538C) = 2.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x82005390) = 0.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x82009450) = 1.0e-4f;
    vdk::runtime::WriteFunctionTable(guest.base(), kRoutine, vdk::guest::HostFunction<&GuestVisit>(),
                                     vdk::guest::TypedHostFunction<&GuestVisit>());
  }
  ~Environment() { vdk::runtime::WriteFunctionTable(guest.base(), kRoutine, nullptr); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  tavo::bench::GuestBenchEnvironment guest;
};

void BM_SceneUpdate(benchmark::State& state) {
  Environment environment;
  const auto shape = static_cast<Shape>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  const bool stale = state.range(2) != 0;
  SceneBench bench(shape, count);
  tavo::bench::TimeComparedPair(
      state, count, [&] { bench.HostUpdate(stale); }, [&] { bench.GuestUpdate(stale); },
      [&] { return bench.SameGlobals(); }, "host_ns", "guest_ns");
}

void BM_SceneEager(benchmark::State& state) {
  Environment environment;
  const auto shape = static_cast<Shape>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  SceneBench bench(shape, count);
  // Both sides write the same globals: the eager side's, left last, against the host update's.
  tavo::bench::TimeComparedPair(
      state, count, [&] { bench.GuestUpdate(true); }, [&] { bench.GuestEager(); },
      [&] {
        bench.HostUpdate(true);
        return bench.SameGlobals();
      },
      "lazy_ns", "eager_ns");
}

void BM_SceneWalk(benchmark::State& state) {
  Environment environment;
  const auto shape = static_cast<Shape>(state.range(0));
  const int count = static_cast<int>(state.range(1));
  SceneBench bench(shape, count);
  g_host_visits = 0;
  *vdk::GuestPtr<vdk::be_u32>(kCounter) = 0;
  tavo::bench::TimeComparedPair(
      state, count, [&] { bench.HostWalk(); }, [&] { bench.GuestWalk(); },
      [&] { return g_host_visits != 0 && *vdk::GuestPtr<vdk::be_u32>(kCounter) == g_host_visits; },
      "host_ns", "guest_ns");
}

void Sizes(benchmark::internal::Benchmark* b, bool with_state) {
  for (int shape : {kWide, kDeep, kRandom})
    for (int count : {1000, 10000, 100000}) {
      if (with_state) {
        b->Args({shape, count, 1});
        b->Args({shape, count, 0});
      } else {
        b->Args({shape, count});
      }
    }
}

BENCHMARK(BM_SceneUpdate)
    ->Apply([](auto* b) { Sizes(b, true); }) -> ArgNames({"shape", "nodes", "stale"});
BENCHMARK(BM_SceneEager)
    ->ArgNames({"shape", "nodes"})
    ->Args({kWide, 1000})
    ->Args({kDeep, 1000})
    ->Args({kRandom, 1000})
    ->Args({kDeep, 10000});
BENCHMARK(BM_SceneWalk)->Apply([](auto* b) { Sizes(b, false); }) -> ArgNames({"shape", "nodes"});

}  // namespace
#endif
