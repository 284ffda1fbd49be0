// Chunked script text: loading a file into half-full chunks with a newline and a terminator,
// reading through the cursor, inserting (with a split of a full chunk), deleting, moving the
// cursor from either end, and writing the text back.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/text_chunks.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

class TextChunksTest : public StreamTest {
 protected:
  uint32_t Load(std::string_view name, std::string_view content) {
    const uint32_t file = OpenFile(name, content);
    EXPECT_TRUE(Guarded([&] { LoadFileIntoChunks(StreamPtr(file)); }));
    return file;
  }
  uint32_t Head(uint32_t file) const { return ReadU32(StreamOf(file) + kStreamHeadOffset); }
  uint32_t Tail(uint32_t file) const { return ReadU32(StreamOf(file) + kStreamTailOffset); }
  uint32_t CursorChunk(uint32_t file) const {
    return ReadU32(StreamOf(file) + kStreamCursorChunkOffset);
  }
  uint32_t CursorOffset(uint32_t file) const {
    return ReadU32(StreamOf(file) + kStreamCursorOffsetOffset);
  }
  // The used counts from head to tail, checking the back links on the way.
  std::vector<uint32_t> UsedCounts(uint32_t file) const {
    std::vector<uint32_t> used;
    uint32_t previous = 0;
    for (uint32_t chunk = Head(file); chunk != 0; chunk = ReadU32(chunk + kChunkNext)) {
      EXPECT_EQ(ReadU32(chunk + kChunkPrev), previous);
      used.push_back(ReadU32(chunk + kChunkUsed));
      previous = chunk;
      if (used.size() > 100) break;
    }
    EXPECT_EQ(Tail(file), previous);
    return used;
  }
  // The whole text, terminator included.
  std::string Text(uint32_t file) const {
    std::string text;
    for (uint32_t chunk = Head(file); chunk != 0; chunk = ReadU32(chunk + kChunkNext)) {
      const std::vector<uint8_t> bytes =
          ReadBytes(ReadU32(chunk + kChunkDataOffset), ReadU32(chunk + kChunkUsed));
      text.append(bytes.begin(), bytes.end());
    }
    return text;
  }
  // The byte under the cursor.
  uint8_t AtCursor(uint32_t file) const {
    return ReadU8(ReadU32(CursorChunk(file) + kChunkDataOffset) + CursorOffset(file));
  }
};

TEST_F(TextChunksTest, LoadingFillsChunksHalfAndEndsWithANewlineAndTerminator) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<uint32_t> used;
  };
  const Case cases[] = {
      {"a.txt", std::string(1199, 'a') + "\n", {512, 512, 177}},
      {"b.txt", "", {2}},
      {"c.txt", std::string(512, 'c'), {514}},
      {"d.txt", std::string(1024, 'd'), {512, 514}},
      {"e.txt", "x\n", {3}},
  };
  for (const Case& c : cases) {
    const uint32_t file = Load(c.name, c.content);
    EXPECT_EQ(UsedCounts(file), c.used) << c.name;
    std::string expected = c.content;
    if (expected.empty() || expected.back() != '\n') expected += '\n';
    expected += '\0';
    EXPECT_EQ(Text(file), expected) << c.name;
    EXPECT_EQ(CursorChunk(file), Head(file)) << c.name;
    EXPECT_EQ(CursorOffset(file), 0u) << c.name;
  }
}

TEST_F(TextChunksTest, ReadingGoesAcrossChunksToTheTerminator) {
  std::string content(600, 'r');
  content[511] = 'A';
  content[512] = 'B';
  const uint32_t file = Load("r.txt", content);
  const std::vector<int32_t> chars = ReadChars(file, 1000);
  ASSERT_EQ(chars.size(), 602u);  // 600 bytes, the newline, the end
  EXPECT_EQ(chars[511], 'A');
  EXPECT_EQ(chars[512], 'B');
  EXPECT_EQ(chars[600], '\n');
  EXPECT_EQ(chars[601], -1);
  EXPECT_EQ(AtCursor(file), 0);  // the cursor stays on the terminator
  EXPECT_EQ(ReadScriptChar(StreamPtr(file)), -1);
}

TEST_F(TextChunksTest, InsertingIntoAFullChunkSplitsItAtItsMiddle) {
  const uint32_t file = Load("i.txt", std::string(1199, 'i') + "\n");
  const auto s = StreamPtr(file);
  ASSERT_TRUE(Guarded([&] {
    for (int k = 0; k < 512; ++k)
      InsertCharAtCursor(s, 'n');
  }));
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{1024, 512, 177}));
  EXPECT_EQ(CursorOffset(file), 512u);  // still on the byte it was on
  EXPECT_EQ(AtCursor(file), 'i');
  SetCursorPosition(s, 700, kFromStart);
  const uint32_t full = CursorChunk(file);
  ASSERT_TRUE(Guarded([&] { InsertCharAtCursor(s, 'X'); }));
  // The upper half moved into a new chunk after the full one; the cursor went with it (700 - 512
  // = 188) and passed the inserted byte.
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{512, 513, 512, 177}));
  EXPECT_EQ(ReadU32(full + kChunkNext), CursorChunk(file));
  EXPECT_EQ(CursorOffset(file), 189u);
  const std::string text = Text(file);
  EXPECT_EQ(text.substr(0, 512), std::string(512, 'n'));
  EXPECT_EQ(text[700], 'X');
  EXPECT_EQ(text.size(), 512u + 1200 + 1 + 1);
}

TEST_F(TextChunksTest, DeletingNeverRemovesTheTerminator) {
  const uint32_t file = Load("del.txt", "ab");
  const auto s = StreamPtr(file);
  DeleteCharAtCursor(s);  // 'a'
  EXPECT_EQ(Text(file), std::string("b\n\0", 3));
  SetCursorPosition(s, 0, kFromEnd);
  DeleteCharAtCursor(s);  // the terminator: nothing
  EXPECT_EQ(Text(file), std::string("b\n\0", 3));
  SetCursorPosition(s, 1, kFromEnd);
  EXPECT_EQ(AtCursor(file), '\n');
  DeleteCharAtCursor(s);
  EXPECT_EQ(Text(file), std::string("b\0", 2));
  EXPECT_EQ(AtCursor(file), 0);
}

TEST_F(TextChunksTest, DeletingAChunksOnlyByteUnlinksTheChunk) {
  const uint32_t file = Load("one.txt", std::string(512, 'o'));
  const auto s = StreamPtr(file);
  // Two chunks: 512 bytes, then the 2 of a split's second half... built by hand: move the last
  // 'o' into a chunk of its own by splitting a full chunk.
  ASSERT_TRUE(Guarded([&] {
    for (int k = 0; k < 510; ++k)
      InsertCharAtCursor(s, 'p');
  }));
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{1024}));
  ASSERT_TRUE(Guarded([&] { InsertCharAtCursor(s, 'q'); }));  // splits: cursor was at 510
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{513, 512}));
  // Delete everything before the terminator from the start: chunks empty out and go.
  SetCursorPosition(s, 0, kFromStart);
  for (int k = 0; k < 1024; ++k)
    DeleteCharAtCursor(s);
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Text(file), std::string(1, '\0'));
  EXPECT_EQ(Head(file), Tail(file));
}

TEST_F(TextChunksTest, CursorPositionsFromEitherEnd) {
  const uint32_t file = Load("pos.txt", std::string(1199, 'p') + "\n");  // 512, 512, 177
  const auto s = StreamPtr(file);
  const uint32_t first = Head(file);
  const uint32_t second = ReadU32(first + kChunkNext);
  const uint32_t last = Tail(file);
  struct Case {
    int32_t position;
    int32_t origin;
    uint32_t chunk;
    uint32_t offset;
  };
  const Case cases[] = {
      {0, kFromStart, first, 0},     {511, kFromStart, first, 511}, {512, kFromStart, second, 0},
      {1200, kFromStart, last, 176},                              // the terminator
      {5000, kFromStart, last, 176}, {-3, kFromStart, first, 0},  // before the start
      {0, kFromEnd, last, 176},      {1, kFromEnd, last, 175},      {177, kFromEnd, second, 511},
      {1200, kFromEnd, first, 0},    {9999, kFromEnd, first, 0},    {-1, kFromEnd, last, 176},
  };
  for (const Case& c : cases) {
    SetCursorPosition(s, c.position, c.origin);
    EXPECT_EQ(CursorChunk(file), c.chunk) << c.position << " from " << c.origin;
    EXPECT_EQ(CursorOffset(file), c.offset) << c.position << " from " << c.origin;
  }
  SetCursorPosition(s, 512, kFromStart);
  MoveCursorBack(s);
  EXPECT_EQ(CursorChunk(file), first);
  EXPECT_EQ(CursorOffset(file), 511u);
  AdvanceCursor(s);
  EXPECT_EQ(CursorChunk(file), second);
  SetCursorPosition(s, 0, kFromStart);
  MoveCursorBack(s);  // nothing before the first byte
  EXPECT_EQ(CursorOffset(file), 0u);
}

// Writing back leaves the text as it was (terminator included), so it reads to its end and can
// be written again.
TEST_F(TextChunksTest, WritingBackLeavesOutTheTerminatorAndKeepsTheText) {
  const uint32_t file = Load("w.txt", std::string(700, 'w'));
  const auto s = StreamPtr(file);
  SetCursorPosition(s, 0, kFromStart);
  ASSERT_TRUE(Guarded([&] { InsertCharAtCursor(s, '>'); }));
  const int32_t handle = Handle(file);
  const std::string expected = ">" + std::string(700, 'w') + "\n";
  for (const char* name : {"w1.out", "w2.out"}) {
    const int32_t out = vdk::files::Open(Str(UtilityPath(name)),
                                         vdk::files::kOpenWriteOnly | vdk::files::kOpenCreate);
    ASSERT_GE(out, 3);
    PlantU32(Buffered(file) + kBufferedHandle, static_cast<uint32_t>(out));
    WriteChunksToFile(s);
    vdk::files::Close(out);
    EXPECT_EQ(ReadUtilityFile(name), expected) << name;
  }
  PlantU32(Buffered(file) + kBufferedHandle, static_cast<uint32_t>(handle));
  EXPECT_EQ(UsedCounts(file).back(), 190u);
  SetCursorPosition(s, 700, kFromStart);
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'w', '\n', -1}));
}

// A load that runs out of memory at any of its allocations leaves no loaded text behind (a text
// without its terminator would not end), and the stream reads through its buffer.
TEST_F(TextChunksTest, AFailedLoadLeavesNoTextBehind) {
  const uint32_t file = OpenFile("fail.txt", std::string(3000, 'f'));  // six chunks
  for (uint32_t nth = 1; nth <= 12; ++nth) {
    errors_.clear();
    FailAllocation(nth);
    EXPECT_FALSE(Guarded([&] { LoadFileIntoChunks(StreamPtr(file)); })) << nth;
    FailAllocation(0);
    EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{18})) << nth;
    EXPECT_EQ(Head(file), 0u) << nth;
    EXPECT_EQ(Tail(file), 0u) << nth;
    EXPECT_EQ(CursorChunk(file), 0u) << nth;
  }
  ASSERT_TRUE(Guarded([&] { LoadFileIntoChunks(StreamPtr(file)); }));
  EXPECT_EQ(UsedCounts(file), (std::vector<uint32_t>{512, 512, 512, 512, 512, 442}));
  ASSERT_TRUE(MoveStreamTo(StreamPtr(file), 2999));
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'f', '\n', -1}));
}

TEST_F(TextChunksTest, FreeingReleasesEveryChunk) {
  const uint32_t file = Load("f.txt", std::string(3000, 'f'));
  EXPECT_EQ(UsedCounts(file).size(), 6u);
  FreeAllTextChunks(StreamPtr(file));
  EXPECT_NE(Head(file), 0u);  // the caller clears the fields
}

}  // namespace
}  // namespace tavo::script::parser::test
