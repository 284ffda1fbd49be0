// The nearest-hit segment query over a tree of 10,000 nodes against the same walk on
// native-endian host records in the same run:
// - NearestHit/10000 (ratio: guest time over host time): FindNearestSegmentHit for 16 segments along the scene, every node a wall
//   mesh (two triangles) under a sphere collision volume, placed by translation only, random
//   parents at most 45 deep. The mesh test stands in as an exact segment/triangle test on the
//   guest mesh (the query's own neighbour); the host walk runs the same volume test, triangle
//   test and nearer-hit rule on host copies.
#if __has_include("engine/scene/scene_queries_api.h")
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "engine/scene/scene_queries_api.h"
#include "engine/transform/transform_api.h"
#include "frontend/ui/ui_api.h"
#include "guest_pair_bench.h"
#include "render/collision/collision_api.h"

namespace {

namespace sc = tavo::engine::scene;
namespace xf = tavo::engine::transform;
using Vec3Ptr = vdk::GuestPtr<xf::Vector3>;

constexpr uint32_t kArena = 0x60000000;
// Allocate hands out addresses without checking this limit. With every block rounded to 16 bytes a
// wall node takes 576 bytes, so 10,000 nodes need about 5.8 MB of the 32 MiB.
constexpr uint32_t kArenaSize = 32u << 20;
constexpr int kNodes = 10000;
constexpr int kMaxDepth = 45;
constexpr int kSegments = 16;

struct V {
  float x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V Cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The parameter where o + t d meets the triangle (0 .. 1), else -1.
float SegmentTriangle(V o, V d, V a, V b, V c) {
  // Solves o + t d = a + u e1 + v e2 by Cramer's rule, leaving as soon as u or v falls outside the
  // triangle. The -1 for a miss lies outside the valid range, so callers need only test t >= 0.
  const V e1 = Sub(b, a), e2 = Sub(c, a), p = Cross(d, e2);
  const float det = Dot(e1, p);
  // Near zero the segment is parallel to the plane or the triangle has no area, and the division
  // would blow up. Only the magnitude counts, so both faces can be hit: a wall's first triangle
  // with d = (1020, y, 0) gives -16320 and is accepted.
  if (std::fabs(det) < 1e-12f) return -1.0f;
  const float inv = 1.0f / det;
  const V s = Sub(o, a);
  const float u = Dot(s, p) * inv;
  if (u < 0.0f || u > 1.0f) return -1.0f;
  const V q = Cross(s, e1);
  const float v = Dot(d, q) * inv;
  if (v < 0.0f || u + v > 1.0f) return -1.0f;
  const float t = Dot(e2, q) * inv;
  return (t < 0.0f || t > 1.0f) ? -1.0f : t;
}

V Load(uint32_t a) {
  const Vec3Ptr p(a);
  return {p->x, p->y, p->z};
}

// The mesh test's stand-in: the nearest triangle of the mesh's triangle parts, its world point
// by the current (translation-only) transform and its distance from the start.
uint32_t BenchMeshHits(uint32_t start, uint32_t direction, uint32_t mesh, uint32_t list_address) {
  const vdk::GuestPtr<sc::SegmentHitList> list(list_address);
  const V o = Load(start), d = Load(direction);
  const uint16_t parts = vdk::guest::At<vdk::be_u16>(mesh + 2);
  const uint32_t vertices = vdk::guest::At<vdk::be_u32>(mesh + 8);
  float best = 2.0f;
  for (uint16_t p = 0; p < parts; ++p) {
    // The word at mesh + 16 addresses a table of part addresses, and the word at part + 4
    // addresses 16-bit vertex indices. Three are read, so a part supplies one triangle; part 1
    // holds 3, 4 and 5, the vertices at byte offsets 36, 48 and 60.
    const uint32_t part = vdk::guest::At<vdk::be_u32>(vdk::guest::At<vdk::be_u32>(mesh + 16) + 4 * p);
    const uint32_t corners = vdk::guest::At<vdk::be_u32>(part + 4);
    const V a = Load(vertices + 12 * vdk::guest::At<vdk::be_u16>(corners));
    const V b = Load(vertices + 12 * vdk::guest::At<vdk::be_u16>(corners + 2));
    const V c = Load(vertices + 12 * vdk::guest::At<vdk::be_u16>(corners + 4));
    const float t = SegmentTriangle(o, d, a, b, c);
    if (t >= 0.0f && t < best) best = t;
  }
  if (best > 1.0f) return 0;
  // Offset 52 is the fourth row of the matrix: a leading word of 4 bytes plus three rows of 16.
  // Start and direction are taken as mesh-space values, so the translation is added to points but
  // not to the direction.
  const V tr = Load(sc::kCurrentSceneTransform->get().address() + 52);
  const V w{o.x + best * d.x + tr.x, o.y + best * d.y + tr.y, o.z + best * d.z + tr.z};
  const V s{o.x + tr.x, o.y + tr.y, o.z + tr.z};
  const V e = Sub(w, s);
  list->word_00 = 0;
  list->count = 1;
  list->hits[0].point.x = w.x;
  list->hits[0].point.y = w.y;
  list->hits[0].point.z = w.z;
  list->hits[0].distance = std::sqrt(Dot(e, e));
  return 1;
}
uint32_t BenchSecondWord(uint32_t record) { return vdk::guest::At<vdk::be_u32>(record + 4); }
uint32_t BenchFirstWord(uint32_t record) { return vdk::guest::At<vdk::be_u32>(record); }

// The host records: the same tree, walls and spheres.
struct HostNode {
  V t;
  float radius;
  int first = -1, next = -1;
  V tri[2][3];
};

// The segment against the sphere (yes or no), as the collision code's test: the nearest point of
// the segment within the radius.
bool HostSegmentSphere(V s, V d, V c, float r) {
  const V m = Sub(c, s);
  const float dd = Dot(d, d);
  // Projects the centre onto the segment; a zero-length segment uses its start instead of dividing
  // by zero. With start x = -10, d = (1020, 0, 0) and a centre at x = 500, t is 510 / 1020 = 0.5.
  float t = dd > 0.0f ? Dot(m, d) / dd : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const V p{s.x + t * d.x - c.x, s.y + t * d.y - c.y, s.z + t * d.z - c.z};
  return Dot(p, p) <= r * r;
}

struct HostHit {
  int node = -1;
  float distance = 0.0f;
};

// Depth-first walk with an explicit stack, testing a parent before its children. d is taken by
// reference and shortened at each accepted hit, so a caller that needs the original direction must
// pass a copy.
void HostNearest(const std::vector<HostNode>& nodes, V s, V& d, HostHit& hit) {
  int stack[kMaxDepth + 2];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int i = stack[--top];
    const HostNode& n = nodes[static_cast<size_t>(i)];
    if (n.radius > 0.0f && HostSegmentSphere(s, d, n.t, n.radius)) {
      const V o = Sub(s, n.t);
      float best = 2.0f;
      for (const auto& tri : n.tri) {
        const float t = SegmentTriangle(o, d, tri[0], tri[1], tri[2]);
        if (t >= 0.0f && t < best) best = t;
      }
      if (best <= 1.0f) {
        const V e{best * d.x, best * d.y, best * d.z};
        const float distance = std::sqrt(Dot(e, e));
        if (hit.node < 0 || distance < hit.distance) {
          hit = {i, distance};
          // The segment now ends at this hit, so walls beyond it are rejected from here on. A hit
          // at t = 0.5 on a segment 1020 long leaves 510, and later values of t are relative to
          // that shorter length.
          d = e;
        }
      }
    }
    // Children in order: pushed last first (every node descends, as flag 0x200 makes it).
    int children[64];
    int count = 0;
    for (int c = n.first; c >= 0 && count < 64; c = nodes[static_cast<size_t>(c)].next)
      children[count++] = c;
    for (int k = count - 1; k >= 0 && top < kMaxDepth + 1; --k)
      stack[top++] = children[k];
  }
}

class Scene {
 public:
  Scene() {
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    next_ = kArena;
    Install(sc::kSegmentHitsMesh.kAddress, vdk::guest::HostFunction<&BenchMeshHits>(),
            vdk::guest::TypedHostFunction<&BenchMeshHits>());
    Install(tavo::frontend::ui::kReadSecondWord.kAddress,
            vdk::guest::HostFunction<&BenchSecondWord>(),
            vdk::guest::TypedHostFunction<&BenchSecondWord>());
    Install(sc::kGetNodeOwnerFirstWord.kAddress, vdk::guest::HostFunction<&BenchFirstWord>(),
            vdk::guest::TypedHostFunction<&BenchFirstWord>());
    *vdk::GuestPtr<vdk::be_f32>(0x82005388) = 1.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x82005390) = 0.0f;
    const uint32_t base = Allocate(84);  // the stack's base transform: the identity
    vdk::guest::At<vdk::be_u32>(base) = 1;
    for (int k = 0; k < 4; ++k)
      vdk::guest::At<vdk::be_f32>(base + 4 + 20 * k) = 1.0f;
    sc::kTransformStack[0] = xf::TransformPtr(base);
    sc::kResetTransformStack();

    // The fixed seed repeats the same tree and segments on each run with one standard library. All
    // draws share this generator, so adding or removing one changes everything planted after it.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> along(0.0f, 1000.0f), across(-3.0f, 3.0f);
    std::vector<int> depth(kNodes, 0);
    host_.resize(kNodes);
    nodes_.resize(kNodes);
    // A 4 by 4 square in the plane x = 0, cut into two triangles. Its corners lie sqrt(8), about
    // 2.83, from the centre, inside the radius of 3 used below, so the sphere test does not
    // discard a segment that meets the wall.
    const V wall[2][3] = {{{0, -2, -2}, {0, 2, -2}, {0, 2, 2}}, {{0, -2, -2}, {0, 2, 2}, {0, -2, 2}}};
    for (int i = 0; i < kNodes; ++i) {
      int parent = -1;
      if (i > 0) {
        do {
          // Drawn from 0 to i - 1, so the parent is already planted when the child is linked to
          // it. The redraw loop can end because node 0 stays at depth 0 and remains eligible.
          parent = static_cast<int>(random() % static_cast<uint32_t>(i));
        } while (depth[static_cast<size_t>(parent)] >= kMaxDepth);
        depth[static_cast<size_t>(i)] = depth[static_cast<size_t>(parent)] + 1;
      }
      HostNode& h = host_[static_cast<size_t>(i)];
      h.t = i == 0 ? V{0, 0, 0} : V{along(random), across(random), across(random)};
      h.radius = i == 0 ? 0.0f : 3.0f;
      for (int k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c)
          h.tri[k][c] = wall[k][c];
      nodes_[static_cast<size_t>(i)] = PlantNode(h, i == 0);
      if (parent >= 0) {
        sc::kLinkNodeAsLastChild(sc::NodePtr(nodes_[static_cast<size_t>(parent)]),
                                 sc::NodePtr(nodes_[static_cast<size_t>(i)]));
        // Host children in the same order (appended last).
        HostNode& p = host_[static_cast<size_t>(parent)];
        if (p.first < 0) {
          p.first = i;
        } else {
          int c = p.first;
          while (host_[static_cast<size_t>(c)].next >= 0) c = host_[static_cast<size_t>(c)].next;
          host_[static_cast<size_t>(c)].next = i;
        }
      }
    }
    // Each segment runs from x = -10 to x = 1010, past both ends of the span that holds the walls.
    // Its z stays constant while y may drift by up to 3.
    for (int k = 0; k < kSegments; ++k)
      segments_.push_back({{-10.0f, across(random), across(random)}, {1020.0f, across(random), 0}});
    start_ = Allocate(12);
    direction_ = Allocate(12);
    result_ = Allocate(92);
  }
  ~Scene() {
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }

  // Each run's hits: their count and a digest of which segments hit, in order.
  struct Hits {
    uint32_t found = 0;
    uint64_t digest = 0;
    void Note(uint32_t segment, bool hit) {
      found += hit ? 1 : 0;
      // Order matters as well as the count: hits on segments 0 and 2 with a miss on 1 give 1, then
      // 31, then 31 * 31 + 3 = 964. Distances are left out, since the two sides reach them by
      // different float operations.
      digest = digest * 31 + (hit ? segment + 1 : 0);
    }
    bool operator==(const Hits&) const = default;
  };
  Hits GuestRun() {
    Hits hits;
    uint32_t i = 0;
    for (const auto& [s, d] : segments_) {
      Store(start_, s);
      Store(direction_, d);
      hits.Note(i++, sc::kFindNearestSegmentHit(Vec3Ptr(start_), Vec3Ptr(direction_),
                                                sc::NodePtr(nodes_[0]), sc::NearestHitPtr(result_)) != 0);
    }
    return hits;
  }
  Hits HostRun() {
    Hits hits;
    uint32_t i = 0;
    // Each pair is copied because HostNearest shortens d; through a reference the stored segments
    // would shrink and later runs would do less work.
    for (auto [s, d] : segments_) {
      HostHit hit;
      HostNearest(host_, s, d, hit);
      hits.Note(i++, hit.node >= 0);
    }
    return hits;
  }

 private:
  void Install(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed) {
    overrides_.Install(address, fn, typed);
  }
  uint32_t Allocate(uint32_t size) {
    const uint32_t a = next_;
    // Rounds up to a multiple of 16: 84 bytes take 96 and 4 take 16. The block is not cleared, so
    // fields PlantNode leaves unwritten keep what the committed arena holds.
    next_ += (size + 15u) & ~15u;
    return a;
  }
  static void Store(uint32_t a, V v) {
    const Vec3Ptr p(a);
    p->x = v.x;
    p->y = v.y;
    p->z = v.z;
  }
  // A pinned kind-32 node at the host node's translation (the root a plain group).
  uint32_t PlantNode(const HostNode& h, bool root) {
    const uint32_t node = Allocate(128), global = Allocate(84);
    vdk::guest::At<vdk::be_u32>(global) = root ? 1 : 2;
    for (int k = 0; k < 4; ++k)
      vdk::guest::At<vdk::be_f32>(global + 4 + 20 * k) = 1.0f;
    Store(global + 52, h.t);
    const sc::NodePtr n(node);
    n->global = xf::TransformPtr(global);
    n->stamp = -1;
    n->category_mask = 0xFFFFFFFF;
    if (root) {
      n->owner_kind = 1;
      return node;
    }
    const uint32_t mesh = Allocate(44), vertices = Allocate(72), kinds = Allocate(4),
                   parts = Allocate(8);
    vdk::guest::At<vdk::be_u16>(mesh) = 6;
    vdk::guest::At<vdk::be_u16>(mesh + 2) = 2;
    vdk::guest::At<vdk::be_u32>(mesh + 8) = vertices;
    vdk::guest::At<vdk::be_u32>(mesh + 12) = kinds;
    vdk::guest::At<vdk::be_u32>(mesh + 16) = parts;
    for (uint32_t k = 0; k < 2; ++k) {
      vdk::guest::At<vdk::be_u16>(kinds + 2 * k) = 1;
      const uint32_t part = Allocate(36), corners = Allocate(8);
      vdk::guest::At<vdk::be_u32>(parts + 4 * k) = part;
      vdk::guest::At<vdk::be_u32>(part + 4) = corners;
      vdk::guest::At<vdk::be_u16>(part + 12) = 1;
      for (uint32_t c = 0; c < 3; ++c) {
        Store(vertices + 36 * k + 12 * c, h.tri[k][c]);
        vdk::guest::At<vdk::be_u16>(corners + 2 * c) = static_cast<uint16_t>(3 * k + c);
      }
    }
    const uint32_t model = Allocate(16), holder = Allocate(16), owner = Allocate(4),
                   sphere = Allocate(16);
    // The mesh sits behind a chain: the owner's first word is the model, the model's second word
    // is the holder, and the holder's word at 12 is the mesh. BenchFirstWord and BenchSecondWord
    // return the words at the first two positions, so they must change together with this layout.
    vdk::guest::At<vdk::be_u32>(holder + 12) = mesh;
    vdk::guest::At<vdk::be_u32>(model + 4) = holder;
    vdk::guest::At<vdk::be_u32>(owner) = model;
    vdk::guest::At<vdk::be_f32>(sphere + 12) = h.radius;
    n->owner_kind = 32;
    n->owner = owner;
    n->flags = sc::kNodeFlagTranslationOnly | sc::kNodeFlagDescendHits;
    n->collision_volume = sphere;
    return node;
  }

  uint32_t next_ = kArena;
  std::vector<HostNode> host_;
  std::vector<uint32_t> nodes_;
  std::vector<std::pair<V, V>> segments_;
  tavo::bench::TableOverrides overrides_;
  uint32_t start_ = 0, direction_ = 0, result_ = 0;
};

void BM_NearestHit(benchmark::State& state) {
  // Declared before the scene and therefore destroyed after it: Scene uses the active guest memory
  // in its constructor and again in its destructor.
  tavo::bench::GuestBenchEnvironment guest;
  Scene scene;
  Scene::Hits host_hits, guest_hits;
  // The check asks for at least one host hit besides equal results, because two sides that both
  // found nothing would otherwise agree.
  tavo::bench::TimeComparedPair(
      state, kSegments, [&] { host_hits = scene.HostRun(); }, [&] { guest_hits = scene.GuestRun(); },
      [&] { return host_hits.found != 0 && host_hits == guest_hits; }, "host_ns", "guest_ns");
  state.counters["found_guest"] = guest_hits.found;
  state.counters["found_host"] = host_hits.found;
}
BENCHMARK(BM_NearestHit)->Name("SegmentQuery/NearestHit/10000")->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
