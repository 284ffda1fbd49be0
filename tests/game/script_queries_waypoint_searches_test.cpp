// Waypoint searches run from assembled calls over a planted waypoint graph: the waypoint holding
// a point (nearer one, first of equals), every member of the nearest and direction searches with
// their masks, exclusions, radius, height weight, clear line and cone, the node search distance
// range, a zero or forged graph and unserved indices.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "node_graphs_fixture.h"
#include "script/typed_values/node_graphs_api.h"

namespace tavo::test::script {
namespace {

namespace graphs = ::tavo::script::typed_values;

inline constexpr uint32_t kContaining = 0x8225BCC8;
inline constexpr uint32_t kFindWaypoint = 0x8225BE78;
inline constexpr uint32_t kSegmentHitsItem = 0x822FAAF8;

inline constexpr uint32_t kSearchMin = 0x82B3CB1C;
inline constexpr uint32_t kSearchMax = 0x82B3CB20;

inline constexpr uint32_t kGlobal = 0x82951300;
inline constexpr uint32_t kPlace = 0x82951400;
inline constexpr uint32_t kZone = 0x82951500;
inline constexpr uint32_t kWaypoints = 0x82952000;  // 32 bytes apart
inline constexpr uint32_t kForged = 0x82953000;

struct V3f {
  float x, y, z;
};

uint32_t W(int i) {
  return kWaypoints + 32 * static_cast<uint32_t>(i);
}
int32_t Arg(uint32_t word) {
  return static_cast<int32_t>(word);
}

class WaypointSearchTest : public NodeGraphsTest {
 protected:
  void SetUp() override {
    NodeGraphsTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x820092E8, 0.001f);
    PlantFloat(0x8200FC00, 0.017453292f);  // degrees to radians
    PlantFloat(kSearchMin, 0.0f);
    PlantFloat(kSearchMax, 0.0f);
    PlantU32(kOwner + 0, 2);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kGlobal, 2);
    PlantVector(kGlobal + 52, 0.0f, 0.0f, 0.0f);
    PlantU32(kObject + 32, kPlace);
    PlantU32(kPlace, kZone);
    // Waypoint, position, radius, graph node flags.
    const Planted planted[] = {
        {0, 3.0f, 0.0f, 0.0f, 1.0f, 0x1},   // 3 away
        {1, 0.0f, 4.0f, 0.0f, 5.0f, 0x3},   // 4 away, the target inside its radius
        {2, 0.0f, 0.0f, 2.5f, 1.0f, 0x0},   // 2.5 away, all of it height
        {3, -2.0f, 0.0f, 0.0f, 3.0f, 0x2},  // 2 away
        {4, 2.0f, 0.0f, 0.0f, 3.0f, 0x1},   // 2 away, after 3 in graph order
    };
    graph_ = graphs::kCreateNodeGraph();
    for (const Planted& p : planted) {
      PlantWaypoint(p.i, p.x, p.y, p.z, p.radius);
      graphs::kAppendGraphNode(graph_, W(p.i), p.flags);
    }
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kSegmentHitsItem, [this](uint32_t start, uint32_t delta, uint32_t item) {
          EXPECT_EQ(item, kZone);
          EXPECT_EQ(ReadFloat(start), 0.0f);
          ++segments_;
          // The segment towards waypoint 3 is blocked.
          return ReadFloat(delta) == -2.0f ? 1u : 0u;
        });
  }
  struct Planted {
    int i;
    float x, y, z, radius;
    uint32_t flags;
  };
  void PlantWaypoint(int i, float x, float y, float z, float radius) {
    PlantVector(W(i), x, y, z);
    PlantFloat(W(i) + 12, radius);
    PlantU32(W(i) + 16, 0);
  }
  uint32_t Find(uint32_t index, std::initializer_list<ArgNode> args) {
    CallFunction(index, kFindWaypoint, args);
    EXPECT_EQ(ValueType(), 10u);
    return ValueWord(0);
  }

  // A function call with arguments from a table.
  uint32_t CallWith(uint32_t index, uint32_t handler, const std::vector<ArgNode>& args) {
    PlantSlot(kFunctionTable, 8, index, handler, 0);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, index, 0);
    for (const ArgNode& a : args)
      nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    return Evaluate(kCallNode);
  }

  uint32_t graph_ = 0;
  int segments_ = 0;
};

TEST_F(WaypointSearchTest, NearestSearchesByMember) {
  const int32_t g = Arg(graph_);
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t chosen;
    uint32_t next_after;
  };
  const Case cases[] = {
      {173, {IntArg(g), IntArg(0)}, W(3), 2},  // 3 and 4 tie at 2: the first in graph order
      {174, {IntArg(g), IntArg(0), FloatArg(0.0f)}, W(2), 3},  // no height: 2 is at 0
      {174, {IntArg(g), IntArg(0), FloatArg(1.0f)}, W(3), 3},
      {174, {IntArg(g), IntArg(0), FloatArg(0.5f)}, W(2), 3},  // a quarter of the height
      {175, {IntArg(g), IntArg(0), IntArg(0x2), IntArg(0), IntArg(0)}, W(3), 5},
      {175, {IntArg(g), IntArg(0), IntArg(0x2), IntArg(Arg(W(3))), IntArg(0)}, W(1), 5},
      {175, {IntArg(g), IntArg(0), IntArg(0), IntArg(Arg(W(3))), IntArg(Arg(W(4)))}, W(2), 5},
      {175, {IntArg(g), IntArg(0), IntArg(0x4), IntArg(0), IntArg(0)}, 0, 5},
      {176, {IntArg(g), IntArg(0), IntArg(0), IntArg(0), IntArg(0)}, W(3), 5},
      {176, {IntArg(g), IntArg(0), IntArg(0x1), IntArg(0), IntArg(0)}, W(4), 5},
      {176, {IntArg(g), IntArg(0), IntArg(0), IntArg(Arg(W(3))), IntArg(Arg(W(4)))}, W(1), 5},
      {177, {IntArg(g), IntArg(0), IntArg(0), IntArg(0), IntArg(0)}, W(2), 5},  // flags 0 only
      {177, {IntArg(g), IntArg(0), IntArg(0x3), IntArg(0), IntArg(0)}, W(1), 5},
      {177, {IntArg(g), IntArg(0), IntArg(0x2), IntArg(0), IntArg(Arg(W(3)))}, 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallWith(c.index, kFindWaypoint, c.args), AfterArgs(c.next_after)) << c.index;
    EXPECT_EQ(ValueWord(0), c.chosen) << c.index << " " << c.args.size();
    EXPECT_EQ(ValueType(), 10u);
  }
  // The target exactly on a waypoint's radius (4 away, radius 4) is within it.
  PlantFloat(W(1) + 12, 4.0f);
  EXPECT_EQ(Find(176, {IntArg(g), IntArg(0), IntArg(0), IntArg(Arg(W(3))), IntArg(Arg(W(4)))}),
            W(1));
  EXPECT_EQ(segments_, 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(WaypointSearchTest, TheDistanceRangeBoundsEverySearch) {
  const int32_t g = Arg(graph_);
  struct Case {
    float lo, hi;
    uint32_t chosen;
  };
  const Case cases[] = {
      {0.0f, 0.0f, W(3)},   // no range
      {5.0f, -0.0f, W(3)},  // a maximum of -0 is no range either
      {2.0f, 10.0f, W(3)},  // the ends qualify
      {2.1f, 10.0f, W(2)}, {2.6f, 3.0f, W(0)}, {3.1f, 3.9f, 0}, {0.0f, 1.9f, 0},
  };
  for (const Case& c : cases) {
    PlantFloat(kSearchMin, c.lo);
    PlantFloat(kSearchMax, c.hi);
    EXPECT_EQ(Find(173, {IntArg(g), IntArg(0)}), c.chosen) << c.lo << " " << c.hi;
  }
  PlantFloat(kSearchMin, 10.0f);
  PlantFloat(kSearchMax, 10.0f);
  PlantVector(W(0), 10.0f, 0.0f, 0.0f);
  EXPECT_EQ(Find(173, {IntArg(g), IntArg(0)}), W(0));
  // The range applies to the direction searches and the point search too.
  PlantFloat(kSearchMin, 0.0f);
  PlantFloat(kSearchMax, 3.0f);
  const uint32_t right = PlantVector(kConstants, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Find(178, {IntArg(g), IntArg(0), IntArg(0), IntArg(0), VectorArg(right)}), W(4));
  const uint32_t origin = PlantVector(kConstants + 16, 0.0f, 4.0f, 0.0f);
  CallFunction(172, kContaining, {VectorArg(origin), IntArg(g)});
  EXPECT_EQ(ValueWord(0), W(1));  // 0 away, inside its radius
  PlantFloat(kSearchMin, 0.5f);
  CallFunction(172, kContaining, {VectorArg(origin), IntArg(g)});
  EXPECT_EQ(ValueWord(0), 0u);  // the others lie farther than their radii
}

TEST_F(WaypointSearchTest, DirectionSearchesAndTheClearLine) {
  const int32_t g = Arg(graph_);
  const uint32_t right = PlantVector(kConstants, 1.0f, 0.0f, 0.0f);
  const uint32_t left = PlantVector(kConstants + 16, -1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Find(178, {IntArg(g), IntArg(0), IntArg(0), IntArg(0), VectorArg(right)}), W(0));
  EXPECT_EQ(Find(178, {IntArg(g), IntArg(0), IntArg(0), IntArg(0), VectorArg(left)}), W(3));
  EXPECT_EQ(Find(178, {IntArg(g), IntArg(0), IntArg(Arg(W(3))), IntArg(0), VectorArg(left)}), W(1));
  EXPECT_EQ(
      CallFunction(179, kFindWaypoint,
                   {IntArg(g), IntArg(0), IntArg(0x1), IntArg(0), IntArg(0), VectorArg(left)}),
      AfterArgs(6));
  EXPECT_EQ(ValueWord(0), W(1));
  EXPECT_EQ(segments_, 0);
  // With the line flag a blocked segment skips the waypoint.
  EXPECT_EQ(Find(178, {IntArg(g), IntArg(1), IntArg(0), IntArg(0), VectorArg(left)}), W(1));
  EXPECT_EQ(Find(173, {IntArg(g), IntArg(1)}), W(4));
  EXPECT_GT(segments_, 0);
  // Without a zone there is nothing to block the line.
  PlantU32(kPlace, 0);
  EXPECT_EQ(Find(173, {IntArg(g), IntArg(1)}), W(3));
  EXPECT_TRUE(errors().empty());
}

TEST_F(WaypointSearchTest, TheConeSearchNeverTakesTheApex) {
  const uint32_t cone = graphs::kCreateNodeGraph();
  PlantWaypoint(5, 0.0f, 0.0f, 0.0f, 1.0f);  // at the apex
  graphs::kAppendGraphNode(cone, W(5), 0x3);
  graphs::kAppendGraphNode(cone, W(0), 0x3);  // (3, 0, 0): outside the cone
  graphs::kAppendGraphNode(cone, W(1), 0x3);  // (0, 4, 0): on its axis
  const uint32_t apex = PlantVector(kConstants, 0.0f, 0.0f, 0.0f);
  const uint32_t axis = PlantVector(kConstants + 16, 0.0f, 2.0f, 0.0f);
  const int32_t c = Arg(cone);
  EXPECT_EQ(CallFunction(180, kFindWaypoint,
                         {IntArg(c), VectorArg(apex), VectorArg(axis), IntArg(30), IntArg(0x2),
                          IntArg(0), IntArg(0)}),
            AfterArgs(7));
  EXPECT_EQ(ValueWord(0), W(1));
  EXPECT_EQ(Find(180, {IntArg(c), VectorArg(apex), VectorArg(axis), FloatArg(30.0f), IntArg(0),
                       IntArg(Arg(W(1))), IntArg(0)}),
            0u);
  // A cone wide enough to hold waypoint 0 (the angle a number of either type).
  EXPECT_EQ(Find(180, {IntArg(c), VectorArg(apex), VectorArg(axis), IntArg(100), IntArg(0),
                       IntArg(Arg(W(1))), IntArg(0)}),
            W(0));
  EXPECT_EQ(segments_, 0);
}

TEST_F(WaypointSearchTest, TheWaypointHoldingAPoint) {
  const int32_t g = Arg(graph_);
  struct Case {
    float x, y, z;
    uint32_t chosen;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, W(3)},  // 3 and 4 both hold it at 2: the first in graph order
      {1.0f, 0.0f, 0.0f, W(4)},  // 4 nearer than 1 and 3
      {3.0f, 0.0f, 0.0f, W(0)}, {0.0f, 0.0f, 2.0f, W(2)}, {9.0f, 9.0f, 9.0f, 0},
  };
  for (const Case& c : cases) {
    const uint32_t point = PlantVector(kConstants, c.x, c.y, c.z);
    EXPECT_EQ(CallFunction(172, kContaining, {VectorArg(point), IntArg(g)}), AfterArgs(2));
    EXPECT_EQ(ValueWord(0), c.chosen) << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(ValueType(), 10u);
  }
  EXPECT_TRUE(errors().empty());
}

// Random graphs of waypoints on a small grid (many ties), random flags, ranges and exclusions:
// the nearest searches (173, 175, 177) and the direction search (178) choose what a plain walk of
// the stated rules chooses, ties to the first in graph order.
TEST_F(WaypointSearchTest, RandomGraphsMatchAPlainWalk) {
  std::mt19937 random(38);
  auto fused = [](float a, float b, float c) {
    return static_cast<float>(
        std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
  };
  struct Host {
    uint32_t address;
    float x, y, z;
    uint32_t flags;
  };
  for (int round = 0; round < 60; ++round) {
    const uint32_t graph = graphs::kCreateNodeGraph();
    std::vector<Host> hosts;
    const int n = 1 + static_cast<int>(random() % 24);
    for (int i = 0; i < n; ++i) {
      const Host h{W(8 + i), static_cast<float>(static_cast<int>(random() % 7) - 3),
                   static_cast<float>(static_cast<int>(random() % 7) - 3),
                   static_cast<float>(static_cast<int>(random() % 3) - 1),
                   static_cast<uint32_t>(random() % 8)};
      PlantWaypoint(8 + i, h.x, h.y, h.z, 1.0f);
      graphs::kAppendGraphNode(graph, h.address, h.flags);
      hosts.push_back(h);
    }
    const float lo = static_cast<float>(random() % 3);
    const float hi = (random() % 2) == 0 ? 0.0f : lo + static_cast<float>(random() % 4);
    PlantFloat(kSearchMin, lo);
    PlantFloat(kSearchMax, hi);
    const uint32_t mask = random() % 8;
    const uint32_t e1 = hosts[random() % hosts.size()].address;
    const V3f dir{static_cast<float>(static_cast<int>(random() % 3) - 1),
                  static_cast<float>(static_cast<int>(random() % 3) - 1), 0.5f};
    const uint32_t dir_address = PlantVector(kConstants, dir.x, dir.y, dir.z);
    auto admits = [&](float d) { return hi == 0.0f || (lo <= d && d <= hi); };
    for (uint32_t index : {173u, 175u, 177u, 178u}) {
      uint32_t want = 0;
      float best = -1.0f;
      for (const Host& h : hosts) {
        if (index != 173) {
          if (h.address == e1) continue;
          if (index == 177 ? h.flags != mask : (index == 175 && (h.flags & mask) != mask)) continue;
        }
        const float d = std::sqrt(fused(h.z, h.z, fused(h.y, h.y, h.x * h.x)));
        if (index == 178) {
          if (!admits(d)) continue;
          const float k = fused(dir.z, h.z, fused(dir.y, h.y, dir.x * h.x)) / d;
          if (!(best == -1.0f || k > best)) continue;
          best = k;
        } else {
          if (best != -1.0f && !(d < best)) continue;
          if (!admits(d)) continue;
          best = d;
        }
        want = h.address;
      }
      uint32_t got = 0;
      const int32_t g = Arg(graph);
      if (index == 173) got = Find(173, {IntArg(g), IntArg(0)});
      if (index == 175 || index == 177)
        got = Find(index, {IntArg(g), IntArg(0), IntArg(static_cast<int32_t>(mask)),
                           IntArg(Arg(e1)), IntArg(0)});
      if (index == 178)
        got = Find(178, {IntArg(g), IntArg(0), IntArg(Arg(e1)), IntArg(0), VectorArg(dir_address)});
      EXPECT_EQ(got, want) << "round " << round << " index " << index;
    }
  }
  EXPECT_EQ(segments_, 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(WaypointSearchTest, NoGraphAForgedGraphAndUnservedIndices) {
  const uint32_t point = PlantVector(kConstants, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(Find(173, {IntArg(0), IntArg(0)}), 0u);
  EXPECT_EQ(Find(175, {IntArg(0), IntArg(0), IntArg(0), IntArg(0), IntArg(0)}), 0u);
  CallFunction(172, kContaining, {VectorArg(point), IntArg(0)});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 10u);
  const uint32_t empty = graphs::kCreateNodeGraph();
  EXPECT_EQ(Find(173, {IntArg(Arg(empty)), IntArg(0)}), 0u);
  EXPECT_TRUE(errors().empty());
  // A forged graph is refused (76) and searched as none.
  PlantU32(kForged, W(0));
  PlantU32(kForged + 8, 1);
  EXPECT_EQ(Find(173, {IntArg(Arg(kForged)), IntArg(0)}), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
  // Unserved indices: 39, and evaluation goes on after the arguments read.
  EXPECT_EQ(CallFunction(181, kFindWaypoint, {IntArg(Arg(graph_)), IntArg(0), IntArg(0)}),
            AfterArgs(2));
  EXPECT_EQ(CallFunction(173, kContaining, {VectorArg(point), IntArg(Arg(graph_))}), AfterArgs(2));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 39, 39}));
}

TEST_F(WaypointSearchTest, ATargetWithoutATransformIsNearNothing) {
  PlantU32(kOwner + 36, 0);
  const uint32_t right = PlantVector(kConstants, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(CallFunction(173, kFindWaypoint, {IntArg(Arg(graph_)), IntArg(1)}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 10u);
  EXPECT_EQ(Find(178, {IntArg(Arg(graph_)), IntArg(0), IntArg(0), IntArg(0), VectorArg(right)}),
            0u);
  EXPECT_EQ(segments_, 0);
  EXPECT_TRUE(errors().empty());
}

}  // namespace
}  // namespace tavo::test::script
