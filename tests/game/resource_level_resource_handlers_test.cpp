// The resource handlers the boot registers and the level load's listing of the level's meshes
// for the renderer: each kind of node that carries meshes, each mesh listed once, hostile scenes
// (nodes and owners outside memory, a looping sibling chain) and the previous list given back.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "resource/level/level_api.h"
#include "resource/level/level_load_api.h"
#include "resource_level_loader_fixture.h"

namespace tavo::resource::level::test {
namespace {

// The level data block the scene lies in (loaded-block slot 2).
constexpr uint32_t kBlock = 0x41000000;
constexpr uint32_t kBlockBytes = 0x8000;
// The renderer's level resource list (the loader's table of level entries): resources +0,
// count +4, their data +8, marks +12, the phase-2 bytes +0x18.
constexpr uint32_t kResourceWords = 0x82B385A0;
// The handler table: count, then four (owner kinds, handler) entries.
constexpr uint32_t kHandlerTable = 0x82B76A40;
// Where the doubled allocator hands out blocks.
constexpr uint32_t kHeap = 0x41800000;

constexpr uint32_t Node(uint32_t i) { return kBlock + 0x100 * i; }
constexpr uint32_t Mesh(uint32_t i) { return kBlock + 0x2000 + 0x80 * i; }
constexpr uint32_t Record(uint32_t i) { return kBlock + 0x4000 + 0x40 * i; }

class ResourceHandlersTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    PlantBlock(2, kBlock, Bytes().Fill(kBlockBytes, 0));
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t) {
      const uint32_t block = next_;
      next_ += (size + 15) & ~15u;
      allocs_.push_back(size);
      return block;
    });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
                     frees_.push_back(*cell);
                     *cell = 0;
                   });
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t) { ++phase_depth_; });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { --phase_depth_; });
    for (uint32_t i = 0; i < 10; ++i) PlantU32(kResourceWords + 4 * i, 0);
    PlantU32(kHandlerTable, 0);
  }

  // A node with its owner kind and owner, linked under parent (0: none) after the last child.
  void PlantNode(uint32_t node, uint32_t kind, uint32_t owner, uint32_t parent) {
    PlantU32(node, kind);
    PlantU32(node + 4, owner);
    if (parent == 0) return;
    const uint32_t first = ReadU32(parent + 8);
    if (first == 0) {
      PlantU32(parent + 8, node);
      return;
    }
    uint32_t last = first;
    while (ReadU32(last + 20) != 0) last = ReadU32(last + 20);
    PlantU32(last + 20, node);
  }
  // A model whose level table lists the values (indirect: each value names the word holding it).
  void PlantModel(uint32_t model, uint32_t table, const std::vector<uint32_t>& values,
                  bool indirect) {
    PlantU32(model, table);
    PlantU16(table + 4, static_cast<uint16_t>(values.size()));
    PlantU16(table + 6, indirect ? 1 : 0);
    PlantU32(table + 12, table + 24);
    for (size_t i = 0; i < values.size(); ++i)
      PlantU32(table + 24 + 4 * static_cast<uint32_t>(i), values[i]);
  }

  std::vector<uint32_t> Listed() const {
    std::vector<uint32_t> meshes;
    const uint32_t list = ReadU32(kResourceWords);
    for (uint32_t i = 0; i < ReadU32(kResourceWords + 4); ++i) meshes.push_back(ReadU32(list + 4 * i));
    return meshes;
  }

  uint32_t next_ = kHeap;
  int phase_depth_ = 0;
  std::vector<uint32_t> allocs_;
  std::vector<uint32_t> frees_;
};

TEST_F(ResourceHandlersTest, TheBootRegistersOneHandlerForEachKindOfMeshCarrier) {
  level::kRegisterResourceHandlers();
  EXPECT_EQ(ReadU32(kHandlerTable), 4u);
  // Owner kinds as the scene's drawing reads them: meshes 0x80, 0x200 and 0x400; a record whose
  // word +0 is a mesh 0x80000; models 8 and 16; animated models 32 and 64.
  const uint32_t kinds[] = {0x680, 0x80000, 0x18, 0x60};
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ReadU32(kHandlerTable + 4 + 8 * i), kinds[i]) << i;
    EXPECT_EQ(ReadU32(kHandlerTable + 8 + 8 * i), i) << i;
  }
}

TEST_F(ResourceHandlersTest, EachMeshOfTheSceneIsListedOnceInWalkOrder) {
  level::kRegisterResourceHandlers();
  const uint32_t root = Node(0);
  PlantNode(root, 1, 0, 0);
  PlantNode(Node(1), 0x400, Mesh(1), root);       // a mesh
  PlantNode(Node(2), 0x80000, Record(0), root);   // a cell holding a mesh
  PlantU32(Record(0), Mesh(2));
  PlantNode(Node(3), 8, Record(1), root);         // a model: its level meshes, one listed before
  PlantModel(Record(1), Record(2), {Mesh(3), Mesh(1)}, false);
  PlantNode(Node(4), 32, Record(4), root);        // an animated model, its table indirect
  PlantU32(Record(4), Record(5));
  PlantU32(Record(7), Mesh(4));
  PlantModel(Record(5), Record(6), {Record(7)}, true);
  PlantNode(Node(5), 2, 0, root);                 // a game object with a mesh child
  PlantNode(Node(6), 0x80, Mesh(5), Node(5));
  PlantNode(Node(7), 4, Mesh(6), root);           // a volume: not a mesh carrier

  level::ListLevelResources(root);

  EXPECT_EQ(Listed(), (std::vector<uint32_t>{Mesh(1), Mesh(2), Mesh(3), Mesh(4), Mesh(5)}));
  const uint32_t data = ReadU32(kResourceWords + 8);
  ASSERT_NE(data, 0u);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(ReadU32(data + 4 * i), 0u) << "colour table " << i;
  EXPECT_EQ(ReadU32(kResourceWords + 0x18), 0u);  // no bytes: none built in memory phase 2
  EXPECT_EQ(allocs_, (std::vector<uint32_t>{20, 20}));
  EXPECT_EQ(phase_depth_, 0);
}

TEST_F(ResourceHandlersTest, WithoutTheBootsRegistrationNothingIsListed) {
  PlantNode(Node(0), 1, 0, 0);
  PlantNode(Node(1), 0x400, Mesh(1), Node(0));
  level::ListLevelResources(Node(0));
  EXPECT_EQ(ReadU32(kResourceWords + 4), 0u);
  EXPECT_TRUE(allocs_.empty());
}

// Hostile scenes: an owner or a table's values outside memory, a node outside memory and a
// sibling chain that loops back (each node is visited once); what lies whole in memory is listed.
TEST_F(ResourceHandlersTest, AHostileSceneListsOnlyMeshesInMemoryAndEnds) {
  level::kRegisterResourceHandlers();
  const uint32_t root = Node(0);
  PlantNode(root, 1, 0, 0);
  PlantNode(Node(1), 0x400, 0x7FFF0000, root);        // mesh outside memory
  PlantNode(Node(2), 8, 0x7FFF0000, root);            // model outside memory
  PlantNode(Node(3), 8, Record(0), root);             // its table's values outside memory
  PlantModel(Record(0), Record(1), {Mesh(1)}, false);
  PlantU32(Record(1) + 12, 0x7FFF0000);
  PlantNode(Node(4), 0x400, Mesh(2), root);
  PlantU32(Node(4) + 8, 0x7FFF0000);                  // its first child outside memory
  PlantU32(Node(4) + 20, Node(1));                    // the chain loops back
  level::ListLevelResources(root);
  EXPECT_EQ(Listed(), std::vector<uint32_t>{Mesh(2)});
}

TEST_F(ResourceHandlersTest, ANewListingGivesThePreviousListsBack) {
  level::kRegisterResourceHandlers();
  PlantNode(Node(0), 0x400, Mesh(1), 0);
  level::ListLevelResources(Node(0));
  const uint32_t list = ReadU32(kResourceWords);
  const uint32_t data = ReadU32(kResourceWords + 8);
  ASSERT_EQ(Listed(), std::vector<uint32_t>{Mesh(1)});
  PlantU32(Node(0), 1);  // the next level holds no mesh
  level::ListLevelResources(Node(0));
  EXPECT_EQ(frees_, (std::vector<uint32_t>{list, data}));
  EXPECT_EQ(ReadU32(kResourceWords + 4), 0u);
  EXPECT_EQ(ReadU32(kResourceWords), 0u);
  EXPECT_EQ(ReadU32(kResourceWords + 8), 0u);
}

}  // namespace
}  // namespace tavo::resource::level::test
