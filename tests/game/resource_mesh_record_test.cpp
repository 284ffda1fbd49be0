// The mesh record and its GPU buffers: the buffer slots, the build from a record's data (with the
// fill lengths and indices checked), the writer and reader round trip, and the mesh table's slots.
#include <vdkruntime/graphics/buffers.h>
#include <vdkruntime/graphics/resource.h>

#include "resource_mesh_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

namespace graphics = vdk::graphics;

// Takes a mesh from empty buffer slots to filled GPU buffers, out to a record stream and back.
// Words +20 and +24 hold the vertex and index buffers; BuildMeshGpuBuffers fills them from guest
// memory and stores byte sizes at +40 and +44 and counts at +48 and +52. WriteMeshRecord turns
// this state into tagged chunks, and ReadMeshRecord collects the chunks and builds again. The
// stride at +56 and index size at +60 must be in place before a build. The later fixtures stack on
// this one, adding source data and then the table slots.
class MeshBufferTest : public ResourceMeshTest {
 protected:
  uint32_t mesh_ = 0;
  uint32_t VertexSlot() const { return mesh_ + 20; }
  uint32_t IndexSlot() const { return mesh_ + 24; }
  void SetUp() override {
    ResourceMeshTest::SetUp();
    mesh_ = MakeMesh(32, 2);
  }
  uint32_t ReferenceCount(uint32_t buffer) const { return ReadU32(buffer + 4); }
};

TEST_F(MeshBufferTest, EnsureCreatesOnlyIntoAnEmptySlotAndOnlyForBytes) {
  EXPECT_FALSE(EnsureVertexBuffer(mesh_, VertexSlot(), 0));
  EXPECT_EQ(ReadU32(VertexSlot()), 0u);
  EXPECT_TRUE(EnsureVertexBuffer(mesh_, VertexSlot(), 64));
  const uint32_t buffer = ReadU32(VertexSlot());
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(graphics::TypeOf(buffer), graphics::ResourceType::kVertexBuffer);
  EXPECT_EQ(ReadU32(buffer + 20), 64u);
  EXPECT_EQ(ReadU32(buffer + 24), 8u);  // write-only usage
  // A filled slot answers true whatever size is asked for. The buffer stays the 64-byte one, so a
  // caller that needs 128 bytes must release the slot first.
  EXPECT_TRUE(EnsureVertexBuffer(mesh_, VertexSlot(), 128));
  EXPECT_EQ(ReadU32(VertexSlot()), buffer);

  EXPECT_FALSE(EnsureIndexBuffer(mesh_, IndexSlot(), 0));
  EXPECT_TRUE(EnsureIndexBuffer(mesh_, IndexSlot(), 12));
  const uint32_t indices = ReadU32(IndexSlot());
  EXPECT_EQ(graphics::TypeOf(indices), graphics::ResourceType::kIndexBuffer);
  EXPECT_EQ(ReadU16(indices + 28), 1u);  // 16-bit indices
}

TEST_F(MeshBufferTest, ReleasingEmptiesTheSlotAndAnEmptySlotStaysEmpty) {
  ASSERT_TRUE(EnsureVertexBuffer(mesh_, VertexSlot(), 64));
  const uint32_t buffer = ReadU32(VertexSlot());
  // The extra reference keeps the buffer alive after the slot lets go, so its count can still be
  // read: 2 before the release, 1 after.
  graphics::AddRef(buffer);
  EXPECT_TRUE(ReleaseVertexBuffer(VertexSlot()));
  EXPECT_EQ(ReadU32(VertexSlot()), 0u);
  EXPECT_EQ(ReferenceCount(buffer), 1u);
  // A second release finds the slot empty, reports success and must not take the test's own
  // reference.
  EXPECT_TRUE(ReleaseVertexBuffer(VertexSlot()));
  EXPECT_EQ(ReferenceCount(buffer), 1u);
  graphics::Release(buffer);
}

TEST_F(MeshBufferTest, WithThePoolsOnReleasingClearsTheSlotWithoutAReleaseOfTheBuffer) {
  const uint32_t buffer = graphics::CreateVertexBuffer(64, 0, 0);
  PlantU32(VertexSlot(), buffer);
  PlantU32(kPoolFlag, 1);
  // The index release is run on the vertex slot. With the pool flag set it just empties the slot
  // it is given, and the count stays 1.
  EXPECT_TRUE(ReleaseIndexBuffer(VertexSlot()));
  EXPECT_EQ(ReadU32(VertexSlot()), 0u);
  EXPECT_EQ(ReferenceCount(buffer), 1u);
  PlantU32(kPoolFlag, 0);
  graphics::Release(buffer);
}

TEST_F(MeshBufferTest, FillCopiesAndClearZeroesWithinTheBufferOnly) {
  ASSERT_TRUE(EnsureVertexBuffer(mesh_, VertexSlot(), 8));
  PlantBytes(kObjects + 0x800, Pattern(16));
  EXPECT_TRUE(FillGpuBuffer(VertexSlot(), kObjects + 0x800, 8));
  EXPECT_EQ(BufferBytes(ReadU32(VertexSlot())), Pattern(8));
  // One byte too many refuses the whole copy; the eight bytes that would fit are not written
  // either.
  EXPECT_FALSE(FillGpuBuffer(VertexSlot(), kObjects + 0x800, 9));  // past the buffer
  EXPECT_EQ(BufferBytes(ReadU32(VertexSlot())), Pattern(8));
  // Clearing takes a length from the start of the buffer, so bytes 5 to 8 of the pattern survive.
  EXPECT_TRUE(ClearGpuBuffer(VertexSlot(), 4));
  EXPECT_EQ(BufferBytes(ReadU32(VertexSlot())), (std::vector<uint8_t>{0, 0, 0, 0, 5, 6, 7, 8}));
  EXPECT_FALSE(FillGpuBuffer(IndexSlot(), kObjects + 0x800, 4));  // no buffer: no lock
  EXPECT_EQ(ReadU32(ReadU32(VertexSlot()) + 12), 0u);           // unlocked again
}

// ---- The build from vertex and index data

constexpr uint32_t kVertexData = ResourceMeshTest::kObjects + 0x1000;
// The vertex data takes 768 (0x300) bytes, well short of the 0x1000 between the two blocks.
constexpr uint32_t kIndexData = ResourceMeshTest::kObjects + 0x2000;

class MeshBuildTest : public MeshBufferTest {
 protected:
  // 24 vertices of 32 bytes, 12 faces of 16-bit indices.
  void SetUp() override {
    MeshBufferTest::SetUp();
    PlantBytes(kVertexData, Pattern(768));
    std::vector<uint16_t> indices;
    // The 36 indices run 0 to 23 and then 0 to 11, so each names one of the 24 vertices and the
    // last one is 11.
    for (uint16_t i = 0; i < 36; ++i) indices.push_back(static_cast<uint16_t>(i % 24));
    PlantBytes(kIndexData, Indices16(indices));
  }
  // The defaults match the planted data exactly: 24 x 32 = 768 vertex bytes and 12 x 3 x 2 = 72
  // index bytes. A test changes one argument to break one of these sums.
  uint32_t Build(uint32_t vertex_bytes = 768, uint32_t index_bytes = 72, uint32_t vertices = 24,
                 uint32_t faces = 12) {
    return BuildMeshGpuBuffers(mesh_, 1, kVertexData, vertex_bytes, kIndexData, index_bytes,
                               vertices, faces);
  }
};

TEST_F(MeshBuildTest, ABuildFillsBothBuffersAndRecordsTheSizesAndCounts) {
  EXPECT_EQ(Build(), 1u);
  EXPECT_EQ(BufferBytes(ReadU32(mesh_ + 20)), ReadBytes(kVertexData, 768));
  EXPECT_EQ(BufferBytes(ReadU32(mesh_ + 24)), ReadBytes(kIndexData, 72));
  EXPECT_EQ(ReadU32(mesh_ + 40), 768u);
  EXPECT_EQ(ReadU32(mesh_ + 44), 72u);
  EXPECT_EQ(ReadU32(mesh_ + 48), 24u);
  EXPECT_EQ(ReadU32(mesh_ + 52), 12u);
  EXPECT_EQ(MeshBuffersBuilt(mesh_), 1u);
  EXPECT_EQ(IsMeshReady(mesh_), 1u);
  EXPECT_EQ(MeshVertexBuffer(mesh_), ReadU32(mesh_ + 20));
}

TEST_F(MeshBuildTest, WithoutTheParametersNothingIsBuiltAndHeldBuffersGo) {
  ASSERT_EQ(Build(), 1u);
  // Word +32 holds the applied bit of the parameters. Word +36 is cleared as well, to show that
  // the refused build does not set the built bit again.
  PlantU32(mesh_ + 32, 0);
  PlantU32(mesh_ + 36, 0);
  // The held buffers are let go even though the build is refused, so a failed rebuild does not
  // leave the old geometry in place.
  EXPECT_EQ(Build(), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 20), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 24), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 36), 0u);
}

TEST_F(MeshBuildTest, ARebuildReplacesBothBuffers) {
  ASSERT_EQ(Build(), 1u);
  const uint32_t first = ReadU32(mesh_ + 20);
  // Keeps the old buffer readable after the rebuild; its count falling from 2 to 1 proves that the
  // mesh dropped its reference.
  graphics::AddRef(first);
  // Six faces need 6 x 3 x 2 = 36 index bytes.
  ASSERT_EQ(Build(768, 36, 24, 6), 1u);
  EXPECT_EQ(ReferenceCount(first), 1u);  // the old one released
  EXPECT_EQ(ReadU32(mesh_ + 44), 36u);
  EXPECT_EQ(ReadU32(mesh_ + 52), 6u);
  EXPECT_EQ(ReadU32(ReadU32(mesh_ + 24) + 20), 36u);
  graphics::Release(first);
}

// One refused build: stride and index size go into the mesh, the other numbers are passed as
// arguments.
struct RefusedBuild {
  const char* name;
  uint32_t stride, index_size, vertex_bytes, index_bytes, vertices, faces;
  uint16_t bad_index;  // planted as the last index when not 0
};

TEST_F(MeshBuildTest, FillsBeyondTheDataAndIndicesPastTheVerticesAreRefused) {
  // The wrapping cases would slip through 32-bit sums: 0x10000 x 0x10000 becomes 0, and 3 x
  // 0x55555556 becomes 2, which at two bytes each is 4 and fits in 72. The odd index sizes are
  // paired with counts that fit, such as 8 x 3 x 3 = 72, so that the size itself is what gets
  // refused.
  const RefusedBuild cases[] = {
      {"vertices past the vertex data", 32, 2, 768, 72, 25, 12, 0},
      {"faces past the index data", 32, 2, 768, 72, 24, 13, 0},
      {"stride x count wraps in 32 bits", 0x10000, 2, 768, 72, 0x10000, 12, 0},
      {"3 x faces x size wraps in 32 bits", 32, 0x40000000, 768, 72, 24, 0x40000000 / 3 + 1, 0},
      {"an index names no vertex", 32, 2, 768, 72, 24, 12, 24},
      {"an index size the buffer cannot hold", 32, 3, 768, 72, 24, 8, 0},
      {"vertex data one byte short of stride x count", 32, 2, 767, 72, 24, 12, 0},
      {"index data one byte short of 3 x faces x size", 32, 2, 768, 71, 24, 12, 0},
      {"3 x faces wraps in 32 bits", 32, 2, 768, 72, 24, 0x55555556, 0},
      {"indices of no size", 32, 0, 768, 72, 24, 12, 0},
      {"indices of one byte", 32, 1, 768, 72, 24, 12, 0},
      {"indices of eight bytes", 32, 8, 768, 72, 24, 3, 0},
  };
  for (const RefusedBuild& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from a built mesh, so the empty slots below come from the refused build
    // and not from a mesh that had none.
    ASSERT_EQ(Build(), 1u);  // the previous state: built
    PlantU32(mesh_ + 56, c.stride);
    PlantU32(mesh_ + 60, c.index_size);
    // Offset 70 is the last of the 36 half-words. Index 24 is one past the last vertex, 23.
    if (c.bad_index != 0) PlantU16(kIndexData + 70, c.bad_index);
    EXPECT_EQ(Build(c.vertex_bytes, c.index_bytes, c.vertices, c.faces), 0u);
    // A refusal empties the slots but leaves sizes, counts and the built bit from the earlier
    // build. A set built bit therefore does not prove that the slots hold buffers.
    EXPECT_EQ(ReadU32(mesh_ + 20), 0u);
    EXPECT_EQ(ReadU32(mesh_ + 24), 0u);
    EXPECT_EQ(ReadU32(mesh_ + 48), 24u);  // counts and sizes as they were
    EXPECT_EQ(ReadU32(mesh_ + 40), 768u);
    EXPECT_EQ(MeshBuffersBuilt(mesh_), 1u);  // bit 0 as it was
    PlantU32(mesh_ + 56, 32);
    PlantU32(mesh_ + 60, 2);
    // Index 35 was planted as 35 % 24 = 11, so this restores the valid data for the next case.
    PlantU16(kIndexData + 70, 11);
  }
}

TEST_F(MeshBuildTest, ThirtyTwoBitIndicesAreCheckedAsWords) {
  PlantU32(mesh_ + 60, 4);
  // 18 words are 72 bytes, or six faces.
  for (uint32_t i = 0; i < 18; ++i) PlantU32(kIndexData + 4 * i, i % 24);
  EXPECT_EQ(Build(768, 72, 24, 6), 1u);
  // Read as two half-words this would be 1 and 0, both valid. Read as one word it is 65536, past
  // the 24 vertices, so the refusal shows that the check follows the index size.
  PlantU32(kIndexData + 68, 0x00010000);
  EXPECT_EQ(Build(768, 72, 24, 6), 0u);
}

// ---- The record

class MeshRecordTest : public MeshBuildTest {};

// The chunk order is part of the expectation, since the tests compare whole byte vectors: name,
// vertex count, face count, vertex data, index data.
ChunkBuilder ExpectedRecord(const std::vector<uint8_t>& vertices, const std::vector<uint8_t>& indices) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
  b.Chunk(kTagVertexData, vertices).Chunk(kTagIndexData, indices);
  return b;
}

TEST_F(MeshRecordTest, TheWriterStoresTheNameCountsAndBothBuffers) {
  ASSERT_EQ(Build(), 1u);
  OutputStream();
  EXPECT_EQ(WriteMeshRecord(mesh_, kStream), kStream);
  const std::vector<uint8_t> written = Written();
  // A chunk has eight bytes ahead of its data, which makes a one-word chunk 12 bytes long.
  EXPECT_EQ(written, ExpectedRecord(ReadBytes(kVertexData, 768), ReadBytes(kIndexData, 72)).bytes());
  // "fbev" holds 768 bytes and "fbin" 72.
  EXPECT_EQ(written.size(), 14u + 12 + 12 + 8 + 768 + 8 + 72);
  EXPECT_EQ(ReadU32(ReadU32(mesh_ + 20) + 12), 0u);  // unlocked
}

TEST_F(MeshRecordTest, ABufferMissingAtWritingTimeLeavesOutItsChunk) {
  ASSERT_EQ(Build(), 1u);
  // The slot is emptied after the build, while the counts stay in the mesh. That is why the face
  // count of 12 is still written without any index data.
  ReleaseIndexBuffer(mesh_ + 24);
  OutputStream();
  WriteMeshRecord(mesh_, kStream);
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768));
  EXPECT_EQ(Written(), b.bytes());
}

TEST_F(MeshRecordTest, ARecordWrittenAndReadBackGivesTheSameMesh) {
  ASSERT_EQ(Build(), 1u);
  OutputStream();
  WriteMeshRecord(mesh_, kStream);
  const std::vector<uint8_t> record = Written();
  std::vector<uint8_t> stream = record;
  // The extra byte shows that the reader stops at the end of the record and does not run on to the
  // end of the stream.
  stream.push_back(0x42);  // whatever follows the record
  // The record carries neither stride nor index size, so the reading mesh must have both before it
  // reads.
  const uint32_t copy = MakeMesh(32, 2, 0x400);
  InputStream(stream);
  EXPECT_EQ(ReadMeshRecord(copy, kStream), kStream);
  EXPECT_EQ(Position(), record.size());
  EXPECT_EQ(MeshBuffersBuilt(copy), 1u);
  for (const uint32_t at : {40u, 44u, 48u, 52u}) EXPECT_EQ(ReadU32(copy + at), ReadU32(mesh_ + at)) << at;
  EXPECT_EQ(BufferBytes(ReadU32(copy + 20)), ReadBytes(kVertexData, 768));
  EXPECT_EQ(BufferBytes(ReadU32(copy + 24)), ReadBytes(kIndexData, 72));
  EXPECT_TRUE(live_.empty());  // both data blocks freed
}

TEST_F(MeshRecordTest, ACountAfterTheCompletingChunkIsNotRead) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24);
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768)).Chunk(kTagIndexData, ReadBytes(kIndexData, 72));
  // Taken before the face count is appended, so this is the position just after the index data.
  const uint32_t end = static_cast<uint32_t>(b.bytes().size());
  b.WordChunk(kTagFaceCount, 12);
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  // Having both data blocks completes the mesh and ends the reading. Counts must therefore come
  // before the second data chunk to take part in the build.
  EXPECT_EQ(Position(), end);
  EXPECT_EQ(MeshBuffersBuilt(mesh_), 1u);
  EXPECT_EQ(ReadU32(mesh_ + 52), 0u);  // the face count not read yet: 0
}

TEST_F(MeshRecordTest, OneDataChunkAloneBuildsNothingAndItsBlockIsFreed) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768));
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  // The chunks run out with vertex data alone. The reader builds only from both blocks, and it
  // still has to free the one it holds.
  EXPECT_EQ(MeshBuffersBuilt(mesh_), 0u);
  EXPECT_TRUE(live_.empty());
}

TEST_F(MeshRecordTest, ARefusedBlockIsSkippedAndALaterChunkOfItsTagSuppliesTheData) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
  // This pattern differs from the planted vertex data, so the buffer's content tells which of the
  // two chunks was used.
  b.Chunk(kTagVertexData, Pattern(768, 9));
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768)).Chunk(kTagIndexData, ReadBytes(kIndexData, 72));
  InputStream(b.bytes());
  // Makes the first allocation fail, which is the block for the first vertex chunk. The reader
  // must still step over that chunk's bytes to find the next one.
  refuse_allocation_ = 0;
  ReadMeshRecord(mesh_, kStream);
  EXPECT_EQ(MeshBuffersBuilt(mesh_), 1u);
  EXPECT_EQ(BufferBytes(ReadU32(mesh_ + 20)), ReadBytes(kVertexData, 768));
  EXPECT_TRUE(live_.empty());
}

TEST_F(MeshRecordTest, ASecondVertexChunkReplacesTheFirstWhichIsFreed) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
  b.Chunk(kTagVertexData, Pattern(768, 9));
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768)).Chunk(kTagIndexData, ReadBytes(kIndexData, 72));
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_EQ(BufferBytes(ReadU32(mesh_ + 20)), ReadBytes(kVertexData, 768));
  // Two vertex blocks and one index block. The replaced block must be freed as well, or it would
  // remain in live_.
  EXPECT_EQ(allocations_, 3);
  EXPECT_TRUE(live_.empty());
}

TEST_F(MeshRecordTest, CountsTheDataCannotHoldLeaveTheMeshUnbuilt) {
  ChunkBuilder b;
  // 1000 vertices of 32 bytes need 32000 bytes and the chunk holds 768.
  b.Name("Mesh3").WordChunk(kTagVertexCount, 1000).WordChunk(kTagFaceCount, 12);
  b.Chunk(kTagVertexData, ReadBytes(kVertexData, 768)).Chunk(kTagIndexData, ReadBytes(kIndexData, 72));
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_EQ(MeshBuffersBuilt(mesh_), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 20), 0u);
  EXPECT_TRUE(live_.empty());
}

struct ShortRecord {
  const char* name;
  uint32_t vertex_bytes, index_bytes;
};

// The chunks themselves are well formed, so the reader consumes the whole stream; the refusal
// comes from the build, where 767 is less than 24 x 32 and 71 less than 12 x 3 x 2.
TEST_F(MeshRecordTest, DataChunksOneByteShortOfTheirCountsLeaveTheMeshUnbuilt) {
  const ShortRecord cases[] = {
      {"vertices one byte short", 767, 72},
      {"indices one byte short", 768, 71},
  };
  for (const ShortRecord& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t mesh = MakeMesh(32, 2, 0x400);
    ChunkBuilder b;
    b.Name("Mesh3").WordChunk(kTagVertexCount, 24).WordChunk(kTagFaceCount, 12);
    b.Chunk(kTagVertexData, ReadBytes(kVertexData, c.vertex_bytes));
    b.Chunk(kTagIndexData, ReadBytes(kIndexData, c.index_bytes));
    InputStream(b.bytes());
    ReadMeshRecord(mesh, kStream);
    EXPECT_EQ(Position(), b.bytes().size());
    EXPECT_EQ(MeshBuffersBuilt(mesh), 0u);
    EXPECT_EQ(ReadU32(mesh + 20), 0u);
    EXPECT_EQ(ReadU32(mesh + 24), 0u);
    EXPECT_TRUE(live_.empty());
  }
}

// ---- Through the mesh's table

class MeshTableTest : public MeshBuildTest {
 protected:
  void SetUp() override {
    MeshBuildTest::SetUp();
    // The image's mesh table: slots 0, 1, 5 and 7 lead to code of their own.
    for (const uint32_t slot : {0u, 1u, 5u, 7u}) PlantU32(kMeshTable + 4 * slot, 0x8281F200 + 4 * slot);
    // Runs after the four foreign slots are planted, so that the table is complete when the slots
    // are bound.
    BindRegisteredSlots();
  }
};

TEST_F(MeshTableTest, TheMeshTableReachesTheWriterReaderParametersAndBuild) {
  const uint32_t mesh = kObjects + 0x600;
  // The mesh is constructed bare, without MakeMesh, so its stride and index size can only arrive
  // through the table's parameter slot.
  render::resources::ConstructRenderMesh(mesh, RenderMeshLevel::k1, 0);
  const uint32_t pairs = kObjects + 0x700;
  // Values for keys 1 to 7 in order: stride 32, index size 2, four further fields, and 1 for the
  // flag bit. Key 7 has to be present for the call to answer 1.
  const uint32_t values[7] = {32, 2, 0x11, 0x22, 0x33, 0x44, 1};
  for (uint32_t i = 0; i < 7; ++i) {
    PlantU32(pairs + 8 * i, 0x10001 + i);
    PlantU32(pairs + 8 * i + 4, values[i]);
  }
  EXPECT_EQ(kSetParameters(mesh, pairs, 7), 1u);
  EXPECT_EQ(kSetStreamData(mesh, 1, kVertexData, 768, kIndexData, 72, 24, 12), 1u);
  EXPECT_EQ(MeshBuffersBuilt(mesh), 1u);
  OutputStream();
  EXPECT_EQ(kWriteStream(mesh, kStream), kStream);
  const std::vector<uint8_t> record = Written();
  const uint32_t copy = kObjects + 0x800;
  render::resources::ConstructRenderMesh(copy, RenderMeshLevel::k1, 0);
  // The copy needs the same parameters before its record is read, since the reader ends in a
  // build.
  kSetParameters(copy, pairs, 7);
  InputStream(record);
  EXPECT_EQ(render::resources::ExtractRenderMesh(kStream, copy), kStream);
  EXPECT_EQ(BufferBytes(ReadU32(copy + 20)), ReadBytes(kVertexData, 768));
}

}  // namespace
}  // namespace tavo::resource::mesh::test
