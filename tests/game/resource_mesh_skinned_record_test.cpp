// The skinned mesh's stored record: the writer's chunks byte for byte, a hand-written record read
// into exactly the fields the format gives, the round trip, the chunk discipline's cases and
// hostile records (cut payloads, short blocks, wrong sizes, long or foreign class names, repeated
// sections), the release of the shadow extras and the strided copy.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/byte_stream.h>

#include "resource_mesh_skinned_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

constexpr uint32_t kAfis = 0x61666973, kDeis = 0x64656973, kAdde = 0x61646465, kAdaf = 0x61646166;
constexpr uint32_t kEdgeBase = 0x40001000;  // the edge pointers of the written faces

struct Chunk {
  uint32_t tag, size;
  std::vector<uint8_t> payload;
};
// The chunks of a written stream, in order.
std::vector<Chunk> Walk(const std::vector<uint8_t>& bytes) {
  std::vector<Chunk> chunks;
  size_t at = 0;
  auto word = [&](size_t p) {
    return uint32_t{bytes[p]} << 24 | uint32_t{bytes[p + 1]} << 16 | uint32_t{bytes[p + 2]} << 8 |
           bytes[p + 3];
  };
  while (at + 8 <= bytes.size()) {
    Chunk c{word(at), word(at + 4), {}};
    at += 8;
    EXPECT_LE(at + c.size, bytes.size());
    c.payload.assign(bytes.begin() + at, bytes.begin() + at + c.size);
    at += c.size;
    chunks.push_back(c);
  }
  EXPECT_EQ(at, bytes.size());
  return chunks;
}

std::vector<uint8_t> Zeros(size_t n) {
  return std::vector<uint8_t>(n, 0);
}

// The parts of a record, written by hand from the format.
Chunks& MeshRecord(Chunks& c, uint32_t vertices) {
  return c.Name("Mesh_", 6)
      .WordChunk(kNbvx, vertices)
      .WordChunk(kNbfa, 1)
      .Chunk(kVebf, Counting(72 * vertices))
      .Chunk(kNibf, {0, 0, 0, 1, 0, 2});
}
Chunks& InnerRecord(Chunks& c, uint32_t vertices) {
  c.Name(kInnerText, 16);
  MeshRecord(c, vertices);
  return c.Chunk(kAdbv, Counting(72 * vertices, 7)).Chunk(kAded, Counting(12 * vertices, 100));
}
// One triangle (0, 1, 2) and its three edges.
Chunks& TopologySection(Chunks& c) {
  Chunks faces;
  faces.Word(0).Word(kEdgeBase).Word(kEdgeBase + 8).Word(kEdgeBase + 16);
  Chunks edges;
  edges.Word(0x00000001).Word(0).Word(0x00010002).Word(0).Word(0x00020000).Word(0);
  return c.Header(kDesc, 0)
      .WordChunk(kAfis, 16)
      .WordChunk(kDeis, 8)
      .Chunk(kAdde, edges.bytes())
      .Chunk(kAdaf, faces.bytes());
}
Chunks WholeRecord(uint32_t vertices, uint32_t shadow_bytes = 6) {
  Chunks c;
  c.Name(kOuterText, 16);
  InnerRecord(c, vertices);
  TopologySection(c);
  return c.WordChunk(kSiib, shadow_bytes);
}

class SkinnedRecordTest : public SkinnedMeshTest {
 protected:
  void ExpectInnerLevel(uint32_t mesh, uint32_t vertices) {
    const uint32_t copy = ReadU32(mesh + 84), positions = ReadU32(mesh + 88);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(positions, 0u);
    EXPECT_EQ(ReadBytes(copy, 72 * vertices), Counting(72 * vertices, 7));
    EXPECT_EQ(ReadBytes(positions, 12 * vertices), Counting(12 * vertices, 100));
    const uint32_t streams[8] = {copy, 72, copy + 32, 72, copy + 48, 72, positions, 12};
    for (uint32_t i = 0; i < 8; ++i)
      EXPECT_EQ(ReadU32(mesh + 100 + 4 * i), streams[i]) << i;
    EXPECT_NE(ReadU32(mesh + 36) & 0x2, 0u);
  }
  // Nothing of the inner level changed: the blocks absent, the streams as described (the four
  // strides from group 3, no addresses), state bit 1 clear.
  // A level built and then given up keeps only its blocks absent and the bit clear.
  void ExpectInnerUnbuilt(uint32_t mesh, bool built_before = false) {
    EXPECT_EQ(ReadU32(mesh + 84), 0u);
    EXPECT_EQ(ReadU32(mesh + 88), 0u);
    const uint32_t streams[8] = {0, 0x104, 0, 0x112, 0, 0x120, 0, 0x128};
    for (uint32_t i = 0; i < 8 && !built_before; ++i) {
      EXPECT_EQ(ReadU32(mesh + 100 + 4 * i), streams[i]) << i;
    }
    EXPECT_EQ(ReadU32(mesh + 36) & 0x2, 0u);
  }
  // Builds kMesh from 3 vertices and one triangle with a topology and a second index size.
  void BuildSourceMesh() {
    Describe(kMesh);
    PlantBytes(kData, Counting(216, 7));
    PlantBytes(kData + 0x400, std::vector<uint8_t>{0, 0, 0, 1, 0, 2});
    ASSERT_TRUE(InitSkinCpuData(kMesh, 1, kData, 216, kData + 0x400, 6, 3, 1));
    const uint32_t topology = render::resources::AllocResourceBlock(16 + 16 + 24);
    PlantU32(topology, topology + 16);
    PlantU32(topology + 4, topology + 32);
    PlantU32(topology + 8, 1);
    PlantU32(topology + 12, 3);
    PlantU32(topology + 16, 0);
    for (uint32_t k = 0; k < 3; ++k)
      PlantU32(topology + 20 + 4 * k, topology + 32 + 8 * k);
    const uint32_t pairs[3] = {0x00000001, 0x00010002, 0x00020000};
    for (uint32_t k = 0; k < 3; ++k) {
      PlantU32(topology + 32 + 8 * k, pairs[k]);
      PlantU32(topology + 36 + 8 * k, 0);
    }
    PlantU32(kMesh + 152, topology);
    PlantU32(kMesh + 148, 6);
  }
  void DestroyBoth() {
    DestroyRenderMesh7(kMesh);
    DestroyRenderMesh7(kOtherMesh);
    EXPECT_TRUE(live_.empty());
  }
};

TEST_F(SkinnedRecordTest, WriterEmitsTheOuterNameTheInnerLevelTheTopologyThenTheSecondIndexSize) {
  BuildSourceMesh();
  WriteSkinnedMesh(kMesh, OpenOutput());
  const std::vector<uint8_t> bytes = Written();
  ASSERT_GE(bytes.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<uint8_t>{0x73, 0x61, 0x6C, 0x63, 0x00, 0x00, 0x00, 0x10}));
  const std::vector<Chunk> chunks = Walk(bytes);
  ASSERT_GE(chunks.size(), 6u);
  EXPECT_EQ(chunks[0].payload, ReadBytes(kOuterName, 16));
  EXPECT_EQ(chunks[1].tag, kClas);
  std::vector<uint8_t> inner(16, 0);
  for (size_t i = 0; kInnerText[i] != 0; ++i)
    inner[i] = static_cast<uint8_t>(kInnerText[i]);
  EXPECT_EQ(chunks[1].payload, inner);
  size_t at = 2;
  while (at < chunks.size() && chunks[at].tag != kAdbv)
    ++at;
  ASSERT_LT(at + 3, chunks.size());
  EXPECT_EQ(chunks[at].payload, Counting(216, 7));  // 3 vertices of the 72-byte source size
  EXPECT_EQ(chunks[at + 1].tag, kAded);
  EXPECT_EQ(chunks[at + 1].payload, Zeros(36));
  EXPECT_EQ(chunks[at + 2].tag, kDesc);
  EXPECT_EQ(chunks[at + 2].size, 0u);
  EXPECT_EQ(chunks.back().tag, kSiib);
  EXPECT_EQ(chunks.back().payload, (std::vector<uint8_t>{0, 0, 0, 6}));
  DestroyBoth();
}

TEST_F(SkinnedRecordTest, HandWrittenRecordGivesExactlyTheFieldsAndStopsAfterItsLastChunk) {
  Describe(kOtherMesh);
  Chunks c = WholeRecord(3);
  const size_t record = c.size();
  c.WordChunk(0x11223344, 9);  // the caller's next chunk
  const uint32_t stream = OpenInput(c);
  ReadSkinnedMesh(kOtherMesh, stream);
  EXPECT_EQ(vdk::crt::StreamPosition(stream), record);
  ExpectInnerLevel(kOtherMesh, 3);
  const uint32_t vertex_buffer = ReadU32(kOtherMesh + 20);
  ASSERT_NE(vertex_buffer, 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 132), vertex_buffer);
  EXPECT_EQ(ReferenceCount(vertex_buffer), 2u);
  const uint32_t shadow_indices = ReadU32(kOtherMesh + 136);
  ASSERT_NE(shadow_indices, 0u);
  EXPECT_NE(shadow_indices, ReadU32(kOtherMesh + 24));
  EXPECT_EQ(ReadU32(shadow_indices + 20), 6u);  // the second index buffer's byte size
  EXPECT_EQ(ReadU32(kOtherMesh + 148), 6u);
  EXPECT_EQ(ReadU32(kOtherMesh + 36), 0x7u);
  const uint32_t topology = ReadU32(kOtherMesh + 152);
  ASSERT_NE(topology, 0u);
  EXPECT_EQ(ReadU32(topology + 8), 1u);
  EXPECT_EQ(ReadU32(topology + 12), 3u);
  DestroyBoth();
}

// The record read a second time into the same mesh: the second buffer pair of the first read goes,
// the second index buffer is of the new size and the vertex buffer the present one.
TEST_F(SkinnedRecordTest, ASecondReadReplacesTheSecondBufferPair) {
  Describe(kOtherMesh);
  ReadSkinnedMesh(kOtherMesh, OpenInput(WholeRecord(3, 6)));
  ReadSkinnedMesh(kOtherMesh, OpenInput(WholeRecord(3, 12)));
  const uint32_t vertex_buffer = ReadU32(kOtherMesh + 20);
  ASSERT_NE(vertex_buffer, 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 132), vertex_buffer);
  EXPECT_EQ(ReferenceCount(vertex_buffer), 2u);
  const uint32_t shadow_indices = ReadU32(kOtherMesh + 136);
  ASSERT_NE(shadow_indices, 0u);
  EXPECT_EQ(ReadU32(shadow_indices + 20), 12u);
  EXPECT_EQ(ReadU32(kOtherMesh + 148), 12u);
  DestroyRenderMesh7(kOtherMesh);
  EXPECT_TRUE(live_.empty());
}

// A topology read against three vertices, then the inner level again with n vertices: fewer
// vertices than its edges name drop it, more keep it.
TEST_F(SkinnedRecordTest, ALaterInnerLevelOfFewerVerticesDropsTheTopology) {
  for (const uint32_t n : {2u, 4u}) {
    SCOPED_TRACE(n);
    ConstructMesh(kOtherMesh);
    Describe(kOtherMesh);
    Chunks c;
    c.Name(kOuterText, 16);
    InnerRecord(c, 3);
    TopologySection(c);
    c.Name(kOuterText, 16).Name(kInnerText, 16);
    c.Name("Mesh_", 6)
        .WordChunk(kNbvx, n)
        .WordChunk(kNbfa, 1)
        .Chunk(kVebf, Counting(72 * n))
        .Chunk(kNibf, {0, 0, 0, 1, 0, 1});
    c.Chunk(kAdbv, Counting(72 * n, 7)).Chunk(kAded, Counting(12 * n, 100));
    c.WordChunk(kSiib, 6);
    ReadSkinnedMesh(kOtherMesh, OpenInput(c));
    EXPECT_EQ(ReadU32(kOtherMesh + 48), n);
    EXPECT_EQ(ReadU32(kOtherMesh + 152) != 0, n > 2);
    EXPECT_EQ(ReadU32(kOtherMesh + 36), 0x7u);
    DestroyRenderMesh7(kOtherMesh);
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(SkinnedRecordTest, WrittenRecordReadsBackIntoTheSameLevels) {
  BuildSourceMesh();
  WriteSkinnedMesh(kMesh, OpenOutput());
  const std::vector<uint8_t> bytes = Written();
  Describe(kOtherMesh);
  const uint32_t stream = OpenInput(bytes);
  ReadSkinnedMesh(kOtherMesh, stream);
  EXPECT_EQ(vdk::crt::StreamPosition(stream), bytes.size());
  EXPECT_EQ(ReadBytes(ReadU32(kOtherMesh + 84), 216), Counting(216, 7));
  EXPECT_EQ(ReadBytes(ReadU32(kOtherMesh + 88), 36), Zeros(36));
  EXPECT_EQ(ReadU32(kOtherMesh + 48), 3u);
  EXPECT_EQ(ReadU32(kOtherMesh + 36), 0x7u);
  EXPECT_EQ(ReadU32(kOtherMesh + 148), 6u);
  const uint32_t topology = ReadU32(kOtherMesh + 152);
  ASSERT_NE(topology, 0u);
  EXPECT_EQ(ReadU32(topology + 8), 1u);
  EXPECT_EQ(ReadU32(topology + 12), 3u);
  EXPECT_EQ(ReadBytes(ReadU32(topology + 4), 24), ReadBytes(ReadU32(ReadU32(kMesh + 152) + 4), 24));
  DestroyBoth();
}

// Records that are cut, short, mis-sized or foreign: what is built and that nothing is left.
TEST_F(SkinnedRecordTest, HostileRecordsBuildOnlyWholeLevelsAndLeaveNoBlock) {
  struct Case {
    const char* name;
    Chunks chunks;
    bool inner;                 // the inner level is built
    bool shadow;                // the second buffers and state bit 2
    bool built_before = false;  // an inner level was built, then given up
  };
  auto inner_with = [](auto edit) {
    Chunks c;
    c.Name(kOuterText, 16).Name(kInnerText, 16);
    MeshRecord(c, 3);
    edit(c);
    return c;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", Chunks(), false, false});
  cases.push_back({"seven bytes", Chunks().Raw({0x73, 0x61, 0x6C, 0x63, 0, 0, 0}), false, false});
  cases.push_back({"positions before vertices", inner_with([](Chunks& c) {
                     c.Chunk(kAded, Counting(36, 100)).Chunk(kAdbv, Counting(216, 7));
                   }),
                   true, false});
  cases.push_back({"vertices without positions",
                   inner_with([](Chunks& c) { c.Chunk(kAdbv, Counting(216, 7)); }), false, false});
  cases.push_back({"positions cut short", inner_with([](Chunks& c) {
                     c.Chunk(kAdbv, Counting(216, 7)).Header(kAded, 36).Raw(Counting(20, 100));
                   }),
                   false, false});
  cases.push_back({"positions for two vertices of three", inner_with([](Chunks& c) {
                     c.Chunk(kAdbv, Counting(216, 7)).Chunk(kAded, Counting(24, 100));
                   }),
                   false, false});
  cases.push_back({"vertices of 64 bytes", inner_with([](Chunks& c) {
                     c.Chunk(kAdbv, Counting(192, 7)).Chunk(kAded, Counting(36, 100));
                   }),
                   false, false});
  {
    Chunks c = WholeRecord(3, 0);
    c.WordChunk(0x01020304, 1);
    cases.push_back({"second index size 0 reads on to the end", c, true, false});
  }
  // The whole inner level, then a second index size of `size` bytes of which `bytes` arrive.
  auto siib_of = [](uint32_t size, const std::vector<uint8_t>& bytes) {
    Chunks c;
    c.Name(kOuterText, 16);
    InnerRecord(c, 3);
    return c.Header(kSiib, size).Raw(bytes);
  };
  cases.push_back({"second index size of 2 bytes", siib_of(2, {0, 6}), true, false});
  cases.push_back({"second index size of 5 bytes", siib_of(5, {0, 0, 0, 6, 9}), true, false});
  cases.push_back({"second index size cut short", siib_of(4, {0, 0}), true, false});
  {
    Chunks c;
    c.Name(std::string(299, 'S'), 300);
    InnerRecord(c, 3);
    c.WordChunk(kSiib, 6);
    cases.push_back({"outer name of 300 bytes", c, false, false});
  }
  {
    Chunks c;
    c.Name("AnotherClass", 16);
    InnerRecord(c, 3);
    c.WordChunk(kSiib, 6);
    cases.push_back({"another class", c, false, false});
  }
  {
    Chunks c;
    c.Name(kOuterText, 16).WordChunk(0x55555555, 1).Header(0x66666666, 0);
    InnerRecord(c, 3);
    c.Chunk(0x77777777, Counting(33));
    TopologySection(c);
    TopologySection(c);  // a second topology replaces the first
    c.WordChunk(kSiib, 6);
    cases.push_back({"unknown chunks and a repeated topology", c, true, true});
  }
  {
    // A second inner level whose mesh record has more vertices than the first level's blocks.
    Chunks c;
    c.Name(kOuterText, 16);
    InnerRecord(c, 3);
    c.Name(kOuterText, 16).Name(kInnerText, 16);
    MeshRecord(c, 5);
    cases.push_back({"a second mesh record without its blocks", c, false, false, true});
  }
  {
    Chunks c = WholeRecord(3);
    std::vector<uint8_t> cut = c.bytes();
    cut.resize(cut.size() - 2);
    cases.push_back({"cut in the last payload", Chunks().Raw(cut), true, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConstructMesh(kOtherMesh);
    Describe(kOtherMesh);
    ReadSkinnedMesh(kOtherMesh, OpenInput(c.chunks));
    if (c.inner) {
      ExpectInnerLevel(kOtherMesh, 3);
    } else {
      ExpectInnerUnbuilt(kOtherMesh, c.built_before);
    }
    EXPECT_EQ((ReadU32(kOtherMesh + 36) & 0x4) != 0, c.shadow);
    EXPECT_EQ(ReadU32(kOtherMesh + 148), c.shadow ? 6u : 0u);
    EXPECT_EQ(ReadU32(kOtherMesh + 136) != 0, c.shadow);
    DestroyRenderMesh7(kOtherMesh);
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(SkinnedRecordTest, DerivedRecordReadByTheInnerReaderBuildsTheInnerLevelOnly) {
  Describe(kOtherMesh);
  Chunks c;
  InnerRecord(c, 3);
  const size_t inner = c.size();
  TopologySection(c);
  c.WordChunk(kSiib, 6);
  const uint32_t stream = OpenInput(c);
  ReadVertexDataMesh(kOtherMesh, stream);
  EXPECT_EQ(vdk::crt::StreamPosition(stream), inner);
  ExpectInnerLevel(kOtherMesh, 3);
  EXPECT_EQ(ReadU32(kOtherMesh + 152), 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 36) & 0x4, 0u);
  DestroyRenderMesh7(kOtherMesh);
  EXPECT_TRUE(live_.empty());
}

TEST_F(SkinnedRecordTest, RefusedBlocksSkipTheirPayloadsAndBuildNothing) {
  Describe(kOtherMesh);
  refuse_from_ = 0;
  ReadSkinnedMesh(kOtherMesh, OpenInput(WholeRecord(3)));
  ExpectInnerUnbuilt(kOtherMesh);
  EXPECT_EQ(ReadU32(kOtherMesh + 152), 0u);
  EXPECT_TRUE(live_.empty());
}

TEST_F(SkinnedRecordTest, ReleasingTheShadowExtrasDropsTheTopologyAndTheSecondBuffers) {
  Describe(kOtherMesh);
  ReadSkinnedMesh(kOtherMesh, OpenInput(WholeRecord(3)));
  const uint32_t vertex_buffer = ReadU32(kOtherMesh + 20);
  ASSERT_EQ(ReferenceCount(vertex_buffer), 2u);
  ReleaseShadowExtras(kOtherMesh);
  EXPECT_EQ(ReadU32(kOtherMesh + 152), 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 132), 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 136), 0u);
  EXPECT_EQ(ReadU32(kOtherMesh + 20), vertex_buffer);
  EXPECT_EQ(ReferenceCount(vertex_buffer), 1u);
  ReleaseShadowExtras(kOtherMesh);  // nothing left to release
  DestroyRenderMesh7(kOtherMesh);
  EXPECT_TRUE(live_.empty());
}

TEST_F(SkinnedRecordTest, StridedCopyMovesEachTripleInOrder) {
  for (const uint32_t count : {0u, 1u, 4u, 5u}) {
    SCOPED_TRACE(count);
    for (uint32_t i = 0; i < 6 * 16; i += 4)
      PlantU32(kData + 0x800 + i, 0xEEEEEEEE);
    for (uint32_t i = 0; i < 5; ++i)
      for (uint32_t k = 0; k < 3; ++k)
        PlantU32(kData + 20 * i + 4 * k, 0x100 * i + k);
    CopyFloat3Strided(kData + 0x800, 16, kData, 20, count);
    for (uint32_t i = 0; i < 6; ++i) {
      for (uint32_t k = 0; k < 4; ++k) {
        const uint32_t expected = i < count && k < 3 ? 0x100 * i + k : 0xEEEEEEEE;
        EXPECT_EQ(ReadU32(kData + 0x800 + 16 * i + 4 * k), expected) << i << " " << k;
      }
    }
  }
}

}  // namespace
}  // namespace tavo::resource::mesh::test
