// Referenced-object sweeps: every game object node, position record, graph key and scene node
// the owner's array variables name is moved once, whatever number of elements and variables name
// it, past the thousand distinct things a fixed visited list would hold; the pre-visited thing is
// not moved; other element types, unreadable elements, variables the model does not describe and
// forged references of every kind (words naming no live record of their kind) move nothing; the
// transform sweep applies the transform re-expressed in the reference node's frame.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/live_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "script/typed_values/typed_values_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

inline constexpr uint32_t kLoadVariable = 0x822682C8;
inline constexpr uint32_t kTranslateObjectNode = 0x8213B500;
inline constexpr uint32_t kTransformObjectNode = 0x8213B518;
inline constexpr uint32_t kTranslatePositionRecord = 0x8213AF10;
inline constexpr uint32_t kTranslateSceneNode = 0x8213AE38;
inline constexpr uint32_t kGetNodeCount = 0x82251818;
inline constexpr uint32_t kGetNodeByIndex = 0x82251820;

inline constexpr uint32_t kBlock = 0x82960000;  // variable block: +0 model cell, +8 storage
inline constexpr uint32_t kCell = 0x82960020;
inline constexpr uint32_t kModel = 0x82960040;  // +4 descriptors, +8 size, +12 count
inline constexpr uint32_t kDescriptors = 0x82960100;
inline constexpr uint32_t kStorage = 0x82961000;
inline constexpr uint32_t kScratchValue = 0x82962000;
inline constexpr uint32_t kDelta = 0x82962100;
inline constexpr uint32_t kObjects = 0x82970000;        // game objects, 64 bytes apart
inline constexpr uint32_t kDescriptorsOf = 0x82974000;  // their descriptors, 16 bytes apart
inline constexpr uint32_t kThings = 0x83000000;         // the things the movers (doubles) move
inline constexpr uint32_t kGraphNodes = 0x83200000;     // the planted graphs' nodes, 32 bytes apart
inline constexpr uint32_t kVariableStride = 0x20;       // storage bytes per variable (header only)

// One array variable: its element type and its elements' words (an element of kUnreadable is
// not read successfully).
inline constexpr uint32_t kUnreadable = 0xDEAD0001;
struct ArrayVariable {
  uint32_t element_type;
  std::vector<uint32_t> elements;
};

class ReferencedSweepsTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantU32(kHolder + 12, kBlock);
    PlantU32(kBlock, kCell);
    PlantU32(kBlock + 8, kStorage);
    PlantU32(kCell, kModel);
    PlantU32(kModel + 4, kDescriptors);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kLoadVariable, [this](uint32_t n, uint32_t e, uint32_t holder, uint32_t value) {
          EXPECT_EQ(holder, kHolder);
          if (n >= variables_.size() || e >= variables_[n].elements.size()) return 0u;
          const uint32_t word = variables_[n].elements[e];
          if (word == kUnreadable) return 0u;
          PlantU32(value, word);
          return 1u;
        });
    const auto mover = [this](const char* kind) {
      return [this, kind](uint32_t thing, uint32_t by) {
        EXPECT_EQ(by, by_);
        ++moves_[{kind, thing}];
      };
    };
    RegisterDouble<void(uint32_t, uint32_t)>(kTranslateObjectNode, mover("object"));
    RegisterDouble<void(uint32_t, uint32_t)>(kTranslatePositionRecord, mover("position"));
    RegisterDouble<void(uint32_t, uint32_t)>(kTranslateSceneNode, mover("node"));
    // The graph routines as the graphs keep them: the count word, and the key of the node reached
    // after index steps along the links from the first.
    RegisterDouble<int32_t(uint32_t)>(
        kGetNodeCount, [this](uint32_t graph) { return static_cast<int32_t>(ReadU32(graph + 8)); });
    RegisterDouble<uint32_t(uint32_t, int32_t, uint32_t)>(
        kGetNodeByIndex, [this](uint32_t graph, int32_t i, uint32_t value) {
          ++node_reads_;
          uint32_t node = ReadU32(graph);
          for (int32_t k = 0; k < i && node != 0; ++k)
            node = ReadU32(node);
          if (node == 0) return 0u;
          PlantU32(value, 0x5EED);
          return ReadU32(node + 12);
        });
  }

  // The model describes variables_.size() + extra variables (the extra ones' storage past the
  // values), each an array header of its element type and count.
  void PlantVariables(uint32_t extra = 0) {
    const uint32_t count = static_cast<uint32_t>(variables_.size());
    PlantU32(kModel + 8, count * kVariableStride);
    PlantU8(kModel + 12, static_cast<uint8_t>(count + extra));
    for (uint32_t n = 0; n < count + extra; ++n) {
      PlantU32(kDescriptors + 16 * n, n * kVariableStride);
      if (n >= count) continue;
      PlantU32(kStorage + n * kVariableStride, variables_[n].element_type);
      PlantU8(kStorage + n * kVariableStride + 4,
              static_cast<uint8_t>(variables_[n].elements.size()));
    }
  }

  // A live graph of nodes with the keys, in order (a key of 0: a node without a key); the keys
  // are live position records unless forged_keys.
  void PlantGraph(uint32_t graph, const std::vector<uint32_t>& keys, bool forged_keys = false) {
    LiveGraph(graph);
    uint32_t previous = 0;
    for (uint32_t key : keys) {
      if (key != 0 && !forged_keys) LivePosition(key);
      const uint32_t node = kGraphNodes + 32 * graph_nodes_++;
      PlantU32(node, 0);
      PlantU32(node + 4, previous);
      PlantU32(node + 8, graph);
      PlantU32(node + 12, key);
      PlantU32(previous == 0 ? graph : previous, node);
      previous = node;
    }
    if (previous == 0) PlantU32(graph, 0);
    PlantU32(graph + 4, previous);
    PlantU32(graph + 8, static_cast<uint32_t>(keys.size()));
  }

  // Things as the game makes them: a scene node (an object's handle), a position record and a
  // graph made live records of their kinds.
  static uint32_t LiveNode(uint32_t node) {
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kHandle, node, 128);
    return node;
  }
  static uint32_t LivePosition(uint32_t record) {
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kRecord, record, 20);
    return record;
  }
  static uint32_t LiveGraph(uint32_t graph) {
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kList, graph, 12);
    return graph;
  }

  // A live game object i whose descriptor names the node; answers the object.
  uint32_t PlantObject(uint32_t i, uint32_t node) {
    const uint32_t object = kObjects + 64 * i;
    const uint32_t descriptor = kDescriptorsOf + 16 * i;
    PlantU32(object + 4, descriptor);
    PlantU32(descriptor + 12, node);
    LiveObject(0, object);
    return object;
  }

  // Variable reference nodes for the numbers, then an end node; answers the first.
  uint32_t PlantReferences(const std::vector<uint8_t>& numbers) {
    ScriptNodes nodes;
    for (uint8_t n : numbers)
      nodes.Add(kTypeVariable, 0x4400u | n, 1);
    nodes.Add(kTypeEnd, 0, 0);
    return PlantScript(kNodes, nodes);
  }

  uint32_t Translate(const std::vector<uint8_t>& numbers, uint32_t visited) {
    const uint32_t first = PlantReferences(numbers);
    by_ = kDelta;
    return tv::kTranslateReferencedObjects(kOwner, first, kScratchValue, kDelta, visited,
                                           static_cast<uint32_t>(numbers.size()));
  }

  std::vector<ArrayVariable> variables_;
  uint32_t graph_nodes_ = 0;
  uint64_t node_reads_ = 0;
  std::map<std::pair<std::string, uint32_t>, int> moves_;
  uint32_t by_ = 0;
};

// Over 1,100 distinct things (scene nodes, position records, game objects, graphs with their
// keys) named by six variables of up to 255 elements, each named again from another variable: each
// is moved once, the pre-visited node not at all.
TEST_F(ReferencedSweepsTest, MovesEachOfManyDistinctThingsOnce) {
  const uint32_t pre_visited = LiveNode(kThings + 0x10);
  std::map<std::pair<std::string, uint32_t>, int> expected;
  std::vector<ArrayVariable> node_variables(3, ArrayVariable{22, {}});
  ArrayVariable positions{19, {}}, objects{18, {}}, graphs{20, {}};
  for (uint32_t i = 0; i < 755; ++i) {
    const uint32_t node = LiveNode(kThings + 0x1000 + 0x80 * i);
    node_variables[i / 255].elements.push_back(node);
    expected[{"node", node}] = 1;
  }
  for (uint32_t i = 0; i < 10; ++i)
    node_variables[2].elements.push_back(node_variables[0].elements[i]);
  node_variables[0].elements.back() = pre_visited;  // named once, never moved
  expected.erase({"node", kThings + 0x1000 + 0x80 * 254});
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t record = LivePosition(kThings + 0x40000 + 0x20 * i);
    positions.elements.push_back(record);
    positions.elements.push_back(record);
    expected[{"position", record}] = 1;
  }
  positions.elements.resize(255);  // the first 127 records twice, record 127 once
  for (uint32_t i = 128; i < 200; ++i)
    expected.erase({"position", kThings + 0x40000 + 0x20 * i});
  for (uint32_t i = 0; i < 200; ++i) {
    const uint32_t node = kThings + 0x80000 + 0x80 * i;
    objects.elements.push_back(PlantObject(i, node));
    expected[{"object", node}] = 1;
  }
  for (uint32_t i = 0; i < 50; ++i)
    objects.elements.push_back(objects.elements[i]);
  constexpr uint32_t kGraphs = 45;
  constexpr uint32_t kKeys = 6;
  for (uint32_t g = 0; g < kGraphs; ++g) {
    const uint32_t graph = kThings + 0xC0000 + 0x40 * g;
    std::vector<uint32_t> keys;
    for (uint32_t k = 0; k < kKeys; ++k) {
      const uint32_t key = kThings + 0xD0000 + 0x20 * (kKeys * g + k);
      keys.push_back(key);
      expected[{"position", key}] = 1;
    }
    keys.push_back(0);  // a node without a key moves nothing
    PlantGraph(graph, keys);
    graphs.elements.push_back(graph);
    graphs.elements.push_back(graph);
  }
  variables_ = {node_variables[0], node_variables[1], node_variables[2],
                positions,         objects,           graphs};
  PlantVariables();
  // The things the sweep keeps apart: a graph counts once, its keys are not among them.
  const size_t distinct = expected.size() - kGraphs * kKeys + kGraphs;
  ASSERT_GE(distinct, 1100u);
  EXPECT_EQ(Translate({0, 1, 2, 3, 4, 5, 1}, pre_visited), kNodes + 8 * 7);
  EXPECT_EQ(moves_, expected);
  EXPECT_TRUE(errors().empty());
}

struct SweepCase {
  const char* name;
  uint32_t element_type;
  std::vector<uint32_t> elements;
  std::map<std::pair<std::string, uint32_t>, int> moved;
};

// One variable per case, swept once with the owner's node pre-visited.
TEST_F(ReferencedSweepsTest, MovesOnlyReferencesOfTheReferenceTypes) {
  LiveNode(kThings);
  LiveNode(kThings + 0x80);
  LivePosition(kThings + 0x700);
  PlantGraph(kThings + 0x500, {kThings + 0x600, kThings + 0x610});
  PlantGraph(kThings + 0x520, {kThings + 0x600});
  PlantGraph(kThings + 0x540, {});
  const std::vector<SweepCase> cases = {
      {"scene nodes",
       22,
       {kThings, 0, kThings + 0x80, kThings},
       {{{"node", kThings}, 1}, {{"node", kThings + 0x80}, 1}}},
      {"the pre-visited owner", 22, {kOwner, kThings}, {{{"node", kThings}, 1}}},
      {"graphs sharing a key",
       20,
       {kThings + 0x500, kThings + 0x520, kThings + 0x540, 0},
       {{{"position", kThings + 0x600}, 2}, {{"position", kThings + 0x610}, 1}}},
      {"an unreadable element",
       19,
       {kUnreadable, kThings + 0x700},
       {{{"position", kThings + 0x700}, 1}}},
      {"type 21", 21, {kThings, kThings + 0x80}, {}},
      {"type 23", 23, {kThings}, {}},
      {"type 17", 17, {kThings}, {}},
      {"an empty array", 22, {}, {}},
  };
  for (const SweepCase& c : cases) {
    SCOPED_TRACE(c.name);
    moves_.clear();
    variables_ = {{c.element_type, c.elements}};
    PlantVariables();
    EXPECT_EQ(Translate({0}, kOwner), kNodes + 8);
    EXPECT_EQ(moves_, c.moved);
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(ReferencedSweepsTest, CountZeroConsumesNothing) {
  variables_ = {{22, {LiveNode(kThings)}}};
  PlantVariables();
  EXPECT_EQ(Translate({}, 0), kNodes);
  EXPECT_TRUE(moves_.empty());
}

// Hostile scripts: a variable number past the model, a variable whose storage lies past the
// values, a forged game object record and more variable nodes than the script holds.
TEST_F(ReferencedSweepsTest, HostileReferencesMoveNothing) {
  variables_ = {{22, {LiveNode(kThings)}}};
  PlantVariables(1);  // variable 1 described, its storage past the values
  EXPECT_EQ(Translate({7, 1, 200}, 0), kNodes + 24);
  EXPECT_TRUE(moves_.empty());

  const uint32_t forged = 0x82978000;  // laid out as an object, never made live
  PlantU32(forged + 4, kDescriptorsOf);
  PlantU32(kDescriptorsOf + 12, kThings);
  variables_ = {{18, {forged}}};
  PlantVariables();
  Translate({0}, 0);
  EXPECT_TRUE(moves_.empty());
  EXPECT_EQ(errors(), std::vector<uint16_t>{76});

  // Three reference nodes and the end node in the array: the sweep stops at its end.
  ScriptNodes nodes;
  for (int i = 0; i < 3; ++i)
    nodes.Add(kTypeVariable, 0, 1);
  const uint32_t first = PlantScript(kNodes, nodes);
  variables_ = {{22, {kThings}}};
  PlantVariables();
  by_ = kDelta;
  EXPECT_EQ(tv::kTranslateReferencedObjects(kOwner, first, kScratchValue, kDelta, 0, 255),
            kNodes + 24);
  EXPECT_EQ(moves_.size(), 1u);
}

// Forged references: words a script stored that name no live record of the element's kind move
// nothing and are each reported (76): a self-consistent fake laid out in committed memory, the
// inside of a live record, an image constant, a built-in's handler slot, a live record of another
// kind; and a live graph's keys that name no position record. The live things beside them move.
TEST_F(ReferencedSweepsTest, ForgedReferencesOfEveryKindAreNotMoved) {
  const uint32_t node = LiveNode(kThings);
  const uint32_t position = LivePosition(kThings + 0x100);
  const uint32_t object = PlantObject(0, kThings + 0x200);
  const uint32_t fake = kThings + 0x9000;  // laid out as each kind, never made live
  PlantU32(fake + 36, kThings + 0x9100);
  PlantU32(fake + 16, node);
  const uint32_t graph = kThings + 0x500;
  PlantGraph(graph, {kThings + 0x600});
  const uint32_t fake_graph = kThings + 0x540;
  PlantGraph(fake_graph, {kThings + 0x640});
  engine::objects::RemoveLiveRecord(engine::objects::LiveKind::kList, fake_graph);
  const uint32_t forged_keys = kThings + 0x580;
  PlantGraph(forged_keys, {node, object + 4, 0x82005388}, true);
  constexpr uint32_t kImageConstant = 0x82005388;
  constexpr uint32_t kHandlerSlot = 0x8283C280 + 4;  // a handler word of the variable type table
  const std::vector<uint32_t> common = {fake, kImageConstant, kHandlerSlot, object};
  const auto with = [&common](std::vector<uint32_t> words) {
    words.insert(words.end(), common.begin(), common.end());
    return words;
  };
  variables_ = {
      {19, with({position + 4, node, graph, position})},
      {20, with({graph + 4, fake_graph, position, node, forged_keys})},
      {22, with({node + 4, position, graph, node})},
  };
  PlantVariables();
  EXPECT_EQ(Translate({0, 1, 2}, 0), kNodes + 24);
  const std::map<std::pair<std::string, uint32_t>, int> expected = {{{"position", position}, 1},
                                                                    {{"node", node}, 1}};
  EXPECT_EQ(moves_, expected);
  // Every forged element once, and each of the three forged keys.
  const size_t forged = (3 + common.size()) + (4 + common.size()) + (3 + common.size()) + 3;
  EXPECT_EQ(errors(), std::vector<uint16_t>(forged, 76));
}

// Forged graphs: a count far past the nodes the links hold, and links that loop back (any count
// behaves the same; these keep the reads of an unbounded sweep finite). Each key the links reach
// is moved once; the sweep reads no more nodes than the links hold.
TEST_F(ReferencedSweepsTest, ForgedGraphCountsAndLoopsEndTheKeys) {
  const uint32_t long_count = kThings + 0x500;
  PlantGraph(long_count, {kThings + 0x600, kThings + 0x610});
  PlantU32(long_count + 8, 40000);
  const uint32_t looping = kThings + 0x520;
  PlantGraph(looping, {kThings + 0x620, kThings + 0x630, kThings + 0x640});
  PlantU32(ReadU32(looping + 4), ReadU32(looping));  // the last node links to the first
  PlantU32(looping + 8, 3000);
  const uint32_t self = kThings + 0x540;
  PlantGraph(self, {kThings + 0x650});
  PlantU32(ReadU32(self), ReadU32(self));
  PlantU32(self + 8, 3000);
  variables_ = {{20, {long_count, looping, self}}};
  PlantVariables();
  EXPECT_EQ(Translate({0}, 0), kNodes + 8);
  const std::map<std::pair<std::string, uint32_t>, int> expected = {
      {{"position", kThings + 0x600}, 1}, {{"position", kThings + 0x610}, 1},
      {{"position", kThings + 0x620}, 1}, {{"position", kThings + 0x630}, 1},
      {{"position", kThings + 0x640}, 1}, {{"position", kThings + 0x650}, 1}};
  EXPECT_EQ(moves_, expected);
  EXPECT_LE(node_reads_, 6u);
}

// Words naming no guest memory (a position record, a graph, a scene node; a graph's link) are
// reported and move nothing; the keys before a wild link are moved.
TEST_F(ReferencedSweepsTest, ReferencesOutsideGuestMemoryAreReported) {
  constexpr uint32_t kWild = 0x7FFF0000;  // never committed
  const uint32_t graph = kThings + 0x500;
  PlantGraph(graph, {kThings + 0x600, kThings + 0x610});
  PlantU32(ReadU32(graph), kWild);  // the first node links into nothing
  variables_ = {{19, {kWild, LivePosition(kThings + 0x700)}}, {20, {kWild, graph}}, {22, {kWild}}};
  PlantVariables();
  EXPECT_EQ(Translate({0, 1, 2}, 0), kNodes + 24);
  const std::map<std::pair<std::string, uint32_t>, int> expected = {
      {{"position", kThings + 0x700}, 1}, {{"position", kThings + 0x600}, 1}};
  EXPECT_EQ(moves_, expected);
  EXPECT_EQ(errors(), (std::vector<uint16_t>{76, 76, 76}));
}

// The transform sweep: G a translation by (1, 2, 3), A a translation by (4, 5, 6): the world
// transform G A G^-1 is the translation by (4, 5, 6); the reference node itself is not moved.
TEST_F(ReferencedSweepsTest, TransformSweepReexpressesTheTransformInTheReferenceFrame) {
  PlantFloat(0x82005388, 1.0f);
  PlantFloat(0x8200538C, 2.0f);
  PlantFloat(0x82009450, 1.0e-4f);
  PlantU8(0x828391D9, 0xFF);
  constexpr uint32_t kReference = 0x82963000;
  constexpr uint32_t kGlobal = 0x82963100;
  constexpr uint32_t kA = 0x82963200;
  const auto plant_translation = [this](uint32_t t, float x, float y, float z) {
    PlantU32(t, 2);
    for (int i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, (i % 5) == 0 ? 1.0f : 0.0f);
    PlantFloat(t + 52, x);
    PlantFloat(t + 56, y);
    PlantFloat(t + 60, z);
    for (int i = 0; i < 4; ++i)
      PlantFloat(t + 68 + 4 * i, 1.0f);
  };
  plant_translation(kGlobal, 1, 2, 3);
  plant_translation(kA, 4, 5, 6);
  PlantU32(kReference + 36, kGlobal);
  const uint32_t node = kThings + 0x80;
  const uint32_t object = PlantObject(0, node);
  std::vector<std::vector<float>> applied;
  RegisterDouble<void(uint32_t, uint32_t)>(kTransformObjectNode, [&](uint32_t n, uint32_t t) {
    EXPECT_EQ(n, node);
    applied.push_back({ReadFloat(t + 52), ReadFloat(t + 56), ReadFloat(t + 60)});
  });
  variables_ = {{18, {object, object}}};
  PlantVariables();
  const uint32_t first = PlantReferences({0});
  EXPECT_EQ(tv::kTransformReferencedObjects(kOwner, first, kScratchValue, kA, kReference, 1),
            kNodes + 8);
  EXPECT_EQ(applied, (std::vector<std::vector<float>>{{4.0f, 5.0f, 6.0f}}));
}

// A reference node without its global transform (and no reference node) gives no frame: the
// variable nodes are consumed and nothing is moved or written.
TEST_F(ReferencedSweepsTest, TransformSweepWithoutAFrameMovesNothing) {
  constexpr uint32_t kReference = 0x82963000;
  PlantU32(kReference + 36, 0);
  RegisterDouble<void(uint32_t, uint32_t)>(kTransformObjectNode, [this](uint32_t node, uint32_t) {
    ++moves_[{"object", node}];
  });
  variables_ = {{18, {PlantObject(0, kThings + 0x80)}}, {22, {LiveNode(kThings)}}};
  PlantVariables();
  const uint32_t first = PlantReferences({0, 1});
  for (uint32_t reference : {kReference, 0u}) {
    EXPECT_EQ(
        tv::kTransformReferencedObjects(kOwner, first, kScratchValue, 0x82963200, reference, 2),
        kNodes + 16);
  }
  EXPECT_TRUE(moves_.empty());
}

// With G a quarter turn and A a translation the order of the products shows: the thing gets
// T = G (A G^-1), orthonormalised, bit for bit as the transform library forms it.
TEST_F(ReferencedSweepsTest, TransformSweepComposesGThenAThenTheInverse) {
  namespace tr = ::tavo::engine::transform;
  PlantFloat(0x82005388, 1.0f);
  PlantFloat(0x8200538C, 2.0f);
  PlantFloat(0x82009450, 1.0e-4f);
  PlantU8(0x828391D9, 0xFF);
  constexpr uint32_t kReference = 0x82963000;
  constexpr uint32_t kGlobal = 0x82963100;
  constexpr uint32_t kA = 0x82963200;
  constexpr uint32_t kExpected = 0x82963300;
  constexpr uint32_t kGlobalCopy = 0x82963400;
  const auto plant = [this](uint32_t t, uint32_t kind, const std::vector<float>& rows) {
    PlantU32(t, kind);
    for (int i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, rows[static_cast<size_t>(i)]);
    for (int i = 0; i < 4; ++i)
      PlantFloat(t + 68 + 4 * i, 1.0f);
  };
  const std::vector<float> quarter_turn = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  plant(kGlobal, 5, quarter_turn);
  plant(kGlobalCopy, 5, quarter_turn);
  plant(kA, 2, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1});
  PlantU32(kReference + 36, kGlobal);
  using P = vdk::GuestPtr<tr::Transform>;
  tr::kOrthonormalizeTransform(P(kGlobalCopy));
  tr::kInvertTransform(P(kExpected), P(kGlobalCopy));
  tr::kMultiplyTransforms(P(kExpected), P(kA), P(kExpected));
  tr::kMultiplyTransforms(P(kExpected), P(kGlobalCopy), P(kExpected));
  tr::kOrthonormalizeTransform(P(kExpected));
  std::vector<uint32_t> expected;
  for (uint32_t i = 0; i < 84; i += 4)
    expected.push_back(ReadU32(kExpected + i));
  // Not the translation A alone: the quarter turn moves it.
  ASSERT_NE(ReadFloat(kExpected + 52), 4.0f);
  std::vector<std::vector<uint32_t>> applied;
  RegisterDouble<void(uint32_t, uint32_t)>(kTransformObjectNode, [&](uint32_t, uint32_t t) {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 84; i += 4)
      words.push_back(ReadU32(t + i));
    applied.push_back(words);
  });
  variables_ = {{18, {PlantObject(0, kThings + 0x80)}}};
  PlantVariables();
  const uint32_t first = PlantReferences({0});
  tv::kTransformReferencedObjects(kOwner, first, kScratchValue, kA, kReference, 1);
  EXPECT_EQ(applied, std::vector<std::vector<uint32_t>>{expected});
}

}  // namespace
}  // namespace tavo::test::script
