// The mesh-pair test's octree road on native-endian host records, for the benchmark's baseline: a
// sphere set of one mesh swept over the triangle parts of a level mesh through the level's octree,
// with the same sweep bound, the same leaf walk (its depth counter and leaf capacity), the same
// leaf lists and element stamps, the same face and edge tests with the same arithmetic (single
// rounding, the fused forms, the same operation order) and the same index checks as the guest code.
// Contacts are folded into a hash and a count.
//
// Transforms: the level stands at the identity and the moving mesh's placements are translations
// (the benchmark's scene); the host transforms take those two kinds only, and the placements in the
// level's space are then the moving mesh's own.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "engine/transform/transform_api.h"
#include "image_constants.h"
#include "render/collision/collision_api.h"
#include "render/collision/collision_records.h"
#include "render/collision/geometry.h"

namespace tavo::bench::mesh_pair_host {

namespace cl = tavo::render::collision;
namespace geo = tavo::render::collision::geometry;
using geo::Point;
using vdk::ppc::Fmadd;
using vdk::ppc::Fmsub;

// A contact's fields folded into a running hash (FNV-1a over the words).
struct ContactHash {
  uint64_t value = 1469598103934665603ull;
  uint64_t count = 0;
  // Bytes go in from the low end by shifting, so the hash does not depend on the host's byte
  // order: 0x01020304 folds 04, 03, 02, 01.
  void Word(uint32_t w) {
    for (int k = 0; k < 4; ++k) {
      value ^= (w >> (8 * k)) & 0xFFu;
      value *= 1099511628211ull;
    }
  }
  // Hashes the bit pattern, not the value, so a result one rounding step off, or -0.0 in place of
  // 0.0, changes the hash.
  void Float(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    Word(w);
  }
  void Vector(const Point& p) {
    for (float f : p.c) Float(f);
  }
  // The order of the folds is part of the result, and so is the order in which contacts arrive:
  // the same contacts filed in another order give another hash with the same count.
  void Contact(float time, const Point& push, const Point& point, const Point& normal,
               uint32_t surface_a, uint32_t surface_b, uint32_t kind, const Point& motion,
               float radius, const Point& center) {
    ++count;
    Float(time);
    Vector(push);
    Vector(point);
    Vector(normal);
    Word(surface_a);
    Word(surface_b);
    Word(kind);
    Vector(motion);
    Float(radius);
    Vector(center);
  }
};

// The image constants the routines read, as host values.
struct Constants {
  // FromImage fills these by position, so the declaration order here must match its initializer
  // list.
  float zero, one, two, half, minus_one, min_length_sq, probe_factor, axis_threshold, slope_limit,
      param_min, param_max;
  double normal_min_up;
  static Constants FromImage() {
    namespace image = tavo::image;
    // Each read goes through guest memory, so the image must already be loaded there when this
    // runs.
    return {*image::kZero,           *image::kOne,           *image::kTwo,
            *image::kHalf,           *image::kMinusOne,      *image::kImageFloat5DA0,
            *image::kImageFloatF4FC, *image::kImageFloatF4E4, *image::kImageFloatFFB0,
            *image::kImageFloat1502C, *vdk::GuestPtr<vdk::be_f32>(0x8209E298),
            *vdk::GuestPtr<vdk::be_f64>(0x8209E290)};
  }
};

struct Transform {
  uint32_t kind = 1;  // identity, or 2: translation
  Point t{{0.0f, 0.0f, 0.0f}};
  // The identity returns the point untouched rather than adding a zero translation, which would
  // turn -0.0 into +0.0.
  Point Apply(const Point& p) const {
    if (kind == 1) return p;
    return {{p.c[0] + t.c[0], p.c[1] + t.c[1], p.c[2] + t.c[2]}};
  }
  // Directions and normals: both kinds leave them as they are.
  static Point Turn(const Point& d) { return d; }
  // Apply treats every kind other than 1 as a translation, so a kind has to pass this check before
  // it is stored in a Transform.
  static bool Supported(uint32_t kind) { return kind == 1 || kind == 2; }
};

struct Triangle {
  // Vertex indices when used in corners, edge indices when used in edges.
  uint16_t v[3];
};
// Two groups of parallel arrays: corners, normals and edges are indexed by triangle, edge_normals
// and edge_limits by the edge index found in edges.
struct TrianglePart {
  uint32_t surface = 0;
  std::vector<Triangle> corners;
  std::vector<Point> normals;
  std::vector<Triangle> edges;
  std::vector<Point> edge_normals;
  std::vector<float> edge_limits;
};
struct Node {
  Point min, max;
  int32_t children = -1;  // the first of eight consecutive nodes; -1 for a leaf
  int32_t items = -1;     // offset of the leaf's list in the item bytes; -1 for none
  bool present = true;    // false for a child address 0
};
struct Sphere {
  float radius;
  uint32_t surface;
  // Index into the moving mesh's vertices; PlaceSphere checks its range.
  uint16_t center;
};

class Level {
 public:
  std::vector<Point> vertices;
  std::vector<uint16_t> kinds;
  std::vector<TrianglePart> parts;  // by part index (empty for other kinds)
  std::vector<Node> nodes;
  std::vector<uint8_t> item_bytes;
  // Maps an element to its stamp slot: with first_item 10 for part 1, element 3 of that part uses
  // slot 13.
  std::vector<uint16_t> first_item;
  uint32_t item_count = 0;
  // The stamp of the last sphere that visited each element. It equals the current stamp when the
  // element has already been handled for this sphere.
  std::vector<uint32_t> stamps;
  uint32_t stamp = 0;
  // Raised and lowered by the walk but read by no decision; it keeps the work equal to the
  // guest's.
  int32_t depth = 0;

  // A copy of a prepared guest mesh with triangle parts and its tree.
  explicit Level(uint32_t mesh_at) {
    const vdk::GuestPtr<cl::CollisionMesh> mesh(mesh_at);
    for (uint32_t v = 0; v < mesh->vertexCount; ++v)
      vertices.push_back(geo::Load(mesh->vertices.get().address() + 12u * v));
    for (uint32_t p = 0; p < mesh->partCount; ++p) {
      kinds.push_back(mesh->partKinds.get()[static_cast<int32_t>(p)]);
      // Added for parts of other kinds too, so that the index p means the same part in kinds,
      // parts and first_item.
      parts.emplace_back();
      if (kinds.back() != cl::kPartTriangles) continue;
      const vdk::GuestPtr<cl::TrianglePart> g(mesh->parts.get()[static_cast<int32_t>(p)]);
      TrianglePart& h = parts.back();
      h.surface = g->surface;
      for (int32_t j = 0; j < g->triangleCount; ++j) {
        const auto& c = g->triangles.get()[j];
        const auto& e = g->triangleEdges.get()[j];
        h.corners.push_back({{c.v[0], c.v[1], c.v[2]}});
        h.edges.push_back({{e.v[0], e.v[1], e.v[2]}});
        h.normals.push_back(geo::Load(g->faceNormals.get().address() + 12u * j));
      }
      for (int32_t e = 0; e < g->edgeCount; ++e) {
        h.edge_normals.push_back(geo::Load(g->edgeNormals.get().address() + 12u * e));
        h.edge_limits.push_back(g->edgeCosines.get()[e]);
      }
    }
    const vdk::GuestPtr<cl::CollisionTree> tree(mesh->tree);
    item_count = tree->itemCount;
    for (uint32_t p = 0; p < mesh->partCount; ++p)
      first_item.push_back(tree->firstItem.get()[static_cast<int32_t>(p)]);
    // NextStamp never hands out 0, so zeroed slots read as not yet visited.
    stamps.assign(item_count, 0);
    // The root must take index 0, where LeavesInBox starts its walk.
    nodes.emplace_back();
    CopyNode(tree->root.get().address(), 0);
  }

  // Leaves whose box the query box overlaps, in walk order, up to the capacity.
  void LeavesInBox(const Point& lo, const Point& hi, int32_t* leaves, int32_t& count) {
    count = 0;
    depth = 0;
    LeavesInNode(0, lo, hi, leaves, count);
  }

 private:
  // Takes an index and not a reference, because the resize below and those in the recursion may
  // move the whole node array.
  void CopyNode(uint32_t at, size_t index) {
    const vdk::GuestPtr<cl::CollisionTreeNode> g(at);
    nodes[index].min = geo::Load(at);
    nodes[index].max = geo::Load(at + 12);
    const uint32_t children = g->children;
    if (children != 0) {
      // All eight slots are reserved before the first child is copied, so siblings stay
      // consecutive whatever their subtrees append. The root's children take 1 to 8, and if the
      // first of them has children, those take 9 to 16.
      const size_t first = nodes.size();
      nodes[index].children = static_cast<int32_t>(first);
      nodes.resize(first + 8);
      for (int k = 0; k < 8; ++k) {
        const uint32_t child = vdk::GuestPtr<vdk::be_u32>(children)[k];
        if (child == 0)
          nodes[first + static_cast<size_t>(k)].present = false;
        else
          CopyNode(child, first + static_cast<size_t>(k));
      }
    } else if (g->items != 0) {
      nodes[index].items = static_cast<int32_t>(item_bytes.size());
      const uint32_t list = g->items;
      const uint32_t pairs = vdk::guest::At<vdk::be_u16>(list);
      // The list's length is not stored, so it is found by stepping over the packed numbers, two
      // per pair, after the two count bytes. For 00 01 05 81 02 there is one pair: 05 takes one
      // byte and 81 02 two, so the length goes 2, 3, 5.
      uint32_t length = 2;
      for (uint32_t m = 0; m < 2 * pairs; ++m)
        length += (vdk::guest::At<vdk::be_u8>(list + length) & 0x80) != 0 ? 2 : 1;
      for (uint32_t b = 0; b < length; ++b) item_bytes.push_back(vdk::guest::At<vdk::be_u8>(list + b));
    }
  }

  // Depth-first walk taking children in index order. That order fixes the order of the leaves, and
  // so the order in which contacts reach the hash.
  void LeavesInNode(int32_t index, const Point& lo, const Point& hi, int32_t* leaves,
                    int32_t& count) {
    const Node& node = nodes[static_cast<size_t>(index)];
    if (!node.present) return;
    ++depth;
    bool overlap = true;
    for (int k = 0; k < 3; ++k) {
      const float low = lo.c[k] > node.min.c[k] ? lo.c[k] : node.min.c[k];
      const float high = hi.c[k] < node.max.c[k] ? hi.c[k] : node.max.c[k];
      // Boxes that merely touch still overlap: 0..1 against 1..2 gives low 1 and high 1, which is
      // not rejected.
      if (low > high) overlap = false;
    }
    if (overlap) {
      if (node.children >= 0) {
        for (int32_t k = 0; k < 8; ++k) LeavesInNode(node.children + k, lo, hi, leaves, count);
      } else if (node.items >= 0 && count < 100) {
        // The limit in the condition above equals the size of the caller's array. Further leaves
        // are dropped without a signal.
        leaves[count++] = index;
      }
    }
    --depth;
  }
};

// The query: the sphere slots, the sphere under test and the current triangle's edge.
class Query {
 public:
  // Holds references to everything but the constants, so the level, vertices, spheres and hash
  // must outlive the query. A run writes the level's stamps and depth, so two queries must not run
  // on one Level at the same time.
  Query(Level& level, const std::vector<Point>& a_vertices, const std::vector<Sphere>& spheres,
        const Constants& k, ContactHash& hash)
      : level_(level), a_vertices_(a_vertices), spheres_(spheres), k_(k), hash_(hash) {}

  // One pair test: the moving set from the previous to the current placement over the level.
  void CollideMeshPair(const Transform& previous, const Transform& current) {
    previous_ = previous;
    current_ = current;
    scale_b_ = k_.one;
    const int32_t n = static_cast<int32_t>(spheres_.size());
    for (int32_t i = 0; i < n; ++i) {
      if (!PlaceSphere(i)) continue;
      Point lo, hi;
      // PlaceSphere has left the sweep bound in slot 1, so this box covers the sphere's whole
      // movement and not just its current position.
      lo = {{s1c_.c[0] - s1r_, s1c_.c[1] - s1r_, s1c_.c[2] - s1r_}};
      hi = {{s1c_.c[0] + s1r_, s1c_.c[1] + s1r_, s1c_.c[2] + s1r_}};
      int32_t leaves[100];
      int32_t count = 0;
      level_.LeavesInBox(lo, hi, leaves, count);
      // One stamp per sphere: a triangle listed in several leaves is tested once for this sphere,
      // and again for the next one.
      const uint32_t stamp = NextStamp();
      const uint32_t surface = entry_->surface;
      for (int32_t l = 0; l < count; ++l) {
        const uint8_t* at = level_.item_bytes.data() +
                            level_.nodes[static_cast<size_t>(leaves[l])].items;
        uint32_t pairs = (static_cast<uint32_t>(at[0]) << 8) | at[1];
        if (pairs > level_.item_count) pairs = level_.item_count;
        at += 2;
        for (uint32_t m = 0; m < pairs; ++m) {
          // Both numbers are read before any check can skip the pair; otherwise the next pair
          // would start in the middle of this one.
          const int32_t p = ReadPacked(at);
          const int32_t e = ReadPacked(at);
          if (p >= static_cast<int32_t>(level_.kinds.size())) continue;
          const uint16_t kind = level_.kinds[static_cast<size_t>(p)];
          if (kind != cl::kPartTriangles) continue;
          const TrianglePart& part = level_.parts[static_cast<size_t>(p)];
          if (e >= static_cast<int32_t>(part.corners.size())) continue;
          const uint32_t slot = static_cast<uint32_t>(level_.first_item[static_cast<size_t>(p)]) +
                                static_cast<uint32_t>(e);
          if (slot >= level_.item_count) continue;
          if (level_.stamps[slot] == stamp) continue;
          level_.stamps[slot] = stamp;
          TestTriangle(part, e, surface);
        }
      }
    }
  }

 private:
  // Decodes one number and moves the caller's pointer past it. A clear top bit means one byte, 05
  // giving 5; a set one means fifteen bits in two bytes, 81 02 giving 0x0102, or 258.
  static int32_t ReadPacked(const uint8_t*& at) {
    const uint8_t first = *at++;
    if ((first & 0x80) == 0) return first;
    const uint8_t second = *at++;
    return ((first * 256) + second) & 0x7FFF;
  }
  uint32_t NextStamp() {
    uint32_t stamp = level_.stamp + 1;
    // On wraparound the old stamps are cleared, since a slot left from long ago could otherwise
    // match a reused number and hide its element.
    if (stamp == 0) {
      std::fill(level_.stamps.begin(), level_.stamps.end(), 0u);
      stamp = 1;
    }
    level_.stamp = stamp;
    return stamp;
  }
  const Point* Vertex(uint16_t index) const {
    return index < level_.vertices.size() ? &level_.vertices[index] : nullptr;
  }

  // ---- The sphere slots
  void SwapSlots() {
    // The tests read the sphere from slot 1, so switching between the sweep bound and the current
    // sphere is a swap; active_ tells that the bound is in slot 1.
    std::swap(s1c_, s2c_);
    std::swap(s1r_, s2r_);
  }
  void SelectBound() {
    if (active_) return;
    SwapSlots();
    active_ = true;
  }
  void SelectCurrent() {
    if (!active_) return;
    SwapSlots();
    active_ = false;
  }
  // Builds a sphere around the whole movement: its centre is halfway back to the previous position
  // and its radius is the sphere's own plus half the distance. With radius 1 and a movement of 4
  // it is 0.5 * (1 * 2 + 4) = 3.
  void BeginSweepBound() {
    // The copy also serves the early return below: with no bound built, both slots hold the same
    // sphere and later swaps change nothing.
    s2c_ = s1c_;
    s2r_ = s1r_;
    const Point& b = back_;
    const float length_sq = Fmadd(b.c[2], b.c[2], Fmadd(b.c[1], b.c[1], b.c[0] * b.c[0]));
    if (length_sq < k_.min_length_sq) {
      active_ = false;
      return;
    }
    const float length = std::sqrt(length_sq);
    active_ = true;
    s1c_ = {{s1c_.c[0] + b.c[0] * k_.half, s1c_.c[1] + b.c[1] * k_.half,
             s1c_.c[2] + b.c[2] * k_.half}};
    s1r_ = k_.half * Fmadd(s1r_, k_.two, length);
  }
  // Sets up all per-sphere state, and must succeed before the slots, prev_, back_ or entry_ are
  // used. Returns false when the centre index is out of range.
  bool PlaceSphere(int32_t i) {
    const Sphere& s = spheres_[static_cast<size_t>(i)];
    if (s.center >= a_vertices_.size()) return false;
    entry_ = &s;
    const Point& v = a_vertices_[s.center];
    const Point c = current_.Apply(v);
    const Point o = previous_.Apply(v);
    s1c_ = c;
    prev_ = o;
    // Points from the current position to the previous one; the face and edge tests negate it to
    // get the motion.
    back_ = geo::Sub(o, c);
    s1r_ = s.radius / scale_b_;
    BeginSweepBound();
    return true;
  }

  // ---- The primitive tests on host points
  bool BoxesOverlap(const Point& s, const Point& d, const Point& a, const Point& b,
                    const Point& c) const {
    const Point e = geo::Add(s, d);
    for (int k = 0; k < 3; ++k) {
      // The sign of d tells which end of the segment is the lower one on this axis, so no separate
      // minimum and maximum are needed.
      const bool forward = d.c[k] > k_.zero;
      float high = a.c[k];
      if (b.c[k] > high) high = b.c[k];
      if (c.c[k] > high) high = c.c[k];
      if ((forward ? s.c[k] : e.c[k]) > high) return false;
      float low = a.c[k];
      if (b.c[k] < low) low = b.c[k];
      if (c.c[k] < low) low = c.c[k];
      if (low > (forward ? e.c[k] : s.c[k])) return false;
    }
    return true;
  }
  bool PointInTriangle(const Point& p, const Point& a0, const Point& b0, const Point& c0,
                       const Point& n) const {
    // With p moved to the origin, p is inside when all three edges turn around it in the direction
    // the normal gives.
    const Point a = geo::Sub(a0, p), b = geo::Sub(b0, p), c = geo::Sub(c0, p);
    // Drops axis k, on which the normal is large enough, and works in the other two. In each case
    // i and j follow k cyclically, so the cross product below is component k of the 3D one and its
    // sign can be compared with that of n.
    int k = 1, i = 2, j = 0;
    if (std::fabs(n.c[2]) >= k_.axis_threshold) {
      k = 2, i = 0, j = 1;
    } else if (std::fabs(n.c[0]) >= k_.axis_threshold) {
      k = 0, i = 1, j = 2;
    }
    const bool front = n.c[k] >= k_.zero;
    const Point* const corners[3] = {&a, &b, &c};
    for (int e = 0; e < 3; ++e) {
      const Point& u = *corners[e];
      const Point& v = *corners[(e + 1) % 3];
      const float cross = Fmsub(u.c[i], v.c[j], u.c[j] * v.c[i]);
      // A point exactly on an edge gives 0, which counts as inside when the normal's component is
      // not negative and as outside when it is.
      if ((cross >= k_.zero) != front) return false;
    }
    return true;
  }
  bool SegmentHitsTriangle(const Point& s, const Point& d, const Point& a, const Point& b,
                           const Point& c, const Point& n, float w) const {
    if (!BoxesOverlap(s, d, a, b, c)) return false;
    const float dn = Fmadd(n.c[2], d.c[2], Fmadd(n.c[0], d.c[0], n.c[1] * d.c[1]));
    // Only a segment running against the normal can hit. The negated comparison also turns away
    // NaN and keeps a zero out of the division.
    if (!(dn < k_.zero)) return false;
    const float distance = Fmadd(s.c[2], n.c[2], Fmadd(s.c[0], n.c[0], s.c[1] * n.c[1])) + w;
    const float t = -(distance / dn);
    if (t < k_.zero || t > k_.one) return false;
    return PointInTriangle(geo::AlongFused(s, t, d), a, b, c, n);
  }
  bool TraceOnPlane(const Point& s, const Point& d, const Point& a, const Point& b,
                    const Point& c, const Point& n, float w, float slope, float& t,
                    Point& hit) const {
    if (!BoxesOverlap(s, d, a, b, c)) return false;
    const float distance = geo::Dot(s, n) + w;
    // A start almost on the plane is a hit at time zero, taken before the sign test on distance,
    // where rounding could decide the result.
    if (std::fabs(distance) < k_.min_length_sq && slope < k_.slope_limit) {
      t = k_.zero;
      hit = s;
      return true;
    }
    if (distance < k_.zero) return false;
    // Rejects a motion that does not get past the plane, and with distance not negative also one
    // that runs along or away from it, so slope is negative in the division. Distance 1 with slope
    // -4 gives time 0.25.
    if (-slope <= distance) return false;
    const float at = -(distance / slope);
    hit = geo::AlongFused(s, at, d);
    if (!PointInTriangle(hit, a, b, c, n)) return false;
    t = at;
    return true;
  }
  bool SegmentHitsSphere(const Point& start, const Point& d, const Point& center,
                         float radius) const {
    const float q0 = radius * radius;
    const Point w = geo::Sub(start, center);
    const Point e = geo::Add(w, d);
    // Either end inside the sphere settles the question; the rest handles a segment whose ends are
    // both outside.
    if (geo::Dot(e, e) <= q0) return true;
    if (geo::Dot(w, w) <= q0) return true;
    if (!geo::SegmentMeetsSphereCube(w, e, d, radius)) return false;
    const float s = geo::Dot(w, d);
    if (s > k_.zero) return false;
    const float dd = geo::Dot(d, d);
    // The closest approach to the centre lies at -s / dd along the segment, so beyond dd it is
    // past the end.
    if (-s > dd) return false;
    // Compares the squared cross product with dd * radius² instead of dividing. For w (-2, 1, 0),
    // d (4, 0, 0) and radius 2 that is 16 against 64, a hit. The sum is built one component at a
    // time to stop early.
    const float q = dd * q0;
    const float cz = Fmsub(d.c[1], w.c[0], d.c[0] * w.c[1]);
    const float cy = Fmsub(d.c[2], w.c[0], d.c[0] * w.c[2]);
    const float cx = Fmsub(d.c[2], w.c[1], d.c[1] * w.c[2]);
    float acc = cz * cz;
    if (acc >= q) return false;
    acc = Fmadd(cy, cy, acc);
    if (acc >= q) return false;
    acc = Fmadd(cx, cx, acc);
    return acc < q;
  }
  // Finds when a sphere moving from a along b first touches the segment from c along d. The
  // outputs hold a contact only on true, since t_out and center are written before the last check.
  bool SweepAgainstSegment(const Point& a, const Point& b, const Point& c, const Point& d,
                           float radius, float& t_out, Point& center, Point& point) const {
    for (int k = 0; k < 3; ++k) {
      const float pe = a.c[k] + b.c[k];
      const float plo = b.c[k] > k_.zero ? a.c[k] : pe, phi = b.c[k] > k_.zero ? pe : a.c[k];
      const float se = c.c[k] + d.c[k];
      const float slo = d.c[k] > k_.zero ? c.c[k] : se, shi = d.c[k] > k_.zero ? se : c.c[k];
      if (shi + radius < plo) return false;
      if (slo - radius > phi) return false;
    }
    const Point w = geo::Sub(a, c);
    const float dd = geo::Dot(d, d);
    if (dd == 0.0f) return false;
    const float inv = k_.one / dd;
    const float dw = geo::Dot(d, w);
    const float db = geo::Dot(d, b);
    const float s0 = dw * inv;
    const float k = db * inv;
    // For parallel motion the distance to the line does not change, so g would be zero and the
    // quadratic would lose its leading term.
    if (k * d.c[0] == b.c[0] && k * d.c[1] == b.c[1] && k * d.c[2] == b.c[2]) return false;
    // The offset from the sphere's centre to the nearest point of the line is e + t * g; setting
    // its length equal to the radius gives the quadratic below.
    const Point e{{s0 * d.c[0] - w.c[0], s0 * d.c[1] - w.c[1], s0 * d.c[2] - w.c[2]}};
    const Point g{{k * d.c[0] - b.c[0], k * d.c[1] - b.c[1], k * d.c[2] - b.c[2]}};
    const float qa = geo::Dot(g, g);
    const float qb = k_.two * geo::Dot(g, e);
    const float qc = -Fmsub(radius, radius, geo::Dot(e, e));
    const cl::QuadraticRoots roots = cl::SolveQuadraticRoots(qa, qb, qc);
    if (roots.count <= 0) return false;
    float t = roots.first;
    // Takes the earlier of two roots, the moment of first touch.
    if (roots.count != 1 && !(roots.second > roots.first)) t = roots.second;
    if (t < k_.zero || t > k_.one) return false;
    t_out = t;
    center = geo::AlongRounded(a, t, b);
    const float s = (db * t + dw) * inv;
    // The quadratic treats the segment as an endless line, so a touch beyond its ends is dropped
    // here.
    if (s < k_.zero || s > k_.one) return false;
    point = geo::AlongRounded(c, s, d);
    return true;
  }

  // ---- The face and edge tests
  static Point Scale(const Point& v, float s) { return {{v.c[0] * s, v.c[1] * s, v.c[2] * s}}; }
  static Point Negate(const Point& v) { return {{-v.c[0], -v.c[1], -v.c[2]}}; }

  // Returns true when it has filed a contact, and the caller then skips the triangle's edges. An
  // early false may leave the bound in slot 1, which is fine because the Select methods check
  // active_ before swapping.
  bool FaceTest(const TrianglePart& part, int32_t j, const Point& p0, const Point& p1,
                const Point& p2) {
    const Point& n = part.normals[static_cast<size_t>(j)];
    const float d = Fmadd(n.c[2], p0.c[2], Fmadd(n.c[0], p0.c[0], n.c[1] * p0.c[1]));
    const float w = -d;
    SelectBound();
    {
      const Point rn = Scale(n, s1r_);
      if (!SegmentHitsTriangle(geo::Add(s1c_, rn), Scale(rn, k_.probe_factor), p0, p1, p2, n, w))
        return false;
    }
    SelectCurrent();
    const Point c = s1c_;
    const float r = s1r_;
    const Point o = prev_;
    const Point forward = Negate(back_);
    const Point rn = Scale(n, r);
    // The sphere already touched the face at its previous position: the contact gets minus_one as
    // its time and a push measured at the current position.
    if (SegmentHitsTriangle(geo::Add(o, rn), Scale(rn, k_.probe_factor), p0, p1, p2, n, w)) {
      const Point to_p0 = geo::Sub(p0, c);
      // The negated height of c above the plane. At height 0.25 with radius 1, s is -0.25, the
      // depth 0.75, and foot lands on the plane.
      const float s = Fmadd(to_p0.c[2], n.c[2], Fmadd(to_p0.c[0], n.c[0], to_p0.c[1] * n.c[1]));
      const float depth = s + r;
      if (!(depth > k_.zero)) return false;
      const Point foot = geo::Add(c, Scale(n, s));
      if (!PointInTriangle(foot, p0, p1, p2, n)) return false;
      File(k_.minus_one, Transform::Turn(Scale(n, depth)), b_.Apply(foot), Transform::Turn(n), 1,
           Transform::Turn(forward), b_.Apply(c));
      return true;
    }
    // The point of the previous sphere farthest against the normal, which meets the plane first
    // when the sphere approaches from the front.
    const Point ray_start{{Fmadd(n.c[0], -r, o.c[0]), Fmadd(n.c[1], -r, o.c[1]),
                           Fmadd(n.c[2], -r, o.c[2])}};
    const float slope = geo::Dot(n, forward);
    float t = 0.0f;
    Point hit;
    if (!TraceOnPlane(ray_start, forward, p0, p1, p2, n, w, slope, t, hit)) return false;
    File(t, {{k_.zero, k_.zero, k_.zero}}, b_.Apply(hit), Transform::Turn(n), 1,
         Transform::Turn(forward), b_.Apply(c));
    return true;
  }

  // Keeps the computed normal n only if the face points up steeply enough and n agrees with the
  // edge's record to at least the edge's limit. With a limit of 0.5, an agreement of 0.7 keeps n
  // and 0.3 gives the face normal.
  Point ChooseNormal(const Point& n, const Point& face, const Point& edge_record) const {
    const float along = geo::Dot(edge_record, n);
    if (static_cast<double>(face.c[2]) > k_.normal_min_up && !(along < edge_limit_)) return n;
    return face;
  }

  // Relies on the edge members that TestTriangle sets just before the call. Like the face test it
  // rejects with the sweep bound first, then tells a touch at the previous position from one
  // reached during the motion.
  void EdgeTest(const Point& edge_record) {
    SelectBound();
    const Point e = edge_;
    if (geo::IsZero(e)) return;
    if (!SegmentHitsSphere(edge_start_, e, s1c_, s1r_)) return;
    const Point forward = Negate(back_);
    SelectCurrent();
    const Point c = s1c_;
    const float r = s1r_;
    const Point& p0 = edge_start_;
    const Point& face = *face_normal_;
    if (SegmentHitsSphere(p0, e, prev_, r)) {
      const float ee = geo::Dot(e, e);
      if (ee == 0.0f) return;
      float t = geo::Dot(e, geo::Sub(c, p0)) / ee;
      if (t < k_.param_min)
        t = k_.param_min;
      else if (t > k_.param_max)
        t = k_.param_max;
      const Point closest{{Fmadd(t, e.c[0], p0.c[0]), Fmadd(t, e.c[1], p0.c[1]),
                           Fmadd(t, e.c[2], p0.c[2])}};
      const Point d = geo::Sub(c, closest);
      const float length = std::sqrt(geo::Dot(d, d));
      if (length == 0.0f) return;
      const Point n = Scale(d, k_.one / length);
      const Point nw = Transform::Turn(ChooseNormal(n, face, edge_record));
      const Point dw = Transform::Turn(d);
      // Measured along the chosen normal: with radius 1 and the centre 0.6 from the edge, the
      // edge's own normal gives 0.4, while a face normal at an angle to d gives more.
      const float depth = Fmadd(scale_b_, r, -geo::Dot(nw, dw));
      const uint32_t kind = closest.c[2] > opposite_.c[2] ? 8 : 7;
      File(k_.minus_one, Scale(nw, depth), b_.Apply(closest), nw, kind, Transform::Turn(forward),
           b_.Apply(c));
      return;
    }
    // A zero radius would divide by zero when the normal is scaled below.
    if (r == 0.0f) return;
    float t = 0.0f;
    Point at_contact, on_edge;
    if (!SweepAgainstSegment(prev_, forward, p0, e, r, t, at_contact, on_edge)) return;
    const uint32_t kind = on_edge.c[2] > opposite_.c[2] ? 8 : 7;
    const Point point = b_.Apply(on_edge);
    const Point n = Scale(geo::Sub(at_contact, on_edge), k_.one / r);
    const Point normal = Transform::Turn(ChooseNormal(n, face, edge_record));
    File(t, {{k_.zero, k_.zero, k_.zero}}, point, normal, kind, Transform::Turn(forward),
         b_.Apply(c));
  }

  void TestTriangle(const TrianglePart& part, int32_t j, uint32_t surface) {
    const Triangle& t = part.corners[static_cast<size_t>(j)];
    const Point* v[3] = {Vertex(t.v[0]), Vertex(t.v[1]), Vertex(t.v[2])};
    // A triangle with a corner outside the vertex list is skipped whole, before FaceTest
    // dereferences the corners.
    if (v[0] == nullptr || v[1] == nullptr || v[2] == nullptr) return;
    sphere_surface_ = surface;
    target_surface_ = part.surface;
    if (FaceTest(part, j, *v[0], *v[1], *v[2])) return;
    for (int k = 0; k < 3; ++k) {
      const uint16_t edge = part.edges[static_cast<size_t>(j)].v[k];
      // One check covers edge_limits and edge_normals, which the Level constructor fills in step.
      if (edge >= part.edge_limits.size()) continue;
      edge_start_ = *v[k];
      // Edge k runs from corner k to the next, with the remaining corner opposite: for k = 2 from
      // corner 2 to 0, opposite corner 1.
      edge_ = geo::Sub(*v[(k + 1) % 3], *v[k]);
      opposite_ = *v[(k + 2) % 3];
      edge_limit_ = part.edge_limits[edge];
      face_normal_ = &part.normals[static_cast<size_t>(j)];
      EdgeTest(part.edge_normals[edge]);
    }
  }

  void File(float time, const Point& push, const Point& point, const Point& normal,
            uint32_t kind, const Point& motion, const Point& center) {
    hash_.Contact(time, push, point, normal, sphere_surface_, target_surface_, kind, motion,
                  entry_->radius, center);
  }

  Level& level_;
  const std::vector<Point>& a_vertices_;
  const std::vector<Sphere>& spheres_;
  const Constants k_;
  ContactHash& hash_;
  // b_ is the level's placement. It is never assigned, so it stays the identity and Apply returns
  // its points unchanged.
  Transform previous_, current_, b_;
  float scale_b_ = 1.0f;
  Point s1c_{}, s2c_{}, prev_{}, back_{};
  float s1r_ = 0.0f, s2r_ = 0.0f;
  bool active_ = false;
  const Sphere* entry_ = nullptr;
  uint32_t sphere_surface_ = 0, target_surface_ = 0;
  Point edge_start_{}, edge_{}, opposite_{};
  float edge_limit_ = 0.0f;
  // Points into the part's normals, and is set for each edge before EdgeTest reads it.
  const Point* face_normal_ = nullptr;
};

}  // namespace tavo::bench::mesh_pair_host
