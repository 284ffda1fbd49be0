// Mesh edge topology: faces and shared edges built from triangle lists (against the linear search
// from the first edge), packed into one block with rebased pointers, the four chunks written and
// read back, and hostile chunk streams that must leave no topology and no block behind.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "resource_mesh_topology_fixture.h"
#include "support/log_capture.h"

namespace tavo::resource::mesh::test {
namespace {

// Builds, packs, writes and reads mesh topologies in guest memory and compares them as host
// values. Build results are checked against a hand-made table and a linear search; the packer gets
// hand-made records with made-up pointers; the reader gets streams assembled from chunk payloads.
// The fixture's allocator doubles log each size asked for and keep the set of live blocks, so a
// test can tell a refusal before allocation from one that cleans up after itself. Output and input
// streams share one guest buffer, so written bytes are copied to the host before they are read
// again.
struct BuildCase {
  const char* name;
  std::vector<Triangle> triangles;
  HostTopology expected;
};

// Hand-computed: a new edge takes the first face's direction; a face that meets an edge the
// other way round has bit 6 (edge A), 5 (B) or 4 (C) set.
const BuildCase kBuildCases[] = {
    {"no triangles", {}, {}},
    {"two faces sharing an edge in opposite winding",
     {{0, 1, 2}, {2, 1, 3}},
     {{{0x00, {0, 1, 2}}, {0x40, {1, 3, 4}}}, {{0, 1, 0}, {1, 2, 0}, {2, 0, 0}, {1, 3, 0}, {3, 2, 0}}}},
    {"the same triangle twice",
     {{0, 1, 2}, {0, 1, 2}},
     {{{0x00, {0, 1, 2}}, {0x00, {0, 1, 2}}}, {{0, 1, 0}, {1, 2, 0}, {2, 0, 0}}}},
    {"a closed tetrahedron",
     {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}},
     {{{0x00, {0, 1, 2}}, {0x40, {2, 3, 4}}, {0x50, {1, 5, 3}}, {0x70, {4, 5, 0}}},
      {{0, 2, 0}, {2, 1, 0}, {1, 0, 0}, {1, 3, 0}, {3, 0, 0}, {2, 3, 0}}}},
    {"a degenerate triangle: a one-vertex edge holds its pair both ways",
     {{5, 5, 6}},
     {{{0x50, {0, 1, 1}}}, {{5, 5, 0}, {5, 6, 0}}}},
};

TEST_F(TopologyTest, BuildsTheFacesAndEdgesOfEachTriangleList) {
  // In the tetrahedron, face {1, 2, 3} meets edge 1 stored as {2, 1} and edge 3 stored as {1, 3},
  // both reversed, and adds {2, 3} as edge 5. Its flags are therefore 0x40 + 0x10 = 0x50.
  for (const BuildCase& c : kBuildCases) {
    SCOPED_TRACE(c.name);
    const uint32_t block = Build(c.triangles);
    // An empty list must also give a block, holding just the 16-byte header; 0 is kept for
    // failure.
    ASSERT_NE(block, 0u);
    EXPECT_EQ(Read(block), c.expected);
    // The table vouches for BruteForce on small lists, which the large random lists then rely on
    // alone.
    EXPECT_EQ(Read(block), BruteForce(c.triangles));
    ReleaseTopologyBlock(block);
  }
  EXPECT_TRUE(live.empty());
}

TEST_F(TopologyTest, ALargeListGivesTheEdgesOfTheLinearSearchInTheirOrder) {
  struct RandomCase {
    const char* name;
    size_t triangles;
    uint32_t vertices;  // drawn below this
  };
  // Sixty vertices allow at most 1830 distinct edges for 9000 lookups, and three vertices only 6,
  // so most lookups must find an earlier edge. The full range mostly appends instead.
  const RandomCase cases[] = {
      {"few vertices: edges shared many times, both ways", 3000, 60},
      {"three vertices: mostly degenerate and repeated triangles", 2000, 3},
      {"the whole index range: 0xFFFF pairs included", 3000, 0x10000},
  };
  // The fixed seed and the plain remainder give the same lists on each run, so a failure can be
  // repeated.
  std::mt19937 random(48);
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Triangle> triangles(c.triangles);
    for (Triangle& t : triangles)
      for (uint16_t& v : t) v = static_cast<uint16_t>(random() % c.vertices);
    // Random draws would hardly ever pair 0xFFFF with itself, so that edge is planted by hand.
    if (c.vertices == 0x10000) triangles[7] = {0xFFFF, 0xFFFF, 0xFFFE};
    const uint32_t block = Build(triangles);
    ASSERT_NE(block, 0u);
    // The vectors compare in order, so a faster search must also number the edges by first
    // appearance, not merely find the same set.
    EXPECT_EQ(Read(block), BruteForce(triangles));
    ReleaseTopologyBlock(block);
  }
}

// Sizes past 32 bits would wrap to a small block (or scratch) that the copy and the faces overrun.
TEST_F(TopologyTest, CountsWhoseBlockOrScratchExceeds32BitsBuildNothing) {
  constexpr uint32_t kFaces = kOut, kEdges = kOut + 0x100;
  struct Counts {
    uint32_t faces, edges;
  };
  // A block takes 16 * (faces + 1) + 8 * edges bytes. Cut to 32 bits, these counts would give 16,
  // 0x80000000 and 16 bytes, which look like valid requests.
  const Counts counts[] = {{0xFFFFFFFF, 2}, {0x0FFFFFFF, 0x10000000}, {0, 0x20000000}};
  for (const Counts& c : counts) {
    EXPECT_EQ(PackTopology(kFaces, kEdges, c.faces, c.edges), 0u) << c.faces << " " << c.edges;
  }
  // Refusal has to come from the size check itself, before the allocator is asked.
  EXPECT_TRUE(asked.empty());
  // 40 * 0x06666667 is 2^32 + 24, so a wrapped product would ask for a 24-byte scratch.
  EXPECT_EQ(BuildTopology(kIndices, 0x06666667), 0u);  // 40 N just past 32 bits
  EXPECT_EQ(ReadU32(kScratchCell), 0u);
  EXPECT_EQ(ReadU32(kScratchCell + 4), 0u);
  EXPECT_TRUE(asked.empty());
}

// Forty bytes hold one 16-byte face and three 8-byte edges, the worst case in which a triangle
// shares nothing.
TEST_F(TopologyTest, TheScratchGrowsToFortyBytesATriangleAndIsKept) {
  const std::vector<Triangle> ten(10, Triangle{0, 1, 2});
  ReleaseTopologyBlock(Build(ten));
  const uint32_t scratch = ReadU32(kScratchCell);
  EXPECT_NE(scratch, 0u);
  EXPECT_EQ(ReadU32(kScratchCell + 4), 400u);
  // Five triangles need 200 of the 400 bytes, so neither the scratch pointer nor its size may
  // change.
  ReleaseTopologyBlock(Build(std::vector<Triangle>(5, Triangle{0, 1, 2})));
  EXPECT_EQ(ReadU32(kScratchCell), scratch);
  EXPECT_EQ(ReadU32(kScratchCell + 4), 400u);
  ReleaseTopologyBlock(Build(std::vector<Triangle>(20, Triangle{0, 1, 2})));
  EXPECT_EQ(ReadU32(kScratchCell + 4), 800u);
}

TEST_F(TopologyTest, WithoutABlockNothingIsBuiltAndTheScratchStays) {
  ReleaseTopologyBlock(Build(std::vector<Triangle>(4, Triangle{0, 1, 2})));
  const uint32_t scratch = ReadU32(kScratchCell);
  // The builds above and below differ only in this switch; the scratch made for 4 triangles, 160
  // bytes, has to outlive the failed one.
  refuse_blocks = true;
  EXPECT_EQ(Build({{0, 1, 2}}), 0u);
  EXPECT_EQ(ReadU32(kScratchCell), scratch);
  EXPECT_EQ(ReadU32(kScratchCell + 4), 160u);
}

TEST_F(TopologyTest, TheRecordHelpersFollowTheirFields) {
  constexpr uint32_t kFace = kOut, kEdge = kOut + 0x40;
  PlantU8(kFace, 0xFF);
  // Starting from 0xFF, the low four bits give 0x0F, the first flag adds 0x40, the second nothing,
  // and the third, 3, counts by its bit 0 and adds 0x10.
  InitTopologyFace(vdk::GuestPtr<TopologyFace>(kFace), 1, 0, 3, 0x11, 0x22, 0x33);
  EXPECT_EQ(ReadU8(kFace), 0x5F);  // bits 0 to 3 kept, bit 7 cleared, only bit 0 of each flag
  EXPECT_EQ(ReadU32(kFace + 4), 0x11u);
  EXPECT_EQ(ReadU32(kFace + 8), 0x22u);
  EXPECT_EQ(ReadU32(kFace + 12), 0x33u);
  // Only 0x80 is removed from 0xC3; the call returns the new byte as well as storing it.
  PlantU8(kFace, 0xC3);
  EXPECT_EQ(ClearFaceLitMark(vdk::GuestPtr<TopologyFace>(kFace)), 0x43);
  EXPECT_EQ(ReadU8(kFace), 0x43);

  // Leftover bytes in the counter show that the initialiser zeroes it rather than relying on fresh
  // memory.
  PlantU32(kEdge + 4, 0xDEAD);
  InitTopologyEdge(vdk::GuestPtr<TopologyEdge>(kEdge), 7, 9);
  EXPECT_EQ(ReadU16(kEdge), 7);
  EXPECT_EQ(ReadU16(kEdge + 2), 9);
  EXPECT_EQ(ReadU32(kEdge + 4), 0u);
  const vdk::GuestPtr<TopologyEdge> edge(kEdge);
  EXPECT_TRUE(EdgeIsReverseOf(edge, 9, 7));
  EXPECT_FALSE(EdgeIsReverseOf(edge, 7, 9));
  EXPECT_TRUE(EdgeJoins(edge, 7, 9));
  EXPECT_TRUE(EdgeJoins(edge, 9, 7));
  // Sharing one vertex is not enough: both ends have to match.
  EXPECT_FALSE(EdgeJoins(edge, 7, 7));
}

TEST_F(TopologyTest, FindOrAddEdgeReturnsTheFirstMatchOrAppends) {
  constexpr uint32_t kEdges = kOut;
  const vdk::GuestPtr<vdk::be_u32> count(kCell);
  PlantU32(kCell, 0);
  // The result is the address of the record, and the count in guest memory grows only on an
  // append, so it is 2 after three calls.
  EXPECT_EQ(FindOrAddEdge(kEdges, count, 3, 4), kEdges);
  EXPECT_EQ(FindOrAddEdge(kEdges, count, 4, 5), kEdges + 8);
  EXPECT_EQ(FindOrAddEdge(kEdges, count, 4, 3), kEdges);  // either order
  EXPECT_EQ(ReadU32(kCell), 2u);
  EXPECT_EQ(ReadU16(kEdges + 8), 4);
  EXPECT_EQ(ReadU16(kEdges + 10), 5);
}

// Faces built in some other memory: pointers based on the first face's edge A.
TEST_F(TopologyTest, PackingRebasesEachPointerOnTheFirstFacesEdge) {
  constexpr uint32_t kFaces = kOut, kEdges = kOut + 0x100, kBase = 0x12340000;
  // Nothing is planted at kBase; only distances from it matter. kBase + 31 is 3 whole records and
  // 7 bytes, so it becomes edge 3, like kBase + 24.
  const uint32_t pointers[2][3] = {{kBase, kBase + 8, kBase + 16}, {kBase + 8, kBase + 31, kBase + 24}};
  // Read masks the flag byte with 0xF0, so 0x8F and 0x35 can show only their upper bits in the
  // comparison below; the low four are not checked here.
  const uint8_t flags[2] = {0x8F, 0x35};
  for (uint32_t f = 0; f < 2; ++f) {
    PlantU8(kFaces + 16 * f, flags[f]);
    for (uint32_t k = 0; k < 3; ++k) PlantU32(kFaces + 16 * f + 4 + 4 * k, pointers[f][k]);
  }
  for (uint32_t e = 0; e < 4; ++e) {
    PlantU16(kEdges + 8 * e, static_cast<uint16_t>(e));
    PlantU16(kEdges + 8 * e + 2, static_cast<uint16_t>(e + 1));
    PlantU32(kEdges + 8 * e + 4, 100 + e);  // counters copied as they are
  }
  const uint32_t block = PackTopology(kFaces, kEdges, 2, 4);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(live, std::set<uint32_t>{block});
  const HostTopology t = Read(block);  // 16 * 3 + 8 * 4 bytes: an overrun is found at the end
  // The low three bits of a difference are dropped; bit 7 cleared, bits 4 to 6 copied.
  EXPECT_EQ(t.faces, (std::vector<HostFace>{{0x00, {0, 1, 2}}, {0x30, {1, 3, 3}}}));
  EXPECT_EQ(t.edges[3], (HostEdge{3, 4, 103}));
  ReleaseTopologyBlock(block);
}

TEST_F(TopologyTest, PackingRefusesPointersOutsideTheEdges) {
  constexpr uint32_t kFaces = kOut, kEdges = kOut + 0x100, kBase = 0x12340000;
  // With 4 edges, kBase + 32 is index 4, one past the last. The other two lie below the base,
  // where an unsigned difference wraps to a huge index.
  const uint32_t outside[] = {kBase + 8 * 4, kBase - 8, 0};
  for (uint32_t pointer : outside) {
    PlantU32(kFaces + 4, kBase);
    PlantU32(kFaces + 8, kBase + 8);
    PlantU32(kFaces + 12, kBase);
    PlantU32(kFaces + 16 + 4, kBase);
    // The bad pointer goes into the second face, because the first face's edge A is the base
    // itself and could not be seen as out of range.
    PlantU32(kFaces + 16 + 8, pointer);
    PlantU32(kFaces + 16 + 12, kBase);
    EXPECT_EQ(PackTopology(kFaces, kEdges, 2, 4), 0u) << pointer;
    EXPECT_TRUE(live.empty());
  }
  // With no edges, even a pointer equal to the base, index 0, names nothing.
  EXPECT_EQ(PackTopology(kFaces, kEdges, 1, 0), 0u);  // a face and no edge
  // The first face's pointers are valid for 4 edges, so the next refusal can only come from the
  // allocator.
  refuse_blocks = true;
  EXPECT_EQ(PackTopology(kFaces, kEdges, 1, 4), 0u);
}

// The tetrahedron's chunks: sizes 4, 4, 48 and 64.
TEST_F(TopologyTest, TheFourChunksRoundTripWithTheSameFacesEdgesAndCorners) {
  const std::vector<Triangle> tetrahedron = kBuildCases[3].triangles;
  const uint32_t block = Build(tetrahedron);
  ASSERT_NE(block, 0u);
  WriteTopologyChunks(OpenOutput(), block);
  const std::vector<uint8_t> bytes = Written();
  // Four 8-byte chunk heads plus payloads of 4, 4, 48 and 64 bytes make 152.
  ASSERT_EQ(bytes.size(), 152u);
  const std::vector<uint8_t> heads(bytes.begin(), bytes.begin() + 24);
  EXPECT_EQ(heads, (std::vector<uint8_t>{'a', 'f', 'i', 's', 0, 0, 0, 4, 0, 0, 0, 16,  //
                                         'd', 'e', 'i', 's', 0, 0, 0, 4, 0, 0, 0, 8}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 32),
            (std::vector<uint8_t>{'a', 'd', 'd', 'e', 0, 0, 0, 48}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 32, bytes.begin() + 80),
            ReadBytes(ReadU32(block + 4), 48));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 80, bytes.begin() + 88),
            (std::vector<uint8_t>{'a', 'd', 'a', 'f', 0, 0, 0, 64}));
  // Face records go out with their guest pointers as they stand, so a reader has to rebase them on
  // the new block's edges.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 88, bytes.end()), ReadBytes(block + 16, 64));

  PlantU32(kCell, 0);
  ReadTopologyChunks(OpenInput(bytes), vdk::GuestPtr<vdk::be_u32>(kCell), 4);
  const uint32_t read = ReadU32(kCell);
  ASSERT_NE(read, 0u);
  // The original block is still live, so the copy lies elsewhere and its pointers differ; Read
  // turns them into indices, which makes the two comparable.
  EXPECT_NE(read, block);
  EXPECT_EQ(Read(read), Read(block));
  EXPECT_EQ(live, (std::set<uint32_t>{block, read}));  // the chunks' blocks are freed
  ReleaseTopologyBlock(read);
  ReleaseTopologyBlock(block);
}

TEST_F(TopologyTest, AnEmptyTopologyAndNoTopologyWriteEmptyArrays) {
  const uint32_t block = Build({});
  const std::vector<uint8_t> empty = {'a', 'f', 'i', 's', 0, 0, 0, 4, 0, 0, 0, 16,
                                      'd', 'e', 'i', 's', 0, 0, 0, 4, 0, 0, 0, 8,
                                      'a', 'd', 'd', 'e', 0, 0, 0, 0,
                                      'a', 'd', 'a', 'f', 0, 0, 0, 0};
  WriteTopologyChunks(OpenOutput(), block);
  EXPECT_EQ(Written(), empty);
  WriteTopologyChunks(OpenOutput(), 0);  // rather than reading a header at address 0
  // The first write's bytes are still in the buffer, so it is the stream position, starting again
  // from the reopened stream, that shows the second write took place.
  EXPECT_EQ(Written(), empty);
  ReleaseTopologyBlock(block);
}

// Stored records of the two faces sharing an edge, as memory at another address held them.
constexpr uint32_t kFileBase = 0x40001000;
// Five 8-byte records, 40 bytes, with zero counters. Passing 4 turns the last edge into {4, 2},
// which fits a mesh of 5 vertices but not one of 4.
std::vector<uint8_t> EdgePayload(uint16_t last_vertex = 3) {
  const uint16_t pairs[5][2] = {{0, 1}, {1, 2}, {2, 0}, {1, 3}, {last_vertex, 2}};
  std::vector<uint8_t> out;
  for (const auto& p : pairs) {
    out.insert(out.end(), {static_cast<uint8_t>(p[0] >> 8), static_cast<uint8_t>(p[0]),
                           static_cast<uint8_t>(p[1] >> 8), static_cast<uint8_t>(p[1])});
    AppendWord(out, 0);
  }
  return out;
}
// Two 16-byte records. The default last pointer, base + 32, is edge 4, the last of the five; base
// + 40 is one past it and base - 8 one before the first.
std::vector<uint8_t> FacePayload(uint32_t last_pointer = kFileBase + 32) {
  std::vector<uint8_t> out;
  const uint32_t faces[2][3] = {{kFileBase, kFileBase + 8, kFileBase + 16},
                                {kFileBase + 8, kFileBase + 24, last_pointer}};
  const uint8_t flags[2] = {0x00, 0x40};
  for (int f = 0; f < 2; ++f) {
    // The flags are the record's first byte, which is the top byte of a big-endian word.
    AppendWord(out, uint32_t{flags[f]} << 24);
    for (uint32_t p : faces[f]) AppendWord(out, p);
  }
  return out;
}

// Each value is four ASCII letters in stream order, as in the heads checked above: 0x61666973 is
// stored as a, f, i, s.
enum : uint32_t { kSifa = 0x61666973, kSied = 0x64656973, kEdda = 0x61646465, kFada = 0x61646166 };

struct StreamCase {
  const char* name;
  std::vector<uint8_t> bytes;
  uint32_t vertex_count;
  bool kept;
};

// Chunks are laid end to end without padding, so an odd payload size leaves the next head
// unaligned.
std::vector<uint8_t> Chunks(std::initializer_list<std::pair<uint32_t, std::vector<uint8_t>>> chunks) {
  std::vector<uint8_t> out;
  for (const auto& [tag, payload] : chunks) AppendChunk(out, tag, payload);
  return out;
}

// Refused streams mostly differ from the good one in a single respect, so each points at one check
// of the reader.
std::vector<StreamCase> StreamCases() {
  std::vector<uint8_t> cut = Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}});
  AppendWord(cut, kFada);
  // The head promises 32 bytes but only 20 follow: the first face and one word of the second.
  AppendWord(cut, 32);
  const std::vector<uint8_t> faces = FacePayload();
  cut.insert(cut.end(), faces.begin(), faces.begin() + 20);
  std::vector<uint8_t> huge_skip = Chunks({{kSifa, Word(16)}, {kSied, Word(8)}});
  AppendWord(huge_skip, 0x12345678);
  // As a signed 32-bit number this size is -16, so a careless skip would move backwards. Complete
  // edges and faces follow, yet the stream has to be refused.
  AppendWord(huge_skip, 0xFFFFFFF0);
  const std::vector<uint8_t> rest = Chunks({{kEdda, EdgePayload()}, {kFada, FacePayload()}});
  huge_skip.insert(huge_skip.end(), rest.begin(), rest.end());
  // A face record size of 1 would count 32 faces in 32 bytes, and an edge size of 2 would count 20
  // edges in 40 bytes, both reaching past their blocks. The 0x10000 vertex count rules out the
  // vertex check as the reason for refusal. A two-byte size chunk of zeros overwrites only the top
  // half of 00 00 00 08, so the size stays 8.
  return {
      {"the writer's order", Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}, {kFada, FacePayload()}}), 4, true},
      {"sizes swapped, data swapped, another tag between",
       Chunks({{kSied, Word(8)}, {kSifa, Word(16)}, {0x41424344, {1, 2, 3}}, {kFada, FacePayload()}, {kEdda, EdgePayload()}}), 4, true},
      {"the stream ends after the edges", Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}}), 4, false},
      {"the faces cut short", cut, 4, false},
      {"a face record size too small for its block",
       Chunks({{kSifa, Word(1)}, {kSied, Word(8)}, {kEdda, EdgePayload()}, {kFada, FacePayload()}}), 4, false},
      {"an edge record size too small for its block",
       Chunks({{kSifa, Word(16)}, {kSied, Word(2)}, {kEdda, EdgePayload()}, {kFada, FacePayload()}}), 4, false},
      {"an edge record size too small, whatever lies past the block inside the mesh",
       Chunks({{kSifa, Word(16)}, {kSied, Word(2)}, {kEdda, EdgePayload()}, {kFada, FacePayload()}}), 0x10000, false},
      {"a face pointer past the edges",
       Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}, {kFada, FacePayload(kFileBase + 40)}}), 4, false},
      {"a face pointer before the edges",
       Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}, {kFada, FacePayload(kFileBase - 8)}}), 4, false},
      {"a vertex at the mesh's vertex count",
       Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload(4)}, {kFada, FacePayload()}}), 4, false},
      {"every vertex below the count", Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload(4)}, {kFada, FacePayload()}}), 5, true},
      {"a skip past the end", huge_skip, 4, false},
      {"size chunks of 8 and 2 bytes: the first word kept, the rest skipped; a short one writes only its first bytes",
       Chunks({{kSifa, {0, 0, 0, 16, 0, 0, 0, 99}}, {kSied, Word(8)}, {kSied, {0, 0}}, {kEdda, EdgePayload()}, {kFada, FacePayload()}}), 4, true},
      {"a repeated face chunk: the later one holds",
       Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kFada, FacePayload(kFileBase + 40)}, {kFada, FacePayload()}, {kEdda, EdgePayload()}}), 4, true},
  };
}

TEST_F(TopologyTest, AReadTopologyIsKeptOnlyWhenWholeAndInsideItsBlocksAndTheMesh) {
  for (const StreamCase& c : StreamCases()) {
    SCOPED_TRACE(c.name);
    PlantU32(kCell, 0);
    ReadTopologyChunks(OpenInput(c.bytes), vdk::GuestPtr<vdk::be_u32>(kCell), c.vertex_count);
    const uint32_t read = ReadU32(kCell);
    // A refused stream must leave the cell at 0 and also free the buffers its chunks were read
    // into.
    if (!c.kept) {
      EXPECT_EQ(read, 0u);
      EXPECT_TRUE(live.empty());
      continue;
    }
    ASSERT_NE(read, 0u);
    EXPECT_EQ(live, std::set<uint32_t>{read});
    const HostTopology t = Read(read);
    EXPECT_EQ(t.faces, (std::vector<HostFace>{{0x00, {0, 1, 2}}, {0x40, {1, 3, 4}}}));
    // The last edge is not compared, because one kept case stores {4, 2} there instead of {3, 2}.
    ASSERT_EQ(t.edges.size(), 5u);
    EXPECT_EQ(t.edges[0], (HostEdge{0, 1, 0}));
    EXPECT_EQ(t.edges[3], (HostEdge{1, 3, 0}));
    ReleaseTopologyBlock(read);
  }
}

// A cut data chunk is refused even when the rest of its block holds a whole earlier payload.
TEST_F(TopologyTest, ACutChunkIsRefusedWhateverItsBlockHeldBefore) {
  struct CutCase {
    const char* name;
    uint32_t whole_tag, cut_tag;
    std::vector<uint8_t> whole, cut;
  };
  // Each array is cut once while the other arrives whole, so the missing bytes are the only reason
  // to refuse.
  const CutCase cases[] = {
      {"the faces cut", kEdda, kFada, EdgePayload(), FacePayload()},
      {"the edges cut", kFada, kEdda, FacePayload(), EdgePayload()},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {c.whole_tag, c.whole}});
    AppendWord(bytes, c.cut_tag);
    AppendWord(bytes, static_cast<uint32_t>(c.cut.size()));
    bytes.insert(bytes.end(), c.cut.begin(), c.cut.begin() + 20);
    // New blocks now start with the full payload, so the bytes after the first 20 would look
    // correct. Only the count of bytes actually read can reveal the cut.
    stale = c.cut;
    PlantU32(kCell, 0);
    // A vertex count of 0x10000 admits each 16-bit index, which keeps the vertex check out of the
    // result.
    ReadTopologyChunks(OpenInput(bytes), vdk::GuestPtr<vdk::be_u32>(kCell), 0x10000);
    EXPECT_EQ(ReadU32(kCell), 0u);
    EXPECT_TRUE(live.empty());
  }
}

TEST_F(TopologyTest, ChunksAfterTheTwoArraysAreNotRead) {
  std::vector<uint8_t> bytes =
      Chunks({{kSifa, Word(16)}, {kSied, Word(8)}, {kEdda, EdgePayload()}, {kFada, FacePayload()}});
  // The end is taken before the extra chunk is added, so it marks the spot where the reader has to
  // stop and leave the stream to its caller.
  const uint32_t end = static_cast<uint32_t>(bytes.size());
  AppendChunk(bytes, 0x62696973, Word(64));
  PlantU32(kCell, 0);
  ReadTopologyChunks(OpenInput(bytes), vdk::GuestPtr<vdk::be_u32>(kCell), 4);
  EXPECT_EQ(vdk::crt::StreamPosition(kStream), end);
  ReleaseTopologyBlock(ReadU32(kCell));
}

// No face record size has been read when the face chunk arrives, so its count comes out as 0 with
// a logged trap. The edge size does precede its data, giving 40 / 8 = 5 edges, and the topology is
// still kept.
TEST_F(TopologyTest, DataBeforeItsSizeCountsNoRecordsWithTheDivisionsTrap) {
  // The capture has to be in place before the read, which is when the trap is logged.
  const tavo::test::LogCapture log;
  const std::vector<uint8_t> bytes =
      Chunks({{kFada, FacePayload()}, {kSied, Word(8)}, {kEdda, EdgePayload()}});
  PlantU32(kCell, 0);
  ReadTopologyChunks(OpenInput(bytes), vdk::GuestPtr<vdk::be_u32>(kCell), 4);
  const uint32_t read = ReadU32(kCell);
  ASSERT_NE(read, 0u);
  EXPECT_EQ(ReadU32(read + 8), 0u);   // faces: none counted
  EXPECT_EQ(ReadU32(read + 12), 5u);  // edges
  int traps = 0;
  for (const std::string& line : log.Lines()) traps += line.find("tw/td trap hit (type 0)") != std::string::npos;
  // Exactly one line shows that the face division trapped and the edge division did not.
  EXPECT_EQ(traps, 1);
  ReleaseTopologyBlock(read);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
