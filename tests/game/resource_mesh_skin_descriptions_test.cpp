// The skinned mesh's keyed descriptions (groups 3 and 7 over group 1), its processor-side buffers
// and their refusals (a source vertex size below 72, a copy larger than the loaded data, refused
// blocks), its set-up with the second buffers released, the readiness test and the copy-out.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/buffers.h>

#include "resource/mesh/skinning/skinning_api.h"
#include "resource_mesh_skinned_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Checks how keyed description lists, loaded vertex data and allocation results together decide
// which buffers a skinned mesh ends up with. A test plants a key/value list and has it read into
// the mesh, then plants loaded data and runs an init call whose outcome depends on what was
// described. Results are read back as words at fixed offsets in the mesh, where +32 records the
// complete groups and +36 the built state. The helpers share one mesh address, so a loop
// constructs the mesh anew for each case that builds buffers, and destroys it before the next so
// the set of live blocks can be checked for leftovers.
class SkinDescriptionsTest : public SkinnedMeshTest {
 protected:
  static constexpr uint32_t kVertexData = kData;
  // The indices start 0x800 bytes after the vertices, so at most 28 vertices of 72 bytes (2016
  // bytes) fit before the two areas overlap.
  static constexpr uint32_t kIndexData = kData + 0x800;

  // Loaded data: n vertices of 72 bytes and one triangle.
  void PlantLoadedData(uint32_t n) {
    PlantBytes(kVertexData, Vertices(n));
    // Three big-endian 16-bit indices, 0, 1 and 2: the 6 index bytes that Init passes on.
    PlantBytes(kIndexData, std::vector<uint8_t>{0, 0, 0, 1, 0, 2});
  }
  // The vertex count and the loaded byte size are separate arguments, because the refusal cases
  // depend on how the described vertex size times n compares with bytes.
  bool Init(uint32_t n, uint32_t bytes) {
    return InitSkinCpuData(kMesh, 1, kVertexData, bytes, kIndexData, 6, n, 1);
  }
  void ExpectNoCpuBuffers() {
    EXPECT_EQ(ReadU32(kMesh + 84), 0u);
    EXPECT_EQ(ReadU32(kMesh + 88), 0u);
    // Only bit 0x2 stands for the processor-side buffers; the other state bits may stay set.
    EXPECT_EQ(ReadU32(kMesh + 36) & 0x2, 0u);
  }
};

TEST_F(SkinDescriptionsTest, GroupThreeLandsInItsSixWordsInTableOrder) {
  const uint32_t n = PlantList(Joined({Group1(), Group3(80)}));
  EXPECT_TRUE(ReadSkinCpuDescription(kMesh, kList, n));
  // Each pair is an offset and its value, in key order 1 to 6. The offsets do not rise with the
  // keys: key 4 lands at +128, after which keys 5 and 6 go back to +112 and +120. The size of 80
  // differs from the usual 72, so the word must come from the list.
  const uint32_t expected[][2] = {{92, 80},     {96, 0x96},   {104, 0x104},
                                  {128, 0x128}, {112, 0x112}, {120, 0x120}};
  for (const auto& e : expected)
    EXPECT_EQ(ReadU32(kMesh + e[0]), e[1]) << e[0];
  EXPECT_EQ(ReadU32(kMesh + 32), 0x3u);
}

TEST_F(SkinDescriptionsTest, ResultsAndFlagsByTheGroupsGiven) {
  struct Case {
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> list;
    bool cpu_result, result;
    uint32_t described;
    // Planting 0x15 shows that only the top bit is touched: key 7 of 1 gives 0x95, while 2 leaves
    // 0x15.
    uint8_t flag_byte;  // +140, planted 0x15 before
  };
  auto without_last = [](std::vector<std::pair<uint32_t, uint32_t>> g) {
    g.pop_back();
    return g;
  };
  // The processor-side reader succeeds when group 1 or 3 is complete and does not count group 7,
  // whereas the full reader accepts any one complete group. An incomplete group sets no bit in
  // +32.
  const Case cases[] = {
      {"group 1 alone", Group1(), true, true, 0x1, 0x15},
      {"group 3 alone", Group3(), true, true, 0x2, 0x15},
      {"group 3 without its last key", without_last(Group3()), false, false, 0x0, 0x15},
      {"group 7 allowing", Group7(1), false, true, 0x4, 0x95},
      {"group 7 with key 7 of 2", Group7(2), false, true, 0x4, 0x15},
      {"group 7 without its last key", without_last(Group7()), false, false, 0x0, 0x15},
      {"all three", Joined({Group1(), Group3(), Group7()}), true, true, 0x7, 0x95},
      {"none", {}, false, false, 0x0, 0x15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstructMesh(kMesh);
    PlantU8(kMesh + 140, 0x15);
    const uint32_t n = PlantList(c.list);
    EXPECT_EQ(ReadSkinCpuDescription(kMesh, kList, n), c.cpu_result);
    // The same list is read a second time into the same mesh, so the flags checked below also show
    // that repeating a description changes nothing.
    EXPECT_EQ(ReadSkinDescriptions(kMesh, kList, n), c.result);
    EXPECT_EQ(ReadU32(kMesh + 32), c.described);
    EXPECT_EQ(ReadU8(kMesh + 140), c.flag_byte);
  }
  ConstructMesh(kMesh);
  ASSERT_TRUE(ReadSkinDescriptions(kMesh, kList, PlantList(Group7())));
  // Keys 5 and 6 are crossed: key 5 goes to +176 and key 6 to +172.
  const uint32_t expected[][2] = {{156, 0x156}, {160, 0x160}, {164, 0x164},
                                  {168, 0x168}, {176, 0x176}, {172, 0x172}};
  for (const auto& e : expected)
    EXPECT_EQ(ReadU32(kMesh + e[0]), e[1]) << e[0];
  // A group whose last key is missing still stores the keys that were there.
  ConstructMesh(kMesh);
  EXPECT_FALSE(ReadSkinDescriptions(kMesh, kList, PlantList({{0x70002, 9}})));
  EXPECT_EQ(ReadU32(kMesh + 160), 9u);
}

TEST_F(SkinDescriptionsTest, CpuDataCopiesTheLoadedVerticesAndBindsTheStreams) {
  Describe(kMesh);
  PlantLoadedData(3);
  ASSERT_TRUE(Init(3, 216));
  const uint32_t copy = ReadU32(kMesh + 84), positions = ReadU32(kMesh + 88);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(positions, 0u);
  EXPECT_NE(copy, kVertexData);
  EXPECT_EQ(ReadBytes(copy, 216), Vertices(3));
  EXPECT_EQ(ReadBytes(positions, 36), std::vector<uint8_t>(36, 0));
  // Four address and stride pairs from +100 on: three views into the copy at byte offsets 0, 32
  // and 48, then the positions at 12 bytes each. The strides overwrite the values group 3 had put
  // in the same words, such as 0x104 at +104.
  const uint32_t streams[8] = {copy, 72, copy + 32, 72, copy + 48, 72, positions, 12};
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(ReadU32(kMesh + 100 + 4 * i), streams[i]) << i;
  EXPECT_EQ(ReadU32(kMesh + 36), 0x3u);
  // One block for the vertex copy and one for the positions; both must be gone after the free
  // below.
  EXPECT_EQ(live_.size(), 2u);
  FreeSkinCpuBuffers(kMesh);
  ExpectNoCpuBuffers();
  EXPECT_TRUE(live_.empty());
  FreeSkinCpuBuffers(kMesh);  // nothing left: frees nothing
  DestroyRenderMesh7(kMesh);
}

// A description read after the processor copy exists cannot widen its vertices: the strides it
// gives are then checked against the copy as built (3 vertices of 72 bytes).
TEST_F(SkinDescriptionsTest, LaterDescriptionKeepsTheBuiltVertexSize) {
  Describe(kMesh);
  PlantLoadedData(3);
  ASSERT_TRUE(Init(3, 216));
  ASSERT_TRUE(SkinStreamsFitBlocks(vdk::GuestPtr<SkinnedMesh>(kMesh)));
  // With a stride of 144, the third vertex would start at byte 288, beyond the 216 bytes of the
  // built copy.
  const uint32_t n = PlantList({{0x30001, 144}, {0x30002, 0}, {0x30003, 144}, {0x30004, 12},
                                {0x30005, 144}, {0x30006, 144}});
  EXPECT_TRUE(ReadSkinCpuDescription(kMesh, kList, n));
  EXPECT_EQ(ReadU32(kMesh + 92), 72u);
  EXPECT_EQ(ReadU32(kMesh + 104), 144u);
  EXPECT_FALSE(SkinStreamsFitBlocks(vdk::GuestPtr<SkinnedMesh>(kMesh)));
  DestroyRenderMesh7(kMesh);
}

TEST_F(SkinDescriptionsTest, CpuDataIsRefusedWhereTheCopyWouldLeaveItsVertices) {
  struct Case {
    const char* name;
    uint32_t vertex_size, n, bytes;
    bool described;
  };
  // Each row isolates one check. Three vertices of 64 bytes need 192 bytes, which fit in 216, so
  // only the 72-byte minimum refuses them. 0xFFFFFFB8 is -72 when signed, so its product of -216
  // would pass a signed comparison with 216. A size of 80 needs 240 bytes.
  const Case cases[] = {
      {"no CPU description", 72, 3, 216, false},
      {"source vertices of 64 bytes", 64, 3, 216, true},
      {"negative source vertex size", 0xFFFFFFB8, 3, 216, true},
      {"a copy past the loaded data", 80, 3, 216, true},
      {"a copy of more than 4 GB", 0x7FFFFFFF, 3, 216, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstructMesh(kMesh);
    const uint32_t n =
        c.described ? PlantList(Joined({Group1(), Group3(c.vertex_size)})) : PlantList(Group1());
    ReadSkinDescriptions(kMesh, kList, n);
    PlantLoadedData(c.n);
    EXPECT_FALSE(Init(c.n, c.bytes));
    ExpectNoCpuBuffers();
    EXPECT_EQ(ReadU32(kMesh + 36) & 0x1, 0x1u);  // the GPU buffers are built all the same
    DestroyRenderMesh7(kMesh);
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(SkinDescriptionsTest, RefusedBlocksLeaveNeither) {
  // Refusing from allocation 0 fails the first block; refusing from 1 grants the first and fails
  // the second, so the granted block has to be given back.
  for (const int refused : {0, 1}) {
    SCOPED_TRACE(refused);
    ConstructMesh(kMesh);
    Describe(kMesh);
    PlantLoadedData(3);
    // The fixture counts allocations only while refusal is on, so the count must restart for each
    // pass.
    allocations_ = 0;
    refuse_from_ = refused;
    EXPECT_FALSE(Init(3, 216));
    refuse_from_ = -1;
    ExpectNoCpuBuffers();
    EXPECT_TRUE(live_.empty());
    DestroyRenderMesh7(kMesh);
  }
}

TEST_F(SkinDescriptionsTest, SetUpGrowsTheVertexBufferByOneVertexAndReleasesTheShadowExtras) {
  for (const bool gpu : {false, true}) {
    SCOPED_TRACE(gpu);
    ConstructMesh(kMesh);
    // Without group 7 the set-up returns false, yet the processor-side buffers are still built and
    // the state is 0x3. With it, bit 0x4 is added, giving 0x7.
    const uint32_t n = gpu ? PlantList(Joined({Group1(), Group3(), Group7()}))
                           : PlantList(Joined({Group1(), Group3()}));
    ReadSkinDescriptions(kMesh, kList, n);
    // The topology block and the two second buffers are planted beforehand so that their release
    // during set-up can be seen in the three zero words below.
    const uint32_t topology = render::resources::AllocResourceBlock(16);
    PlantU32(kMesh + 152, topology);
    PlantU32(kMesh + 132, vdk::graphics::CreateVertexBuffer(64, 0, 0));
    PlantU32(kMesh + 136, vdk::graphics::CreateIndexBuffer(64, 0, 1, 0));
    PlantLoadedData(3);
    EXPECT_EQ(InitSkinnedMesh(kMesh, 1, kVertexData, 216, kIndexData, 6, 3, 1), gpu);
    const uint32_t vertex_buffer = ReadU32(kMesh + 20);
    ASSERT_NE(vertex_buffer, 0u);
    EXPECT_EQ(ReadU32(vertex_buffer + 20), 216u + 72u);  // the buffer's size
    EXPECT_NE(ReadU32(kMesh + 84), 0u);
    EXPECT_EQ(ReadU32(kMesh + 152), 0u);
    EXPECT_EQ(ReadU32(kMesh + 132), 0u);
    EXPECT_EQ(ReadU32(kMesh + 136), 0u);
    EXPECT_EQ(ReadU32(kMesh + 36), gpu ? 0x7u : 0x3u);
    EXPECT_EQ(IsGpuSkinningReady(kMesh), gpu ? 1u : 0u);
    DestroyRenderMesh7(kMesh);
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(SkinDescriptionsTest, ReadinessNeedsBuiltBuffersAndTheSecondBit) {
  // Bits 0x1 and 0x4 are both required and 0x2 plays no part: 0x5 is ready, 0x6 is not.
  const uint32_t cases[][2] = {{0x0, 0}, {0x1, 0}, {0x4, 0}, {0x5, 1}, {0x7, 1}, {0x6, 0}};
  for (const auto& c : cases) {
    PlantU32(kMesh + 36, c[0]);
    EXPECT_EQ(IsGpuSkinningReady(kMesh), c[1]) << c[0];
  }
}

TEST_F(SkinDescriptionsTest, PositionsAreCopiedOutUpToTheVertexCount) {
  Describe(kMesh);
  PlantLoadedData(3);
  ASSERT_TRUE(Init(3, 216));
  const uint32_t positions = ReadU32(kMesh + 88);
  // Init leaves the positions zeroed, so distinct bytes 1 to 36 are planted to tell the vertices
  // apart; vertex 1 holds 13 to 24.
  PlantBytes(positions, Counting(36, 1));
  // Fills five 16-byte slots with a marker, so a slot the copy does not reach still reads
  // 0xEEEEEEEE.
  for (uint32_t i = 0; i < 5 * 16; i += 4)
    PlantU32(kData + 0x1000 + i, 0xEEEEEEEE);
  CopySkinnedPositions(kMesh, kData + 0x1000, 16, 5);  // five asked, three held
  const std::vector<uint8_t> all = Counting(36, 1);
  for (uint32_t i = 0; i < 5; ++i) {
    const std::vector<uint8_t> got = ReadBytes(kData + 0x1000 + 16 * i, 12);
    if (i < 3) {
      EXPECT_EQ(got, std::vector<uint8_t>(all.begin() + 12 * i, all.begin() + 12 * i + 12)) << i;
    } else {
      EXPECT_EQ(ReadU32(kData + 0x1000 + 16 * i), 0xEEEEEEEEu) << i;
    }
  }
  FreeSkinCpuBuffers(kMesh);
  PlantU32(kMesh + 36, 0x1);
  CopySkinnedPositions(kMesh, kData + 0x1000, 16, 3);  // no positions: nothing copied
  DestroyRenderMesh7(kMesh);
  EXPECT_TRUE(live_.empty());
}

}  // namespace
}  // namespace tavo::resource::mesh::test
