// Streamed part geometry: the build of the index buffer, the eight upload buffers and the record;
// nine uploads in one frame; two streamed meshes that never fill each other's buffers; a record
// that cannot be made; and the release with and without the game's own pools.
#include <vdkruntime/graphics/declarations.h>

#include "game/render_resources_part_geometry_fixture.h"
#include "render/resources/part_geometry_release_api.h"
#include "render/resources/streamed_geometry_api.h"

namespace tavo::render::resources::test {
namespace {

namespace g = vdk::graphics;

// The ring: eight buffer words, then the next slot.
constexpr uint32_t kRing = 0x82CDF200, kRingPosition = kRing + 32;
constexpr uint32_t kOwnPoolsFlag = 0x829A3E90;
constexpr uint32_t kOther = kBase + 0x3000, kOtherKinds = kBase + 0x3100,
                   kOtherEntries = kBase + 0x3140, kOtherPart = kBase + 0x3200;

class StreamedGeometryTest : public PartGeometryTest {
 protected:
  uint32_t Cell(uint32_t part = kPart) { return ReadU32(part + 44); }
  uint32_t Slot(uint32_t s) { return ReadU32(kRing + 4 * s); }
  // A second mesh sharing the first one's arrays, with a part of its own.
  void PlantOther() {
    PlantU32(kOther + 0, kPositions);
    PlantU32(kOther + 4, kNormals);
    PlantU32(kOther + 16, kOtherKinds);
    PlantU32(kOther + 20, kOtherEntries);
    PlantU16(kOther + 36, 2);
    PlantU16(kOther + 38, 1);
    PlantU16(kOtherKinds, 1);
    PlantU32(kOtherEntries, kOtherPart);
    PlantU16(kOtherPart + 4, 1);
    PlantU16(kOtherPart + 8, 0);
    PlantU32(kOtherPart + 12, kCornerPositions);
    PlantU32(kOtherPart + 44, 0);
  }
  void TearDown() override {
    ReleaseStreamedMeshGeometry(kMesh);
    PlantU32(kOwnPoolsFlag, 0);
    PartGeometryTest::TearDown();
  }
};

TEST_F(StreamedGeometryTest, TheBuildMakesTheRecordTheIndexBufferAndEightBuffersForTheRing) {
  PlantU32(kRingPosition, 5);
  ASSERT_EQ(CreateStreamedMeshGeometry(kMesh), 1u);
  const uint32_t geometry = Cell();
  ASSERT_NE(geometry, 0u);
  EXPECT_EQ(ReadU8(geometry), 1u);
  EXPECT_EQ(ReadU32(geometry + 12), Slot(0));
  EXPECT_EQ(ReadU32(geometry + 16), 3u);  // one GPU vertex per source vertex
  EXPECT_EQ(ReadU32(geometry + 28), 0u);
  EXPECT_EQ(ReadU32(geometry + 32), 0u);
  const uint32_t format = ReadU32(geometry + 20);
  EXPECT_EQ(ReadU32(format + 4), 40u);  // position, normal, two layers
  EXPECT_EQ(ReadU32(format + 8), 2u);
  EXPECT_EQ(ReadU32(format + 12), 1u);
  // The declaration of those bytes: position, normal, then the two layers' coordinate pairs.
  const std::vector<g::DeclarationElement> elements = g::DeclarationElements(ReadU32(format));
  ASSERT_EQ(elements.size(), 4u);
  const uint32_t offsets[] = {0, 12, 24, 32}, usages[] = {0, 3, 5, 5}, indices[] = {0, 0, 0, 1};
  for (size_t e = 0; e < elements.size(); ++e) {
    EXPECT_EQ(elements[e].offset, offsets[e]) << e;
    EXPECT_EQ(elements[e].usage, usages[e]) << e;
    EXPECT_EQ(elements[e].usage_index, indices[e]) << e;
  }
  EXPECT_EQ(ReadU16(kPart + 40), 3u);
  EXPECT_EQ(ReadU32(ReadU32(geometry + 24) + 20), 6u);  // the index buffer's bytes
  EXPECT_EQ(ReadU32(kRingPosition), 0u);
  for (uint32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(g::TypeOf(Slot(s)), g::ResourceType::kVertexBuffer) << s;
    EXPECT_EQ(ReadU32(Slot(s) + 20), 120u) << s;
    for (uint32_t t = 0; t < s; ++t) EXPECT_NE(Slot(s), Slot(t));
  }
  EXPECT_EQ(regions_, std::vector<uint32_t>(8, 0));
  EXPECT_EQ(events_, (std::vector<std::string>{"push0", "push0", "pop", "pop"}));
  EXPECT_EQ(CreateStreamedMeshGeometry(kMesh), 1u);  // a part with geometry keeps it
  EXPECT_EQ(Cell(), geometry);
}

TEST_F(StreamedGeometryTest, APartWithoutLayersHas24ByteVertices) {
  PlantU16(kPart + 8, 0);
  ASSERT_EQ(BuildStreamedPartGeometry(kMesh, 0), 1u);
  EXPECT_EQ(ReadU32(ReadU32(Cell() + 20) + 4), 24u);
  EXPECT_EQ(ReadU32(Slot(0) + 20), 72u);
}

TEST_F(StreamedGeometryTest, NineUploadsInAFrameUseSlotsZeroToSevenAndSevenAgain) {
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  const uint32_t geometry = Cell();
  const uint32_t expected[9] = {0, 1, 2, 3, 4, 5, 6, 7, 7};
  for (uint32_t u = 0; u < 9; ++u) {
    UploadStreamedPart(0, kMesh);
    EXPECT_EQ(ReadU32(geometry + 12), Slot(expected[u])) << u;
    EXPECT_EQ(ReadU32(kRingPosition), u < 7 ? u + 1 : 7u) << u;
  }
  // Vertex v: position v, normal v, then the part's coordinates read in order (entries 0 to 3;
  // the third vertex's would be entries 4 and 5, past the part's four).
  const uint32_t vertices = g::LockVertexBuffer(Slot(0), 0, 0, 0x10);
  for (uint32_t v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    const float k = static_cast<float>(v + 1);
    EXPECT_EQ(ReadFloat(vertices + 40 * v), k);
    EXPECT_EQ(ReadFloat(vertices + 40 * v + 8), 100 * k);
    EXPECT_EQ(ReadFloat(vertices + 40 * v + 12), -k);
    for (uint32_t layer = 0; layer < 2; ++layer) {
      const uint32_t t = 2 * v + layer;
      EXPECT_EQ(ReadFloat(vertices + 40 * v + 24 + 8 * layer), t < 4 ? t + 0.5f : 0.0f);
      EXPECT_EQ(ReadFloat(vertices + 40 * v + 28 + 8 * layer), t < 4 ? t + 0.25f : 0.0f);
    }
  }
  g::UnlockVertexBuffer(Slot(0));
  const uint32_t indices = g::LockIndexBuffer(ReadU32(geometry + 24), 0, 0, 0x10);
  EXPECT_EQ(ReadU16(indices), 2u);
  EXPECT_EQ(ReadU16(indices + 2), 0u);
  EXPECT_EQ(ReadU16(indices + 4), 1u);
  g::UnlockIndexBuffer(ReadU32(geometry + 24));
}

// A record whose first vertex is forged to 2 of the buffer's 3: source vertex 0 lands in the
// last vertex, and the upload stops at the buffer's end: the bytes past it are as they were.
TEST_F(StreamedGeometryTest, AnUploadFromAForgedFirstVertexStopsAtTheBuffersEnd) {
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  PlantU32(Cell() + 28, 2);
  const uint32_t vertices = g::LockVertexBuffer(Slot(0), 0, 0, 0x10);
  g::UnlockVertexBuffer(Slot(0));
  const std::vector<uint32_t> past = Words(vertices + 120, 10);  // the next 40 bytes
  UploadStreamedPart(0, kMesh);
  EXPECT_EQ(Words(vertices + 120, 10), past);
  EXPECT_EQ(ReadFloat(vertices + 80), 1.0f);
  EXPECT_EQ(ReadFloat(vertices + 88), 100.0f);
  EXPECT_EQ(ReadFloat(vertices), 0.0f);
}

// A part whose layer count grew to 3 after its two-layer build: each vertex still takes three
// coordinates in order, of which the format holds the first two (vertex 1: entries 3 and 4, the
// latter past the part's four).
TEST_F(StreamedGeometryTest, AnUploadReadsThePartsLayersPerVertexWhenTheFormatHasFewer) {
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  PlantU16(kPart + 8, 3);
  UploadStreamedPart(0, kMesh);
  PlantU16(kPart + 8, 2);
  const uint32_t vertices = g::LockVertexBuffer(Slot(0), 0, 0, 0x10);
  EXPECT_EQ(ReadFloat(vertices + 24), 0.5f);
  EXPECT_EQ(ReadFloat(vertices + 32), 1.5f);
  EXPECT_EQ(ReadFloat(vertices + 40 + 24), 3.5f);
  EXPECT_EQ(ReadFloat(vertices + 40 + 28), 3.25f);
  EXPECT_EQ(ReadFloat(vertices + 40 + 32), 0.0f);
  EXPECT_EQ(ReadFloat(vertices + 40), 2.0f);  // the next vertex's position is its own
  g::UnlockVertexBuffer(Slot(0));
}

TEST_F(StreamedGeometryTest, TwoStreamedMeshesNeverFillEachOthersBuffers) {
  PlantOther();
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  const uint32_t first = Cell();
  const uint32_t first_slot_0 = Slot(0);
  ASSERT_EQ(BuildStreamedMeshGeometry(kOther), 1u);
  const uint32_t second = Cell(kOtherPart);
  uint32_t second_slots[8];
  for (uint32_t s = 0; s < 8; ++s) second_slots[s] = Slot(s);
  EXPECT_EQ(ReadU32(second + 12), second_slots[0]);
  EXPECT_EQ(ReadU32(first + 12), first_slot_0);  // the first mesh keeps its slot-0 buffer
  EXPECT_NE(first_slot_0, second_slots[0]);
  // Uploads of the first mesh go to buffers of its own, sized for its three vertices.
  for (uint32_t u = 0; u < 3; ++u) UploadStreamedPart(0, kMesh);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_NE(ReadU32(first + 12), second_slots[s]);
  for (uint32_t s = 0; s < 8; ++s) {
    const uint32_t data = g::LockVertexBuffer(second_slots[s], 0, 0, 0x10);
    EXPECT_EQ(ReadU32(data), 0u) << s;  // still the stand-in's zero fill
    g::UnlockVertexBuffer(second_slots[s]);
  }
  ReleaseStreamedMeshGeometry(kMesh);
  for (uint32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(Slot(s), second_slots[s]);
    EXPECT_EQ(g::TypeOf(second_slots[s]), g::ResourceType::kVertexBuffer) << s;
  }
  UploadStreamedPart(0, kOther);
  EXPECT_EQ(ReadU32(second + 12), second_slots[3]);
  const uint32_t data = g::LockVertexBuffer(second_slots[3], 0, 0, 0x10);
  EXPECT_EQ(ReadFloat(data + 24), 2.0f);  // the second mesh's vertex 1, 24 bytes a vertex
  g::UnlockVertexBuffer(second_slots[3]);
  ReleaseStreamedMeshGeometry(kOther);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(Slot(s), 0u) << s;  // the ring names no freed buffer
}

TEST_F(StreamedGeometryTest, ARecordThatCannotBeMadeIsNotWrittenAndLeavesTheRingAsItWas) {
  PlantU32(kRing, 0x1234);
  PlantU32(kRingPosition, 4);
  fail_alloc_after_ = 0;
  EXPECT_EQ(BuildStreamedPartGeometry(kMesh, 0), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(Slot(0), 0x1234u);
  for (uint32_t s = 1; s < 8; ++s) EXPECT_EQ(Slot(s), 0u);
  EXPECT_EQ(ReadU32(kRingPosition), 4u);
  fail_alloc_after_ = -1;
  fail_vertex_buffer_ = true;
  EXPECT_EQ(BuildStreamedPartGeometry(kMesh, 0), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(Slot(0), 0x1234u);
  PlantU32(kRing, 0);
}

// 16,384 vertices of 24 + 8 x 32,766 bytes are 2^32 + 131,072 bytes: no buffer is made of the
// wrapped length, and the build fails.
TEST_F(StreamedGeometryTest, VerticesPastAnyBuffersLengthGetNoBuffers) {
  PlantU16(kMesh + 36, 16384);
  PlantU16(kPart + 8, 32766);
  fail_alloc_after_ = 0;  // the map's gigabyte is never handed out
  EXPECT_EQ(BuildStreamedPartGeometry(kMesh, 0), 0u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(vertex_buffers_, 0);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(Slot(s), 0u) << s;
}

TEST_F(StreamedGeometryTest, TheReleaseFreesTheRecordAndWithTheOwnPoolsOnlyTheRecord) {
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  const uint32_t geometry = Cell();
  const uint32_t indices = ReadU32(geometry + 24);
  uint32_t slots[8];
  for (uint32_t s = 0; s < 8; ++s) slots[s] = Slot(s);
  events_.clear();
  PlantU32(kOwnPoolsFlag, 1);
  EXPECT_EQ(DestroyStreamedMeshGeometry(kMesh), 1u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
  EXPECT_EQ(events_, (std::vector<std::string>{"push0", "pop"}));
  for (uint32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(ReadU32(slots[s] + 4), 1u) << s;  // untouched
    g::Release(slots[s]);
  }
  g::Release(indices);
  PlantU32(kOwnPoolsFlag, 0);
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  EXPECT_EQ(ReleaseStreamedPartGeometry(kMesh, 0), 1u);
  EXPECT_EQ(Cell(), 0u);
  for (uint32_t s = 0; s < 8; ++s) EXPECT_EQ(Slot(s), 0u) << s;
  EXPECT_EQ(ReleaseStreamedPartGeometry(kMesh, 0), 1u);  // nothing left to release
  EXPECT_EQ(ReleaseStreamedPartGeometry(kMesh, 3), 1u);
}

TEST_F(StreamedGeometryTest, TheStaticReleaseOfAStreamedPartGivesBackAllEightBuffers) {
  ASSERT_EQ(BuildStreamedMeshGeometry(kMesh), 1u);
  const uint32_t geometry = Cell();
  uint32_t slots[8];
  for (uint32_t s = 0; s < 8; ++s) {
    slots[s] = Slot(s);
    g::AddRef(slots[s]);  // kept alive to be read afterwards
  }
  ReleaseKind1Attachments(kMesh);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_EQ(freed_, (std::vector<uint32_t>{geometry}));
  for (uint32_t s = 0; s < 8; ++s) {
    EXPECT_EQ(Slot(s), 0u) << s;
    EXPECT_EQ(ReadU32(slots[s] + 4), 1u) << s;
    g::Release(slots[s]);
  }
}

// A cell whose record is not streamed part geometry: a holder (tag 2; its per-vertex block at +8,
// its render mesh at +176, its vertex count where part geometry has its vertex buffer) is taken
// apart by the holder code, a foreign record gives nothing back; and part geometry whose buffer
// words name no buffer frees only its record. The planted word behind a forged handle (its +4 is
// where a buffer keeps its reference count) is never written.
TEST_F(StreamedGeometryTest, TheStreamedReleaseTakesTheCellsRecordByItsTagAndForgedBuffersAlone) {
  constexpr uint32_t kRecord = kBase + 0xE00, kForged = kBase + 0xF00;
  struct {
    const char* name;
    uint8_t tag;
    std::vector<uint32_t> freed;
  } cases[] = {{"holder", 2, {kRecord}}, {"foreign", 7, {}}, {"part geometry", 1, {kRecord}}};
  for (const auto& k : cases) {
    PlantU32(kForged, 0);
    PlantU32(kForged + 4, 3);
    PlantU8(kRecord, k.tag);
    PlantU32(kRecord + 4, 0);
    PlantU32(kRecord + 8, 0);
    PlantU32(kRecord + 12, kForged);
    PlantU32(kRecord + 20, 0);
    PlantU32(kRecord + 24, kForged);
    PlantU32(kRecord + 176, 0);
    PlantU32(kPart + 44, kRecord);
    freed_.clear();
    EXPECT_EQ(ReleaseStreamedPartGeometry(kMesh, 0), 1u) << k.name;
    EXPECT_EQ(Cell(), 0u) << k.name;
    EXPECT_EQ(freed_, k.freed) << k.name;
    EXPECT_EQ(ReadU32(kForged + 4), 3u) << k.name;
  }
}

// A header forged as a vertex buffer with the largest reference count: the release that gives
// back every reference stops long before it, and never reaches the destroyer at a count of 1.
TEST_F(StreamedGeometryTest, AForgedReferenceCountDoesNotKeepTheReleaseSpinning) {
  constexpr uint32_t kRecord = kBase + 0xE00, kForged = kBase + 0xF00;
  PlantU32(kForged, static_cast<uint32_t>(g::ResourceType::kVertexBuffer));
  PlantU32(kForged + 4, 0xFFFFFFFF);
  PlantU8(kRecord, 1);
  PlantU32(kRecord + 4, 0);
  PlantU32(kRecord + 12, kForged);
  PlantU32(kRecord + 20, 0);
  PlantU32(kRecord + 24, 0);
  PlantU32(kPart + 44, kRecord);
  EXPECT_EQ(ReleaseStreamedPartGeometry(kMesh, 0), 1u);
  EXPECT_EQ(Cell(), 0u);
  EXPECT_GT(ReadU32(kForged + 4), 0xFF000000u);
}

}  // namespace
}  // namespace tavo::render::resources::test
