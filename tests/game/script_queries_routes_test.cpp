// Route built-ins run from assembled calls: routes built by the graph searches over waypoint
// graphs, installed in the target's route slot and walked by the cursor members, looping or not,
// at indices -1, 0, count and count + 1 and over an empty route; a failed build clearing the slot
// and releasing the old route; no slot, no graph, a forged graph and unserved indices; the
// object's flag set; and the end-point proximity test.
#include <cstdint>
#include <vector>

#include "engine/objects/objects_component_api.h"
#include "node_graphs_fixture.h"
#include "script/typed_values/node_graphs_api.h"
#include "support/log_capture.h"

namespace tavo::test::script {
namespace {

namespace graphs = ::tavo::script::typed_values;
using graphs::GraphRef;

inline constexpr uint32_t kBuildRoute = 0x8225B5D8;
inline constexpr uint32_t kObjectFlagSet = 0x8225C750;
inline constexpr uint32_t kRouteCursor = 0x8225B8C0;
inline constexpr uint32_t kEndProximity = 0x8225C5C8;

inline constexpr uint32_t kRouteSlot = 0x82951000;   // 12 bytes: route, cursor, loop byte
inline constexpr uint32_t kDescriptor = 0x82951100;  // +24 the object's flag set
inline constexpr uint32_t kLocal = 0x82951200;       // the owner's local transform
inline constexpr uint32_t kGlobal = 0x82951300;      // and its global one
inline constexpr uint32_t kWaypoints = 0x82952000;   // 32 bytes apart
inline constexpr uint32_t kStray = 0x82952F00;       // a waypoint on no graph
inline constexpr uint32_t kForged = 0x82953000;

inline constexpr uint32_t kMinusOne = 0xFFFFFFFF;

uint32_t Waypoint(int i) {
  return kWaypoints + 32 * static_cast<uint32_t>(i);
}

class RouteBuiltinTest : public NodeGraphsTest {
 protected:
  void SetUp() override {
    NodeGraphsTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantU32(kOwner + 0, 2);
    PlantU32(kOwner + 32, kLocal);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kObject + 4, kDescriptor);
    PlantU32(kObject + 24, kRouteSlot);
    PlantU32(kDescriptor + 24, 0x1);
    PlantU32(kRouteSlot + 0, 0);
    PlantU32(kRouteSlot + 4, kMinusOne);
    PlantU8(kRouteSlot + 8, 0);
    PlantU32(kLocal, 2);
    PlantU32(kGlobal, 2);
    for (int i = 0; i < 6; ++i)
      PlantWaypoint(i, 10.0f * static_cast<float>(i), 0, 0, 2.0f);
  }

  void PlantWaypoint(int i, float x, float y, float z, float radius) {
    PlantVector(Waypoint(i), x, y, z);
    PlantFloat(Waypoint(i) + 12, radius);
    PlantU32(Waypoint(i) + 16, 0);
  }
  void PlaceOwner(float x, float y, float z) {
    PlantVector(kLocal + 52, x, y, z);
    PlantVector(kGlobal + 52, x, y, z);
  }

  // Waypoints 0 to n-1 as graph nodes; an edge both ways between neighbours, of value 1 and
  // weight 5 + i from i to i + 1 (3 the other way).
  uint32_t PlantChain(int n) {
    const uint32_t graph = graphs::kCreateNodeGraph();
    for (int i = 0; i < n; ++i)
      graphs::kAppendGraphNode(graph, Waypoint(i), 0);
    for (int i = 0; i + 1 < n; ++i) {
      graphs::kSetEdgeByKeys(GraphRef(graph), Waypoint(i), Waypoint(i + 1),
                             static_cast<uint32_t>(5 + i), 1);
      graphs::kSetEdgeByKeys(GraphRef(graph), Waypoint(i + 1), Waypoint(i), 3, 1);
    }
    return graph;
  }
  // Waypoints 0 to n-1 joined one way round a ring, value 1, weight 5 + i.
  uint32_t PlantRing(int n) {
    const uint32_t graph = graphs::kCreateNodeGraph();
    for (int i = 0; i < n; ++i)
      graphs::kAppendGraphNode(graph, Waypoint(i), 0);
    for (int i = 0; i < n; ++i)
      graphs::kSetEdgeByKeys(GraphRef(graph), Waypoint(i), Waypoint((i + 1) % n),
                             static_cast<uint32_t>(5 + i), 1);
    return graph;
  }

  uint32_t Build(uint32_t index, std::initializer_list<ArgNode> args) {
    const uint32_t next = CallFunction(index, kBuildRoute, args);
    EXPECT_EQ(ValueType(), 6u) << index;
    return next;
  }
  // A cursor member; answers word 0 of the result.
  uint32_t Cursor(uint32_t index, std::initializer_list<ArgNode> args = {}) {
    CallFunction(index, kRouteCursor, args);
    return ValueWord(0);
  }
  int32_t CursorInt(uint32_t index, std::initializer_list<ArgNode> args = {}) {
    return static_cast<int32_t>(Cursor(index, args));
  }

  // A route installed in, and the slot cleared through, the object layer's route services.
  static void InstallInSlot(uint32_t route, uint8_t loop) {
    engine::objects::kInstallRoute(engine::objects::component::CursorRef(kRouteSlot), route, loop);
  }
  static void ClearSlot() {
    engine::objects::kClearRouteSlot(engine::objects::component::CursorRef(kRouteSlot));
  }

  uint32_t SlotRoute() const { return ReadU32(kRouteSlot); }
  int32_t SlotCursor() const { return static_cast<int32_t>(ReadU32(kRouteSlot + 4)); }
  uint8_t SlotLoop() const { return ReadU8(kRouteSlot + 8); }

  // Route point i as the route's node list holds it: the key count - 1 - i nodes from its first.
  uint32_t ListedPoint(uint32_t route, int32_t i) const {
    const auto count = static_cast<int32_t>(Count(route));
    uint32_t n = First(route);
    for (int32_t s = count - 1 - i; s > 0; --s)
      n = Next(n);
    return Key(n);
  }
};

TEST_F(RouteBuiltinTest, ARouteBetweenWaypointsIsInstalledAndWalkedWithoutLooping) {
  const uint32_t graph = PlantChain(5);
  const uint32_t next =
      Build(188, {IntArg(static_cast<int32_t>(graph)), IntArg(static_cast<int32_t>(Waypoint(0))),
                  IntArg(static_cast<int32_t>(Waypoint(3)))});
  EXPECT_EQ(next, AfterArgs(3));
  EXPECT_EQ(ValueWord(0), 4u);
  const uint32_t route = SlotRoute();
  ASSERT_NE(route, 0u);
  EXPECT_EQ(Count(route), 4u);
  EXPECT_EQ(SlotCursor(), 0);
  EXPECT_EQ(SlotLoop(), 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(ListedPoint(route, i), Waypoint(i));

  // Points at -1, 0, count - 1, count and count + 1.
  struct PointCase {
    int32_t index;
    uint32_t point;
  };
  for (const PointCase& c : {PointCase{-1, 0}, PointCase{0, Waypoint(0)}, PointCase{3, Waypoint(3)},
                             PointCase{4, 0}, PointCase{5, 0}}) {
    EXPECT_EQ(Cursor(201, {IntArg(c.index)}), c.point) << c.index;
    EXPECT_EQ(ValueType(), 10u);
  }
  // The cursor set is clamped to 0 .. count - 1.
  struct SetCase {
    int32_t index, stored;
  };
  for (const SetCase& c : {SetCase{-1, 0}, SetCase{0, 0}, SetCase{4, 3}, SetCase{5, 3},
                           SetCase{7, 3}, SetCase{-4, 0}, SetCase{2, 2}}) {
    EXPECT_EQ(CursorInt(196, {IntArg(c.index)}), c.stored) << c.index;
    EXPECT_EQ(SlotCursor(), c.stored);
  }
  EXPECT_EQ(CursorInt(195), 2);
  EXPECT_EQ(CursorInt(197), 0);
  EXPECT_EQ(CursorInt(198), 3);
  EXPECT_EQ(CursorInt(199, {IntArg(1)}), 3);
  // Past the end without looping: -1 and the cursor kept.
  EXPECT_EQ(CursorInt(199, {IntArg(1)}), -1);
  EXPECT_EQ(SlotCursor(), 3);
  EXPECT_EQ(CursorInt(200, {IntArg(4)}), -1);
  EXPECT_EQ(CursorInt(200, {IntArg(3)}), 0);
  EXPECT_EQ(CursorInt(200, {IntArg(-2)}), 2);  // a negative rewind moves forward
  EXPECT_EQ(SlotCursor(), 2);

  // Links between point i and i + 1: flags (type 44) and values; none from the last point.
  struct LinkCase {
    int32_t index;
    uint32_t flags, value;
  };
  for (const LinkCase& c : {LinkCase{-1, 0, 0}, LinkCase{0, 1, 5}, LinkCase{2, 1, 7},
                            LinkCase{3, 0, 0}, LinkCase{4, 0, 0}, LinkCase{5, 0, 0}}) {
    EXPECT_EQ(Cursor(202, {IntArg(c.index)}), c.flags) << c.index;
    EXPECT_EQ(ValueType(), 44u);
    EXPECT_EQ(Cursor(204, {IntArg(c.index)}), c.value) << c.index;
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_EQ(CursorInt(205, {IntArg(1), IntArg(40)}), 0);
  EXPECT_EQ(Cursor(204, {IntArg(1)}), 40u);
  EXPECT_EQ(CursorInt(205, {IntArg(3), IntArg(40)}), -1);
  EXPECT_EQ(CursorInt(205, {IntArg(-1), IntArg(40)}), -1);
  EXPECT_EQ(CursorInt(203, {IntArg(0), IntArg(0x6), IntArg(0)}), 0);
  EXPECT_EQ(Cursor(202, {IntArg(0)}), 0x7u);
  EXPECT_EQ(CursorInt(203, {IntArg(0), IntArg(0x2), IntArg(4)}), 0);
  EXPECT_EQ(Cursor(202, {IntArg(0)}), 0x5u);
  EXPECT_EQ(CursorInt(203, {IntArg(0), IntArg(0x9), IntArg(9)}), 0);  // unknown mode: unchanged
  EXPECT_EQ(Cursor(202, {IntArg(0)}), 0x5u);
  EXPECT_EQ(CursorInt(203, {IntArg(3), IntArg(0x2), IntArg(0)}), -1);

  // Finding a point and moving the cursor to it; a stray waypoint changes nothing.
  EXPECT_EQ(CursorInt(206, {IntArg(static_cast<int32_t>(Waypoint(2)))}), 2);
  EXPECT_EQ(CursorInt(206, {IntArg(static_cast<int32_t>(kStray))}), -1);
  EXPECT_EQ(CursorInt(207, {IntArg(static_cast<int32_t>(Waypoint(1)))}), 1);
  EXPECT_EQ(SlotCursor(), 1);
  EXPECT_EQ(CursorInt(207, {IntArg(static_cast<int32_t>(kStray))}), -1);
  EXPECT_EQ(SlotCursor(), 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, ALoopingRouteWrapsItsIndices) {
  const uint32_t graph = PlantRing(4);
  Build(190, {IntArg(static_cast<int32_t>(graph)), IntArg(static_cast<int32_t>(Waypoint(0)))});
  const uint32_t route = SlotRoute();
  ASSERT_NE(route, 0u);
  const auto count = static_cast<int32_t>(Count(route));
  ASSERT_GE(count, 2);
  EXPECT_EQ(ValueWord(0), static_cast<uint32_t>(count));
  EXPECT_EQ(SlotLoop(), 1);
  EXPECT_EQ(SlotCursor(), 0);
  // Point i of the wrapped index, as the node list holds it.
  auto wrapped = [&](int32_t i) { return ListedPoint(route, ((i % count) + count) % count); };
  for (int32_t i : {-1, 0, count - 1, count, count + 1, -count - 1})
    EXPECT_EQ(Cursor(201, {IntArg(i)}), wrapped(i)) << i;
  EXPECT_EQ(CursorInt(196, {IntArg(count + 1)}), 1);
  EXPECT_EQ(CursorInt(196, {IntArg(-1)}), count - 1);
  EXPECT_EQ(CursorInt(199, {IntArg(1)}), 0);  // past the end wraps to the start
  EXPECT_EQ(CursorInt(199, {IntArg(-count)}), 0);
  EXPECT_EQ(CursorInt(200, {IntArg(1)}), count - 1);
  EXPECT_EQ(SlotCursor(), count - 1);
  // Link indices wrap too: count is point 0's link, -count - 2 the link before the last point.
  EXPECT_EQ(Cursor(202, {IntArg(count)}), 1u);
  EXPECT_EQ(CursorInt(205, {IntArg(-count - 2), IntArg(9)}), 0);
  EXPECT_EQ(Cursor(204, {IntArg(count - 2)}), 9u);
  EXPECT_EQ(Cursor(204, {IntArg(count + 1)}), 6u);  // point 1's link, weight 5 + 1
  // The tour of a one-way ring of four visits every waypoint in ring order, and the link from the
  // last point back to point 0 is the ring's closing link (weight 5 + 3), found by its two points
  // like every other link: at count - 1, -1 and 2 count - 1.
  ASSERT_EQ(count, 4);
  EXPECT_EQ(Cursor(201, {IntArg(count - 1)}), Waypoint(3));
  for (int32_t i : {count - 1, -1, 2 * count - 1}) {
    EXPECT_EQ(Cursor(202, {IntArg(i)}), 1u) << i;
    EXPECT_EQ(Cursor(204, {IntArg(i)}), 8u) << i;
  }
  EXPECT_EQ(CursorInt(205, {IntArg(-1), IntArg(12)}), 0);
  EXPECT_EQ(Cursor(204, {IntArg(count - 1)}), 12u);
  EXPECT_EQ(CursorInt(203, {IntArg(count - 1), IntArg(0x4), IntArg(0)}), 0);
  EXPECT_EQ(Cursor(202, {IntArg(-1)}), 0x5u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, ALoopBuildOverAnOpenChainInstallsAnEmptyLoopingRoute) {
  // Waypoints 0 -> 1 -> 2 one way: the tour from 0 has no link back, and the looping member's
  // fallback loop search from 0 finds no loop either, so its route has no points.
  const uint32_t graph = graphs::kCreateNodeGraph();
  for (int i = 0; i < 3; ++i)
    graphs::kAppendGraphNode(graph, Waypoint(i), 0);
  for (int i = 0; i + 1 < 3; ++i)
    graphs::kSetEdgeByKeys(GraphRef(graph), Waypoint(i), Waypoint(i + 1), 5, 1);
  tavo::test::LogCapture log;
  Build(190, {IntArg(static_cast<int32_t>(graph)), IntArg(static_cast<int32_t>(Waypoint(0)))});
  EXPECT_EQ(ValueWord(0), 0u);
  ASSERT_NE(SlotRoute(), 0u);
  EXPECT_EQ(Count(SlotRoute()), 0u);
  EXPECT_EQ(SlotLoop(), 1);
  EXPECT_EQ(SlotCursor(), 0);
  // Every index (-1, 0 = count, 1 = count + 1) answers its member's failure value.
  for (int32_t i : {-1, 0, 1}) {
    EXPECT_EQ(Cursor(201, {IntArg(i)}), 0u) << i;
    EXPECT_EQ(Cursor(202, {IntArg(i)}), 0u) << i;
    EXPECT_EQ(Cursor(204, {IntArg(i)}), 0u) << i;
    EXPECT_EQ(CursorInt(203, {IntArg(i), IntArg(1), IntArg(0)}), -1) << i;
    EXPECT_EQ(CursorInt(205, {IntArg(i), IntArg(1)}), -1) << i;
    EXPECT_EQ(CursorInt(199, {IntArg(i)}), -1) << i;
    EXPECT_EQ(CursorInt(200, {IntArg(i)}), -1) << i;
    EXPECT_EQ(SlotCursor(), 0);
  }
  EXPECT_EQ(CursorInt(198), -1);
  EXPECT_EQ(CursorInt(207, {IntArg(static_cast<int32_t>(Waypoint(0)))}), -1);
  EXPECT_EQ(SlotCursor(), 0);
  // The same chain without the loop flag keeps the open tour: three points, no link from the last.
  Build(189, {IntArg(static_cast<int32_t>(graph)), IntArg(static_cast<int32_t>(Waypoint(0)))});
  EXPECT_EQ(ValueWord(0), 3u);
  EXPECT_EQ(SlotLoop(), 0);
  EXPECT_EQ(Cursor(201, {IntArg(2)}), Waypoint(2));
  EXPECT_EQ(Cursor(202, {IntArg(1)}), 1u);
  EXPECT_EQ(Cursor(202, {IntArg(2)}), 0u);
  EXPECT_EQ(CursorInt(205, {IntArg(2), IntArg(1)}), -1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, EmptyRoutesAnswerTheirFailureValues) {
  for (uint8_t loop : {0, 1}) {
    const uint32_t empty = graphs::kCreateNodeGraph();
    InstallInSlot(empty, loop);
    tavo::test::LogCapture log;
    for (int32_t i : {-1, 0, 1}) {
      EXPECT_EQ(Cursor(201, {IntArg(i)}), 0u) << i;
      EXPECT_EQ(Cursor(202, {IntArg(i)}), 0u) << i;
      EXPECT_EQ(Cursor(204, {IntArg(i)}), 0u) << i;
      EXPECT_EQ(CursorInt(205, {IntArg(i), IntArg(1)}), -1) << i;
      EXPECT_EQ(CursorInt(199, {IntArg(i)}), -1) << i;
      EXPECT_EQ(SlotCursor(), 0);
    }
    EXPECT_EQ(CursorInt(203, {IntArg(0), IntArg(1), IntArg(0)}), -1);
    EXPECT_EQ(CursorInt(207, {IntArg(static_cast<int32_t>(Waypoint(0)))}), -1);
    EXPECT_EQ(CursorInt(195), 0);
    EXPECT_EQ(CursorInt(197), 0);
    EXPECT_EQ(CursorInt(198), -1);
    EXPECT_EQ(CursorInt(206, {IntArg(static_cast<int32_t>(Waypoint(0)))}), -1);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, ARouteWhoseCountOutrunsItsNodesNamesNoPointPastThem) {
  // Two nodes under a count of 1000: indices whose walk runs off the nodes name no point, and the
  // end test near a point that is not there answers 0.
  for (uint8_t loop : {0, 1}) {
    const uint32_t route = graphs::kCreateNodeGraph();
    graphs::kAppendGraphNode(route, Waypoint(0), 0);
    graphs::kAppendGraphNode(route, Waypoint(1), 0);
    const uint32_t first_key = Key(First(route));
    const uint32_t second_key = Key(Next(First(route)));
    PlantU32(route + 8, 1000);
    InstallInSlot(route, loop);
    // Points 999 and 998 are the two nodes; below them the walk runs off the list.
    for (int32_t i : {0, 1, 997, 1000})
      EXPECT_EQ(Cursor(201, {IntArg(i)}), 0u) << i;
    EXPECT_EQ(Cursor(201, {IntArg(999)}), first_key);
    EXPECT_EQ(Cursor(201, {IntArg(998)}), second_key);
    EXPECT_EQ(Cursor(201, {IntArg(-1001)}), loop != 0 ? first_key : 0u);
    // No link joins the two nodes; none from a point that is not there.
    for (int32_t i : {998, 997, 0}) {
      EXPECT_EQ(Cursor(202, {IntArg(i)}), 0u) << i;
      EXPECT_EQ(CursorInt(205, {IntArg(i), IntArg(1)}), -1) << i;
    }
    EXPECT_EQ(CursorInt(206, {IntArg(static_cast<int32_t>(kStray))}), -1);
    PlantU32(kRouteSlot + 4, 1);
    PlaceOwner(0.0f, 0.0f, 0.0f);
    CallFunction(200, kEndProximity, {FloatArg(0.0f)});
    EXPECT_EQ(ValueWord(0), 0u);
    ClearSlot();
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, AFailedBuildClearsTheSlotAndReleasesTheOldRoute) {
  const uint32_t graph = PlantChain(4);
  const int32_t g = static_cast<int32_t>(graph);
  Build(188, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(0))),
              IntArg(static_cast<int32_t>(Waypoint(2)))});
  ASSERT_NE(SlotRoute(), 0u);
  const size_t with_route = LiveBlocks();
  // The object's flag set shares no bit with the links: no route between the waypoints.
  PlantU32(kDescriptor + 24, 0x8);
  Build(188, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(0))),
              IntArg(static_cast<int32_t>(Waypoint(2)))});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(SlotRoute(), 0u);
  EXPECT_EQ(SlotCursor(), -1);
  EXPECT_EQ(SlotLoop(), 0);
  EXPECT_LT(LiveBlocks(), with_route);
  // A target that is no game object's node passes flag set 0.
  PlantU32(kDescriptor + 24, 0x1);
  PlantU32(kOwner + 0, 1);
  Build(188, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(0))),
              IntArg(static_cast<int32_t>(Waypoint(2)))});
  EXPECT_EQ(ValueWord(0), 0u);
  PlantU32(kOwner + 0, 2);
  // Each rebuild replaces the route, releasing the one held.
  struct RebuildCase {
    uint32_t index;
    int waypoint;  // -1: the member takes none
    uint8_t loop;
  };
  for (const RebuildCase& c :
       {RebuildCase{189, 0, 0}, RebuildCase{193, 0, 0}, RebuildCase{191, -1, 0},
        RebuildCase{192, -1, 1}, RebuildCase{194, 1, 1}, RebuildCase{190, 2, 1}}) {
    const uint32_t held = SlotRoute();
    if (c.waypoint < 0)
      Build(c.index, {IntArg(g)});
    else
      Build(c.index, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(c.waypoint)))});
    ASSERT_NE(SlotRoute(), 0u) << c.index;
    EXPECT_EQ(ValueWord(0), Count(SlotRoute())) << c.index;
    EXPECT_EQ(SlotLoop(), c.loop) << c.index;
    EXPECT_EQ(SlotCursor(), 0) << c.index;
    if (held != 0 && held != SlotRoute()) { EXPECT_EQ(live_blocks().count(held), 0u) << c.index; }
    if (c.index == 191 || c.index == 192) {
      EXPECT_EQ(ListedPoint(SlotRoute(), 0), Waypoint(0));  // the graph's first waypoint
    }
  }
  // An empty graph has no first waypoint: no route.
  Build(192, {IntArg(static_cast<int32_t>(graphs::kCreateNodeGraph()))});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(SlotRoute(), 0u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(RouteBuiltinTest, NoSlotNoGraphAForgedGraphAndUnservedIndices) {
  const uint32_t graph = PlantChain(3);
  const int32_t g = static_cast<int32_t>(graph);
  Build(189, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(2)))});
  const uint32_t held = SlotRoute();
  ASSERT_NE(held, 0u);
  // No graph: 0, the slot untouched, every argument evaluated.
  EXPECT_EQ(Build(189, {IntArg(0), IntArg(static_cast<int32_t>(Waypoint(1)))}), AfterArgs(2));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(SlotRoute(), held);
  // A graph word where no graph lives is refused (76) and read as none.
  PlantU32(kForged + 8, 3);
  Build(189, {IntArg(static_cast<int32_t>(kForged)), IntArg(static_cast<int32_t>(Waypoint(1)))});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(SlotRoute(), held);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76}));
  // Unserved indices report 39 after the graph argument.
  EXPECT_EQ(CallFunction(187, kBuildRoute, {IntArg(g), IntArg(1)}), AfterArgs(1));
  EXPECT_EQ(CallFunction(208, kRouteCursor, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 39, 39}));
  // Without a slot: the cursor members answer -1 at their first argument, unevaluated; the
  // builder answers 0 after evaluating its arguments.
  PlantU32(kObject + 24, 0);
  for (uint32_t index : {195u, 201u, 205u, 208u}) {
    EXPECT_EQ(CallFunction(index, kRouteCursor, {IntArg(1), IntArg(2)}), AfterArgs(0)) << index;
    EXPECT_EQ(ValueWord(0), kMinusOne);
    EXPECT_EQ(ValueType(), 6u);
  }
  EXPECT_EQ(Build(188, {IntArg(g), IntArg(static_cast<int32_t>(Waypoint(0))),
                        IntArg(static_cast<int32_t>(Waypoint(1)))}),
            AfterArgs(3));
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(CallFunction(200, kEndProximity, {FloatArg(1.0f)}), AfterArgs(1));
  EXPECT_EQ(ValueWord(0), kMinusOne);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 39, 39}));
}

TEST_F(RouteBuiltinTest, TheObjectFlagSetOfAGameObjectNodeOnly) {
  PlantU32(kDescriptor + 24, 0x80000011);
  EXPECT_EQ(CallFunction(230, kObjectFlagSet, {IntArg(5)}), AfterArgs(0));
  EXPECT_EQ(ValueWord(0), 0x80000011u);
  EXPECT_EQ(ValueType(), 44u);
  PlantU32(kOwner + 0, 4);
  CallFunction(230, kObjectFlagSet, {});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 44u);
}

TEST_F(RouteBuiltinTest, EndProximityNearTheFirstAndLastPoints) {
  const uint32_t graph = PlantChain(4);
  Build(188, {IntArg(static_cast<int32_t>(graph)), IntArg(static_cast<int32_t>(Waypoint(0))),
              IntArg(static_cast<int32_t>(Waypoint(3)))});
  ASSERT_EQ(Count(SlotRoute()), 4u);
  struct Case {
    int32_t cursor;
    float x, y, z, reach;
    int32_t answer;
  };
  // Waypoint i lies at (10 i, 0, 0) with radius 2.
  const Case cases[] = {
      {1, 0.0f, 0.0f, 0.0f, 5.0f, 0},   // exactly on the first point
      {1, 1.0f, 0.5f, 0.0f, 5.0f, 1},   // a little way off, within the distance
      {1, 4.0f, 3.0f, 0.0f, 5.0f, 0},   // exactly at the distance: not nearer
      {1, 1.0f, 0.0f, 0.0f, 0.0f, 1},   // distance 0: the point's radius
      {1, 3.0f, 0.0f, 0.0f, -0.0f, 0},  // -0 too, and 3 is past it
      {3, 31.0f, 0.0f, 0.0f, 2.0f, 2},  // cursor count - 1: the last point
      {3, 1.0f, 0.0f, 0.0f, 2.0f, 0},  {2, 20.5f, 0.0f, 0.0f, 9.0f, 0},  // neither end
      {0, 0.5f, 0.0f, 0.0f, 9.0f, 0},
  };
  for (const Case& c : cases) {
    PlantU32(kRouteSlot + 4, static_cast<uint32_t>(c.cursor));
    PlaceOwner(c.x, c.y, c.z);
    EXPECT_EQ(CallFunction(200, kEndProximity, {FloatArg(c.reach)}), AfterArgs(1));
    EXPECT_EQ(static_cast<int32_t>(ValueWord(0)), c.answer) << c.cursor << " " << c.x;
    EXPECT_EQ(ValueType(), 6u);
  }
  // The stored position is used, not the reference node's frame.
  PlantU32(Waypoint(0) + 16, kOwner);
  PlantU32(kRouteSlot + 4, 1);
  PlaceOwner(1.0f, 0.0f, 0.0f);
  CallFunction(200, kEndProximity, {FloatArg(2.0f)});
  EXPECT_EQ(ValueWord(0), 1u);
  // Without a route: count and cursor -1, answer 0.
  ClearSlot();
  CallFunction(200, kEndProximity, {FloatArg(2.0f)});
  EXPECT_EQ(ValueWord(0), 0u);
}

}  // namespace
}  // namespace tavo::test::script
