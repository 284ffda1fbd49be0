// Graph function built-ins run from assembled calls: edges by keys (209 to 212, a zero or forged
// graph, an unserved index), the neighbour queries and value changes (181 to 187, graph 0, a
// missing key), the nearest registered graph (171), the motion record's zero (242, 243) with the
// target slot a refused pending target leaves as the owner; and the object layer's list cursor
// walking a route built here.
#include <cstdint>
#include <vector>

#include "engine/objects/objects_component_api.h"
#include "node_graph_builder.h"
#include "node_graphs_fixture.h"
#include "script/typed_values/node_graphs_api.h"

namespace tavo::test::script {
namespace {

namespace graphs = ::tavo::script::typed_values;
namespace objects = ::tavo::engine::objects;
using graphs::GraphRef;

inline constexpr uint32_t kEdgeByKeys = 0x82254E90;
inline constexpr uint32_t kNeighbourQuery = 0x822550E8;
inline constexpr uint32_t kNearestGraph = 0x82255070;
inline constexpr uint32_t kMotionZero = 0x82254920;
inline constexpr uint32_t kRegistryHead = 0x82C07D70;
inline constexpr uint32_t kCells = 0x82942000;
inline constexpr uint32_t kPositions = 0x82942100;
inline constexpr uint32_t kForged = 0x82942800;

class GraphFunctionTest : public NodeGraphsTest {
 protected:
  // Nodes 1 to 5 with the given values; edges from node 1.
  uint32_t PlantQueryGraph() {
    const uint32_t graph = graphs::kCreateNodeGraph();
    const uint32_t values[] = {0x01, 0x10, 0x30, 0x11, 0x10};
    for (uint32_t k = 1; k <= 5; ++k) graphs::kAppendGraphNode(graph, k, values[k - 1]);
    graphs::kSetEdgeByKeys(GraphRef(graph), 1, 2, 5, 0x3);
    graphs::kSetEdgeByKeys(GraphRef(graph), 1, 3, 5, 0x1);
    graphs::kSetEdgeByKeys(GraphRef(graph), 1, 4, 2, 0x7);
    graphs::kSetEdgeByKeys(GraphRef(graph), 1, 5, 0x7FFFFFFF, 0x3);
    return graph;
  }
  uint32_t NodeValue(uint32_t graph, uint32_t key) {
    for (uint32_t n = First(graph); n != 0; n = Next(n))
      if (Key(n) == key) return Word(n, 16);
    return 0xDEAD;
  }
};

TEST_F(GraphFunctionTest, EdgesByKeysReadChangeAndSetByIndex) {
  const uint32_t graph = PlantQueryGraph();
  const int32_t g = static_cast<int32_t>(graph);
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t word, type, next_after;
  };
  const Case cases[] = {
      {209, {IntArg(g), IntArg(1), IntArg(2)}, 0x3, 44, 3},
      {209, {IntArg(g), IntArg(2), IntArg(1)}, 0, 44, 3},
      {211, {IntArg(g), IntArg(1), IntArg(4)}, 2, 6, 3},
      {211, {IntArg(g), IntArg(4), IntArg(1)}, 0xFFFFFFFF, 6, 3},
      {210, {IntArg(g), IntArg(1), IntArg(3), IntArg(0x8), IntArg(0)}, 0, 6, 5},
      {210, {IntArg(g), IntArg(1), IntArg(9), IntArg(0x8), IntArg(0)}, 0xFFFFFFFF, 6, 5},
      {212, {IntArg(g), IntArg(1), IntArg(3), IntArg(77)}, 0, 6, 4},
      {212, {IntArg(g), IntArg(3), IntArg(1), IntArg(77)}, 0xFFFFFFFF, 6, 4},
      // A zero graph: 209 gives 0 of type 44, the others -1; the further arguments unread.
      {209, {IntArg(0), IntArg(1), IntArg(2)}, 0, 44, 3},
      {210, {IntArg(0), IntArg(1), IntArg(3), IntArg(0x8), IntArg(0)}, 0xFFFFFFFF, 6, 3},
      {212, {IntArg(0), IntArg(1), IntArg(3), IntArg(1)}, 0xFFFFFFFF, 6, 3},
  };
  for (const Case& c : cases) {
    PlantSlot(kFunctionTable, 8, c.index, kEdgeByKeys, 0);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, c.index, 0);
    for (const ArgNode& a : c.args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    Evaluate(kCallNode);
    EXPECT_EQ(ValueWord(0), c.word) << c.index;
    EXPECT_EQ(ValueType(), c.type) << c.index;
  }
  EXPECT_TRUE(errors().empty());
  const uint32_t edge3 = Next(First(EdgesOf(First(graph))));
  EXPECT_EQ(Word(edge3, 16), 0x9u);
  EXPECT_EQ(Word(edge3, 24), 77u);
}

TEST_F(GraphFunctionTest, EdgeByKeysAnswersTheNodeAfterItsLastArgument) {
  const uint32_t graph = PlantQueryGraph();
  const int32_t g = static_cast<int32_t>(graph);
  struct Case {
    uint32_t index;
    int32_t graph;
    uint32_t after;
  };
  const Case cases[] = {{209, g, 3}, {210, g, 5}, {211, g, 3}, {212, g, 4}, {210, 0, 3},
                        {213, g, 3}};
  for (const Case& c : cases) {
    ScriptNodes call;
    call.Add(kTypeCallFunction, c.index, 0);
    call.Add(kTypeInteger, static_cast<uint32_t>(c.graph), 1);
    for (int i = 0; i < 5; ++i) call.Add(kTypeInteger, static_cast<uint32_t>(i + 1), 1);
    call.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, call);
    const uint32_t after = vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kEdgeByKeys, kOwner, kNodes + 8, kValue);
    EXPECT_EQ(after, AfterArgs(c.after)) << c.index;
  }
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(GraphFunctionTest, AForgedGraphIsReportedAndReadAsNone) {
  // A self-consistent graph laid out in memory the script may write: one node keyed 1 with an
  // edge list holding an edge to itself.
  PlantU32(kForged, kForged + 16);
  PlantU32(kForged + 4, kForged + 16);
  PlantU32(kForged + 8, 1);
  PlantU32(kForged + 16 + 12, 1);
  PlantU32(kForged + 16 + 24, kForged + 64);
  PlantU32(kForged + 64, kForged + 80);
  PlantU32(kForged + 80 + 12, kForged + 16);
  PlantU32(kForged + 80 + 24, 1234);
  CallFunction(211, kEdgeByKeys, {IntArg(static_cast<int32_t>(kForged)), IntArg(1), IntArg(1)});
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(ValueType(), 6u);
  CallFunction(186, kNeighbourQuery,
               {IntArg(static_cast<int32_t>(kForged)), IntArg(0xFF), IntArg(1), IntArg(3)});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ReadU32(kForged + 16 + 16), 0u);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76}));
}

TEST_F(GraphFunctionTest, NeighbourQueriesChooseByWeightAndBits) {
  const uint32_t graph = PlantQueryGraph();
  const int32_t g = static_cast<int32_t>(graph);
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t word, type;
  };
  const Case cases[] = {
      {181, {IntArg(g), IntArg(1), IntArg(0x3)}, 4, 10},    // (v & 3) == 3, least weight
      {182, {IntArg(g), IntArg(1), IntArg(0x3)}, 2, 10},    // v == 3; weight 0x7FFFFFFF never
      {183, {IntArg(g), IntArg(1), IntArg(5), IntArg(0x1)}, 3, 10},  // last of the largest <= 5
      {183, {IntArg(g), IntArg(1), IntArg(1), IntArg(0x1)}, 0, 10},
      {184, {IntArg(g), IntArg(1), IntArg(0x10)}, 4, 10},  // target's value bits
      {185, {IntArg(g), IntArg(1), IntArg(0x10)}, 2, 10},
      {181, {IntArg(g), IntArg(9), IntArg(0x3)}, 0, 10},   // no node of the key
      {181, {IntArg(0), IntArg(1), IntArg(0x3)}, 0, 10},   // graph 0
  };
  for (const Case& c : cases) {
    PlantSlot(kFunctionTable, 8, c.index, kNeighbourQuery, 0);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, c.index, 0);
    for (const ArgNode& a : c.args) nodes.Add(a.type, a.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    Evaluate(kCallNode);
    EXPECT_EQ(ValueWord(0), c.word) << c.index;
    EXPECT_EQ(ValueType(), c.type) << c.index;
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(GraphFunctionTest, NeighbourValueChangesCountTheEdgesAndApplyTheMode) {
  const uint32_t graph = PlantQueryGraph();
  const int32_t g = static_cast<int32_t>(graph);
  // 186, mode 2: the bits cleared in every node, then set in node 1's neighbours.
  CallFunction(186, kNeighbourQuery, {IntArg(g), IntArg(0x10), IntArg(1), IntArg(2)});
  EXPECT_EQ(ValueWord(0), 4u);
  EXPECT_EQ(ValueType(), 6u);
  const uint32_t after_186[] = {0x01, 0x10, 0x30, 0x11, 0x10};
  for (uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(NodeValue(graph, k), after_186[k - 1]) << k;
  // 187, mode 0 over the edges with (v & 3) == 3 (to 2, 4 and 5).
  CallFunction(187, kNeighbourQuery, {IntArg(g), IntArg(0x4), IntArg(1), IntArg(0x3), IntArg(0)});
  EXPECT_EQ(ValueWord(0), 3u);
  const uint32_t after_187[] = {0x01, 0x14, 0x30, 0x15, 0x14};
  for (uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(NodeValue(graph, k), after_187[k - 1]) << k;
  // Mode 3 with a missing key: every node's value 0, no edge counted.
  CallFunction(186, kNeighbourQuery, {IntArg(g), IntArg(0x4), IntArg(9), IntArg(3)});
  EXPECT_EQ(ValueWord(0), 0u);
  for (uint32_t k = 1; k <= 5; ++k) EXPECT_EQ(NodeValue(graph, k), 0u) << k;
  // Mode 6 counts and changes nothing; mode 4 clears, 5 zeroes, 1 stores.
  struct Mode {
    uint32_t mode, expected;
  };
  const Mode modes[] = {{1, 0x66}, {4, 0x44}, {6, 0x44}, {5, 0}};
  for (const Mode& m : modes) {
    CallFunction(186, kNeighbourQuery,
                 {IntArg(g), IntArg(m.mode == 4 ? 0x22 : 0x66), IntArg(1), IntArg(static_cast<int32_t>(m.mode))});
    EXPECT_EQ(ValueWord(0), 4u);
    EXPECT_EQ(NodeValue(graph, 2), m.expected) << m.mode;
  }
  // Graph 0: no pre-pass, nothing counted; an unserved index is reported after the key.
  CallFunction(186, kNeighbourQuery, {IntArg(0), IntArg(1), IntArg(1), IntArg(3)});
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_TRUE(errors().empty());
  CallFunction(188, kNeighbourQuery, {IntArg(g), IntArg(1), IntArg(1)});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(GraphFunctionTest, TheNearestRegisteredGraphIsTheFirstOfTheLeastDistance) {
  // Three graphs of one point each at distances 5, 3 and 4 from the origin, then one at 3 again.
  const float points[][3] = {{3, 4, 0}, {0, 0, 3}, {0, 4, 0}, {3, 0, 0}};
  uint32_t graph_of[4];
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t record = kPositions + 32 * i;
    PlantFloat(record, points[i][0]);
    PlantFloat(record + 4, points[i][1]);
    PlantFloat(record + 8, points[i][2]);
    PlantU32(record + 16, 0);
    graph_of[i] = graphs::kCreateNodeGraph();
    graphs::kAppendGraphNode(graph_of[i], record, 0);
    PlantU32(kCells + 8 * i, graph_of[i]);
    PlantU32(kCells + 8 * i + 4, i == 3 ? 0 : kCells + 8 * (i + 1));
  }
  PlantU32(kRegistryHead, kCells);
  const uint32_t origin = PlantVector(kConstants, 0, 0, 0);
  EXPECT_FLOAT_EQ(graphs::kMinDistanceToGraphPoints(graph_of[0], origin), 5.0f);
  CallFunction(171, kNearestGraph, {VectorArg(origin)});
  EXPECT_EQ(ValueWord(0), graph_of[1]);
  EXPECT_EQ(ValueType(), 45u);
  CallFunction(170, kNearestGraph, {VectorArg(PlantVector(kConstants, 1, 2, 3))});
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(ValueFloat(1), 2.0f);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
  PlantU32(kRegistryHead, 0);
  EXPECT_EQ(graphs::kFindNearestGraph(origin), 0u);
}

TEST_F(GraphFunctionTest, MotionRecordZeroActsOnlyWithALinkedRecordAndKeepsTheOwnerAsTarget) {
  constexpr uint32_t kCell = 0x82943000, kMotion = 0x82943100;
  PlantU32(kImageZero, 0x80000000);  // the image's zero word, copied as it is
  PlantValue(kValue, 0x1234, 99, 5, 6);
  CallFunction(242, kMotionZero, {});
  EXPECT_EQ(ValueWord(0), 0x1234u);  // no motion record: untouched
  EXPECT_EQ(ValueType(), 99u);
  EXPECT_TRUE(errors().empty());
  PlantU32(kObject + 8, kCell);
  PlantU32(kCell, kMotion);
  PlantU32(kMotion + 328, 0x82943200);
  // A pending target that flag byte 0 refuses: the slot stays the owner, which has the record.
  PlantU32(kPendingTargetWord, 0x82943400);
  CallFunction(243, kMotionZero, {}, 0);
  EXPECT_EQ(ValueWord(0), 0x80000000u);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0x82943400u);
  PlantU32(kPendingTargetWord, 0);
  CallFunction(244, kMotionZero, {});
  EXPECT_EQ(errors(), (std::vector<uint16_t>{39}));
}

TEST_F(GraphFunctionTest, TheListCursorWalksARouteBuiltHere) {
  constexpr uint32_t kCursor = 0x82943800;
  std::mt19937 random(3);
  const HostGraph g = GridHostGraph(random, 6, 5);
  const uint32_t graph = BuildGuestGraph(g);
  const size_t graph_blocks = LiveBlocks();
  const uint32_t route = graphs::kFindPath(graph, 1, 30, 1);
  ASSERT_NE(route, 0u);
  const uint32_t count = Count(route);
  PlantU32(kCursor, 0);
  PlantU32(kCursor + 4, 0xFFFFFFFF);
  PlantU8(kCursor + 8, 0);
  const objects::component::CursorRef cursor(kCursor);
  objects::kBindListCursor(cursor, route, 0);
  EXPECT_EQ(objects::kGetCursorListCount(cursor), static_cast<int32_t>(count));
  // Index 0 is the list's last node: the route from the start to the goal.
  EXPECT_EQ(objects::kGetCursorItem(cursor, 0), 1u);
  EXPECT_EQ(objects::kGetCursorItem(cursor, static_cast<int32_t>(count) - 1), 30u);
  for (int32_t i = 0; i + 1 < static_cast<int32_t>(count); ++i) {
    const uint32_t a = objects::kGetCursorItem(cursor, i), b = objects::kGetCursorItem(cursor, i + 1);
    const HostEdge* e = g.Find(a, b);
    ASSERT_NE(e, nullptr) << a << "->" << b;
    EXPECT_EQ(objects::kGetCursorLinkValue(cursor, i), e->value);
    EXPECT_EQ(objects::kGetCursorLinkWeight(cursor, i), static_cast<uint32_t>(e->weight));
  }
  EXPECT_EQ(objects::kSetCursorLinkWeight(cursor, 0, 55), 0);
  EXPECT_EQ(objects::kGetCursorLinkWeight(cursor, 0), 55u);
  EXPECT_EQ(objects::kChangeCursorLinkFlags(cursor, 0, 0x8, 0), 0);
  EXPECT_EQ(objects::kGetCursorLinkValue(cursor, 0), 0x9u);
  EXPECT_EQ(objects::kSetCursorLinkWeight(cursor, static_cast<int32_t>(count) - 1, 1), -1);
  // Binding another route releases the first; clearing releases the second.
  const uint32_t tour = graphs::kBuildTour(graph, 1, 1, 0);
  objects::kBindListCursor(cursor, tour, 1);
  EXPECT_EQ(objects::kGetCursorItem(cursor, 0), 1u);
  objects::kClearListCursor(cursor);
  EXPECT_EQ(LiveBlocks(), graph_blocks);
  EXPECT_EQ(bad_frees_, 0);
}

}  // namespace
}  // namespace tavo::test::script
