// The render mesh holder: the class chosen, the parameters sent per group, the work block's
// areas, the morph channels kept, the refused allocations, the weights' refresh and the release.
#include <algorithm>

#include "render/resources/render_mesh_api.h"
#include "render_resources_render_mesh_fixture.h"

namespace tavo::render::resources::test {
namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Four source vertices (12 corners), two triangles, three texture coordinates.
constexpr uint32_t kVertexArea = 72 * 12;     // 864
constexpr uint32_t kIndexArea = 32;           // 6 x 5 = 30, rounded up
constexpr uint32_t kPerVertexArea = 24 * 2;   // 48
// This comes to 864 + 32 + 48 = 944 bytes for the planted part. Each collected morph channel adds
// 12 bytes for each of the 12 corners, or 144.
constexpr uint32_t kNoChannelsWork = kVertexArea + kIndexArea + kPerVertexArea;

// Builds the expected parameter list of one group. The key holds the group mask in its high half
// and a number counted from 1 in its low half, so the second value of group 31 has key 0x1F0002.
Pairs Group(uint32_t mask, std::vector<uint32_t> values) {
  Pairs pairs;
  for (uint32_t i = 0; i < values.size(); ++i) pairs.push_back({(mask << 16) | (i + 1), values[i]});
  return pairs;
}

// Gives each level's switch a distinct nonzero word, so that every level can be chosen and a sent
// switch value tells which level it belongs to.
class HolderTest : public RenderMeshTest {
 protected:
  void SetUp() override {
    RenderMeshTest::SetUp();
    PlantU32(kBuildWords + 8, 0x11);  // level 1's switch
    PlantU32(kSwitches + 0, 0x77);
    PlantU32(kSwitches + 4, 0xFF);
    PlantU32(kSwitches + 8, 0x1F1F);
    PlantU32(kPoolFlag, 1);
  }
  // Returns 1 on success, with the new holder's address in kCell. The tests clear the cell by hand
  // or through a release before they build again.
  uint32_t Build() { return BuildRenderMeshHolder(kCell, kNode, kMesh, kPart); }
  std::vector<Pairs> SentPairs() const {
    std::vector<Pairs> sent;
    for (const ParameterCall& call : parameters_) sent.push_back(call.pairs);
    return sent;
  }
};

TEST_F(HolderTest, APlainPartGetsLevelOneWithItsSevenPairsAndTheVertexStream) {
  PlantStage(0, 0, 3, 0);  // stage 0 blend mode 3
  ASSERT_EQ(Build(), 1u);
  // Blocks are recorded in allocation order: the work block, the render mesh, the holder, and then
  // the per-vertex block when channels are kept.
  const uint32_t work = blocks_[0];
  EXPECT_EQ(alloc_sizes_, (std::vector<uint32_t>{kNoChannelsWork, 84, 180}));
  // The third value is the switch at kBuildWords + 8, and the fourth is the word at +4 of the
  // part's render state.
  EXPECT_EQ(SentPairs(), (std::vector<Pairs>{Group(1, {72, 2, 0x11, 0x55, 0xFFFFFFA0, 151, 1})}));
  const uint32_t mesh = blocks_[1];
  EXPECT_EQ(streams_, (std::vector<StreamCall>{{mesh, 1, work, 0, work + kVertexArea, 0}}));
  const uint32_t holder = ReadU32(kCell);
  EXPECT_EQ(holder, blocks_[2]);
  EXPECT_EQ(ReadU8(holder), 2);
  EXPECT_EQ(ReadU32(holder + 176), mesh);
  EXPECT_EQ(ReadU32(holder + 8), 0u);
  EXPECT_EQ(ReadU32(holder + 12), 0u);
  // The work block only lives during the build. The render mesh and the holder stay allocated
  // until the release.
  EXPECT_EQ(freed_, std::vector<uint32_t>{work});
}

TEST_F(HolderTest, TheFirstMatchingQueryChoosesTheLevel) {
  struct Case {
    const char* name;
    bool morph, mode4, wanted;
    uint32_t size;
    std::vector<uint32_t> masks;
  };
  // Each row also meets the conditions of the rows below it, apart from the last, so the sizes
  // prove the order of precedence: morph, then mode 4, then level 7. The masks show that a level
  // sends the groups of the lower levels first.
  const Case cases[] = {
      {"morph", true, true, true, 324, {1, 3, 7, 15, 31}},
      {"mode 4", false, true, true, 208, {1, 3, 7, 15}},
      {"level 7", false, false, true, 180, {1, 3, 7}},
      {"none", false, false, false, 84, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    alloc_sizes_.clear();
    parameters_.clear();
    PlantU32(kCell, 0);
    // A zero count hides the channel planted by an earlier case; PlantChannel raises the count
    // again when a case needs it.
    PlantU16(kPose + 12, 0);
    if (c.morph) PlantChannel(0);
    PlantStage(3, 0, 0, c.mode4 ? 4 : 0);
    PlantU32(kDescriptor + 0x20, c.wanted ? 0x100 : 0);
    ASSERT_EQ(Build(), 1u);
    ASSERT_GE(alloc_sizes_.size(), 2u);
    EXPECT_EQ(alloc_sizes_[1], c.size);
    std::vector<uint32_t> masks;
    // The high half of the first key is the group mask: 0x1F0001 >> 16 is 31.
    for (const ParameterCall& call : parameters_) masks.push_back(call.pairs[0].first >> 16);
    EXPECT_EQ(masks, c.masks);
    ReleaseRenderMeshHolder(kCell);
  }
}

TEST_F(HolderTest, AMorphingPartSendsEveryGroupKeepsItsChannelsAndTheMorphStream) {
  PlantU32(kDescriptor + 0x20, 0x100);  // wanted for level 7 as well
  const uint32_t target = PlantChannel(0);
  ASSERT_EQ(Build(), 1u);
  const uint32_t work = blocks_[0];
  EXPECT_EQ(alloc_sizes_[0], kNoChannelsWork + 12 * 12 * 1);
  EXPECT_EQ(SentPairs(), (std::vector<Pairs>{
                             Group(1, {72, 2, 0x11, 0x55, 0xFFFFFFA0, 151, 0}),
                             Group(3, {72, 2, 0, 0, 0, 0}),
                             Group(7, {72, 2, 0x77, 0x55, 0xFFFFFFA0, 151, 1}),
                             Group(15, {72, 2, 0xFF, 0x55, 0xFFFFFFA0, 151}),
                             Group(31, {12, 2, 0x1F1F, 0x55, 0xFFFFFFA0, 151, 1}),
                         }));
  const uint32_t mesh = blocks_[1];
  ASSERT_EQ(streams_.size(), 2u);
  // The morph data starts right behind the three fixed areas, 944 bytes into the work block.
  EXPECT_EQ(streams_[1], (StreamCall{mesh, 31, work + kNoChannelsWork, 0, 0, 0}));
  const uint32_t holder = ReadU32(kCell);
  EXPECT_EQ(ReadU32(holder + 16), target);
  for (uint32_t i = 1; i < 20; ++i) EXPECT_EQ(ReadU32(holder + 16 + 4 * i), 0u);
  // The allocator double returns a nonzero address even for size 0, so this pointer shows that the
  // block was requested.
  EXPECT_EQ(ReadU32(holder + 8), blocks_[3]);  // per-vertex block (8 x 0 vertices)
  EXPECT_EQ(alloc_sizes_[3], 0u);
}

TEST_F(HolderTest, ChannelCountsZeroOneTwentyAndTwentyOne) {
  for (const uint32_t count : {0u, 1u, 20u, 21u}) {
    SCOPED_TRACE(count);
    alloc_sizes_.clear();
    blocks_.clear();
    PlantU32(kCell, 0);
    PlantU16(kPose + 12, 0);
    std::vector<uint32_t> targets;
    for (uint32_t i = 0; i < count; ++i) targets.push_back(PlantChannel(i));
    ASSERT_EQ(Build(), 1u);
    // A holder has 20 key slots. With 21 channels the work block is 944 + 20 x 144 = 3824 bytes,
    // and the last target is dropped.
    const uint32_t kept = count < 20 ? count : 20;
    EXPECT_EQ(alloc_sizes_[0], kNoChannelsWork + 144 * kept);
    EXPECT_EQ(alloc_sizes_[1], count == 0 ? 84u : 324u);
    const uint32_t holder = ReadU32(kCell);
    for (uint32_t i = 0; i < 20; ++i) {
      EXPECT_EQ(ReadU32(holder + 16 + 4 * i), i < kept ? targets[i] : 0u) << i;
    }
    ReleaseRenderMeshHolder(kCell);
  }
}

TEST_F(HolderTest, WithTheMorphSwitchOffChannelsAreCollectedButNotKept) {
  PlantU32(kSwitches + 8, 0);
  PlantChannel(0);
  PlantChannel(1, kMesh + 4);  // another mesh: not collected
  PlantChannel(2, kMesh, 2);   // kind 2: not a morph channel
  PlantChannel(3, kMesh, 1, 5);  // type 5: skipped
  ASSERT_EQ(Build(), 1u);
  // The reserved area follows the channels collected, not the level chosen. Only channel 0 passes
  // the mesh, kind and type filters.
  EXPECT_EQ(alloc_sizes_[0], kNoChannelsWork + 144);  // one channel's area reserved
  EXPECT_EQ(alloc_sizes_[1], 84u);
  EXPECT_EQ(streams_.size(), 1u);
  const uint32_t holder = ReadU32(kCell);
  EXPECT_EQ(ReadU32(holder + 16), 0u);
  // With no key kept there is nothing to refresh, so the answer is 0; a holder that kept a channel
  // answers 1.
  EXPECT_EQ(RefreshMorphWeights(holder, kNode, kMesh), 0u);
}

TEST_F(HolderTest, ARefusedWorkBlockRenderMeshOrHolderLeavesNothingAllocated) {
  for (const int fail : {0, 1, 2}) {
    SCOPED_TRACE(fail);
    // The double compares this running index with fail_alloc_, so it must restart for each case.
    // Indices 0, 1 and 2 are the work block, the render mesh and the holder.
    allocs_ = 0;
    fail_alloc_ = fail;
    blocks_.clear();
    freed_.clear();
    // The marker shows that a failed build does not write the cell.
    PlantU32(kCell, 0xABCD);
    EXPECT_EQ(Build(), 0u);
    EXPECT_EQ(ReadU32(kCell), 0xABCDu);
    // Refused requests are not recorded, so both lists hold only real blocks. Sorting them leaves
    // the order of the frees open.
    std::vector<uint32_t> sorted_blocks = blocks_, sorted_freed = freed_;
    std::sort(sorted_blocks.begin(), sorted_blocks.end());
    std::sort(sorted_freed.begin(), sorted_freed.end());
    EXPECT_EQ(sorted_freed, sorted_blocks);
  }
}

TEST_F(HolderTest, NegativeCountsBuildNothing) {
  // The counts are signed 16-bit values: 0xFFFF is -1, 0x8000 is -32768 and 0xFFFE is -2.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {kMesh + 36, 0xFFFF}, {kPart + 4, 0x8000}, {kPart + 6, 0xFFFE}};
  for (const auto& [at, value] : cases) {
    SCOPED_TRACE(at);
    // Restores the counts changed by the previous case, so only one is negative at a time.
    PlantPart();
    PlantU16(at, static_cast<uint16_t>(value));
    PlantU32(kCell, 0);
    EXPECT_EQ(Build(), 0u);
    EXPECT_EQ(ReadU32(kCell), 0u);
    // The list is not cleared between cases, so no case may allocate before the counts are
    // checked.
    EXPECT_TRUE(alloc_sizes_.empty());
  }
}

TEST_F(HolderTest, APartWithoutARenderStateSendsSelectorZero) {
  // Both 0 and 0xFFFFFFFF mean that the part has no state. The fourth parameter, otherwise 0x55,
  // is then 0.
  for (const uint32_t state : {0u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(state);
    parameters_.clear();
    PlantU32(kCell, 0);
    PlantU32(kPart + 72, state);
    ASSERT_EQ(Build(), 1u);
    ASSERT_EQ(parameters_.size(), 1u);
    EXPECT_EQ(parameters_[0].pairs[3], (std::pair<uint32_t, uint32_t>{0x10004, 0}));
    ReleaseRenderMeshHolder(kCell);
  }
}

TEST_F(HolderTest, ARefusedPerVertexBlockLeavesAHolderWithItsKeysAndNoVertices) {
  const uint32_t target = PlantChannel(0);
  // Index 3 is the per-vertex block. Its refusal does not fail the build, unlike that of the first
  // three.
  fail_alloc_ = 3;
  ASSERT_EQ(Build(), 1u);
  const uint32_t holder = ReadU32(kCell);
  EXPECT_EQ(ReadU32(holder + 8), 0u);
  EXPECT_EQ(ReadU32(holder + 12), 0u);
  EXPECT_EQ(ReadU32(holder + 16), target);
  freed_.clear();
  ReleaseRenderMeshHolder(kCell);
  // With +8 at 0, the release frees just the render mesh and then the holder.
  EXPECT_EQ(freed_, (std::vector<uint32_t>{blocks_[1], holder}));
}

TEST_F(HolderTest, WeightsGoToTheFirstSlotOfTheirKeyOthersStayZero) {
  const uint32_t holder = kBase + 0x6000;
  PlantU32(holder + 16, 0xA);
  PlantU32(holder + 20, 0xB);
  PlantU32(holder + 24, 0xA);
  // All weights start at 1.0, so a zero afterwards proves that the slot was cleared and not merely
  // left alone.
  for (uint32_t i = 0; i < 20; ++i) PlantU32(holder + 96 + 4 * i, 0x3F800000);
  // Key 0xA sits in slots 0 and 2, but only slot 0 receives 0.5. Key 0xC matches no slot, so its
  // weight is dropped.
  ApplyMorphWeights(vdk::GuestPtr<RenderMeshHolder>(holder),
                    {{0xA, 0x3F000000}, {0xC, 0x40000000}, {0xB, 0x7FC00001}});
  EXPECT_EQ(ReadU32(holder + 96), 0x3F000000u);
  EXPECT_EQ(ReadU32(holder + 100), 0x7FC00001u);  // moved as a word
  for (uint32_t i = 2; i < 20; ++i) EXPECT_EQ(ReadU32(holder + 96 + 4 * i), 0u) << i;
}

TEST_F(HolderTest, ReleaseDestroysTheRenderMeshThroughItsTableAndFreesEveryBlock) {
  PlantChannel(0);
  ASSERT_EQ(Build(), 1u);
  const uint32_t holder = ReadU32(kCell);
  const uint32_t mesh = ReadU32(holder + 176);
  EXPECT_EQ(RefreshMorphWeights(holder, kNode, kMesh), 1u);
  freed_.clear();
  ReleaseRenderMeshHolder(kCell);
  EXPECT_EQ(ReadU32(kCell), 0u);
  // The free double zeroes the pointer cell but leaves the block's memory readable, so the table
  // word can still be checked.
  EXPECT_EQ(ReadU32(mesh), kBaseTable);  // the chain ran to the base
  EXPECT_EQ(freed_, (std::vector<uint32_t>{mesh, blocks_[3], holder}));
}

}  // namespace
}  // namespace tavo::render::resources::test
