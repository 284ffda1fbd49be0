// The ground quads' shared state: the level set-up that creates the material and the ten quad
// meshes once and reuses them, the release, the frame's list of quad objects and the accessors
// the image's tables reach.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_scene_driver_ground_fixture.h"

namespace {

namespace sd = tavo::render::scene_driver;

// Runs the level set-up, the release and the list functions on cleared quad state, and checks the
// guest memory they leave behind. The fixture's doubles record materials, allocations, channels
// and GPU builds, so a test can tell a mesh that was created from one that was reused. Set-up
// takes a view group and a create flag; the flag matters while no material exists yet. List
// membership depends on the stored pointers and a separate count, and the resets change the count
// alone.
class GroundStateTest : public tavo::test::GroundFixture {
 protected:
  // Mesh record fields: the part kinds and parts arrays, the part slot count.
  static constexpr uint32_t kMeshKinds = 16, kMeshParts = 20, kMeshSlots = 38;

  void SetUp() override {
    GroundFixture::SetUp();
    RegisterSetUpDoubles();
    ClearQuadState();
    PlantU32(kQuadTexture, 0);
  }

  uint32_t Mesh(uint32_t i) const { return ReadU32(kQuadMeshes + 4 * i); }
  // The part number is stored per mesh as 16 bits. It picks an entry in the mesh's parts array,
  // and the first word of that part is its material.
  uint32_t PartMaterial(uint32_t i) const {
    const uint32_t mesh = Mesh(i);
    const uint32_t part = ReadU16(kQuadParts + 2 * i);
    return ReadU32(ReadU32(ReadU32(mesh + kMeshParts) + 4 * part));
  }
};

TEST_F(GroundStateTest, FirstSetUpCreatesTheMaterialAndTenMeshesOnChannelsZeroAndOne) {
  sd::SetUpGroundQuads(7, 1);
  EXPECT_EQ(materials_created_, 1);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterial);
  // The second copy outlives the draws, which replace the current material with an object's own.
  // The next level's set-up can take the shared one back from it.
  EXPECT_EQ(ReadU32(kSavedMaterial), kMaterial);
  EXPECT_EQ(frames_[kMaterial], 0xFFFFFFFFu) << "frame number -1";
  EXPECT_EQ(copied_group_, 7);
  EXPECT_EQ(ReadU32(kQuadViewGroup), 0x12345678u);
  ASSERT_FALSE(allocation_channels_.empty());
  // The fixture starts with channels 5 and 6 selected. Set-up switches to 0 for its allocations
  // and must select the old pair again, or later allocations by other code would land in the wrong
  // channel.
  for (uint8_t channel : allocation_channels_)
    EXPECT_EQ(channel, 0) << "everything comes from channel 0";
  EXPECT_EQ(first_channel_, 5) << "the channels are put back";
  EXPECT_EQ(second_channel_, 6);
  ASSERT_EQ(gpu_builds_.size(), 10u);
  for (uint32_t i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(Mesh(i), 0u);
    // The buffers are built in slot order, one build for each mesh.
    EXPECT_EQ(gpu_builds_[i], Mesh(i));
    EXPECT_EQ(ReadU16(Mesh(i) + kMeshSlots), 1u) << "one part slot";
    EXPECT_EQ(ReadU16(ReadU32(Mesh(i) + kMeshKinds)), 1u) << "a triangle part";
    EXPECT_EQ(PartMaterial(i), kMaterial);
  }
}

TEST_F(GroundStateTest, ASecondLevelReusesTheMeshesAndRestoresTheSharedMaterial) {
  sd::SetUpGroundQuads(1, 1);
  uint32_t meshes[10];
  for (uint32_t i = 0; i < 10; ++i)
    meshes[i] = Mesh(i);
  // Taken after the first set-up, so any allocation by the second one would change it.
  const int allocations = allocations_;
  sd::ReleaseGroundQuads(1);
  for (uint32_t i = 0; i < 10; ++i)
    EXPECT_EQ(Mesh(i), meshes[i]) << "the release keeps mesh " << i;
  // Without this the current material would still be the shared one, and the check below could not
  // show that set-up restores it.
  PlantU32(kCurrentMaterial, kQuadMaterial);  // a draw left an object's material current
  gpu_builds_.clear();
  sd::SetUpGroundQuads(2, 1);
  EXPECT_EQ(allocations_, allocations) << "no new mesh";
  EXPECT_EQ(materials_created_, 1) << "no new material";
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterial);
  EXPECT_EQ(copied_group_, 2);
  EXPECT_EQ(gpu_builds_.size(), 10u) << "the GPU buffers are built again";
  for (uint32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(Mesh(i), meshes[i]);
    EXPECT_EQ(PartMaterial(i), kMaterial);
  }
}

// When creation answers 0, set-up stops before the frame number, the view group and the meshes,
// but it still selects the old channels. Nothing is left behind that would block a later attempt.
TEST_F(GroundStateTest, AMaterialThatCannotBeMadeSetsUpNoQuadAndPutsTheChannelsBack) {
  // Replaces the working double from SetUp; registering the set-up doubles again further down
  // brings that one back.
  RegisterDouble(tavo::render::geometry::kCreateMaterial, [this](uint32_t out) {
    ++materials_created_;
    PlantU32(out, 0);  // the channel is full
  });
  sd::SetUpGroundQuads(7, 1);
  EXPECT_EQ(materials_created_, 1);
  EXPECT_TRUE(frames_.empty()) << "nothing is written to a material that is not there";
  EXPECT_EQ(copied_group_, -1);
  EXPECT_EQ(allocations_, 0);
  EXPECT_TRUE(gpu_builds_.empty());
  EXPECT_EQ(first_channel_, 5) << "the channels are put back";
  EXPECT_EQ(second_channel_, 6);
  // A later set-up makes the material then.
  RegisterSetUpDoubles();
  // With the working double back, creation is tried again because the failed attempt stored no
  // material.
  sd::SetUpGroundQuads(8, 1);
  EXPECT_EQ(ReadU32(kCurrentMaterial), kMaterial);
  EXPECT_EQ(gpu_builds_.size(), 10u);
}

// With the create flag at 0 and no material to reuse, set-up returns without touching anything; -1
// is the group's value before any copy.
TEST_F(GroundStateTest, SetUpWithoutCreateBeforeAnyMaterialDoesNothing) {
  sd::SetUpGroundQuads(3, 0);
  EXPECT_EQ(materials_created_, 0);
  EXPECT_EQ(allocations_, 0);
  EXPECT_EQ(copied_group_, -1);
  EXPECT_TRUE(gpu_builds_.empty());
}

// Once the material and meshes exist, the create flag no longer matters: the view group is copied
// and the GPU buffers are built again, with no new allocation.
TEST_F(GroundStateTest, SetUpWithoutCreateAfterAFirstOneRefreshesTheExistingMeshes) {
  sd::SetUpGroundQuads(1, 1);
  gpu_builds_.clear();
  const int allocations = allocations_;
  sd::SetUpGroundQuads(4, 0);
  EXPECT_EQ(allocations_, allocations);
  EXPECT_EQ(copied_group_, 4);
  EXPECT_EQ(gpu_builds_.size(), 10u);
}

TEST_F(GroundStateTest, TheListFindsOnlyItsMembersAndEitherResetEmptiesIt) {
  const uint32_t a = kObjects, b = kObjects + 0x400, c = kObjects + 0x800;
  PlantU32(kQuadObjects, a);
  PlantU32(kQuadObjects + 4, b);
  PlantU32(kQuadObjects + 8, c);  // written by a build that made no quad
  // Two entries count, although three pointers are stored. This is the state a build leaves when
  // it stores its object and then makes no quad.
  PlantU16(kQuadCount, 2);
  EXPECT_EQ(sd::IsInGroundQuadList(a), 1u);
  EXPECT_EQ(sd::IsInGroundQuadList(b), 1u);
  EXPECT_EQ(sd::IsInGroundQuadList(c), 0u) << "past the count";
  sd::ResetGroundQuadList();
  EXPECT_EQ(sd::IsInGroundQuadList(a), 0u);
  // Raising the count again is enough to bring both entries back, since the first reset left the
  // pointers alone. The second reset therefore has something to empty.
  PlantU16(kQuadCount, 2);
  sd::ResetGroundQuadListFrame();
  EXPECT_EQ(sd::IsInGroundQuadList(a), 0u);
  EXPECT_EQ(ReadU32(kQuadObjects), a) << "the old pointers stay";
  // The count is read as a signed 16-bit value, so 0xFFFF is -1 and the search ends before the
  // first entry. Read as unsigned, it would find the pointer still in slot 0.
  PlantU16(kQuadCount, 0xFFFF);
  EXPECT_EQ(sd::IsInGroundQuadList(a), 0u) << "a negative count finds nothing";
}

// The frame step's reset at its entry empties the list and answers the address of the list's
// count: the count written there is the one the list is searched with.
TEST_F(GroundStateTest, TheFrameStepsResetAtItsEntryAnswersTheCountsAddress) {
  // Calls the function through its guest address, the way the image's own code reaches it.
  const vdk::guest::Entry<0x822E2740, uint32_t()> reset_scene_per_frame;
  const uint32_t a = kObjects, b = kObjects + 0x400;
  PlantU32(kQuadObjects, a);
  PlantU32(kQuadObjects + 4, b);
  PlantU16(kQuadCount, 2);
  const uint32_t count = reset_scene_per_frame();
  EXPECT_EQ(sd::IsInGroundQuadList(a), 0u);
  EXPECT_EQ(sd::IsInGroundQuadList(b), 0u);
  EXPECT_EQ(ReadU32(kQuadObjects + 4), b) << "the old pointers stay";
  // Writing 1 through the returned address makes the first old pointer count again but not the
  // second, so the address is that of the count itself.
  PlantU16(count, 1);
  EXPECT_EQ(sd::IsInGroundQuadList(a), 1u);
  EXPECT_EQ(sd::IsInGroundQuadList(b), 0u);
}

// The block is filled with a pattern first, so the zeros can only come from the function and not
// from untouched memory.
TEST_F(GroundStateTest, TheZeroRecordIsFourClearedWordsOfTheFirstChannel) {
  for (uint32_t b = 0; b < 16; b += 4)
    PlantU32(kHeap + b, 0xDEADBEEF);
  const uint32_t block = sd::CreateZeroRecord16();
  EXPECT_EQ(block, kHeap);
  for (uint32_t b = 0; b < 16; b += 4)
    EXPECT_EQ(ReadU32(block + b), 0u);
  sd::GroundQuadNoOp();
}

// A node accessor of the volumes called on a node address, its result as a word.
uint32_t AsWord(uint32_t word) { return word; }
// Together with the plain word version, this lets ByNode handle accessors that return a pointer as
// well as those that return a number.
template <typename T>
uint32_t AsWord(vdk::GuestPtr<T> pointer) {
  return pointer.address();
}
// Gives each accessor the same plain signature, whatever its own return type, so that they fit one
// table of function pointers. The accessor is a template argument because such a pointer cannot
// carry captured state.
template <auto Accessor>
uint32_t ByNode(uint32_t node) {
  return AsWord(Accessor(tavo::engine::scene::NodePtr(node)));
}

TEST_F(GroundStateTest, TheTableAccessorsReadTheirFields) {
  const uint32_t node = PlantObject(0, 1, 2, 3);
  PlantU32(node + kNodeDrawFlags, 0x1008);
  PlantU32(node + kNodeFlags, 0x31);
  // A value with its top bit set shows that the mode is widened without sign: 0xFFFE is expected,
  // not 0xFFFFFFFE.
  PlantU16(node + kDrawInfo + kInfoMode, 0xFFFE);
  const uint32_t volume = PlantVolume(0);
  // The linked items are never followed here; two neighbours and one group give the two counts
  // different values.
  Link(volume, kNeighbours, 0x1111);
  Link(volume, kNeighbours, 0x2222);
  Link(volume, kGroup, 0x3333);
  struct Case {
    const char* name;
    uint32_t (*accessor)(uint32_t);
    uint32_t record;
    uint32_t expected;
  };
  // The marked test answers the masked bit and not 1: 0x31 & 0x20 is 0x20. The neighbour list's
  // head is at the start of the volume's cell block and the group list's head 16 bytes further on.
  const Case cases[] = {
      {"GetNodeParent", ByNode<sd::GetNodeParent>, node, ReadU32(node + kNodeParent)},
      {"GetNodeTypeWord", ByNode<sd::GetNodeTypeWord>, node, 2},
      {"GetFirstWord", sd::GetFirstWord, node, 2},
      {"GetFirstWordB", sd::GetFirstWordB, node, 2},
      {"GetFirstWordC", sd::GetFirstWordC, node, 2},
      {"GetNodePayload", ByNode<sd::GetNodePayload>, node, node + kGameObject},
      {"GetRecordSecondWord", sd::GetRecordSecondWord, node, node + kGameObject},
      {"GetRecordSecondWordB", sd::GetRecordSecondWordB, node, node + kGameObject},
      {"GetRecordSecondWordC", sd::GetRecordSecondWordC, node, node + kGameObject},
      {"GetNodeGlobalTransform", ByNode<sd::GetNodeGlobalTransform>, node, node + kTransform},
      {"GetNodeDrawFlags", ByNode<sd::GetNodeDrawFlags>, node, 0x1008},
      {"IsNodeMarked", sd::IsNodeMarked, node, 0x20},
      {"GetNodeDrawInfo", sd::GetNodeDrawInfo, node, node + kDrawInfo},
      {"GetVolumeNeighbourHeadB", ByNode<sd::GetVolumeNeighbourHeadB>, volume, volume + kCells},
      {"GetVolumeNeighbourCountB", ByNode<sd::GetVolumeNeighbourCountB>, volume, 2},
      {"GetVolumeGroupHead", sd::GetVolumeGroupHead, volume, volume + kCells + 16},
      {"GetVolumeGroupCount", sd::GetVolumeGroupCount, volume, 1},
      {"GetGroundQuadMode", sd::GetGroundQuadMode, node, 0xFFFE},
      {"GetGroundQuadMaterial", sd::GetGroundQuadMaterial, node, kQuadMaterial},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.accessor(c.record), c.expected) << c.name;
  // Checked apart from the table because it returns a float; 0.75 is exact in binary, so plain
  // equality holds.
  EXPECT_EQ(sd::GetNodeAlpha(node), 0.75f);
}

}  // namespace
