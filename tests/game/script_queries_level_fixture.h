// A planted level for the segment trace and the object searches: a grid of box volumes under the
// world root, each with its object list, its portals to the orthogonal neighbours and its link
// list of the surrounding volumes; objects as scene nodes with a game object, a descriptor and a
// translation transform. A host model of the same level answers by brute force. The node
// segment test is a double: a node hits when the segment passes within a radius of its planted
// point, at that point's projection, and the segment is shortened to end there.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "engine/game/game_api.h"
#include "engine/scene/scene_queries_api.h"
#include "render/scene_driver/scene_driver_api.h"
#include "script/queries/queries_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

namespace level {

inline constexpr uint32_t kLevelMemory = 0x82A00000;  // the planted level, 4 MB
inline constexpr uint32_t kLevelRootCell = 0x82C060A4;
// The double of the node test compares this mask with a node's flag word at +48 and skips the node
// when they share a bit. It reads the mask at each call, so a change made during a trace takes
// effect at once.
inline constexpr uint32_t kActiveSkipMask = 0x82B9213C;
inline constexpr uint32_t kGeometrySkipMask = 0x8283951C;
inline constexpr uint32_t kTraceMode = 0x82839518;
inline constexpr uint32_t kHitMaterial = 0x82C7F878;
inline constexpr uint32_t kHitNode = 0x82C7F87C;
inline constexpr uint32_t kHitNormal = 0x82C7F880;
inline constexpr uint32_t kHitPoint = 0x82C7F890;
inline constexpr uint32_t kSegmentEnd = 0x82C7F8A0;
inline constexpr uint32_t kSegmentStart = 0x82C7F8B0;
inline constexpr uint32_t kOptionWord = 0x82B3CC10;
inline constexpr uint32_t kCacheStamp = 0x82B3CAF4;
inline constexpr uint32_t kCacheOwner = 0x82B3CAF8;
inline constexpr uint32_t kEngineClock = 0x82C0628C;
inline constexpr uint32_t kSearchMin = 0x82B3CB04;
inline constexpr uint32_t kSearchMax = 0x82B3CB08;
inline constexpr uint32_t kExcluded = 0x82C7F754;
// Used by both NodeTest and HitParameter; the brute-force answer matches the double only while the
// two share it.
inline constexpr float kHitRadius = 1.5f;

// Host arithmetic runs in double, while guest memory holds floats. PlantP3 narrows on the way in,
// so compare results with a tolerance.
struct P3 {
  double x = 0, y = 0, z = 0;
};
inline P3 Sub(P3 a, P3 b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline double Dot(P3 a, P3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// What a node's segment test reports: its point (hit when the segment passes within kHitRadius),
// the node it names, its normal and material.
struct NodeHit {
  P3 point;
  uint32_t reported = 0;
  P3 normal;
  uint32_t material = 0;
};

// Objects, portals and links are indices into the host lists, not guest addresses, because a
// volume may refer to one that is planted after it. WriteLevel turns them into node addresses.
struct Volume {
  uint32_t node = 0;
  uint32_t record = 0;
  P3 min, max;
  bool closed = false;
  std::vector<int> objects;                   // indices into objects, list order
  std::vector<std::pair<uint8_t, int>> portals;  // (kind, target volume)
  std::vector<int> links;                     // linked volumes
};

// The guest side is a chain: the scene node's owner is the game object, whose first two words
// point to the class record and to the descriptor info.
struct Object {
  uint32_t node = 0, object = 0, info = 0, part = 0, class_record = 0;
  P3 position;
  int volume = 0;
  uint32_t category_a = 0, category_b = 0, class_id = 0;
  uint8_t search_flags = 0;  // descriptor +41: bit 0 never searched, bit 2 traced collision
  bool traced = true;        // behaviour word bit 0x10
};

}  // namespace level

// Use the helpers in order: PlantGrid, then AddObject, then any edits to volumes_ and objects_,
// then WriteLevel. Flags, categories and lists reach guest memory only through WriteLevel, so
// later edits to them need another call.
class PlantedLevelTest : public BuiltinCallTest {
 protected:
  using P3 = level::P3;

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DA0, 0.0001f);
    PlantFloat(0x820092CC, 1.0e30f);
    PlantFloat(0x82015030, -1.0e30f);
    PlantFloat(0x82015034, 0.5f);
    PlantFloat(0x8200FC00, 0.017453292f);
    PlantFloat(0x8201502C, 0.001f);
    PlantFloat(0x82009450, 0.0001f);
    PlantU32(level::kGeometrySkipMask, 64);
    // The doubles capture this fixture and work on its members, so lookups, tested nodes and the
    // loading flag can be read or changed by the test between calls.
    RegisterDouble(render::scene_driver::kFindVolumeForPoint,
                   [this](uint32_t root, uint32_t point) { return FindVolume(root, point); });
    RegisterDouble(engine::scene::kTraceSceneSegment,
                   [this](auto start, auto direction, auto node, auto point, auto normal,
                          auto node_out, auto material) {
                     return NodeTest(start.address(), direction.address(), node.address(),
                                     point.address(), normal.address(), node_out.address(),
                                     material.address());
                   });
    RegisterDouble(engine::game::kIsLevelTransitionActive, [this]() -> uint8_t { return loading_; });
  }

  // ---- Planting --------------------------------------------------------------------------------

  uint32_t Alloc(uint32_t size) {
    const uint32_t at = next_;
    next_ += (size + 15) & ~15u;
    return at;
  }
  void PlantP3(uint32_t at, P3 p) {
    PlantFloat(at, static_cast<float>(p.x));
    PlantFloat(at + 4, static_cast<float>(p.y));
    PlantFloat(at + 8, static_cast<float>(p.z));
  }
  // A transform of kind 5 (rows = the rotation about z by angle, translation t) or kind 2.
  uint32_t PlantTransform(P3 t, double angle = 0.0) {
    const uint32_t at = Alloc(84);
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    PlantU32(at, angle == 0.0 ? 2 : 5);
    const float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, static_cast<float>(t.x),
                         static_cast<float>(t.y), static_cast<float>(t.z), 1};
    for (int k = 0; k < 16; ++k) PlantFloat(at + 4 + 4 * k, m[k]);
    for (int k = 0; k < 4; ++k) PlantFloat(at + 68 + 4 * k, 1.0f);
    return at;
  }
  // Leaves the first-child word at +8 and the sibling word at +20 alone. PlantGrid fills them for
  // the root and its volumes; a parent given here is only the upward link.
  uint32_t PlantNode(uint32_t kind, uint32_t owner, uint32_t transform, uint32_t parent,
                     uint32_t flags = 0) {
    const uint32_t at = Alloc(128);
    PlantU32(at + 0, kind);
    PlantU32(at + 4, owner);
    PlantU32(at + 28, parent);
    PlantU32(at + 36, transform);
    PlantU32(at + 48, flags);
    return at;
  }
  // A list of {item, next} cells; answers the first.
  uint32_t PlantCells(const std::vector<uint32_t>& items) {
    uint32_t next = 0;
    // Works from the last item to the first, so each cell already knows its successor. For {a, b}
    // the cell of b is made first with next 0, then the cell of a pointing to it. An empty list
    // answers 0.
    for (size_t i = items.size(); i-- > 0;) {
      const uint32_t cell = Alloc(8);
      PlantU32(cell, items[i]);
      PlantU32(cell + 4, next);
      next = cell;
    }
    return next;
  }

  // A grid of n x n volumes of side 10 (x and z), 0 to 10 in y.
  void PlantGrid(int n) {
    root_ = PlantNode(1, 0, PlantTransform({}), 0);
    PlantU32(level::kLevelRootCell, root_);
    uint32_t previous = 0;
    for (int i = 0; i < n * n; ++i) {
      level::Volume v;
      // Volumes are numbered row by row along x. With n = 3, number 5 has gx 2 and gz 1, so it
      // spans x 20 to 30 and z 10 to 20.
      const int gx = i % n, gz = i / n;
      v.min = {10.0 * gx, 0.0, 10.0 * gz};
      v.max = {10.0 * gx + 10.0, 10.0, 10.0 * gz + 10.0};
      v.record = Alloc(416);
      v.node = PlantNode(4, v.record, PlantTransform({}), root_);
      PlantP3(v.record + 96, v.min);
      PlantP3(v.record + 108, v.max);
      // The first volume becomes the root's first child and later ones are chained as siblings, so
      // the guest order equals the order of volumes_. FindVolume and VolumeOf agree on shared
      // faces because of this.
      if (previous == 0) {
        PlantU32(root_ + 8, v.node);
      } else {
        PlantU32(previous + 20, v.node);
      }
      previous = v.node;
      for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = gx + dx, z = gz + dz;
          if ((dx == 0 && dz == 0) || x < 0 || z < 0 || x >= n || z >= n) continue;
          // All surrounding volumes are linked, but only those that share a face get a portal. In
          // a 3 x 3 grid the centre has 8 links and 4 portals, a corner 3 links and 2 portals.
          v.links.push_back(z * n + x);
          if (dx == 0 || dz == 0) v.portals.push_back({0, z * n + x});
        }
      volumes_.push_back(v);
    }
  }

  // Needs the grid first, because the object's node hangs under its volume's node. Answers the
  // object's index in objects_.
  int AddObject(int volume, P3 position, uint32_t category_a, uint32_t category_b,
                uint32_t class_id = 0) {
    level::Object o;
    o.volume = volume;
    o.position = position;
    o.category_a = category_a;
    o.category_b = category_b;
    o.class_id = class_id;
    o.search_flags = 0x04;
    o.object = Alloc(44);
    o.info = Alloc(100);
    o.class_record = Alloc(24);
    o.node = PlantNode(2, o.object, PlantTransform(position), volumes_[volume].node);
    // A child node without an owner. A hit on the object's node reports this part, so the code
    // under test must climb through the parent link to find the object.
    o.part = PlantNode(1, 0, PlantTransform({}), o.node);
    PlantU32(o.object + 0, o.class_record);
    PlantU32(o.object + 4, o.info);
    PlantU32(o.class_record + 20, class_id);
    objects_.push_back(o);
    volumes_[volume].objects.push_back(static_cast<int>(objects_.size()) - 1);
    // The hit point is a copy of the position, as is the planted transform; changing position in
    // objects_ later moves neither. The material is 0x9001 for the first object and rises by one
    // each time, so it identifies the object and is never 0.
    hits_[o.node] = {position, o.part, {0, 1, 0}, 0x9000u + static_cast<uint32_t>(objects_.size())};
    return static_cast<int>(objects_.size()) - 1;
  }

  // Writes the host model's lists, flags and words into the guest records.
  void WriteLevel() {
    for (const level::Object& o : objects_) {
      // The traced flag overrides bit 0x10 of the category word: 0x13 with traced false is written
      // as 0x03.
      PlantU32(o.info + 32, (o.category_a & ~0x10u) | (o.traced ? 0x10u : 0u));
      PlantU32(o.info + 36, o.category_b);
      PlantU8(o.info + 41, o.search_flags);
    }
    // Each call allocates fresh cells and points the records at them, so a repeated call replaces
    // the lists and leaves the old cells unreferenced.
    for (level::Volume& v : volumes_) {
      std::vector<uint32_t> items;
      for (int i : v.objects) items.push_back(objects_[i].node);
      PlantU32(v.record + 0, PlantCells(items));
      uint32_t next = 0;
      // Portal cells take 12 bytes: the kind byte at +2, the target's node at +4 and the next cell
      // at +8. They too are built from the back to keep the list order.
      for (size_t i = v.portals.size(); i-- > 0;) {
        const uint32_t cell = Alloc(12);
        PlantU8(cell + 2, v.portals[i].first);
        PlantU32(cell + 4, volumes_[v.portals[i].second].node);
        PlantU32(cell + 8, next);
        next = cell;
      }
      PlantU32(v.record + 36, next);
      PlantU32(v.record + 44, static_cast<uint32_t>(v.portals.size()));
      items.clear();
      for (int i : v.links) items.push_back(volumes_[i].node);
      PlantU32(v.record + 60, PlantCells(items));
      PlantU32(v.record + 68, static_cast<uint32_t>(v.links.size()));
      PlantU8(v.record + 124, v.closed ? 1 : 0);
    }
  }

  // ---- The doubles -----------------------------------------------------------------------------

  uint32_t FindVolume(uint32_t root, uint32_t point) {
    ++volume_lookups_;
    const P3 p{ReadFloat(point), ReadFloat(point + 4), ReadFloat(point + 8)};
    for (uint32_t child = ReadU32(root + 8); child != 0; child = ReadU32(child + 20)) {
      const uint32_t r = ReadU32(child + 4);
      // The bounds are inclusive on both sides, so a point on a shared face belongs to the earlier
      // child: x = 10 falls into volume 0, not 1. A point outside the grid answers 0.
      if (p.x >= ReadFloat(r + 96) && p.x <= ReadFloat(r + 108) && p.y >= ReadFloat(r + 100) &&
          p.y <= ReadFloat(r + 112) && p.z >= ReadFloat(r + 104) && p.z <= ReadFloat(r + 116))
        return child;
    }
    return 0;
  }

  uint32_t NodeTest(uint32_t start, uint32_t direction, uint32_t node, uint32_t point,
                    uint32_t normal, uint32_t node_out, uint32_t material) {
    // Recorded before any rejection, so the lists also show nodes that were asked and missed. Both
    // vectors grow together: entry k of options_seen_ is the option word at the time of test k.
    tested_.push_back(node);
    options_seen_.push_back(ReadU32(level::kOptionWord));
    const auto it = hits_.find(node);
    if (it == hits_.end()) return 0;
    // Nodes of kind 2, the objects, are exempt from the skip mask; it applies only to the other
    // kinds.
    if (ReadU32(node) != 2 && (ReadU32(node + 48) & ReadU32(level::kActiveSkipMask)) != 0) return 0;
    const P3 s{ReadFloat(start), ReadFloat(start + 4), ReadFloat(start + 8)};
    const P3 d{ReadFloat(direction), ReadFloat(direction + 4), ReadFloat(direction + 8)};
    const double dd = level::Dot(d, d);
    // Written as a negation so that NaN is rejected together with a segment of no length, which
    // would otherwise divide by zero below.
    if (!(dd > 0)) return 0;
    const P3 w = level::Sub(it->second.point, s);
    // Projects the planted point onto the segment. With start (0,0,0), direction (10,0,0) and
    // point (4,1,0), t is 40 / 100 = 0.4 and the foot is (4,0,0). The squared distance 1 is within
    // 2.25, so the node is hit.
    const double t = level::Dot(w, d) / dd;
    if (!(t >= 0.0 && t <= 1.0)) return 0;
    const P3 at{s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
    if (level::Dot(level::Sub(it->second.point, at), level::Sub(it->second.point, at)) >
        double{level::kHitRadius} * level::kHitRadius)
      return 0;
    PlantP3(point, at);
    PlantP3(normal, it->second.normal);
    PlantU32(node_out, it->second.reported);
    // The material is optional on both sides: a zero address or a node without one leaves the
    // caller's word as it was.
    if (material != 0 && it->second.material != 0) PlantU32(material, it->second.material);
    // The caller's direction is shortened to end at the hit, so a later test accepts only points
    // at or before it. After the hit at x = 4, a point at x = 6 has t = 1.5 and misses; the
    // nearest hit wins in any order of tests.
    PlantP3(direction, level::Sub(at, s));
    return 1;
  }

  // ---- Brute force ----------------------------------------------------------------------------

  int VolumeOf(P3 p) const {
    // Takes the first match with inclusive bounds, as FindVolume does, but answers an index, or -1
    // when no volume holds the point.
    for (size_t i = 0; i < volumes_.size(); ++i) {
      const level::Volume& v = volumes_[i];
      if (p.x >= v.min.x && p.x <= v.max.x && p.y >= v.min.y && p.y <= v.max.y &&
          p.z >= v.min.z && p.z <= v.max.z)
        return static_cast<int>(i);
    }
    return -1;
  }
  // The segment's parameter at the node's planted point when it passes within the radius.
  static bool HitParameter(const level::NodeHit& h, P3 s, P3 e, double& t) {
    const P3 d = level::Sub(e, s);
    t = level::Dot(level::Sub(h.point, s), d) / level::Dot(d, d);
    if (!(t >= 0.0 && t <= 1.0)) return false;
    const P3 at{s.x + t * d.x, s.y + t * d.y, s.z + t * d.z};
    const P3 off = level::Sub(h.point, at);
    return level::Dot(off, off) <= double{level::kHitRadius} * level::kHitRadius;
  }
  static bool SegmentMeetsBox(P3 s, P3 e, P3 lo, P3 hi) {
    // Keeps the part of the segment that lies inside the box on all axes so far, as t0 to t1. From
    // x = 5 to 25 against a box from 10 to 20, that is 0.25 to 0.75. The segment misses once t0
    // exceeds t1; a mere touch, with both equal, counts as meeting.
    double t0 = 0.0, t1 = 1.0;
    const double sv[3] = {s.x, s.y, s.z}, ev[3] = {e.x, e.y, e.z};
    const double lv[3] = {lo.x, lo.y, lo.z}, hv[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
      const double d = ev[k] - sv[k];
      // A segment that does not move along an axis would divide by zero there, so it only has to
      // lie between the two faces.
      if (d == 0.0) {
        if (sv[k] < lv[k] || sv[k] > hv[k]) return false;
        continue;
      }
      double a = (lv[k] - sv[k]) / d, b = (hv[k] - sv[k]) / d;
      // When the segment runs toward lower coordinates, the far face is computed first; the swap
      // keeps a as the entry and b as the exit.
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
      if (t0 > t1) return false;
    }
    return true;
  }

  uint32_t root_ = 0;
  std::vector<level::Volume> volumes_;
  std::vector<level::Object> objects_;
  // Keyed by guest node address. A node without an entry is never hit, so a test can make other
  // nodes solid by adding entries of its own.
  std::map<uint32_t, level::NodeHit> hits_;
  std::vector<uint32_t> tested_;
  std::vector<uint32_t> options_seen_;
  int volume_lookups_ = 0;
  uint8_t loading_ = 0;
  uint32_t next_ = level::kLevelMemory;
};

}  // namespace tavo::test::script
