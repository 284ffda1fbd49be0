// Collision mesh segment queries and the tree build on a level-like mesh (a height field of two
// triangles per grid cell, in ten parts of ten rows each), ratios in one run:
// - SegmentHits/<segments>: CollectSegmentHitsCollisionMesh through the mesh's tree, against the
//   same walk (the leaves along the segment by entry parameter with the walk's depth counter, each
//   item once per query, its part's kind, the triangle test with its plane constant, the hit list
//   by distance) on native-endian host records with the same arithmetic. Segments: 0 short drops
//   onto the ground, 1 long slanted runs across it.
// - BruteForce: the query through the tree against the same query on the mesh without its tree
//   (every triangle tested).
// - TreeBuild/<cells>: BuildCollisionTree on the prepared mesh, ns per 1,000 triangles.
// The host walk is checked against the guest query (same hits, same order, same bits) before
// timing; a difference ends the benchmark with an error.
#if __has_include("render/collision/collision_api.h")
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "image_constants.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"
#include "render/collision/overlap/point_outcode.h"
#include "render/collision/queries/hits_records.h"

namespace {

namespace cl = tavo::render::collision;
namespace geo = tavo::render::collision::geometry;
using geo::Point;

// Builds one height-field mesh twice, in guest memory through the collision calls and in host
// vectors, and times segment queries and tree builds on it. Environment must come first: it
// commits the arena, sets the image constants and routes the engine's allocations to the bump
// allocator. LevelMesh then creates the guest mesh, builds its tree and copies that tree node by
// node into HostMesh, so both walks see the same boxes and item lists. Queries share one count
// cell and one hit list in guest memory, so a result must be read before the next query.
constexpr uint32_t kArena = 0x60000000;  // the allocator's blocks (given back at the end)
constexpr uint32_t kArenaSize = 64u << 20;
constexpr uint32_t kCell = 0x82A00000;      // the created mesh's cell
constexpr uint32_t kIndexOut = 0x82A00010;  // a new part's index
constexpr uint32_t kVertexIn = 0x82A00020;  // a vertex handed to SetCollisionVertex
constexpr uint32_t kCount = 0x82A00040;     // the hit list's count
constexpr uint32_t kList = 0x82A00100;      // the hit list
// 256 segments take 0x2400 bytes from here; the hit list below needs 16 entries of 24 bytes, which
// end well before this address.
constexpr uint32_t kSegments = 0x82A01000;  // start, end, delta per segment (36 bytes)
constexpr int32_t kCapacity = 16;
constexpr int kSegmentCount = 256;
// Without the tree each segment meets all 20,000 triangles of the 100-cell mesh, so one pass of 32
// segments already covers 640,000 triangles.
constexpr int kBruteSegmentCount = 32;
// The cell count must be a multiple of this, because each part takes cells / kParts whole rows and
// a remainder would leave rows without triangles.
constexpr int kParts = 10;
// The leaf list of one query holds this many entries; beyond that the leaves with the largest
// entry parameters drop out.
constexpr int kLeafCapacity = 100;

// ---- The engine allocator as a bump allocator over the arena (blocks zeroed) -------------------

uint32_t g_next = kArena;
// Hands out blocks in rising order, rounded up to 16 bytes: 20 bytes use 32, and a request of 0
// still uses 16. Returns 0 when the arena cannot hold the size.
uint32_t BenchAlloc(uint32_t size, uint32_t /*use_second*/) {
  if (size > kArena + kArenaSize - g_next) return 0;
  const uint32_t block = g_next;
  g_next += std::max<uint32_t>((size + 15) & ~15u, 16);
  // Zeroing is needed for each block, because BuildTree moves g_next back and hands out memory
  // that still holds the earlier tree.
  std::memset(vdk::guest::HostOf(block), 0, size);
  return block;
}
// Clears the caller's reference and gives no space back; space returns when g_next is rewound.
void BenchFree(vdk::GuestPtr<vdk::be_u32> block_ref, uint32_t /*use_second*/) {
  *block_ref = 0;
}

// ---- The same walk on native-endian host records -----------------------------------------------

struct HostTriangle {
  uint16_t v[3];
};
struct HostPart {
  uint16_t kind = 1;  // triangles
  // normals[j] belongs to triangles[j]; the two vectors grow together.
  std::vector<HostTriangle> triangles;
  std::vector<Point> normals;
};
// One tree node by index instead of address. A node with children has no item list, and a leaf
// with items at -1 is empty. Absent children keep their place, so the eight octants stay at fixed
// offsets from children.
struct HostNode {
  Point min, max;
  int32_t children = -1;  // the first of eight consecutive nodes; -1 for a leaf
  int32_t items = -1;     // offset of the leaf's item list in the item bytes; -1 for none
  bool present = true;    // false for a child address 0
};
struct HostHit {
  Point point;
  float distance;
  uint16_t part, element;
};

// The image constants the tests read, as host values.
struct HostConstants {
  // Copied from the guest image by CopyTree, so both walks compare against the same values.
  float zero, one, axis_threshold;
};

class HostMesh {
 public:
  std::vector<Point> vertices;
  std::vector<HostPart> parts;
  std::vector<HostNode> nodes;
  // The leaves' item lists one after another in the guest's own encoding: a big-endian 16-bit
  // count, then for each item its part number and its element number as ReadNumber takes them.
  std::vector<uint8_t> item_bytes;
  // The first slot of each part in stamps; part p's element j has slot first_item[p] + j.
  std::vector<uint16_t> first_item;
  int32_t item_count = 0;
  // A slot equal to stamp was already met in the current query. Raising stamp therefore forgets
  // the previous query's marks without touching the vector.
  std::vector<uint32_t> stamps;
  uint32_t stamp = 0;
  int16_t depth = 0;  // the walk's depth counter, raised on entering a node and lowered on leaving
  HostConstants k{};

  // Every hit of the segment through the tree, by distance from the start, up to the capacity.
  int32_t CollectHits(const Point& s, const Point& d, HostHit* hits, int32_t capacity) {
    // Parallel arrays sorted by key; entries from leaf_count on are not initialised.
    std::array<int32_t, kLeafCapacity> leaves;
    std::array<float, kLeafCapacity> keys;
    int32_t leaf_count = 0;
    depth = 0;
    if (!nodes.empty()) Leaves(0, s, d, leaves.data(), keys.data(), leaf_count);
    // Raised before the first item is looked at; the slots start at 0, so the first query runs
    // with 1 and finds nothing marked.
    ++stamp;
    int32_t count = 0;
    for (int32_t i = 0; i < leaf_count; ++i) {
      const uint8_t* at = item_bytes.data() + nodes[static_cast<size_t>(leaves[i])].items;
      const int32_t listed = std::min<int32_t>((at[0] << 8) | at[1], item_count);
      at += 2;
      for (int32_t n = 0; n < listed; ++n) {
        // Both numbers are read before any continue, since skipping one would put the cursor out
        // of step for the rest of the list.
        const int32_t p = ReadNumber(at);
        const int32_t j = ReadNumber(at);
        if (p >= static_cast<int32_t>(parts.size())) continue;
        const int32_t slot = first_item[static_cast<size_t>(p)] + j;
        // A triangle that crosses several leaves is listed in each of them; the stamp lets it be
        // tested once and so appear once in the hits.
        if (slot >= item_count || stamps[static_cast<size_t>(slot)] == stamp) continue;
        stamps[static_cast<size_t>(slot)] = stamp;
        const HostPart& part = parts[static_cast<size_t>(p)];
        Point point;
        if (part.kind == 1 && Trace(s, d, part, j, point))
          Insert(hits, count, capacity, s, point, static_cast<uint16_t>(p),
                 static_cast<uint16_t>(j));
      }
    }
    return count;
  }

 private:
  // Values up to 127 take one byte. Otherwise the first byte has its top bit set and carries the
  // high seven bits: 87 CF is 7 * 256 + 207 = 1999. The cursor moves past what was read.
  static int32_t ReadNumber(const uint8_t*& at) {
    const uint8_t first = *at++;
    if ((first & 0x80) == 0) return first;
    return (first & 0x7F) * 256 + *at++;
  }

  // Descends into each child whose box the segment meets and inserts the leaves with items into
  // leaves and keys, ordered by key. Equal keys keep the order of the visit, so the octant order
  // decides between them.
  void Leaves(int32_t index, const Point& s, const Point& d, int32_t* leaves, float* keys,
              int32_t& count) {
    const HostNode& node = nodes[static_cast<size_t>(index)];
    if (!node.present) return;
    // Each exit below this line lowers the counter again, so it is back at its old value when the
    // call returns.
    ++depth;
    float key = 0.0f;
    if (!SegmentBox(s, d, node.min, node.max, key)) {
      --depth;
      return;
    }
    if (node.children >= 0) {
      for (int32_t k8 = 0; k8 < 8; ++k8)
        Leaves(node.children + k8, s, d, leaves, keys, count);
    } else if (node.items >= 0) {
      int32_t i = count;
      while (i > 0 && keys[i - 1] > key) {
        // With a full list the last entry has no place to move to and is overwritten, which keeps
        // the smallest keys.
        if (i < kLeafCapacity) {
          leaves[i] = leaves[i - 1];
          keys[i] = keys[i - 1];
        }
        --i;
      }
      if (i < kLeafCapacity) {
        leaves[i] = index;
        keys[i] = key;
      }
      if (count < kLeafCapacity) ++count;
    }
    --depth;
  }

  // 0 outside, 1 inside, 2 not decided on this face (the segment passes beside it).
  int FaceTest(const Point& s, const Point& d, const Point& min, const Point& max, float t,
               int axis) const {
    // The two axes other than the face's own: 1 and 2 for axis 0, 0 and 2 for axis 1, 0 and 1 for
    // axis 2.
    const int i = axis == 0 ? 1 : 0;
    const int j = axis == 2 ? 1 : 2;
    for (const int a : {i, j}) {
      const float c = geo::Fmadd(d.c[a], t, s.c[a]);
      // Moving up and already above max, the segment can only get farther away, so it misses the
      // box. Still below min, it may enter later through another face, so the caller goes on. For
      // a falling or constant coordinate the two sides change roles.
      if (d.c[a] > k.zero) {
        if (c > max.c[a]) return 0;
        if (c < min.c[a]) return 2;
      } else {
        if (c < min.c[a]) return 0;
        if (c > max.c[a]) return 2;
      }
    }
    return 1;
  }

  // Tells whether the segment meets the box and gives the key for the leaf order. The key is 0
  // with the start inside, 1 with the end inside even where the true entry is earlier, and
  // otherwise the parameter at the entry face. On false the key has no meaning.
  bool SegmentBox(const Point& s, const Point& d, const Point& min, const Point& max,
                  float& key) const {
    const uint32_t o1 = cl::PointOutcode(s, min, max);
    if (o1 == 0) {
      key = k.zero;
      return true;
    }
    const uint32_t o2 = cl::PointOutcode(geo::Add(s, d), min, max);
    if (o2 == 0) {
      key = k.one;
      return true;
    }
    // Both ends lie beyond the same face, so the whole segment does. Past this line a coordinate
    // that puts the start outside must change along the segment, so the divisions below do not
    // meet a zero delta.
    if ((o1 & o2) != 0) return false;
    const uint32_t u = o1 | o2;
    // Used when both ends are outside along a single axis and on opposite sides, so the segment
    // must cross the box. For z from 6 to -6 and a box top at 1 the key is (1 - 6) / -12, about
    // 0.417.
    const auto single_axis = [&](int a, uint32_t low_bit) {
      const float plane = (o1 & low_bit) != 0 ? min.c[a] : max.c[a];
      key = (plane - s.c[a]) / d.c[a];
      return true;
    };
    if ((u & 15) == 0) return single_axis(2, 16);
    if ((u & 51) == 0) return single_axis(1, 4);
    if ((u & 60) == 0) return single_axis(0, 1);
    // The bits come in pairs per axis, the even one for below min and the odd one for above max.
    // Only faces the start lies beyond can be entry faces, and the first decided one settles the
    // answer.
    for (uint32_t bit = 0; bit < 6; ++bit) {
      if ((o1 & (1u << bit)) == 0) continue;
      const int a = static_cast<int>(bit / 2);
      const float distance = ((bit & 1) != 0 ? max.c[a] : min.c[a]) - s.c[a];
      const float t = distance / d.c[a];
      key = t;
      const int r = FaceTest(s, d, min, max, t, a);
      if (r == 0 || r == 1) return r == 1;
    }
    return false;
  }

  // Moves the triangle so that p is the origin, drops one axis and checks that p is on the same
  // side of all three edges.
  bool InTriangle(const Point& p, const HostTriangle& tri, const Point& n) const {
    const Point a = geo::Sub(vertices[tri.v[0]], p);
    const Point b = geo::Sub(vertices[tri.v[1]], p);
    const Point c = geo::Sub(vertices[tri.v[2]], p);
    // The kept axes i and j follow the dropped one in cyclic order, so the sign of the 2D cross
    // products agrees with the normal's component on the dropped axis.
    int drop = 1, i = 2, j = 0;
    if (std::fabs(n.z()) >= k.axis_threshold) {
      drop = 2, i = 0, j = 1;
    } else if (std::fabs(n.x()) >= k.axis_threshold) {
      drop = 0, i = 1, j = 2;
    }
    const bool front = n.c[drop] >= k.zero;
    const Point* const corners[3] = {&a, &b, &c};
    for (int e = 0; e < 3; ++e) {
      const Point& u = *corners[e];
      const Point& v = *corners[(e + 1) % 3];
      // A cross product of exactly 0 counts as the front side. A point on an edge is thus accepted
      // when the normal's dropped component is positive or 0, and rejected when it is negative.
      if ((geo::Fmsub(u.c[i], v.c[j], u.c[j] * v.c[i]) >= k.zero) != front) return false;
    }
    return true;
  }

  // Compares the segment's range with the triangle's on each axis, choosing the low end by
  // direction. The comparisons are strict, so ranges that merely touch overlap. A segment from 1
  // to 3 against a triangle from 4 to 5 fails because 4 > 3.
  bool BoxesOverlap(const Point& s, const Point& d, const HostTriangle& tri) const {
    const Point e = geo::Add(s, d);
    const Point& a = vertices[tri.v[0]];
    const Point& b = vertices[tri.v[1]];
    const Point& c = vertices[tri.v[2]];
    for (int ax = 0; ax < 3; ++ax) {
      const bool forward = d.c[ax] > k.zero;
      const float high = std::max(std::max(a.c[ax], b.c[ax]), c.c[ax]);
      if ((forward ? s.c[ax] : e.c[ax]) > high) return false;
      const float low = std::min(std::min(a.c[ax], b.c[ax]), c.c[ax]);
      if (low > (forward ? e.c[ax] : s.c[ax])) return false;
    }
    return true;
  }

  // Runs the cheap rejections first and writes point only once the plane is crossed. The point may
  // be written even when the triangle test then fails, so it counts only with true.
  bool Trace(const Point& s, const Point& d, const HostPart& part, int32_t j, Point& point) const {
    const HostTriangle& tri = part.triangles[static_cast<size_t>(j)];
    if (!BoxesOverlap(s, d, tri)) return false;
    const Point& n = part.normals[static_cast<size_t>(j)];
    const float m = geo::Dot(d, n);
    // Segments parallel to the plane or running along the normal do not hit; a triangle is met
    // from its front side alone.
    if (m >= k.zero) return false;
    // w = -(N . A) for each test, as the query forms it.
    const Point& a = vertices[tri.v[0]];
    const float w = -geo::Fmadd(n.c[2], a.c[2], geo::Fmadd(n.c[1], a.c[1], n.c[0] * a.c[0]));
    const float distance = geo::Dot(s, n) + w;
    // The start must be strictly in front of the plane and the end strictly behind it. With a
    // start 6 above the plane and a delta of -12 along the normal, m is -12, distance is 6 and the
    // crossing parameter is 0.5.
    if (distance <= k.zero) return false;
    if (-m <= distance) return false;
    point = geo::AlongFused(s, -(distance / m), d);
    return InTriangle(point, tri, n);
  }

  // Keeps hits sorted by distance, equal distances in the order found. At capacity a nearer hit
  // pushes out the farthest, and one farther than all of them is dropped.
  static void Insert(HostHit* hits, int32_t& count, int32_t capacity, const Point& reference,
                     const Point& point, uint16_t part, uint16_t element) {
    // The bits of this distance are compared with the guest's, so the order of the sum and the
    // square root routine must stay as they are.
    const float d =
        static_cast<float>(vdk::ppc::SquareRootSingle(geo::DistanceSquaredYzx(point, reference)));
    int32_t i = count;
    while (i > 0 && hits[i - 1].distance > d) {
      if (i < capacity) hits[i] = hits[i - 1];
      --i;
    }
    if (i < capacity) {
      hits[i] = {point, d, part, element};
      if (count < capacity) ++count;
    }
  }
};

// ---- The level mesh in guest memory -------------------------------------------------------------

float Height(int x, int y) {
  // The result stays between -3.5 and 3.5, so segments that start at z 6 or 8 begin above the
  // ground.
  return static_cast<float>(3.0 * std::sin(0.21 * x) * std::cos(0.17 * y) +
                            0.5 * std::sin(0.9 * x + 0.7 * y));
}

struct Segment {
  Point start, end, delta;
};

// Holds the guest addresses of the mesh and its copy without a tree, next to the host records of
// the same level. It needs a live Environment, because its guest blocks are in the arena.
class LevelMesh {
 public:
  // cells x cells grid cells of size 1, two triangles each, in kParts parts of whole rows.
  explicit LevelMesh(int cells) : cells_(cells) {
    const int side = cells + 1;
    // The count is passed as int16_t, which allows at most 180 cells (181 * 181 = 32,761); 100
    // cells give 10,201 vertices.
    const int vertex_count = side * side;
    const int per_part = 2 * cells * (cells / kParts);
    cl::kCreateCollisionMesh(kCell, static_cast<int16_t>(vertex_count), kParts);
    mesh_ = *vdk::GuestPtr<vdk::be_u32>(kCell);
    host_.vertices.resize(static_cast<size_t>(vertex_count));
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const Point p{{static_cast<float>(x), static_cast<float>(y), Height(x, y)}};
        host_.vertices[static_cast<size_t>(y * side + x)] = p;
        geo::Store(kVertexIn, p);
        cl::kSetCollisionVertex(mesh_, kVertexIn, static_cast<int16_t>(y * side + x));
      }
    const vdk::GuestPtr<cl::CollisionMesh> mesh(mesh_);
    host_.parts.resize(kParts);
    for (int p = 0; p < kParts; ++p) {
      cl::kAddTrianglePart(mesh_, kIndexOut, static_cast<int16_t>(per_part));
      // The part's address can be read only after the call above has added it.
      const vdk::GuestPtr<cl::TrianglePart> part(mesh->parts.get()[p]);
      HostPart& h = host_.parts[static_cast<size_t>(p)];
      int t = 0;
      for (int y = p * (cells / kParts); y < (p + 1) * (cells / kParts); ++y)
        for (int x = 0; x < cells; ++x) {
          // The corners of a cell, counterclockwise from above; with 100 cells the first cell has
          // a = 0, b = 1, c = 102 and d = 101. Both triangles share the edge from a to c, and this
          // winding makes their normals point up, towards the falling segments.
          const uint16_t a = static_cast<uint16_t>(y * side + x);
          const uint16_t b = static_cast<uint16_t>(a + 1);
          const uint16_t c = static_cast<uint16_t>(a + side + 1);
          const uint16_t d = static_cast<uint16_t>(a + side);
          for (const HostTriangle tri : {HostTriangle{{a, b, c}}, HostTriangle{{a, c, d}}}) {
            cl::kSetTriangle(mesh_, static_cast<int16_t>(p), static_cast<int16_t>(t), tri.v[0],
                             tri.v[1], tri.v[2]);
            const Point n = Normal(tri);
            // Host and guest get the same rounded normal, without which the hits could differ in
            // their last bits.
            geo::Store(vdk::guest::AddressOf(&part->faceNormals.get()[t]), n);
            h.triangles.push_back(tri);
            h.normals.push_back(n);
            ++t;
          }
        }
    }
    cl::kPrepareCollisionMesh(mesh_);
    // Vertices and parts lie below this mark and survive a rebuild; the tree and what is allocated
    // later lie above it.
    build_mark_ = g_next;
    BuildTree();
    cl::kAllocItemQueryStamps();
    // The same mesh without its tree: every triangle tested.
    brute_ = BenchAlloc(sizeof(cl::CollisionMesh), 0);
    // Copies the record alone, so both meshes share the vertices and parts. It has to follow the
    // preparation, or the copy would lack its results.
    std::memcpy(vdk::guest::HostOf(brute_), vdk::guest::HostOf(mesh_), sizeof(cl::CollisionMesh));
    vdk::GuestPtr<cl::CollisionMesh>(brute_)->tree = vdk::GuestPtr<cl::CollisionTree>(0);
    CopyTree();
  }

  int triangles() const { return 2 * cells_ * cells_; }
  // The tree's node count and its leaves' mean item count.
  double TreeNodes() const { return static_cast<double>(host_.nodes.size()); }
  // Averages over leaves that have an item list; empty leaves are left out, and 0 is returned if
  // there are none.
  double ItemsPerLeaf() const {
    double leaves = 0, items = 0;
    for (const HostNode& n : host_.nodes) {
      if (n.items < 0) continue;
      leaves += 1;
      const uint8_t* at = host_.item_bytes.data() + n.items;
      items += (at[0] << 8) | at[1];
    }
    return leaves == 0 ? 0 : items / leaves;
  }

  // The tree built afresh, its blocks over the earlier tree's (the item stamps and the mesh
  // without its tree, allocated after it, are lost: queries need a new LevelMesh).
  void BuildTree() {
    g_next = build_mark_;
    // The old tree's blocks are about to be handed out again, so the mesh must stop pointing at
    // them before the build.
    vdk::GuestPtr<cl::CollisionMesh>(mesh_)->tree = vdk::GuestPtr<cl::CollisionTree>(0);
    cl::kResetTreeScratch();
    cl::kBuildCollisionTree(mesh_, 16, 8, 8);
  }
  // Segments over the middle of the field: short drops, or long slanted runs.
  void PlantSegments(int kind) {
    // A fixed seed per kind gives the same segments on each run, which keeps timings comparable.
    std::mt19937 random(kind == 0 ? 3 : 5);
    const float extent = static_cast<float>(cells_);
    // Two cells of margin keep the ends over the field, including the small drift of the short
    // drops.
    std::uniform_real_distribution<float> across(2.0f, extent - 2.0f);
    segments_.clear();
    for (int i = 0; i < kSegmentCount; ++i) {
      Segment s;
      const float x = across(random), y = across(random);
      if (kind == 0) {
        s.start = {{x, y, 6.0f}};
        s.end = {{x + 0.3f, y - 0.2f, -6.0f}};
      } else {
        s.start = {{x, y, 8.0f}};
        s.end = {{across(random), across(random), -2.0f}};
      }
      // The delta is rounded once and given to both sides, rather than formed anew by each.
      s.delta = geo::Sub(s.end, s.start);
      const uint32_t at = kSegments + 36u * static_cast<uint32_t>(i);
      geo::Store(at, s.start);
      geo::Store(at + 12, s.end);
      geo::Store(at + 24, s.delta);
      segments_.push_back(s);
    }
  }

  // Leaves the number of hits at kCount and the hits at kList, where the next query overwrites
  // them.
  uint32_t GuestQuery(bool tree, int i) const {
    const uint32_t at = kSegments + 36u * static_cast<uint32_t>(i);
    return cl::kCollectSegmentHitsCollisionMesh(at, at + 12, at + 24, tree ? mesh_ : brute_,
                                                kCapacity, kCount, kList);
  }
  void GuestQueries(bool tree, int count) const {
    for (int i = 0; i < count; ++i)
      benchmark::DoNotOptimize(GuestQuery(tree, i));
  }
  void HostQueries(int count) {
    for (int i = 0; i < count; ++i) {
      const Segment& s = segments_[static_cast<size_t>(i)];
      benchmark::DoNotOptimize(host_.CollectHits(s.start, s.delta, hits_.data(), kCapacity));
    }
  }

  // The guest list of the last query as host hits.
  std::vector<HostHit> GuestHits() const {
    std::vector<HostHit> out;
    const vdk::GuestPtr<cl::CollisionHit> hits(kList);
    // The count is 16 bits, and each entry takes 24 bytes with the point in its first 12.
    const int32_t n = *vdk::GuestPtr<vdk::be_u16>(kCount);
    for (int32_t i = 0; i < n; ++i)
      out.push_back({geo::Load(kList + 24u * static_cast<uint32_t>(i)), hits[i].distance,
                     hits[i].part, hits[i].element});
    return out;
  }

  // Segments whose host hits differ from the guest query's; the total hit count to hits.
  int HostMismatches(int& hits) {
    int bad = 0;
    hits = 0;
    for (int i = 0; i < kSegmentCount; ++i) {
      GuestQuery(true, i);
      const std::vector<HostHit> guest = GuestHits();
      const Segment& s = segments_[static_cast<size_t>(i)];
      const int32_t n = host_.CollectHits(s.start, s.delta, hits_.data(), kCapacity);
      hits += n;
      bool same = static_cast<size_t>(n) == guest.size();
      for (int32_t k = 0; same && k < n; ++k) {
        const HostHit& a = hits_[static_cast<size_t>(k)];
        const HostHit& b = guest[static_cast<size_t>(k)];
        // Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
        same = a.part == b.part && a.element == b.element &&
               std::memcmp(&a.distance, &b.distance, 4) == 0 &&
               std::memcmp(&a.point, &b.point, sizeof a.point) == 0;
      }
      bad += same ? 0 : 1;
    }
    return bad;
  }
  // Segments whose hit count through the tree differs from every triangle tested.
  int BruteMismatches(int count) const {
    int bad = 0;
    for (int i = 0; i < count; ++i) {
      GuestQuery(true, i);
      // Read before the second query, which writes its own count to the same cell.
      const int32_t with_tree = *vdk::GuestPtr<vdk::be_u16>(kCount);
      GuestQuery(false, i);
      bad += with_tree == *vdk::GuestPtr<vdk::be_u16>(kCount) ? 0 : 1;
    }
    return bad;
  }

 private:
  // Works in double and rounds at the end. The cross product's z is 1 for each grid triangle, so
  // the length is at least 1 and the division is defined.
  Point Normal(const HostTriangle& tri) const {
    const Point& a = host_.vertices[tri.v[0]];
    const Point& b = host_.vertices[tri.v[1]];
    const Point& c = host_.vertices[tri.v[2]];
    const double u[3] = {double{b.c[0]} - a.c[0], double{b.c[1]} - a.c[1], double{b.c[2]} - a.c[2]};
    const double v[3] = {double{c.c[0]} - a.c[0], double{c.c[1]} - a.c[1], double{c.c[2]} - a.c[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {{static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
             static_cast<float>(n[2] / length)}};
  }

  // The guest tree as host nodes, octant order kept.
  void CopyTree() {
    const vdk::GuestPtr<cl::CollisionTree> tree = vdk::GuestPtr<cl::CollisionMesh>(mesh_)->tree;
    host_.k = {*tavo::image::kZero, *tavo::image::kOne, *tavo::image::kImageFloatF4E4};
    // With no tree the host node list stays empty and CollectHits finds nothing.
    if (!tree) return;
    host_.item_count = tree->itemCount;
    for (int p = 0; p < kParts; ++p)
      host_.first_item.push_back(tree->firstItem.get()[p]);
    host_.stamps.assign(static_cast<size_t>(host_.item_count), 0);
    // The root takes index 0, where CollectHits starts.
    host_.nodes.emplace_back();
    CopyNode(tree->root.get().address(), 0);
  }
  // Fills the host node at index, which the caller must have created, from the guest node at
  // address, then follows its children.
  void CopyNode(uint32_t address, size_t index) {
    if (address == 0) {
      host_.nodes[index].present = false;
      return;
    }
    const vdk::GuestPtr<cl::CollisionTreeNode> node(address);
    host_.nodes[index].min = geo::Load(address);
    host_.nodes[index].max = geo::Load(address + 12);
    if (node->children != 0u) {
      const size_t first = host_.nodes.size();
      // The eight children are reserved together before any of them is filled: the root's get 1 to
      // 8, and the first child's own get 9 to 16. The resize can move the vector, so nodes are
      // reached by index and not through a kept reference.
      host_.nodes.resize(first + 8);
      host_.nodes[index].children = static_cast<int32_t>(first);
      for (int32_t k = 0; k < 8; ++k)
        CopyNode(vdk::GuestPtr<vdk::be_u32>(node->children)[k], first + static_cast<size_t>(k));
    } else if (node->items != 0u) {
      host_.nodes[index].items = static_cast<int32_t>(host_.item_bytes.size());
      uint32_t at = node->items;
      const uint32_t count = vdk::guest::At<vdk::be_u16>(at);
      const uint32_t begin = at;
      at += 2;
      // The numbers are one or two bytes long, so the end of the list is found by stepping over
      // two numbers per item.
      for (uint32_t n = 0; n < 2 * count; ++n)
        at += (vdk::guest::At<uint8_t>(at) & 0x80) != 0 ? 2 : 1;
      for (uint32_t b = begin; b < at; ++b)
        host_.item_bytes.push_back(vdk::guest::At<uint8_t>(b));
    }
  }

  int cells_;
  uint32_t mesh_ = 0;
  uint32_t brute_ = 0;
  uint32_t build_mark_ = 0;
  HostMesh host_;
  std::vector<Segment> segments_;
  std::array<HostHit, kCapacity> hits_{};
};

struct Environment {
  Environment() {
    // The guest member is already constructed when this body runs, and it is destroyed after the
    // destructor's body, so guest memory is available in both.
    vdk::memory::GuestMemory::Active()->Commit(kArena, kArenaSize);
    g_next = kArena;
    *tavo::image::kZero = 0.0f;
    *tavo::image::kOne = 1.0f;
    *tavo::image::kTwo = 2.0f;
    *vdk::GuestPtr<vdk::be_f32>(0x820056A8) = 0.5f;
    *vdk::GuestPtr<vdk::be_f32>(0x82009390) = 4.0f;
    *tavo::image::kImageFloatF4E4 = 0.5f;
    *vdk::GuestPtr<vdk::be_u32>(0x820092CC) = 0x7F7FFFFFu;  // the empty box's corners
    *vdk::GuestPtr<vdk::be_u32>(0x820093B8) = 0xFF7FFFFFu;
    *cl::kCollisionMaterialMask = 0u;
    // The earlier entries are saved before being replaced, so that the destructor can put them
    // back.
    alloc_ = vdk::runtime::ReadFunctionTable(guest.base(), kAllocAt);
    free_ = vdk::runtime::ReadFunctionTable(guest.base(), kFreeAt);
    vdk::runtime::WriteFunctionTable(guest.base(), kAllocAt,
                                     vdk::guest::HostFunction<&BenchAlloc>());
    vdk::runtime::WriteFunctionTable(guest.base(), kFreeAt, vdk::guest::HostFunction<&BenchFree>());
  }
  ~Environment() {
    vdk::runtime::WriteFunctionTable(guest.base(), kAllocAt, alloc_);
    vdk::runtime::WriteFunctionTable(guest.base(), kFreeAt, free_);
    // The tree scratch is reset while the arena is still committed; afterwards its addresses can
    // no longer be used.
    cl::kResetTreeScratch();
    vdk::memory::GuestMemory::Active()->Decommit(kArena, kArenaSize);
  }
  // A copy would restore the table and decommit the arena a second time.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  static constexpr uint32_t kAllocAt = tavo::engine::memory::kEngineAlloc.kAddress;
  static constexpr uint32_t kFreeAt = tavo::engine::memory::kEngineFree.kAddress;
  tavo::bench::GuestBenchEnvironment guest;
  vdk::GuestFunction alloc_ = nullptr;
  vdk::GuestFunction free_ = nullptr;
};

void BM_CollisionSegmentHits(benchmark::State& state) {
  Environment environment;
  LevelMesh level(100);
  level.PlantSegments(static_cast<int>(state.range(0)));
  int hits = 0;
  // Checks all 256 segments before timing and also yields the hit total for the counter below.
  if (level.HostMismatches(hits) != 0) {
    state.SkipWithError("the host walk differs from the guest query");
    return;
  }
  tavo::bench::TimePair(
      state, kSegmentCount, [&] { level.HostQueries(kSegmentCount); },
      [&] { level.GuestQueries(true, kSegmentCount); }, "host_ns", "guest_ns");
  state.counters["hits_per_segment"] = static_cast<double>(hits) / kSegmentCount;
  state.counters["tree_nodes"] = level.TreeNodes();
  state.counters["items_per_leaf"] = level.ItemsPerLeaf();
}

void BM_CollisionSegmentHitsBruteForce(benchmark::State& state) {
  Environment environment;
  LevelMesh level(100);
  level.PlantSegments(static_cast<int>(state.range(0)));
  // Recorded before timing, so the counter shows how many of the 32 segments differ even if the
  // comparison then fails.
  state.counters["count_mismatches"] = level.BruteMismatches(kBruteSegmentCount);
  tavo::bench::TimeComparedPair(
      state, kBruteSegmentCount, [&] { level.GuestQueries(true, kBruteSegmentCount); },
      [&] { level.GuestQueries(false, kBruteSegmentCount); },
      [&] { return level.BruteMismatches(kBruteSegmentCount) == 0; }, "tree_ns", "brute_ns");
}

void BM_CollisionTreeBuild(benchmark::State& state) {
  Environment environment;
  LevelMesh level(static_cast<int>(state.range(0)));
  using Clock = std::chrono::steady_clock;
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The constructor has already built one tree; each iteration builds it again over the same
    // addresses. No query may follow here, since the rebuild overwrites the item stamps.
    level.BuildTree();
    total += Clock::now() - t0;
  }
  const double ns = std::chrono::duration<double, std::nano>(total).count();
  // The mean time of one build divided by thousands of triangles: by 5 for 50 cells and by 20 for
  // 100.
  state.counters["ns_per_1000_triangles"] =
      ns / static_cast<double>(state.iterations()) / (level.triangles() / 1000.0);
}

BENCHMARK(BM_CollisionSegmentHits)->ArgNames({"segments"})->Arg(0)->Arg(1);
BENCHMARK(BM_CollisionSegmentHitsBruteForce)->ArgNames({"segments"})->Arg(0)->Arg(1);
// Both sizes divide evenly into the ten parts, giving five rows per part for 50 cells and ten for
// 100.
BENCHMARK(BM_CollisionTreeBuild)
    ->ArgNames({"cells"})
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
#endif
