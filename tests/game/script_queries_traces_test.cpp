// The segment trace, the object searches and the zone search over a planted level, against
// brute force over the host model of the same level.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "script/queries/queries_api.h"
#include "script_queries_level_fixture.h"

namespace tavo::test::script {
namespace {

namespace q = ::tavo::script::queries;
using level::P3;

constexpr uint32_t kPendingTarget = 0x82B3CB30;
constexpr uint32_t kNoHit = 0xFFFFFFFF;

double Grid(std::mt19937& rng, double lo, double hi) {
  std::uniform_int_distribution<int> d(static_cast<int>(lo * 4), static_cast<int>(hi * 4));
  return d(rng) / 4.0;
}
P3 Cross(P3 a, P3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

class QueriesLevelTest : public PlantedLevelTest {
 protected:
  // A 3 x 3 level: geometry in every volume (two of them skipped by the geometry mask, one
  // closed), a kind-2 portal ending the centre's portal walk early, six objects per volume with
  // random categories, some not traced or not colliding.
  void PlantRandomLevel(uint32_t seed) {
    std::mt19937 rng(seed);
    PlantGrid(3);
    for (size_t i = 0; i < volumes_.size(); ++i) {
      level::Volume& v = volumes_[i];
      const P3 wall{Grid(rng, v.min.x + 1, v.max.x - 1), Grid(rng, 1, 9),
                    Grid(rng, v.min.z + 1, v.max.z - 1)};
      hits_[v.node] = {wall, v.node, {1, 0, 0}, 0x100u + static_cast<uint32_t>(i)};
      for (int k = 0; k < 6; ++k) {
        const P3 p{Grid(rng, v.min.x + 0.5, v.max.x - 0.5), Grid(rng, 0.5, 9.5),
                   Grid(rng, v.min.z + 0.5, v.max.z - 0.5)};
        const int o = AddObject(static_cast<int>(i), p, rng() & 7u, rng() & 7u, 1 + rng() % 2);
        if (rng() % 6 == 0) objects_[o].traced = false;
        if (rng() % 6 == 0) objects_[o].search_flags = 0;
        if (rng() % 7 == 0) objects_[o].search_flags |= 1;
      }
    }
    PlantU32(volumes_[2].node + 48, 64);
    PlantU32(volumes_[6].node + 48, 64);
    volumes_[5].closed = true;
    volumes_[4].portals.insert(volumes_[4].portals.begin() + 2, {2, 0});
    WriteLevel();
  }

  // ---- The trace by brute force: the nearest node of every test the trace makes ----------------

  struct TraceAnswer {
    uint32_t node = 0;
    uint32_t material = 0;
    P3 normal;
  };
  TraceAnswer BruteTrace(P3 s, P3 e, uint32_t mode, uint32_t ignored) {
    struct Candidate {
      uint32_t node;
      uint32_t answer;
    };
    std::vector<Candidate> tests;
    const int v = VolumeOf(s);
    if (mode != 1) {
      const auto geometry = [&](uint32_t node) {
        if ((ReadU32(node + 48) & 64) == 0) tests.push_back({node, node});
      };
      if (v < 0) {
        geometry(root_);
      } else {
        geometry(volumes_[v].node);
        for (const auto& [kind, target] : volumes_[v].portals) {
          if (kind == 2) break;
          if (!volumes_[target].closed) geometry(volumes_[target].node);
        }
      }
    }
    if (mode != 0 && v >= 0) {
      std::vector<int> in = {v};
      for (int l : volumes_[v].links)
        if (SegmentMeetsBox(s, e, volumes_[l].min, volumes_[l].max)) in.push_back(l);
      for (int w : in)
        for (int i : volumes_[w].objects) {
          const level::Object& o = objects_[i];
          if (o.node == ignored || !o.traced || (o.search_flags & 4) == 0) continue;
          tests.push_back({o.node, o.node});
        }
    }
    TraceAnswer best;
    double best_t = std::numeric_limits<double>::infinity();
    for (const Candidate& c : tests) {
      const auto it = hits_.find(c.node);
      double t = 0;
      if (it == hits_.end() || !HitParameter(it->second, s, e, t) || !(t < best_t)) continue;
      best_t = t;
      best = {c.answer, it->second.material, it->second.normal};
    }
    return best;
  }

  void RunTrace(P3 s, P3 e, uint32_t mode, uint32_t ignored) {
    PlantP3(level::kSegmentStart, s);
    PlantP3(level::kSegmentEnd, e);
    PlantU32(level::kTraceMode, mode);
    q::kTraceSegment(ignored);
  }

  // ---- The object search by brute force --------------------------------------------------------

  struct Search {
    int index = 154;
    uint32_t mask = 0;
    uint32_t class_filter = 0;
    P3 offset;
    double w1 = 0, w2 = 0, w3 = 0;
    P3 direction;
    double a = 0, b = 0;
  };
  struct Rows {
    P3 x, y, z, t;
  };
  Rows TargetRows(const level::Object& t, double angle) const {
    const double c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}, t.position};
  }
  bool InRange(double x) const {
    const double lo = ReadFloat(level::kSearchMin), hi = ReadFloat(level::kSearchMax);
    if (!(std::fabs(lo) < 0.0001) && x <= lo) return false;
    if (!(std::fabs(hi) < 0.0001) && x >= hi) return false;
    return true;
  }
  uint32_t BruteFind(const Search& q, int target, double angle) {
    const level::Object& t = objects_[target];
    const Rows r = TargetRows(t, angle);
    const bool class_search = q.index == 160 || q.index == 161 || q.index == 164 || q.index == 165;
    const uint32_t class_filter = class_search ? q.class_filter : 0u;
    const bool mask_b = q.index <= 165 ? (q.index & 1) != 0 : (q.index & 1) == 0;
    P3 origin = t.position;
    if (q.index >= 162 && q.index <= 165) {
      origin.x += q.offset.x * r.x.x + q.offset.y * r.y.x + q.offset.z * r.z.x;
      origin.y += q.offset.x * r.x.y + q.offset.y * r.y.y + q.offset.z * r.z.y;
      origin.z += q.offset.x * r.x.z + q.offset.y * r.y.z + q.offset.z * r.z.z;
    }
    // The view frame's rows.
    P3 fx = r.x, fy = r.y, fz = r.z;
    const P3 d = q.direction;
    if (d.x != 0 || d.y != 0 || d.z != 0) {
      const double len = std::sqrt(level::Dot(d, d));
      const P3 n{-d.x / len, -d.y / len, -d.z / len};
      P3 x = r.x, z = r.z;
      if (std::fabs(level::Dot(n, z) - 1.0) < 0.001) {
        z = Cross(x, n);
        x = Cross(n, z);
      } else {
        x = Cross(n, z);
        z = Cross(x, n);
      }
      fx = x, fy = n, fz = z;
    }
    const double c1 = q.index >= 169 ? std::cos(static_cast<float>(q.a * 0.017453292f)) : 0.5;
    const double c2 = q.index >= 169 ? std::cos(static_cast<float>(q.b * 0.017453292f)) : 0.5;

    std::vector<int> order(volumes_[t.volume].objects);
    for (const auto& portal : volumes_[t.volume].portals)
      for (int i : volumes_[portal.second].objects) order.push_back(i);
    double best_d = 1.0e30, best_s = -1.0e30;
    int best = -1;
    for (int i : order) {
      const level::Object& o = objects_[i];
      if (i == target) continue;
      if (class_filter != 0 && o.class_id != class_filter) continue;
      if (o.node == ReadU32(level::kExcluded)) continue;
      if ((o.search_flags & 1) != 0) continue;
      const uint32_t category = mask_b ? o.category_b : ((o.category_a & ~0x10u) | (o.traced ? 0x10u : 0u));
      if ((category & q.mask) != q.mask) continue;
      const P3 c = o.position;
      if (q.index <= 165) {
        if (q.index >= 158) {
          const P3 u = level::Sub(origin, c);
          const double len = std::sqrt(level::Dot(u, u));
          if (!(level::Dot(u, r.y) / len > 0.5)) continue;
        }
        const P3 w = level::Sub(c, origin);
        const double dist = std::sqrt(level::Dot(w, w));
        if (!(dist < best_d) || !InRange(dist)) continue;
        best_d = dist;
        best = i;
        continue;
      }
      const P3 rel = level::Sub(c, t.position);
      const P3 l{level::Dot(rel, fx), level::Dot(rel, fy), level::Dot(rel, fz)};
      const double across = std::sqrt(l.x * l.x + l.y * l.y);
      const double up = std::sqrt(l.y * l.y + l.z * l.z);
      if (!(-l.y > across * c1) || !(-l.y > up * c2)) continue;
      const double dist = std::sqrt(level::Dot(l, l));
      const double score = (q.w2 / std::max(across, 1.0) + q.w1 / std::max(std::fabs(l.x), 1.0)) +
                           q.w3 / std::max(dist, 1.0);
      if (!(score > best_s) || !InRange(dist)) continue;
      best_s = score;
      best = i;
    }
    return best < 0 ? 0u : objects_[best].object;
  }

  // Makes the object the searches' target: its transform turned by angle about z, its place
  // record naming its volume, pending for the next call.
  void MakeTarget(int target, double angle) {
    level::Object& t = objects_[target];
    PlantU32(t.node + 36, PlantTransform(t.position, angle));
    const uint32_t place = Alloc(4);
    PlantU32(place, volumes_[t.volume].node);
    PlantU32(t.object + 32, place);
    PlantU32(kPendingTarget, t.node);
  }

  uint32_t CallFind(const Search& s) {
    const uint32_t offset = PlantVector(kConstants, static_cast<float>(s.offset.x),
                                        static_cast<float>(s.offset.y), static_cast<float>(s.offset.z));
    const uint32_t direction =
        PlantVector(kConstants + 16, static_cast<float>(s.direction.x),
                    static_cast<float>(s.direction.y), static_cast<float>(s.direction.z));
    std::vector<ArgNode> args = {IntArg(static_cast<int32_t>(s.mask))};
    if (s.index == 160 || s.index == 161 || s.index == 164 || s.index == 165)
      args.push_back(IntArg(static_cast<int32_t>(s.class_filter)));
    if (s.index >= 162 && s.index <= 165) args.push_back(VectorArg(offset));
    if (s.index >= 167) {
      args.push_back(FloatArg(static_cast<float>(s.w1)));
      args.push_back(FloatArg(static_cast<float>(s.w2)));
      args.push_back(FloatArg(static_cast<float>(s.w3)));
      args.push_back(VectorArg(direction));
    }
    if (s.index >= 169) {
      args.push_back(FloatArg(static_cast<float>(s.a)));
      args.push_back(FloatArg(static_cast<float>(s.b)));
    }
    PlantSlot(kFunctionTable, 8, static_cast<uint32_t>(s.index), q::kFnFindObject.kAddress, 1);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, static_cast<uint32_t>(s.index), 0);
    for (const ArgNode& a : args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantU32(kValue, 0xDEADBEEF);
    const uint32_t next = Evaluate(kCallNode);
    EXPECT_EQ(next, AfterArgs(static_cast<uint32_t>(args.size())));
    EXPECT_EQ(ValueType(), 11u);
    return ValueWord(0);
  }
};

TEST_F(QueriesLevelTest, TraceSegmentMeetsWhatBruteForceMeetsFirst) {
  PlantRandomLevel(7);
  std::mt19937 rng(11);
  int hits = 0, object_hits = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const P3 s{Grid(rng, -2, 30), Grid(rng, 0, 10), Grid(rng, 0, 30)};
    const P3 e{Grid(rng, 0, 30), Grid(rng, 0, 10), Grid(rng, 0, 30)};
    const uint32_t mode = static_cast<uint32_t>(trial % 3) == 2 ? 7u : static_cast<uint32_t>(trial % 3);
    const uint32_t ignored = trial % 4 == 0 ? objects_[rng() % objects_.size()].node : 0u;
    RunTrace(s, e, mode, ignored);
    const TraceAnswer want = BruteTrace(s, e, mode, ignored);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " mode " << mode);
    ASSERT_EQ(ReadU32(level::kHitNode), want.node);
    EXPECT_EQ(ReadU32(level::kHitMaterial), want.material);
    EXPECT_EQ(ReadFloat(level::kHitNormal), static_cast<float>(want.normal.x));
    EXPECT_EQ(ReadFloat(level::kHitNormal + 4), static_cast<float>(want.normal.y));
    // The segment end the callers wrote is left as they wrote it.
    EXPECT_EQ(ReadFloat(level::kSegmentEnd), static_cast<float>(e.x));
    if (want.node != 0) ++hits;
    if (want.node != 0 && ReadU32(want.node) == 2) ++object_hits;
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(object_hits, 30);
}

TEST_F(QueriesLevelTest, ModesPortalsAndTheIgnoredObject) {
  PlantGrid(2);
  // Volume 0 holds the start; its portals lead to 1 and 2; 1 is closed.
  volumes_[1].closed = true;
  for (int i = 0; i < 4; ++i) hits_[volumes_[i].node] = {{5.0 + 10 * (i % 2), 5, 5.0 + 10 * (i / 2)}, volumes_[i].node, {0, 0, 1}, 0x50u + i};
  const int near = AddObject(0, {3, 5, 5}, 0, 0);
  const int far = AddObject(1, {14, 5, 5}, 0, 0);
  WriteLevel();
  const P3 s{0.5, 5, 5}, e{19.5, 5, 5};
  struct Case {
    uint32_t mode;
    uint32_t ignored;
    uint32_t node;
  };
  const Case cases[] = {
      {0, 0, volumes_[0].node},          // geometry only: the own volume's wall at x 5
      {1, 0, objects_[near].node},       // objects only: the object at x 3
      {7, 0, objects_[near].node},       // both: the nearer
      {1, objects_[near].node, objects_[far].node},  // the ignored object is skipped
      {1, objects_[far].node, objects_[near].node},
  };
  for (const Case& c : cases) {
    tested_.clear();
    RunTrace(s, e, c.mode, c.ignored);
    EXPECT_EQ(ReadU32(level::kHitNode), c.node) << c.mode;
    // The closed volume's geometry is never tested; objects are never tested in mode 0.
    for (uint32_t n : tested_) {
      EXPECT_NE(n, volumes_[1].node);
      if (c.mode == 0) { EXPECT_NE(ReadU32(n), 2u); }
      if (c.mode == 1) { EXPECT_EQ(ReadU32(n), 2u); }
      EXPECT_NE(n, c.ignored);
    }
  }
  // A first portal of kind 2 ends the portal walk: only the own volume is tested.
  {
    auto portals = volumes_[0].portals;
    volumes_[0].portals.assign(1, {2, 3});
    volumes_[0].portals.insert(volumes_[0].portals.end(), portals.begin(), portals.end());
  }
  WriteLevel();
  tested_.clear();
  RunTrace(s, e, 0, 0);
  EXPECT_EQ(tested_, (std::vector<uint32_t>{volumes_[0].node}));
}

TEST_F(QueriesLevelTest, AnObjectHitWithoutAGameObjectAboveLeavesTheHitNode) {
  PlantGrid(1);
  const int o = AddObject(0, {5, 5, 5}, 0, 0);
  WriteLevel();
  hits_[objects_[o].node].reported = PlantNode(1, 0, 0, 0);  // a part with no parent
  RunTrace({1, 5, 5}, {9, 5, 5}, 1, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  EXPECT_FLOAT_EQ(ReadFloat(level::kHitPoint), 5.0f);  // the point and normal are written
  EXPECT_EQ(ReadFloat(level::kHitNormal + 4), 1.0f);
  // Mode 1 with nothing hit keeps the zero point and normal.
  RunTrace({1, 5, 5}, {2, 5, 5}, 1, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  EXPECT_EQ(ReadFloat(level::kHitPoint), 0.0f);
  EXPECT_EQ(ReadFloat(level::kHitNormal + 4), 0.0f);
}

TEST_F(QueriesLevelTest, ListsThatRunInACircleEnd) {
  PlantGrid(2);
  AddObject(0, {5, 5, 5}, 0, 0);
  WriteLevel();
  const uint32_t objects = ReadU32(volumes_[0].record + 0);
  PlantU32(objects + 4, objects);  // the object list loops
  const uint32_t portals = ReadU32(volumes_[0].record + 36);
  PlantU32(portals + 8, portals);  // the portal list loops
  PlantU32(volumes_[0].record + 44, 0x7FFFFFFF);
  const uint32_t links = ReadU32(volumes_[0].record + 60);
  PlantU32(links + 4, links);
  PlantU32(volumes_[0].record + 68, 0x7FFFFFFF);
  RunTrace({1, 5, 5}, {19, 5, 5}, 7, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), objects_[0].node);
}

// A link list that runs in a circle with a huge count leads to one volume again and again; that
// volume's object list runs in a circle too. The trace ends after a bounded number of node tests
// over all its lists together.
TEST_F(QueriesLevelTest, ATraceThroughListsReachedAgainAndAgainEnds) {
  PlantGrid(2);
  AddObject(0, {5, 9, 9}, 0, 0);                   // off the segment: tested, never hit
  const int looped = AddObject(1, {15, 9, 9}, 0, 0);  // likewise, in the linked volume
  WriteLevel();
  const uint32_t links = ReadU32(volumes_[0].record + 60);
  ASSERT_EQ(ReadU32(links), volumes_[1].node);
  PlantU32(links + 4, links);
  PlantU32(volumes_[0].record + 68, 0x7FFFFFFF);
  const uint32_t objects = ReadU32(volumes_[1].record + 0);
  PlantU32(objects + 4, objects);
  tested_.clear();
  RunTrace({1, 5, 5}, {19, 5, 5}, 1, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  EXPECT_GT(tested_.size(), 1000u);
  EXPECT_LE(tested_.size(), 0x10000u);

  // An object hit again and again whose parents run in a circle without a game-object node:
  // the hit node stays 0, the walks up the parents end with the lists.
  const uint32_t part = objects_[looped].part;
  PlantU32(part + 28, part);
  hits_[objects_[looped].node] = {{15, 5, 5}, part, {0, 1, 0}, 0x66};
  tested_.clear();
  RunTrace({1, 5, 5}, {19, 5, 5}, 1, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  EXPECT_EQ(ReadFloat(level::kHitPoint), 15.0f);
  EXPECT_LE(tested_.size(), 0x10000u);
}

// A portal list that runs in a circle with a huge count leads the search to one volume again and
// again, and that volume's object list runs in a circle: the search ends, with the candidate.
// The zone search over a list that runs in a circle ends as well.
TEST_F(QueriesLevelTest, SearchesThroughListsReachedAgainAndAgainEnd) {
  PlantGrid(2);
  const int target = AddObject(0, {5, 5, 5}, 1, 1);
  const int near = AddObject(0, {5, 5, 8}, 1, 1);
  const int far = AddObject(1, {15, 5, 5}, 3, 3);
  WriteLevel();
  const uint32_t portals = ReadU32(volumes_[0].record + 36);
  ASSERT_EQ(ReadU32(portals + 4), volumes_[1].node);
  PlantU32(portals + 8, portals);
  PlantU32(volumes_[0].record + 44, 0x7FFFFFFF);
  const uint32_t far_cell = ReadU32(volumes_[1].record + 0);
  PlantU32(far_cell + 4, far_cell);
  MakeTarget(target, 0.0);
  Search s;
  s.index = 154;
  s.mask = 2;  // only the portal volume's candidate
  EXPECT_EQ(CallFind(s), objects_[far].object);
  // The own volume's list runs in a circle too: the nearer candidate there wins.
  s.mask = 1;
  const uint32_t own = ReadU32(volumes_[0].record + 0);
  const uint32_t second = ReadU32(own + 4);
  PlantU32(second + 4, own);
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFind(s), objects_[near].object);
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFunction(156, q::kFnNearestZoneObject.kAddress, {IntArg(1)}, 1), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), objects_[near].object);
  EXPECT_TRUE(errors().empty());
}

// Cells naming no node, nodes without an object or a descriptor, a portal and a link to no
// volume, a negative count and a NaN segment are nothing to test; the real object is still met.
TEST_F(QueriesLevelTest, ForgedCellsAndANaNSegmentAreNothing) {
  PlantGrid(2);
  const int target = AddObject(0, {2, 5, 5}, 1, 1);
  const int real = AddObject(0, {5, 5, 5}, 1, 1);
  WriteLevel();
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const uint32_t no_object = PlantNode(2, 0, PlantTransform({4, 5, 5}), volumes_[0].node);
  const uint32_t bare = Alloc(44);
  const uint32_t no_descriptor = PlantNode(2, bare, PlantTransform({3, 5, 5}), volumes_[0].node);
  const uint32_t forged = PlantCells({0, no_object, no_descriptor});
  uint32_t last = forged;
  while (ReadU32(last + 4) != 0) last = ReadU32(last + 4);
  PlantU32(last + 4, ReadU32(volumes_[0].record + 0));
  PlantU32(volumes_[0].record + 0, forged);
  // The first portal and the first link lead to no volume.
  const uint32_t portal = Alloc(12);
  PlantU32(portal + 4, 0);
  PlantU32(portal + 8, ReadU32(volumes_[0].record + 36));
  PlantU32(volumes_[0].record + 36, portal);
  PlantU32(volumes_[0].record + 44, 3);
  const uint32_t link = PlantCells({0});
  PlantU32(link + 4, ReadU32(volumes_[0].record + 60));
  PlantU32(volumes_[0].record + 60, link);
  PlantU32(volumes_[0].record + 68, 4);
  PlantU32(volumes_[1].record + 44, 0x80000000u);  // a negative count walks nothing
  PlantU32(volumes_[1].record + 68, 0xFFFFFFFFu);

  RunTrace({1, 5, 5}, {9, 5, 5}, 1, objects_[target].node);
  EXPECT_EQ(ReadU32(level::kHitNode), objects_[real].node);
  RunTrace({11, 5, 5}, {19, 5, 5}, 7, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  RunTrace({kNaN, 5, 5}, {9, 5, 5}, 7, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);
  RunTrace({1, 5, 5}, {kNaN, 5, 5}, 7, 0);
  EXPECT_EQ(ReadU32(level::kHitNode), 0u);

  MakeTarget(target, 0.0);
  Search s;
  s.index = 154;
  s.mask = 1;
  EXPECT_EQ(CallFind(s), objects_[real].object);
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFunction(156, q::kFnNearestZoneObject.kAddress, {IntArg(1)}, 1), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), objects_[real].object);
  // A target whose node has no transform searches nothing.
  MakeTarget(target, 0.0);
  PlantU32(objects_[target].node + 36, 0);
  EXPECT_EQ(CallFind(s), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(QueriesLevelTest, TheSeventeenSearchesPickWhatBruteForcePicks) {
  PlantRandomLevel(3);
  std::mt19937 rng(5);
  const int served[] = {154, 155, 158, 159, 160, 161, 162, 163, 164, 165, 167, 168, 169, 170};
  int found = 0;
  for (int trial = 0; trial < 700; ++trial) {
    const int target = static_cast<int>(rng() % objects_.size());
    const double angle = 0.1 + 0.5 * (rng() % 7);
    MakeTarget(target, angle);
    PlantU32(level::kExcluded, trial % 5 == 0 ? objects_[rng() % objects_.size()].node : 0u);
    const float bounds[][2] = {{0, 0}, {3, 0}, {0, 9}, {2.5f, 12}};
    PlantFloat(level::kSearchMin, bounds[trial % 4][0]);
    PlantFloat(level::kSearchMax, bounds[trial % 4][1]);
    Search s;
    s.index = served[trial % 14];
    s.mask = rng() % 3 == 0 ? 0u : (rng() & 3u);
    s.class_filter = 1 + rng() % 2;
    s.offset = {Grid(rng, -3, 3), Grid(rng, -3, 3), Grid(rng, -3, 3)};
    s.w1 = Grid(rng, 0, 4), s.w2 = Grid(rng, 0, 4), s.w3 = Grid(rng, 1, 4);
    const double beta = 0.3 * (rng() % 21);
    s.direction = trial % 9 == 0 ? P3{} : P3{std::cos(beta) * 2, std::sin(beta) * 2, 0};
    if (trial % 13 == 0) s.direction = {0, 0, -2};  // along the target's own z axis
    s.a = 20 + rng() % 60, s.b = 20 + rng() % 60;
    // The brute force reads its inputs as the guest does: floats.
    s.direction = {static_cast<float>(s.direction.x), static_cast<float>(s.direction.y),
                   static_cast<float>(s.direction.z)};
    const uint32_t want = BruteFind(s, target, angle);
    SCOPED_TRACE(::testing::Message() << "trial " << trial << " index " << s.index);
    const uint32_t got = CallFind(s);
    ASSERT_EQ(got, want);
    if (want != 0) ++found;
  }
  EXPECT_TRUE(errors().empty());
  EXPECT_GT(found, 200);
}

TEST_F(QueriesLevelTest, TiesKeepTheCandidateMetFirst) {
  PlantGrid(2);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  const int a = AddObject(0, {8, 5, 9}, 1, 1);   // distance 5
  const int b = AddObject(0, {2, 5, 9}, 1, 1);   // distance 5, later in the list
  const int c = AddObject(1, {10, 5, 5}, 1, 1);  // distance 5 through a portal: later still
  WriteLevel();
  MakeTarget(target, 0.0);
  Search s;
  s.index = 154;
  s.mask = 1;
  EXPECT_EQ(CallFind(s), objects_[a].object);
  // Without a, b; without b, the portal volume's c.
  objects_[a].search_flags = 1;
  WriteLevel();
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFind(s), objects_[b].object);
  objects_[b].category_a = 0;
  WriteLevel();
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFind(s), objects_[c].object);
  // A minimum of 5 rejects a candidate at 5 exactly.
  PlantFloat(level::kSearchMin, 5.0f);
  MakeTarget(target, 0.0);
  EXPECT_EQ(CallFind(s), 0u);
  // A float mask 3.9 searches with mask 3: only a candidate with both bits.
  PlantFloat(level::kSearchMin, 0.0f);
  objects_[c].category_a = 3;
  WriteLevel();
  MakeTarget(target, 0.0);
  PlantSlot(kFunctionTable, 8, 154, q::kFnFindObject.kAddress, 1);
  ScriptNodes nodes;
  nodes.Add(kTypeCallFunction, 154, 0);
  nodes.Add(kTypeFloat, std::bit_cast<uint32_t>(3.9f), 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  Evaluate(kCallNode);
  EXPECT_EQ(ValueWord(0), objects_[c].object);
}

TEST_F(QueriesLevelTest, RejectedIndexesReportError39AfterTheMask) {
  PlantGrid(1);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  AddObject(0, {6, 5, 5}, 0, 0);
  WriteLevel();
  size_t reported = 0;
  for (const uint32_t index : {153u, 156u, 157u, 166u, 171u}) {
    MakeTarget(target, 0.0);
    PlantU32(kValue, 0xDEADBEEF);
    EXPECT_EQ(CallFunction(index, q::kFnFindObject.kAddress, {IntArg(0), IntArg(5)}, 1),
              AfterArgs(1));
    ASSERT_EQ(errors().size(), ++reported) << index;
    EXPECT_EQ(errors().back(), 39) << index;
    EXPECT_EQ(ValueWord(0), 0xDEADBEEFu);
  }
}

// A candidate whose unit offset meets the target's second axis at exactly the sector's cosine is
// outside the sector (the test is strict); the farther one well inside is found.
TEST_F(QueriesLevelTest, TheSectorEdgeIsOutside) {
  PlantGrid(1);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  AddObject(0, {3.2679491, 4, 5}, 1, 1);  // unit offset (0.866.., 0.5, 0): cosine 0.5 exactly
  const int inside = AddObject(0, {4, 3, 5}, 1, 1);
  WriteLevel();
  MakeTarget(target, 0.0);
  Search s;
  s.index = 158;
  s.mask = 1;
  EXPECT_EQ(CallFind(s), objects_[inside].object);
}

// The nearest candidate's node is no game-object node: the answer is no object, not its word +4.
TEST_F(QueriesLevelTest, ABestCandidateThatIsNoGameObjectNodeAnswersNoObject) {
  PlantGrid(1);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  const int plain = AddObject(0, {5, 5, 6}, 1, 1);
  AddObject(0, {5, 5, 8}, 1, 1);
  WriteLevel();
  PlantU32(objects_[plain].node, 1);
  MakeTarget(target, 0.0);
  Search s;
  s.index = 154;
  s.mask = 1;
  PlantU32(kValue, 0xDEADBEEF);
  EXPECT_EQ(CallFind(s), 0u);
}

// ---- The zone search -----------------------------------------------------------------------------

TEST_F(QueriesLevelTest, TheZoneSearchPicksWhatBruteForcePicks) {
  PlantRandomLevel(9);
  std::mt19937 rng(13);
  int found = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int target = static_cast<int>(rng() % objects_.size());
    MakeTarget(target, 0.0);
    const uint32_t index = trial % 2 == 0 ? 156u : 157u;
    const uint32_t mask = rng() & 7u;
    const float bounds[][2] = {{0, 0}, {4, 0}, {0, 40}, {-9, 30}};
    PlantFloat(level::kSearchMin, bounds[trial % 4][0]);
    PlantFloat(level::kSearchMax, bounds[trial % 4][1]);
    PlantU32(level::kExcluded, trial % 3 == 0 ? objects_[rng() % objects_.size()].node : 0u);
    // Brute force: the target's own volume, squared distances against the bounds.
    const level::Object& t = objects_[target];
    double best = 1.0e30;
    uint32_t want = 0;
    for (int i : volumes_[t.volume].objects) {
      const level::Object& o = objects_[i];
      if (i == target || o.node == ReadU32(level::kExcluded)) continue;
      const uint32_t category = index == 157 ? o.category_b : ((o.category_a & ~0x10u) | (o.traced ? 0x10u : 0u));
      if ((category & mask) == 0) continue;
      const P3 w = level::Sub(o.position, t.position);
      const double d2 = level::Dot(w, w);
      const double lo = bounds[trial % 4][0], hi = bounds[trial % 4][1];
      if (!(d2 < best) || (lo != 0 && !(d2 > lo)) || (hi != 0 && !(d2 < hi))) continue;
      best = d2;
      want = o.object;
    }
    PlantU32(kValue, 0xDEADBEEF);
    EXPECT_EQ(CallFunction(index, q::kFnNearestZoneObject.kAddress,
                           {IntArg(static_cast<int32_t>(mask))}, 1),
              AfterArgs(1));
    ASSERT_EQ(ValueWord(0), want) << "trial " << trial;
    EXPECT_EQ(ValueType(), 11u);
    if (want != 0) ++found;
  }
  EXPECT_GT(found, 100);
}

TEST_F(QueriesLevelTest, TheZoneSearchTiesBoundsAndMissingRecords) {
  PlantGrid(1);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  const int a = AddObject(0, {5, 5, 7}, 1, 0);  // squared distance 4
  const int b = AddObject(0, {5, 5, 3}, 1, 0);  // 4, later
  WriteLevel();
  struct Case {
    float lo, hi;
    uint32_t want;
  };
  const Case cases[] = {
      {0, 0, objects_[a].object},
      {4, 0, 0},   // a bound equal to the squared distance admits nothing
      {0, 4, 0},
      {3.9f, 4.1f, objects_[a].object},
      {-1.0f, 0, objects_[a].object},
  };
  for (const Case& c : cases) {
    MakeTarget(target, 0.0);
    PlantFloat(level::kSearchMin, c.lo);
    PlantFloat(level::kSearchMax, c.hi);
    CallFunction(156, q::kFnNearestZoneObject.kAddress, {IntArg(1)}, 1);
    EXPECT_EQ(ValueWord(0), c.want) << c.lo << " " << c.hi;
  }
  PlantFloat(level::kSearchMin, 0);
  PlantFloat(level::kSearchMax, 0);
  PlantU32(level::kExcluded, objects_[a].node);
  MakeTarget(target, 0.0);
  CallFunction(156, q::kFnNearestZoneObject.kAddress, {FloatArg(-1.5f)}, 1);  // mask -1: any bit
  EXPECT_EQ(ValueWord(0), objects_[b].object);
  // A target without a place record has no zone: no object, no fault.
  MakeTarget(target, 0.0);
  PlantU32(objects_[target].object + 32, 0);
  CallFunction(156, q::kFnNearestZoneObject.kAddress, {IntArg(1)}, 1);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 11u);
  EXPECT_TRUE(errors().empty());
}

// The squared distance sums dy^2, then dz^2, then dx^2 with fused multiply-adds: for these two
// candidates that order makes the second one nearer by one unit in the last place (summed x
// first, the first one would be).
TEST_F(QueriesLevelTest, TheZoneSearchSumsTheSquaresInItsOrder) {
  PlantGrid(1);
  const int target = AddObject(0, {5, 5, 5}, 0, 0);
  AddObject(0, {2.49008179, 4.10328579, 3.76448584}, 1, 0);
  const int second = AddObject(0, {3.76448584, 2.49008179, 4.10328579}, 1, 0);
  WriteLevel();
  MakeTarget(target, 0.0);
  CallFunction(156, q::kFnNearestZoneObject.kAddress, {IntArg(1)}, 1);
  EXPECT_EQ(ValueWord(0), objects_[second].object);
}

}  // namespace
}  // namespace tavo::test::script
