// The swept mesh-pair test: a set of 20 spheres swept over a level mesh of 20,000 triangles, ratios
// in one run:
// - GuestAgainstHostRecords: the test through the level's octree against the same road on
//   native-endian host records (mesh_pair_host_walk.h); the two give the same contacts, bit for
//   bit, before timing, or the benchmark ends with an error.
// - OctreeAgainstPartWalk: through the octree against the walk over every part (the same mesh
//   without its tree). The roads differ by design in one step: the octree road tests a triangle's
//   edges only when its face gave no contact, the part walk tests them in any case. Both sweeps'
//   contacts are tagged with the move, the sphere, the triangle and the kind; the walk's edge
//   contacts of a triangle whose face reported one for that sphere and move are dropped, and what
//   is left must be the octree road's contacts, field for field (in any order), or the pair fails.
// Contacts go to a counting stand-in of the contact list that hashes their fields.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "engine/helpers/helpers_api.h"
#include "engine/helpers/mesh_pair_records.h"
#include "engine/memory/memory_api.h"
#include "engine/transform/transform_api.h"
#include "guest_pair_bench.h"
#include "image_constants.h"
#include "mesh_pair_host_walk.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"

namespace {

namespace cl = tavo::render::collision;
namespace helpers = tavo::engine::helpers;
namespace transform = tavo::engine::transform;

constexpr uint32_t kArena = 0x60000000;
constexpr uint32_t kArenaSize = 64u << 20;
constexpr uint32_t kCell = 0x82A00000;
constexpr uint32_t kIndexOut = 0x82A00010;
constexpr uint32_t kVertexIn = 0x82A00020;
constexpr uint32_t kTransforms = 0x82A00100;  // A previous, A current, B (0x60 apart)
constexpr int kCells = 100;                   // 100 x 100 cells, two triangles each
constexpr int kParts = 10;
constexpr int kSpheres = 20;
constexpr int kMoves = 16;

uint32_t g_next = kArena;
uint32_t BenchAlloc(uint32_t size, uint32_t /*use_second*/) {
  if (size > kArena + kArenaSize - g_next) return 0;
  const uint32_t block = g_next;
  g_next += std::max<uint32_t>((size + 15) & ~15u, 16);
  std::memset(vdk::guest::HostOf(block), 0, size);
  return block;
}
void BenchFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  *block_ref = 0;
}
uint64_t g_contacts = 0;
tavo::bench::mesh_pair_host::ContactHash g_hash;

// A contact with what the query was testing when it was filed.
struct TaggedContact {
  uint32_t move, sphere, part;
  int32_t triangle;
  uint32_t kind;
  uint64_t fields;
  auto Key() const { return std::tie(move, sphere, part, triangle, kind, fields); }
  bool operator<(const TaggedContact& o) const { return Key() < o.Key(); }
  bool operator==(const TaggedContact& o) const { return Key() == o.Key(); }
};
std::vector<TaggedContact>* g_tagged = nullptr;
uint32_t g_move = 0;
void CountContact(float time, uint32_t push, uint32_t point, uint32_t normal, uint32_t surface_a,
                  uint32_t surface_b, uint32_t /*three*/, uint32_t kind, uint32_t /*word*/,
                  uint32_t /*value*/, uint32_t motion, float radius, uint32_t center) {
  namespace geo = tavo::render::collision::geometry;
  ++g_contacts;
  g_hash.Contact(time, geo::Load(push), geo::Load(point), geo::Load(normal), surface_a, surface_b,
                 kind, geo::Load(motion), radius, geo::Load(center));
  if (g_tagged != nullptr) {
    namespace mp = tavo::engine::helpers;
    tavo::bench::mesh_pair_host::ContactHash one;
    one.Contact(time, geo::Load(push), geo::Load(point), geo::Load(normal), surface_a, surface_b,
                kind, geo::Load(motion), radius, geo::Load(center));
    const mp::MeshPairQuery& q = *mp::kGlobalMeshPairQuery;
    g_tagged->push_back({g_move, q.sphere_entry, q.triangle_part, q.triangle_index, kind,
                         one.value});
  }
}

// The walk's contacts less the edge contacts of a triangle whose face gave a contact for the same
// sphere and move: what the octree road files for the same contacts found.
std::vector<TaggedContact> WithoutEdgesAfterFace(const std::vector<TaggedContact>& walk) {
  namespace mp = tavo::engine::helpers;
  std::set<std::tuple<uint32_t, uint32_t, uint32_t, int32_t>> faces;
  for (const TaggedContact& c : walk)
    if (c.kind == mp::kContactFace) faces.insert({c.move, c.sphere, c.part, c.triangle});
  std::vector<TaggedContact> kept;
  for (const TaggedContact& c : walk) {
    const bool edge = c.kind == mp::kContactEdgeLow || c.kind == mp::kContactEdgeHigh;
    if (edge && faces.count({c.move, c.sphere, c.part, c.triangle}) != 0) continue;
    kept.push_back(c);
  }
  return kept;
}

void Store(uint32_t at, float x, float y, float z) {
  *vdk::GuestPtr<vdk::be_f32>(at) = x;
  *vdk::GuestPtr<vdk::be_f32>(at + 4) = y;
  *vdk::GuestPtr<vdk::be_f32>(at + 8) = z;
}
float Height(int x, int y) {
  return static_cast<float>(1.5 * std::sin(0.21 * x) * std::cos(0.17 * y));
}

class Scene {
 public:
  Scene() {
    const int side = kCells + 1;
    cl::kCreateCollisionMesh(kCell, static_cast<int16_t>(side * side), kParts);
    level_ = *vdk::GuestPtr<vdk::be_u32>(kCell);
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        Store(kVertexIn, static_cast<float>(x), static_cast<float>(y), Height(x, y));
        cl::kSetCollisionVertex(level_, kVertexIn, static_cast<int16_t>(y * side + x));
      }
    const int rows = kCells / kParts;
    const vdk::GuestPtr<cl::CollisionMesh> mesh(level_);
    for (int p = 0; p < kParts; ++p) {
      cl::kAddTrianglePart(level_, kIndexOut, static_cast<int16_t>(2 * kCells * rows));
      const vdk::GuestPtr<cl::TrianglePart> part(vdk::GuestPtr<vdk::be_u32>(mesh->parts)[p]);
      int t = 0;
      for (int y = p * rows; y < (p + 1) * rows; ++y)
        for (int x = 0; x < kCells; ++x) {
          const int a = y * side + x, b = a + 1, c = a + side + 1, d = a + side;
          for (const auto& tri : {std::vector<int>{a, b, c}, std::vector<int>{a, c, d}}) {
            cl::kSetTriangle(level_, static_cast<int16_t>(p), static_cast<int16_t>(t), tri[0],
                             tri[1], tri[2]);
            const vdk::GuestPtr<transform::Vector3> normals = part->faceNormals;
            StoreNormal(normals.address() + 12u * static_cast<uint32_t>(t), tri);
            ++t;
          }
        }
    }
    cl::kPrepareCollisionMesh(level_);
    cl::kResetTreeScratch();
    cl::kBuildCollisionTree(level_, 16, 8, 8);
    cl::kAllocItemQueryStamps();
    walk_ = BenchAlloc(sizeof(cl::CollisionMesh), 0);
    std::memcpy(vdk::guest::HostOf(walk_), vdk::guest::HostOf(level_), sizeof(cl::CollisionMesh));
    vdk::GuestPtr<cl::CollisionMesh>(walk_)->tree = vdk::GuestPtr<cl::CollisionTree>(0);

    // The sphere set: 20 spheres of radius 0.3 to 0.6 in a cluster about the origin.
    cl::kCreateCollisionMesh(kCell, kSpheres, 1);
    spheres_ = *vdk::GuestPtr<vdk::be_u32>(kCell);
    cl::kAddSpherePart(spheres_, kIndexOut, kSpheres);
    const vdk::GuestPtr<cl::ElementPart> set(
        vdk::GuestPtr<vdk::be_u32>(vdk::GuestPtr<cl::CollisionMesh>(spheres_)->parts)[0]);
    std::mt19937 random(20);
    std::uniform_real_distribution<float> offset(-1.0f, 1.0f), radius(0.3f, 0.6f);
    for (int s = 0; s < kSpheres; ++s) {
      Store(kVertexIn, offset(random), offset(random), offset(random));
      cl::kSetCollisionVertex(spheres_, kVertexIn, static_cast<int16_t>(s));
      const vdk::GuestPtr<cl::SphereElement> element(set->elements + 12u * static_cast<uint32_t>(s));
      element->radius = radius(random);
      element->center = static_cast<uint16_t>(s);
    }
    std::uniform_real_distribution<float> across(5.0f, kCells - 5.0f);
    for (int m = 0; m < kMoves; ++m) {
      const float x = across(random), y = across(random);
      moves_.push_back({x, y, Height(static_cast<int>(x), static_cast<int>(y)) + 1.2f, x + 0.4f,
                        y - 0.3f, Height(static_cast<int>(x), static_cast<int>(y)) + 0.2f});
    }
    transform::kSetTransformIdentity(transform::TransformPtr(kTransforms + 0xC0));
  }

  uint32_t level() const { return level_; }
  uint32_t spheres() const { return spheres_; }

  // The same sweep on host records, the placements as host translations.
  void HostSweep(tavo::bench::mesh_pair_host::Query& query) const {
    namespace host = tavo::bench::mesh_pair_host;
    for (const auto& m : moves_) {
      host::Transform previous, current;
      previous.kind = current.kind = 2;
      previous.t = {{m[0], m[1], m[2]}};
      current.t = {{m[3], m[4], m[5]}};
      query.CollideMeshPair(previous, current);
    }
  }

  void Sweep(bool octree) const {
    g_move = 0;
    for (const auto& m : moves_) {
      ++g_move;
      Place(kTransforms, m[0], m[1], m[2]);
      Place(kTransforms + 0x60, m[3], m[4], m[5]);
      helpers::kCollideMeshPair(spheres_, kTransforms, kTransforms + 0x60,
                                octree ? level_ : walk_, kTransforms + 0xC0, 0, 0, 0, 0);
    }
  }

 private:
  static void Place(uint32_t at, float x, float y, float z) {
    transform::kSetTransformIdentity(transform::TransformPtr(at));
    Store(at + 0x54, x, y, z);
    transform::kTranslateTransform(transform::TransformPtr(at), transform::Vector3Ptr(at + 0x54));
  }
  void StoreNormal(uint32_t at, const std::vector<int>& tri) const {
    const int side = kCells + 1;
    double p[3][3];
    for (int k = 0; k < 3; ++k) {
      const int x = tri[k] % side, y = tri[k] / side;
      p[k][0] = x;
      p[k][1] = y;
      p[k][2] = Height(x, y);
    }
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    Store(at, static_cast<float>(n[0] / l), static_cast<float>(n[1] / l),
          static_cast<float>(n[2] / l));
  }

  uint32_t level_ = 0, walk_ = 0, spheres_ = 0;
  std::vector<std::vector<float>> moves_;
};

// Guest memory, the image constants the routines read and the function table's stand-ins.
class PairBenchEnvironment {
 public:
  PairBenchEnvironment() {
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    g_next = kArena;
    const struct {
      uint32_t address;
      float value;
    } constants[] = {{0x82005388, 1.0f},  {0x8200538C, 2.0f},  {0x82005390, 0.0f},
                     {0x820056A8, 0.5f},  {0x82009390, 4.0f},  {0x8200F4E4, 0.5f},
                     {0x82005DA0, 0.01f}, {0x8200FFB0, -0.5f}, {0x8200F4FC, -2.0f},
                     {0x82005DBC, -1.0f}, {0x8201502C, 0.0f},  {0x8209E298, 1.0f}};
    for (const auto& c : constants) *vdk::GuestPtr<vdk::be_f32>(c.address) = c.value;
    *vdk::GuestPtr<vdk::be_f64>(0x8209E290) = 0.5;
    *vdk::GuestPtr<vdk::be_u32>(0x820092CC) = 0x7F7FFFFFu;
    *vdk::GuestPtr<vdk::be_u32>(0x820093B8) = 0xFF7FFFFFu;
    *cl::kCollisionMaterialMask = 0u;
    uint8_t* const base = guest_.base();
    const uint32_t alloc_at = tavo::engine::memory::kEngineAlloc.kAddress;
    const uint32_t free_at = tavo::engine::memory::kEngineFree.kAddress;
    const uint32_t contact_at = cl::kAddContact.kAddress;
    vdk::runtime::WriteFunctionTable(base, alloc_at, vdk::guest::HostFunction<&BenchAlloc>());
    vdk::runtime::WriteFunctionTable(base, free_at, vdk::guest::HostFunction<&BenchFree>());
    vdk::runtime::WriteFunctionTable(base, contact_at, vdk::guest::HostFunction<&CountContact>());
  }
  ~PairBenchEnvironment() {
    cl::kResetTreeScratch();
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }
  PairBenchEnvironment(const PairBenchEnvironment&) = delete;
  PairBenchEnvironment& operator=(const PairBenchEnvironment&) = delete;

 private:
  tavo::bench::GuestBenchEnvironment guest_;
};

// The moving mesh's sphere set as host records.
struct HostSpheres {
  std::vector<tavo::render::collision::geometry::Point> vertices;
  std::vector<tavo::bench::mesh_pair_host::Sphere> spheres;
  explicit HostSpheres(uint32_t mesh_at) {
    const vdk::GuestPtr<cl::CollisionMesh> mesh(mesh_at);
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
      vertices.push_back(
          tavo::render::collision::geometry::Load(mesh->vertices.get().address() + 12u * v));
    const vdk::GuestPtr<cl::ElementPart> set(mesh->parts.get()[0]);
    for (uint32_t s = 0; s < set->elementCount; ++s) {
      const vdk::GuestPtr<cl::SphereElement> e(set->elements + 12u * s);
      spheres.push_back({e->radius, e->surface, e->center});
    }
  }
};

void BM_MeshPairGuestAgainstHostRecords(benchmark::State& state) {
  namespace host = tavo::bench::mesh_pair_host;
  {
    const PairBenchEnvironment environment;
    const Scene scene;
    host::Level level(scene.level());
    const HostSpheres set(scene.spheres());
    host::ContactHash host_hash;
    host::Query query(level, set.vertices, set.spheres, host::Constants::FromImage(), host_hash);
    // Both roads start from the same stamp so that their first sweeps are alike.
    level.stamp = *cl::kCollisionQueryStamp;
    g_hash = {};
    scene.Sweep(true);
    scene.HostSweep(query);
    if (g_hash.count != host_hash.count || g_hash.value != host_hash.value) {
      state.SkipWithError("the host road's contacts differ from the guest road's");
      return;
    }
    state.counters["contacts"] = static_cast<double>(g_hash.count);
    tavo::bench::TimePair(
        state, kMoves, [&] { scene.HostSweep(query); }, [&] { scene.Sweep(true); }, "host_ns",
        "guest_ns");
  }
}
BENCHMARK(BM_MeshPairGuestAgainstHostRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshPairOctreeAgainstPartWalk(benchmark::State& state) {
  {
    const PairBenchEnvironment environment;
    const Scene scene;
    // Both roads' tagged contacts of one sweep each, the walk's brought to the octree road's rule.
    std::vector<TaggedContact> through_tree, walk;
    const auto record = [&] {
      through_tree.clear();
      walk.clear();
      g_tagged = &through_tree;
      scene.Sweep(true);
      g_tagged = &walk;
      scene.Sweep(false);
      g_tagged = nullptr;
      const size_t walked = walk.size();
      walk = WithoutEdgesAfterFace(walk);
      std::sort(through_tree.begin(), through_tree.end());
      std::sort(walk.begin(), walk.end());
      return walked;
    };
    const size_t walked = record();
    state.counters["contacts_octree"] = static_cast<double>(through_tree.size());
    state.counters["contacts_walk"] = static_cast<double>(walked);
    state.counters["contacts_walk_edges_after_face"] = static_cast<double>(walked - walk.size());
    tavo::bench::TimeComparedPair(
        state, kMoves, [&] { scene.Sweep(true); }, [&] { scene.Sweep(false); },
        [&] {
          record();
          return !through_tree.empty() && through_tree == walk;
        },
        "octree_ns", "walk_ns");
  }
}
BENCHMARK(BM_MeshPairOctreeAgainstPartWalk)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
