// The segment trace and the nearest-object search in a level of 100 volumes (a 10 x 10 grid, each
// with its portals to the four and its links to the eight surrounding volumes) and 5,000 objects,
// against the same walks on native-endian host records in the same run (ratio: guest time over
// host time):
// - Traces/TraceSegment: 64 segments of up to 30 units, geometry and objects. The node segment
//   test stands in for the scene's query (a hit within 0.5 of the node's position, the segment
//   shortened to end there), the volume lookup is the grid's; the host walk runs the same tests
//   on host copies: the node test out of line as the scene's is, and the collision layer's
//   segment-box test on host floats.
// - Traces/FnFindObject: the nearest-object built-in (index 154, mask 0) for 64 targets, its
//   argument a constant node; the host walk visits the same candidates with the same filters.
#if __has_include("script/queries/queries_api.h")
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "engine/scene/scene_queries_api.h"
#include "guest_pair_bench.h"
#include "render/collision/segment/box.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/interpreter/interpreter_api.h"
#include "script/queries/queries_api.h"

namespace {

namespace q = tavo::script::queries;
using Vec3Ptr = vdk::GuestPtr<tavo::engine::transform::Vector3>;
using Word = vdk::be_u32;

// Guest records are carved from this range by Level::Allocate. An object costs 48 + 112 + 96 + 128
// bytes and its list cell 16, so 5,000 objects take 2,000,000 bytes of the 16 MB. HostArena has
// the same size.
constexpr uint32_t kArena = 0x60000000;
constexpr uint32_t kArenaSize = 16u << 20;
constexpr int kSide = 10;
constexpr int kVolumes = kSide * kSide;
constexpr int kObjects = 5000;
constexpr int kRuns = 64;
constexpr float kRadius = 0.5f;
constexpr uint32_t kNodeHandlerTable = 0x82839838;
constexpr uint8_t kConstantNode = 40;

// These four go through big-endian types, so values written here read correctly in guest code and
// the other way round.
uint32_t W(uint32_t a) { return vdk::guest::At<Word>(a); }
void Put(uint32_t a, uint32_t v) { vdk::guest::At<Word>(a) = v; }
float F(uint32_t a) { return vdk::guest::At<vdk::be_f32>(a); }
void PutF(uint32_t a, float v) { vdk::guest::At<vdk::be_f32>(a) = v; }

struct V {
  float x, y, z;
};
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The hit of a segment with the sphere of kRadius about c: the segment shortened to end at the
// point nearest c; the same on both sides, inlined into both (so neither pays for passing
// points in registers through memory).
[[gnu::always_inline]] inline bool SphereHit(const V& s, V& d, const V& c, V& point) {
  // A segment of no length is refused before the division below. The negated comparison also
  // refuses a NaN.
  const float dd = Dot(d, d);
  if (!(dd > 0.0f)) return false;
  // t is where the centre projects onto the segment, 0 at the start and 1 at the end. With s =
  // (0,0,0), d = (10,0,0) and c = (4,0.3,0), t = 40 / 100 = 0.4.
  const float t = Dot(Sub(c, s), d) / dd;
  if (!(t >= 0.0f && t <= 1.0f)) return false;
  const V at{s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
  const V off = Sub(c, at);
  // Compares squares to avoid a root: in the example the distance is 0.3, and 0.09 is within 0.25,
  // so it hits at (4,0,0).
  if (Dot(off, off) > kRadius * kRadius) return false;
  point = at;
  // Shortening d, here to (4,0,0), makes later tests with the same d miss what lies beyond this
  // hit. That is how a walk ends up with the nearest hit without comparing distances.
  d = Sub(at, s);
  return true;
}
// The segment-box test the guest's link walk makes, on host floats.
bool BoxHit(V s, V d, V lo, V hi) {
  using tavo::render::collision::geometry::Point;
  // The second point is the direction from s, not the end of the segment.
  return tavo::render::collision::geometry::SegmentEntersBox(
             Point{{s.x, s.y, s.z}}, Point{{d.x, d.y, d.z}}, Point{{lo.x, lo.y, lo.z}},
             Point{{hi.x, hi.y, hi.z}}, 0) != 0;
}
// Volumes are numbered along x first, then z: the point (25, 5, 37) gives gx 2 and gz 3, so volume
// 32. The constructor must lay the volumes out by the same rule. Points outside the grid give -1.
int GridVolume(V p) {
  if (!(p.x >= 0 && p.x <= 10.0f * kSide && p.z >= 0 && p.z <= 10.0f * kSide && p.y >= 0 &&
        p.y <= 10.0f))
    return -1;
  // The outer edge counts as inside, so x = 100 would give column 10; the minimum brings it back
  // to 9.
  const int gx = std::min(kSide - 1, static_cast<int>(p.x / 10.0f));
  const int gz = std::min(kSide - 1, static_cast<int>(p.z / 10.0f));
  return gz * kSide + gx;
}
[[gnu::always_inline]] inline V Load(uint32_t a) { return {F(a), F(a + 4), F(a + 8)}; }

// ---- The host level -----------------------------------------------------------------------------

struct HostObject {
  V position;
  // The guest and host info records both receive category_a, which is behaviour with two random
  // low bits added.
  uint32_t behaviour, category_a;
  uint8_t flags;
  uint32_t guest_node;
};
struct HostVolume {
  V min, max, centre;
  bool closed;
  uint32_t node_flags;
  // Indices into g_objects, and below into g_volumes. Both builders turn them into linked lists,
  // which keeps the two levels the same.
  std::vector<int> objects;
  std::vector<int> portals, links;
};
std::vector<HostVolume> g_volumes;
std::vector<HostObject> g_objects;
std::vector<uint32_t> g_volume_nodes;

// The same records as the guest's, native-endian with host pointers, made in the same order in
// one arena: the walks chase the same links.
struct HCell {
  void* item;
  HCell* next;
};
struct HTransform {
  uint32_t kind;
  // Elements 12 to 14 hold the position. With the word before it, m[12] lies at byte 52, the
  // offset the guest's node test reads.
  float m[16];
  float extra[4];
};
struct HInfo {
  uint8_t unused[32];
  // The filler around these fields keeps the guest's offsets: this one at 32 and flags at 41, in a
  // record of 100 bytes.
  uint32_t behaviour;
  uint32_t value;
  uint8_t unused_40;
  uint8_t flags;
  uint8_t rest[58];
};
struct HNode;
struct HObject {
  void* class_record;
  HInfo* info;
  void* words[6];
  // Points to a slot that holds the node of the object's volume. It is set just for objects chosen
  // as search targets, so HostFind may follow it for those alone.
  void** place;
};
struct HPortal {
  uint8_t unused[2];
  // Left 0 by Make; HostTrace stops its portal walk at a kind of 2.
  uint8_t kind;
  HNode* target;
  HPortal* next;
};
struct HVolumeRecord {
  HCell* objects;
  HPortal* portals;
  int32_t portal_count;
  HCell* links;
  int32_t link_count;
  V min, max;
  uint8_t closed;
  uint8_t rest[300];
};
struct HNode {
  uint32_t kind;
  void* owner;
  HNode* parent;
  HTransform* global;
  uint32_t flags;
  uint8_t rest[88];
};
// Page-aligned as the guest arena is, so that the records of both lie on cache lines alike.
struct HostArena {
  static constexpr std::align_val_t kAlignment{4096};
  struct Free {
    // Memory from the aligned operator new must be released with the same alignment, which the
    // default deleter would not pass.
    void operator()(uint8_t* p) const { ::operator delete[](p, kAlignment); }
  };
  std::unique_ptr<uint8_t[], Free> bytes{
      static_cast<uint8_t*>(::operator new[](kArenaSize, kAlignment))};
  size_t next = 0;
  template <typename T>
  T* Make() {
    // The raw bytes are uninitialised, and T{} zeroes the record, so fields the builder leaves
    // alone are null or 0. No destructor is run for these objects, so T must not own anything.
    T* t = new (bytes.get() + next) T{};
    // Steps are rounded up to 16 bytes as in the guest's Allocate: an 84-byte transform takes 96.
    next += (sizeof(T) + 15u) & ~size_t{15};
    return t;
  }
};
std::vector<HNode*> g_host_volume_nodes;
std::vector<HNode*> g_host_object_nodes;
HNode* g_host_root = nullptr;

// The node test on the host records: the stand-in's test below, out of line as the scene's query
// is for the guest's trace, with the same results written.
[[gnu::noinline]] bool HostNodeTest(const V& s, V& d, const HNode* n, uint32_t skip, V& point,
                                    V& normal, const HNode*& node_out, uint32_t* material) {
  // A node of kind 2 is tested whatever its flags. Others are dropped when they share a bit with
  // skip, so a volume node with flag 64 is passed over when skip is 64, and a skip of 0 drops
  // none.
  if (n->kind != 2 && (n->flags & skip) != 0) return false;
  const HTransform* t = n->global;
  V at;
  if (!SphereHit(s, d, {t->m[12], t->m[13], t->m[14]}, at)) return false;
  point = at;
  normal = {0.0f, 1.0f, 0.0f};
  node_out = n;
  if (material != nullptr) *material = 1;
  return true;
}

// ---- The guest's neighbours --------------------------------------------------------------------

uint32_t BenchNodeTest(Vec3Ptr start, Vec3Ptr direction, vdk::GuestPtr<tavo::engine::scene::SceneNode> node,
                       Vec3Ptr point, Vec3Ptr normal, vdk::GuestPtr<Word> node_out,
                       vdk::GuestPtr<Word> material) {
  // Fields are read by offset from the node: kind at 0, transform at 36, flags at 48. The skip
  // mask comes from a guest global, where the host version takes it as an argument.
  const uint32_t n = node.address();
  if (W(n) != 2 && (W(n + 48) & W(0x82B9213C)) != 0) return 0;
  const uint32_t t = W(n + 36);
  // Works on a copy, so a miss leaves the caller's direction as it was. A hit writes the shortened
  // one back below.
  V d = Load(direction.address());
  V at;
  if (!SphereHit(Load(start.address()), d, {F(t + 52), F(t + 56), F(t + 60)}, at)) return 0;
  point->x = at.x, point->y = at.y, point->z = at.z;
  normal->x = 0.0f, normal->y = 1.0f, normal->z = 0.0f;
  *node_out = n;
  if (material) *material = 1;
  direction->x = d.x, direction->y = d.y, direction->z = d.z;
  return 1;
}
// Turns the grid's -1 into 0, the guest's null, for a point outside the level. The first argument
// plays no part.
uint32_t BenchFindVolume(uint32_t, uint32_t point) {
  const int v = GridVolume(Load(point));
  return v < 0 ? 0u : g_volume_nodes[static_cast<size_t>(v)];
}
// Copies the three floats as raw words, so no bits change on the way. The minimum lies at 96 and
// the maximum at 108, where the constructor puts them.
void BenchBoundsMin(uint32_t record, uint32_t out) {
  for (uint32_t k = 0; k < 12; k += 4) Put(out + k, W(record + 96 + k));
}
void BenchBoundsMax(uint32_t record, uint32_t out) {
  for (uint32_t k = 0; k < 12; k += 4) Put(out + k, W(record + 108 + k));
}
// Hands the node's payload over as the value with 6 in the word at +12, and returns the address of
// the following 8-byte node so that evaluation can go on from there.
uint32_t BenchConstant(uint32_t, uint32_t node, uint32_t result) {
  Put(result, W(node));
  Put(result + 12, 6);
  return node + 8;
}

// Builds one random level twice, as guest records and as host records, and runs the trace and the
// search on either. A guest environment must exist before it and outlive it, since both the
// constructor and the destructor use the active guest memory.
class Level {
 public:
  Level() {
    // Comes before the first Allocate, which writes zeros into this range.
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    Install(tavo::engine::scene::kTraceSceneSegment.kAddress,
            vdk::guest::HostFunction<&BenchNodeTest>(),
            vdk::guest::TypedHostFunction<&BenchNodeTest>());
    Install(tavo::render::scene_driver::kFindVolumeForPoint.kAddress,
            vdk::guest::HostFunction<&BenchFindVolume>(),
            vdk::guest::TypedHostFunction<&BenchFindVolume>());
    Install(tavo::render::scene_driver::kGetVolumeBoundsMin.kAddress,
            vdk::guest::HostFunction<&BenchBoundsMin>(),
            vdk::guest::TypedHostFunction<&BenchBoundsMin>());
    Install(tavo::render::scene_driver::kGetVolumeBoundsMax.kAddress,
            vdk::guest::HostFunction<&BenchBoundsMax>(),
            vdk::guest::TypedHostFunction<&BenchBoundsMax>());
    constexpr uint32_t kConstantHandler = 0x82808000;
    Install(kConstantHandler, vdk::guest::HostFunction<&BenchConstant>(),
            vdk::guest::TypedHostFunction<&BenchConstant>());
    // Two steps lead to the constant's handler: type 40 selects the word at table + 160, which
    // holds a guest address, and the function table maps that address to BenchConstant.
    Put(kNodeHandlerTable + 4 * kConstantNode, kConstantHandler);
    PutF(0x82005388, 1.0f);
    PutF(0x82005390, 0.0f);
    PutF(0x82005DA0, 0.0001f);
    PutF(0x820092CC, 1.0e30f);
    PutF(0x82015030, -1.0e30f);
    PutF(0x82015034, 0.5f);
    // These two are the distance limits HostFind reads. Both are 0, which is below the 0.0001
    // planted above, so neither limit applies.
    PutF(0x82B3CB04, 0.0f);
    PutF(0x82B3CB08, 0.0f);
    Put(0x82C7F754, 0);
    Put(0x8283951C, 64);

    // The fixed seed gives both benchmarks the same level. Adding, removing or moving a draw below
    // changes everything drawn after it.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const uint32_t root = Node(1, 0, Transform({0, 0, 0}), 0);
    Put(0x82C060A4, root);
    // Replaces what an earlier Level left in the globals; otherwise the link and object lists
    // would grow with each run.
    g_volumes.assign(kVolumes, {});
    g_volume_nodes.assign(kVolumes, 0);
    for (int i = 0; i < kVolumes; ++i) {
      HostVolume& v = g_volumes[static_cast<size_t>(i)];
      // The inverse of GridVolume: volume 32 is column 2, row 3, and spans x 20 to 30 and z 30 to
      // 40.
      const int gx = i % kSide, gz = i / kSide;
      v.min = {10.0f * gx, 0, 10.0f * gz};
      v.max = {10.0f * gx + 10, 10, 10.0f * gz + 10};
      v.centre = {v.min.x + 5, 5, v.min.z + 5};
      v.closed = random() % 10 == 0;
      // About one volume in eight carries flag 64, the bit HostTrace passes as skip, so its own
      // node is not tested while its objects still are.
      v.node_flags = random() % 8 == 0 ? 64u : 0u;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = gx + dx, z = gz + dz;
          if ((dx == 0 && dz == 0) || x < 0 || z < 0 || x >= kSide || z >= kSide) continue;
          v.links.push_back(z * kSide + x);
          // Neighbours that share a side are portals as well as links; diagonal ones are links
          // alone. A corner volume gets 2 portals and 3 links, an inner one 4 and 8.
          if (dx == 0 || dz == 0) v.portals.push_back(z * kSide + x);
        }
    }
    g_objects.resize(kObjects);
    for (int i = 0; i < kObjects; ++i) {
      HostObject& o = g_objects[static_cast<size_t>(i)];
      // Objects are dealt out in turn, 50 to a volume, so object 1234 belongs to volume 34. The
      // target's volume is later found again by the same remainder.
      const int vi = i % kVolumes;
      const HostVolume& v = g_volumes[static_cast<size_t>(vi)];
      o.position = {v.min.x + 10 * unit(random), 10 * unit(random), v.min.z + 10 * unit(random)};
      // About four in five have bit 0x10, and four in five have flag 4. The trace needs both, so
      // roughly 32 of a volume's 50 objects are candidates.
      o.behaviour = random() % 5 == 0 ? 0u : 0x10u;
      o.category_a = o.behaviour | (random() & 3u);
      o.flags = random() % 5 == 0 ? 0u : 4u;
      g_volumes[static_cast<size_t>(vi)].objects.push_back(i);
    }
    // The guest records.
    for (int i = 0; i < kVolumes; ++i) {
      const uint32_t record = Allocate(416);
      // All volume nodes are made before any list, because portals and links refer to volumes with
      // higher numbers too.
      g_volume_nodes[static_cast<size_t>(i)] =
          Node(4, record, Transform(g_volumes[static_cast<size_t>(i)].centre), root,
               g_volumes[static_cast<size_t>(i)].node_flags);
    }
    for (HostObject& o : g_objects) {
      const uint32_t object = Allocate(44), info = Allocate(100);
      Put(object + 4, info);
      Put(info + 32, o.category_a);
      vdk::guest::At<vdk::be_u8>(info + 41) = o.flags;
      o.guest_node = Node(2, object, Transform(o.position), 0);
    }
    for (int i = 0; i < kVolumes; ++i) {
      const HostVolume& v = g_volumes[static_cast<size_t>(i)];
      const uint32_t record = W(g_volume_nodes[static_cast<size_t>(i)] + 4);
      for (int k = 0; k < 3; ++k) {
        PutF(record + 96 + 4 * k, (&v.min.x)[k]);
        PutF(record + 108 + 4 * k, (&v.max.x)[k]);
      }
      vdk::guest::At<vdk::be_u8>(record + 124) = v.closed ? 1 : 0;
      uint32_t next = 0;
      // Building from the last element to the first puts element 0 at the head, so the guest
      // visits objects in index order. An empty list leaves 0.
      for (size_t k = v.objects.size(); k-- > 0;) next = Cell(g_objects[static_cast<size_t>(v.objects[k])].guest_node, next);
      Put(record + 0, next);
      next = 0;
      // A portal cell holds its target at 4 and the next cell at 8. The bytes before them stay
      // zero from Allocate.
      for (size_t k = v.portals.size(); k-- > 0;) {
        const uint32_t cell = Allocate(12);
        Put(cell + 4, g_volume_nodes[static_cast<size_t>(v.portals[k])]);
        Put(cell + 8, next);
        next = cell;
      }
      Put(record + 36, next);
      Put(record + 44, static_cast<uint32_t>(v.portals.size()));
      next = 0;
      for (size_t k = v.links.size(); k-- > 0;) next = Cell(g_volume_nodes[static_cast<size_t>(v.links[k])], next);
      Put(record + 60, next);
      Put(record + 68, static_cast<uint32_t>(v.links.size()));
    }
    // Needs the finished tables of volumes and objects, and must run before the loop below, which
    // looks targets up among the host nodes.
    BuildHost();
    for (int k = 0; k < kRuns; ++k) {
      const V s{100 * unit(random), 10 * unit(random), 100 * unit(random)};
      // The end differs from the start by at most 15 in x and in z, at the same height. It may
      // fall outside the grid: a start at x = 95 can end near 110.
      const V e{s.x + 30 * (unit(random) - 0.5f), s.y, s.z + 30 * (unit(random) - 0.5f)};
      segments_.push_back({s, e});
      const int target = static_cast<int>(random() % kObjects);
      targets_.push_back(target);
      const uint32_t object = W(g_objects[static_cast<size_t>(target)].guest_node + 4);
      // The object's word at 32 points to a place whose first word is the volume node. A target
      // drawn twice just gets a second place naming the same volume.
      const uint32_t place = Allocate(4);
      Put(place, g_volume_nodes[static_cast<size_t>(target % kVolumes)]);
      Put(object + 32, place);
      HObject* host_object = static_cast<HObject*>(g_host_object_nodes[static_cast<size_t>(target)]->owner);
      // A cell serves as the slot: its first member is one pointer, and that is all the place
      // needs.
      host_object->place = static_cast<void**>(static_cast<void*>(arena_.Make<HCell>()));
      *host_object->place = g_host_volume_nodes[static_cast<size_t>(target % kVolumes)];
    }
    // The built-in's call: the call node (its payload the index), the mask's constant node, the
    // end; the function table entry's flag byte 0 (the target is the owner).
    nodes_ = Allocate(24);
    Put(nodes_, 154);
    Put(nodes_ + 4, 3);
    Put(nodes_ + 8, 0);
    // In big-endian order the low byte of this word is the type at +7 and the next one the depth
    // at +6, so the constant sits at depth 1, under the call.
    Put(nodes_ + 12, (1u << 8) | kConstantNode);
    Put(nodes_ + 20, 0);
    tavo::script::interpreter::RegisterNodeArray(nodes_, 3);
    result_ = Allocate(16);
  }
  ~Level() {
    // The registered nodes lie in the arena, so the registration goes before the memory does.
    tavo::script::interpreter::ClearNodeArrays();
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }

  uint32_t GuestTrace() {
    uint32_t found = 0;
    Put(0x82839518, 7);
    for (const auto& [s, e] : segments_) {
      // The trace takes its ends from guest globals, so they are stored anew before each call.
      // Afterwards a nonzero word at 0x82C7F87C counts as a hit.
      Store(0x82C7F8B0, s);
      Store(0x82C7F8A0, e);
      q::kTraceSegment(0);
      found += W(0x82C7F87C) != 0 ? 1 : 0;
    }
    return found;
  }
  uint32_t HostTrace() {
    uint32_t found = 0;
    for (const auto& [s, e] : segments_) {
      // d is shared by all tests of this segment and shrinks with each hit, so the last hit
      // recorded is the nearest so far.
      V d = Sub(e, s), point{}, normal{};
      uint32_t material = 0;
      const HNode* hit = nullptr;
      const auto test = [&](const HNode* n, uint32_t skip, const HNode*& node_out) {
        return HostNodeTest(s, d, n, skip, point, normal, node_out, &material);
      };
      const int vi = GridVolume(s);
      // A start outside the grid has no volume; the root's node is then the one thing tested.
      HNode* volume = vi < 0 ? g_host_root : g_host_volume_nodes[static_cast<size_t>(vi)];
      test(volume, 64, hit);
      if (vi >= 0) {
        const HVolumeRecord* r = static_cast<HVolumeRecord*>(volume->owner);
        const HPortal* p = r->portals;
        // Stops at the count or at the end of the list, whichever comes first. A closed
        // neighbour's node is left out, though its objects can still be reached through the links.
        for (int32_t k = 0; k < r->portal_count && p != nullptr; ++k, p = p->next) {
          if (p->kind == 2) break;
          if (p->target == nullptr || p->target->owner == nullptr) continue;
          if (static_cast<HVolumeRecord*>(p->target->owner)->closed == 0) test(p->target, 64, hit);
        }
        const auto objects = [&](const HVolumeRecord* in) {
          for (const HCell* c = in->objects; c != nullptr; c = c->next) {
            HNode* n = static_cast<HNode*>(c->item);
            if (n == nullptr) continue;
            const HObject* o = static_cast<HObject*>(n->owner);
            if (o == nullptr || o->info == nullptr) continue;
            if ((o->info->behaviour & 0x10) == 0 || (o->info->flags & 4) == 0) continue;
            // The test writes to its own variable, so hit changes only if climbing the parents
            // reaches a node of kind 2. Object nodes here are of that kind themselves, so the
            // climb ends at once.
            const HNode* above = nullptr;
            if (!test(n, 0, above)) continue;
            while (above != nullptr && above->kind != 2) above = above->parent;
            if (above != nullptr) hit = above;
          }
        };
        objects(r);
        const HCell* c = r->links;
        for (int32_t k = 0; k < r->link_count && c != nullptr; ++k, c = c->next) {
          const HNode* linked = static_cast<HNode*>(c->item);
          if (linked == nullptr || linked->owner == nullptr) continue;
          const HVolumeRecord* n = static_cast<HVolumeRecord*>(linked->owner);
          // Uses d as shortened so far: after a hit 3 units from the start, a neighbour whose box
          // begins 8 units away is skipped with all its objects.
          if (BoxHit(s, d, n->min, n->max)) objects(n);
        }
      }
      found += hit != nullptr ? 1 : 0;
    }
    return found;
  }

  uint32_t GuestFind() {
    uint32_t found = 0;
    for (int target : targets_) {
      // The target's node is passed as the owner and evaluation starts at nodes_ + 8, the mask
      // argument, past the call node. A nonzero first word in the result counts as found.
      q::kFnFindObject(g_objects[static_cast<size_t>(target)].guest_node, nodes_ + 8, result_);
      found += W(result_) != 0 ? 1 : 0;
    }
    return found;
  }
  uint32_t HostFind() {
    uint32_t found = 0;
    for (int target : targets_) {
      HNode* t = g_host_object_nodes[static_cast<size_t>(target)];
      const HTransform* tt = t->global;
      const V origin{tt->m[12], tt->m[13], tt->m[14]};
      // The start volume comes from the target's place record, not from its position.
      HNode* volume = static_cast<HNode*>(*static_cast<HObject*>(t->owner)->place);
      float best = 1.0e30f;
      HNode* best_node = nullptr;
      // The excluded object: the guest's marker word is 0 (no node), so none here either.
      const HNode* excluded = W(0x82C7F754) == 0 ? nullptr : g_host_root;
      const float lo = F(0x82B3CB04), hi = F(0x82B3CB08), off = F(0x82005DA0);
      // A limit counts as set when its size is at least off. With lo and hi at 0 both flags are
      // false and distance alone decides.
      const bool lo_on = !(std::fabs(lo) < off), hi_on = !(std::fabs(hi) < off);
      const uint32_t mask = 0;
      const auto search = [&](HNode* in) {
        for (const HCell* c = static_cast<HVolumeRecord*>(in->owner)->objects; c != nullptr;
             c = c->next) {
          HNode* n = static_cast<HNode*>(c->item);
          if (n == nullptr || n == t) continue;
          const HObject* o = static_cast<HObject*>(n->owner);
          if (o == nullptr || n == excluded) continue;
          const HInfo* info = o->info;
          // Drops objects with flag 1 or without all the mask's bits. The level's flags are 0 or 4
          // and the mask is 0, so neither condition drops one here.
          if (info == nullptr || (info->flags & 1) != 0 || (info->behaviour & mask) != mask) continue;
          const HTransform* g = n->global;
          if (g == nullptr) continue;
          const float dx = g->m[12] - origin.x, dy = g->m[13] - origin.y, dz = g->m[14] - origin.z;
          // The squares are summed in the order y, z, x, and the order affects rounding, which can
          // decide between two nearly equal distances. For dx 3, dy 0, dz 4 the sum goes 0, 16, 25
          // and d is 5.
          float q2 = dy * dy;
          q2 = vdk::ppc::Fmadd(dz, dz, q2);
          q2 = vdk::ppc::Fmadd(dx, dx, q2);
          const float d = std::sqrt(q2);
          // The strict comparison keeps the first of two equally distant objects, so the order of
          // the lists matters.
          if (!(d < best)) continue;
          if ((lo_on && d <= lo) || (hi_on && d >= hi)) continue;
          best = d;
          best_node = n;
        }
      };
      search(volume);
      const HVolumeRecord* r = static_cast<HVolumeRecord*>(volume->owner);
      const HPortal* p = r->portals;
      // Searches the volumes across the portals as well, up to four, without looking at their
      // closed byte. The diagonal links are not searched.
      for (int32_t k = 0; k < r->portal_count && p != nullptr; ++k, p = p->next) search(p->target);
      found += best_node != nullptr && best_node->kind == 2 ? 1 : 0;
    }
    return found;
  }

  // The host copies, made in the order the guest records were made.
  void BuildHost() {
    // A level of an earlier run of the benchmark left its nodes here, in an arena now freed.
    g_host_volume_nodes.clear();
    g_host_object_nodes.clear();
    HTransform* root_transform = arena_.Make<HTransform>();
    g_host_root = arena_.Make<HNode>();
    g_host_root->kind = 1;
    g_host_root->global = root_transform;
    for (int i = 0; i < kVolumes; ++i) {
      const HostVolume& v = g_volumes[static_cast<size_t>(i)];
      // Record, transform, node: the same sequence as for the guest volume, so neighbours in
      // memory match.
      HVolumeRecord* r = arena_.Make<HVolumeRecord>();
      r->min = v.min, r->max = v.max, r->closed = v.closed ? 1 : 0;
      HTransform* t = HostTransform(v.centre);
      HNode* n = arena_.Make<HNode>();
      n->kind = 4, n->owner = r, n->parent = g_host_root, n->flags = v.node_flags;
      n->global = t;
      // Pushed in index order, so position i is volume i, as the lists below and the target lookup
      // expect.
      g_host_volume_nodes.push_back(n);
    }
    for (const HostObject& o : g_objects) {
      HObject* object = arena_.Make<HObject>();
      HInfo* info = arena_.Make<HInfo>();
      object->info = info;
      info->behaviour = o.category_a;
      info->flags = o.flags;
      HTransform* t = HostTransform(o.position);
      HNode* n = arena_.Make<HNode>();
      n->kind = 2, n->owner = object, n->global = t;
      g_host_object_nodes.push_back(n);
    }
    for (int i = 0; i < kVolumes; ++i) {
      const HostVolume& v = g_volumes[static_cast<size_t>(i)];
      HVolumeRecord* r = static_cast<HVolumeRecord*>(g_host_volume_nodes[static_cast<size_t>(i)]->owner);
      HCell* next = nullptr;
      // Back to front again, giving the same visiting order as the guest's list.
      for (size_t k = v.objects.size(); k-- > 0;) next = HostCell(g_host_object_nodes[static_cast<size_t>(v.objects[k])], next);
      r->objects = next;
      HPortal* portal = nullptr;
      for (size_t k = v.portals.size(); k-- > 0;) {
        HPortal* p = arena_.Make<HPortal>();
        p->target = g_host_volume_nodes[static_cast<size_t>(v.portals[k])];
        p->next = portal;
        portal = p;
      }
      r->portals = portal;
      r->portal_count = static_cast<int32_t>(v.portals.size());
      next = nullptr;
      for (size_t k = v.links.size(); k-- > 0;) next = HostCell(g_host_volume_nodes[static_cast<size_t>(v.links[k])], next);
      r->links = next;
      r->link_count = static_cast<int32_t>(v.links.size());
    }
  }
  HTransform* HostTransform(V t) {
    HTransform* h = arena_.Make<HTransform>();
    h->kind = 2;
    // Indices 0, 5, 10 and 15 are the diagonal, so the matrix is an identity with the position in
    // elements 12 to 14.
    for (int k = 0; k < 4; ++k) h->m[5 * k] = 1.0f;
    h->m[12] = t.x, h->m[13] = t.y, h->m[14] = t.z;
    return h;
  }
  HCell* HostCell(void* item, HCell* next) {
    HCell* c = arena_.Make<HCell>();
    c->item = item;
    c->next = next;
    return c;
  }

 private:
  void Install(uint32_t address, vdk::GuestFunction fn, vdk::runtime::TypedFunction typed) {
    overrides_.Install(address, fn, typed);
  }
  // Hands out zeroed memory in 16-byte steps, so a size of 44 takes 48. Nothing is given back
  // singly; the destructor drops the whole range.
  uint32_t Allocate(uint32_t size) {
    const uint32_t a = next_;
    next_ += (size + 15u) & ~15u;
    for (uint32_t k = 0; k < size; k += 4) Put(a + k, 0);
    return a;
  }
  uint32_t Transform(V t) {
    const uint32_t a = Allocate(84);
    Put(a, 2);
    // Byte offsets 4, 24, 44 and 64 are the same four diagonal elements after the leading word.
    for (int k = 0; k < 4; ++k) PutF(a + 4 + 20 * k, 1.0f);
    PutF(a + 52, t.x);
    PutF(a + 56, t.y);
    PutF(a + 60, t.z);
    return a;
  }
  // Fields not written here stay 0. The owner is a volume record for kind 4 and an object for kind
  // 2, and walks reach it through offset 4.
  uint32_t Node(uint32_t kind, uint32_t owner, uint32_t transform, uint32_t parent,
                uint32_t flags = 0) {
    const uint32_t a = Allocate(128);
    Put(a, kind);
    Put(a + 4, owner);
    Put(a + 28, parent);
    Put(a + 36, transform);
    Put(a + 48, flags);
    return a;
  }
  uint32_t Cell(uint32_t item, uint32_t next) {
    const uint32_t a = Allocate(8);
    Put(a, item);
    Put(a + 4, next);
    return a;
  }
  static void Store(uint32_t a, V v) {
    PutF(a, v.x);
    PutF(a + 4, v.y);
    PutF(a + 8, v.z);
  }

  uint32_t next_ = kArena;
  // Owns all host records, so the pointers in the g_host globals are valid only while this Level
  // lives.
  HostArena arena_;
  uint32_t nodes_ = 0, result_ = 0;
  std::vector<std::pair<V, V>> segments_;
  std::vector<int> targets_;
  tavo::bench::TableOverrides overrides_;
};

void BM_TraceSegment(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment guest;
  Level level;
  uint32_t host_found = 0, guest_found = 0;
  // The run counts as valid when both sides find the same number of hits and that number is not 0;
  // otherwise two walks that find nothing would agree.
  tavo::bench::TimeComparedPair(
      state, kRuns, [&] { host_found = level.HostTrace(); }, [&] { guest_found = level.GuestTrace(); },
      [&] { return host_found != 0 && host_found == guest_found; }, "host_ns", "guest_ns");
  state.counters["found_guest"] = guest_found;
  state.counters["found_host"] = host_found;
}
BENCHMARK(BM_TraceSegment)->Name("Traces/TraceSegment/100x5000")->Unit(benchmark::kMicrosecond);

void BM_FindObject(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment guest;
  // Built anew for this benchmark, so the search does not depend on the trace having run first.
  Level level;
  uint32_t host_found = 0, guest_found = 0;
  tavo::bench::TimeComparedPair(
      state, kRuns, [&] { host_found = level.HostFind(); }, [&] { guest_found = level.GuestFind(); },
      [&] { return host_found != 0 && host_found == guest_found; }, "host_ns", "guest_ns");
  state.counters["found_guest"] = guest_found;
  state.counters["found_host"] = host_found;
}
BENCHMARK(BM_FindObject)->Name("Traces/FnFindObject/100x5000")->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
