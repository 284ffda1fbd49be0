// The tagged-chunk discipline: the chunk helpers' bounds (scalar and name chunks kept to their
// destinations, data chunks that report a cut payload) and a record reader's walk over hand-made
// streams: short headers, unknown tags, an empty unknown chunk, another class name and a derived
// record read by its base reader.
#include "resource_mesh_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// A tag the mesh record reader does not take as its own; the walk tests put it before, between and
// after the chunks that reader does take.
constexpr uint32_t kTagUnknown = 0x12345678;

class ChunkStreamTest : public ResourceMeshTest {};

TEST_F(ChunkStreamTest, AClassNameHeaderIsTheTagThenTheSizeBigEndian) {
  OutputStream();
  WriteClassNameChunk(kStream, "Mesh3");
  // The first four bytes are the tag, the characters s, a, l, c. The size 6 counts the five
  // letters of the name and its terminator, so a reader can demand a closing zero within the
  // payload.
  const std::vector<uint8_t> expected = {0x73, 0x61, 0x6C, 0x63, 0, 0, 0, 6, 'M', 'e', 's', 'h', '3', 0};
  EXPECT_EQ(Written(), expected);
}

TEST_F(ChunkStreamTest, WordAndDataChunksWriteHeaderThenPayload) {
  OutputStream();
  WriteWordChunk(kStream, kTagVertexCount, 0x01020304);
  PlantBytes(kObjects, std::vector<uint8_t>{9, 8, 7});
  WriteChunk(kStream, kTagVertexData, kObjects, 3);
  // With a size of 0 the chunk is its 8-byte header alone and no byte of kObjects follows, so the
  // whole stream is 12 + 11 + 8 = 31 bytes.
  WriteChunk(kStream, kTagTopology, kObjects, 0);
  EXPECT_EQ(Written(), ChunkBuilder()
                           .WordChunk(kTagVertexCount, 0x01020304)
                           .Chunk(kTagVertexData, {9, 8, 7})
                           .Header(kTagTopology, 0)
                           .bytes());
  // The tags stand in the file with their last character first: 'n','b','v','x' as x v b n.
  EXPECT_EQ(Written()[0], 0x78);
}

// One scalar chunk: size is what its header claims and payload the bytes that stand behind it. The
// two agree in each row here; a payload shorter than its size has a test of its own below.
struct WordCase {
  const char* name;
  uint32_t size;
  std::vector<uint8_t> payload;
  uint32_t stored;      // the destination word afterwards (it held 0xAAAAAAAA)
  bool complete;
};

// The result tells whether the payload was exactly the word's four bytes, not whether something
// was stored. Eight bytes fill the word with 0x01020304 and still give false; two bytes give false
// and replace just the first two, leaving 0x0102AAAA.
TEST_F(ChunkStreamTest, AScalarChunkStoresAtMostItsFourBytesAndSkipsTheRest) {
  const WordCase cases[] = {
      {"four bytes", 4, {1, 2, 3, 4}, 0x01020304, true},
      {"two bytes", 2, {1, 2}, 0x0102AAAA, false},
      {"eight bytes", 8, {1, 2, 3, 4, 5, 6, 7, 8}, 0x01020304, false},
      {"none", 0, {}, 0xAAAAAAAA, false},
  };
  for (const WordCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.payload;
    bytes.push_back(0xEE);  // the next chunk's first byte
    InputStream(bytes);
    // The destination is the middle one of three words. The neighbours hold other patterns, so a
    // store that began too early or ran on past four bytes would show in one of them.
    PlantU32(kObjects, 0x11111111);
    PlantU32(kObjects + 4, 0xAAAAAAAA);
    PlantU32(kObjects + 8, 0x22222222);
    EXPECT_EQ(ReadWordChunk(kStream, c.size, vdk::guest::At<vdk::be_u32>(kObjects + 4)), c.complete);
    EXPECT_EQ(ReadU32(kObjects + 4), c.stored);
    EXPECT_EQ(ReadU32(kObjects), 0x11111111u);
    EXPECT_EQ(ReadU32(kObjects + 8), 0x22222222u);
    // For the two-byte case the position is 2, with 0xEE unread. Taking a full word regardless of
    // the header's size would swallow that byte and put every later header out of step.
    EXPECT_EQ(Position(), c.size);  // right behind the payload
  }
}

TEST_F(ChunkStreamTest, AScalarPayloadCutShortChangesOnlyTheBytesThatArrived) {
  InputStream({1, 2});
  PlantU32(kObjects, 0xAAAAAAAA);
  // The header promises 4 bytes but the stream holds 2. The bytes that came are stored at the
  // front of the big-endian word and its low half keeps the old 0xAAAA; the end-of-file flag shows
  // that the read did ask for more.
  EXPECT_FALSE(ReadWordChunk(kStream, 4, vdk::guest::At<vdk::be_u32>(kObjects)));
  EXPECT_EQ(ReadU32(kObjects), 0x0102AAAAu);
  EXPECT_TRUE(vdk::crt::StreamEof(kStream));
}

// A name chunk whose header size may be larger than the payload present, as in the "cut short"
// row: 6 promised, 3 there.
struct NameCase {
  const char* name;
  std::vector<uint8_t> payload;
  uint32_t size;  // from the header
  bool kept;
};

TEST_F(ChunkStreamTest, AClassNameIsKeptOnlyWhenItFitsArrivesAndEndsInItsTerminator) {
  // 255 letters and the terminator make 256 bytes, a name that is still kept. The one below has
  // 299 letters and a terminator, so its length alone is the ground for refusing it.
  std::vector<uint8_t> longest(256, 'a');
  longest.back() = 0;
  std::vector<uint8_t> too_long(300, 'b');
  too_long.back() = 0;
  const NameCase cases[] = {
      {"short", {'M', 'e', 's', 'h', 0}, 5, true},
      {"256 bytes", longest, 256, true},
      {"300 bytes", too_long, 300, false},
      {"no terminator", {'M', 'e', 's', 'h'}, 4, false},
      {"cut short", {'M', 'e', 0}, 6, false},
      {"empty", {}, 0, false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputStream(c.payload);
    char name[kClassNameBytes];
    // Filled with a non-zero letter so that the empty string expected after a refusal must have
    // been written by the reader and cannot be left over from before the call.
    std::fill(std::begin(name), std::end(name), 'x');
    EXPECT_EQ(ReadClassNameChunk(kStream, c.size, name), c.kept);
    if (c.kept) {
      EXPECT_EQ(std::string(name), std::string(c.payload.begin(), c.payload.end() - 1));
    } else {
      EXPECT_EQ(name[0], 0);
    }
    // A refused name is still consumed: the 300-byte one leaves the position at 300, ready for the
    // next header. The cut-short row is left out because the stream ends before its claimed size.
    if (c.size <= c.payload.size()) {
      EXPECT_EQ(Position(), c.size);
    }
  }
}

TEST_F(ChunkStreamTest, ADataChunkReportsWhetherItsWholePayloadArrived) {
  InputStream({1, 2, 3, 4, 5, 6});
  ChunkBlock block;
  ReadDataChunk(kStream, 4, block);
  ASSERT_NE(block.address, 0u);
  EXPECT_EQ(block.size, 4u);
  EXPECT_TRUE(block.whole);
  EXPECT_EQ(ReadBytes(block.address, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
  // A second chunk into the same block frees the first; this one is cut short.
  ReadDataChunk(kStream, 4, block);
  EXPECT_FALSE(block.whole);
  EXPECT_EQ(live_.size(), 1u);
  FreeChunkBlock(block);
  EXPECT_EQ(block.address, 0u);
  EXPECT_TRUE(live_.empty());
}

TEST_F(ChunkStreamTest, ARefusedBlockSkipsItsPayload) {
  InputStream({1, 2, 3, 4, 5});
  // Makes the block's allocation fail. The block then has address 0 but keeps the size from the
  // header, and the four payload bytes are passed over all the same, leaving the fifth byte as the
  // next to read.
  refuse_allocation_ = 0;
  ChunkBlock block;
  ReadDataChunk(kStream, 4, block);
  EXPECT_EQ(block.address, 0u);
  EXPECT_EQ(block.size, 4u);
  EXPECT_EQ(Position(), 4u);
}

TEST_F(ChunkStreamTest, AnEmptyUnknownChunkIsSkippedWithoutMovingThePosition) {
  InputStream(ChunkBuilder().Header(kTagUnknown, 0).WordChunk(kTagVertexCount, 7).bytes());
  ChunkHeader header;
  ASSERT_TRUE(ReadChunkHeader(kStream, header));
  EXPECT_EQ(uint32_t{header.tag}, kTagUnknown);
  // A skip of 0 must leave the position at 8, right behind the first header, or the vertex count's
  // header below would be read from the wrong place.
  SkipChunkPayload(kStream, header.size);
  EXPECT_EQ(Position(), 8u);
  ASSERT_TRUE(ReadChunkHeader(kStream, header));
  EXPECT_EQ(uint32_t{header.tag}, kTagVertexCount);
}

// ---- A reader's walk: the mesh record reader over hand-made streams

// 2 vertices of 4 bytes, one face of 16-bit indices.
ChunkBuilder& MeshChunks(ChunkBuilder& b, const std::vector<uint8_t>& vertices = Pattern(8)) {
  // The parts agree with each other: 8 vertex bytes are 2 vertices of 4 bytes, and the indices 0,
  // 1, 1 stay below the vertex count. The index data comes last and so completes the record.
  return b.WordChunk(kTagVertexCount, 2)
      .WordChunk(kTagFaceCount, 1)
      .Chunk(kTagVertexData, vertices)
      .Chunk(kTagIndexData, Indices16({0, 1, 1}));
}

class ChunkDisciplineTest : public ResourceMeshTest {
 protected:
  uint32_t mesh_ = 0;
  void SetUp() override {
    ResourceMeshTest::SetUp();
    // The numbers fit the streams of these tests, whose vertices take 4 bytes and whose indices
    // take 2.
    mesh_ = MakeMesh(4, 2);
  }
  // A level counts as built when bit 0 of the word at +36 is set and the word at +20, the vertex
  // buffer, is not zero.
  bool Built() const { return (ReadU32(mesh_ + 36) & 1) != 0 && ReadU32(mesh_ + 20) != 0; }
};

TEST_F(ChunkDisciplineTest, StreamsEndingInsideTheFirstHeaderBuildNothingAndKeepNothing) {
  for (uint32_t length = 0; length < 8; ++length) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> bytes = ChunkBuilder().Name("Mesh3").bytes();
    // Cuts the stream to 0 to 7 bytes, at most one short of a whole header. The reader still hands
    // back the stream it was given.
    bytes.resize(length);
    InputStream(bytes);
    EXPECT_EQ(ReadMeshRecord(mesh_, kStream), kStream);
    EXPECT_FALSE(Built());
    EXPECT_TRUE(live_.empty());
  }
}

TEST_F(ChunkDisciplineTest, AHeaderCutShortAfterOneDataChunkFreesItsBlock) {
  ChunkBuilder b;
  // The stream ends after the index chunk's tag, halfway through its header. One allocation in
  // total and none alive at the end show that the vertex block was really made and then freed.
  b.Name("Mesh3").WordChunk(kTagVertexCount, 2).Chunk(kTagVertexData, Pattern(8)).Word(kTagIndexData);
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_FALSE(Built());
  EXPECT_TRUE(live_.empty());
  EXPECT_EQ(allocations_, 1);
}

TEST_F(ChunkDisciplineTest, UnknownChunksAnywhereDoNotChangeTheResult) {
  ChunkBuilder b;
  b.Header(kTagUnknown, 0).Name("Mesh3").Chunk(kTagUnknown, Pattern(13));
  b.WordChunk(kTagVertexCount, 2).Chunk(kTagTopology, Pattern(5)).WordChunk(kTagFaceCount, 1);
  b.Chunk(kTagVertexData, Pattern(8)).Header(kTagUnknown, 0).Chunk(kTagIndexData, Indices16({0, 1, 1}));
  b.WordChunk(kTagUnknown, 99);  // after the completing chunk: left in the stream
  // The trailing word chunk is 8 header bytes and 4 payload bytes. The reader must stop 12 bytes
  // before the end, since whatever follows the completing chunk belongs to the next reader.
  const uint32_t end_of_record = static_cast<uint32_t>(b.bytes().size()) - 12;
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_TRUE(Built());
  EXPECT_EQ(ReadU32(mesh_ + 48), 2u);
  EXPECT_EQ(ReadU32(mesh_ + 52), 1u);
  EXPECT_EQ(BufferBytes(ReadU32(mesh_ + 20)), Pattern(8));
  EXPECT_EQ(Position(), end_of_record);
  EXPECT_TRUE(live_.size() == 0);
}

TEST_F(ChunkDisciplineTest, TheRootReaderTakesItsRecordWhateverItsClassNameSays) {
  ChunkBuilder b;
  b.Name("SomeOtherClass");
  MeshChunks(b);
  // The name is consumed but not compared, which lets the root reader serve records that carry
  // some other class name.
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_TRUE(Built());
}

TEST_F(ChunkDisciplineTest, AClassNameTooLongForItsBufferIsSkippedAndReadingGoesOn) {
  ChunkBuilder b;
  b.Name(std::string(400, 'n'));
  MeshChunks(b);
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_TRUE(Built());
}

TEST_F(ChunkDisciplineTest, ADerivedRecordReadByItsBaseReaderBuildsTheBaseLevelOnly) {
  // A per-vertex data level's record: its class name (consumed by its own reader), the mesh
  // record, then its own chunks.
  ChunkBuilder b;
  b.Name("VertexDataLevel").Name("Mesh3");
  MeshChunks(b);
  // Measured before the derived level's chunks are added, so it marks the end of the index data.
  const uint32_t base_end = static_cast<uint32_t>(b.bytes().size());
  b.Chunk(kTagVertexCopy, Pattern(8)).Chunk(kTagSkinnedPositions, Pattern(24));
  InputStream(b.bytes());
  ChunkHeader header;
  ASSERT_TRUE(ReadChunkHeader(kStream, header));
  // The test plays the derived reader here: it consumes the outer name, so that the base reader
  // starts at the header of "Mesh3".
  char name[kClassNameBytes];
  ASSERT_TRUE(ReadClassNameChunk(kStream, header.size, name));
  ReadMeshRecord(mesh_, kStream);
  EXPECT_TRUE(Built());
  EXPECT_EQ(Position(), base_end);  // the derived level's chunks stay for its reader
  EXPECT_TRUE(live_.empty());
}

TEST_F(ChunkDisciplineTest, ADataPayloadCutShortLeavesTheLevelUnbuilt) {
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 2).WordChunk(kTagFaceCount, 1);
  // The index header promises 6 bytes and 3 follow. The counts and the vertex data did arrive, yet
  // +48 stays 0: nothing is stored in the mesh from a record that fails.
  b.Chunk(kTagVertexData, Pattern(8)).Header(kTagIndexData, 6).Raw({0, 0, 0});
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_FALSE(Built());
  EXPECT_EQ(ReadU32(mesh_ + 20), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 48), 0u);
  EXPECT_TRUE(live_.empty());
}

TEST_F(ChunkDisciplineTest, AVertexPayloadCutShortAsTheCompletingChunkLeavesTheLevelUnbuilt) {
  // The index data is whole and names the two vertices; only the vertex data is cut.
  ChunkBuilder b;
  b.Name("Mesh3").WordChunk(kTagVertexCount, 2).WordChunk(kTagFaceCount, 1);
  // The reverse order of the test above: the index data is complete first and 5 of the 8 vertex
  // bytes end the stream. The check of the payload must therefore hold for whichever data chunk
  // comes last.
  b.Chunk(kTagIndexData, Indices16({0, 1, 1})).Header(kTagVertexData, 8).Raw(Pattern(5));
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_FALSE(Built());
  EXPECT_EQ(ReadU32(mesh_ + 20), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 24), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 48), 0u);
  EXPECT_TRUE(live_.empty());
}

TEST_F(ChunkDisciplineTest, ASkipPastTheEndFailsTheStreamAndEndsTheReader) {
  ChunkBuilder b;
  // A size of 2147483647 leads far past the end of the stream. The complete mesh chunks that
  // follow are not taken up, because the failed skip ends the walk.
  b.Name("Mesh3").Header(kTagUnknown, 0x7FFFFFFF);
  MeshChunks(b);
  InputStream(b.bytes());
  ReadMeshRecord(mesh_, kStream);
  EXPECT_FALSE(Built());
  EXPECT_TRUE(vdk::crt::StreamFailed(kStream));
  EXPECT_TRUE(live_.empty());
}

}  // namespace
}  // namespace tavo::resource::mesh::test
