// The text-file line reader on planted files: line ends of every kind, lines across the buffer
// boundary and the wrap, long lines, files without a final line end, missing files.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/allocation.h>
#include <vdkruntime/kernel/exports_objects.h>

#include "platform/files_temp_tree.h"
#include "sound/streams/text_line_reader_api.h"
#include "support/guest_test.h"

namespace {

namespace st = tavo::sound::streams;

constexpr uint32_t kReaderSize = 2108;
constexpr uint32_t kHandleOffset = 28;
constexpr uint32_t kCursorOffset = 2100;
constexpr uint32_t kConsumedOffset = 2104;
constexpr uint32_t kFirstBuffer = 52;
constexpr uint32_t kSecondBuffer = 1076;

class SoundStreamsTextLineReaderTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    reader_ = vdk::crt::Malloc(kReaderSize);
    out_ = vdk::crt::Malloc(24);
    name_ = vdk::crt::Malloc(256);
    // What the owner's stack frame held before: line ends and letters a careless reader would
    // take for file data.
    for (uint32_t i = 0; i < kReaderSize; ++i)
      PlantU8(reader_ + i, i % 7 == 0 ? '\n' : 'Z');
    st::GuestStdStringInit(out_);
  }
  void TearDown() override {
    st::GuestStdStringRelease(out_);
    vdk::crt::Free(reader_);
    vdk::crt::Free(out_);
    vdk::crt::Free(name_);
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  void Open(std::string_view guest_name) {
    PlantString(name_, guest_name);
    EXPECT_EQ(st::kSoundTextFileReaderConstruct(reader_, name_), reader_);
  }
  void OpenPlanted(std::string_view content) {
    tree_.Write("game/sound/banks.txt", content);
    Open("game:\\sound\\banks.txt");
  }
  // Every line until the reader says there is none (bounded, so a reader that never ends fails).
  std::vector<std::string> AllLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 100000; ++i) {
      if (st::kSoundTextFileReaderReadLine(reader_, out_) == 0) return lines;
      lines.push_back(st::ReadGuestStdString(out_));
    }
    ADD_FAILURE() << "the reader did not end";
    return lines;
  }
  void Close() { st::SoundTextFileReaderDestroy(reader_); }

  tavo::test::TempTree tree_;
  uint32_t reader_ = 0;
  uint32_t out_ = 0;
  uint32_t name_ = 0;
};

struct LinesCase {
  const char* what;
  std::string content;
  std::vector<std::string> lines;
};

std::vector<LinesCase> LineCases() {
  const std::string a1000(1000, 'a');
  const std::string b3000(3000, 'b');
  // A line from byte 2040 to byte 2059: it runs off the end of the second buffer and goes on at
  // the start of the first.
  const std::string head(2039, 'h');
  const std::string wrapped = "0123456789abcdefghij";
  const std::string exact(1023, 'e');
  return {
      {"two CRLF lines", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF and blank lines", "a\n\n\nb\n", {"a", "b"}},
      {"CR alone", "a\rb\r\rc\r", {"a", "b", "c"}},
      {"mixed ends", "x\r\ny\n\rz\r\r\n", {"x", "y", "z"}},
      {"no final line end", "first\nlast", {"first", "last"}},
      {"only line ends", "\r\n\n\r", {}},
      {"empty file", "", {}},
      {"across the first buffer's end",
       a1000 + "\n" + std::string(100, 'c') + "\n",
       {a1000, std::string(100, 'c')}},
      {"across the wrap", head + "\n" + wrapped + "\nend\n", {head, wrapped, "end"}},
      {"a 3,000-byte line", "s\n" + b3000 + "\ntail", {"s", b3000, "tail"}},
      {"exactly 1,024 bytes", exact + "\n", {exact}},
      // The cursor lands exactly on the second buffer's start; reading later wraps into the first.
      {"a line end as the first buffer's last byte",
       exact + "\n" + std::string(1500, 'f') + "\nend\n",
       {exact, std::string(1500, 'f'), "end"}},
      {"byte 0 dropped", std::string("ab\0cd\nef", 8), {"abcd", "ef"}},
  };
}

TEST_F(SoundStreamsTextLineReaderTest, DeliversEveryNonEmptyLineOfPlantedFiles) {
  for (const LinesCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    OpenPlanted(c.content);
    EXPECT_EQ(AllLines(), c.lines);
    // At the end the reader keeps answering no line.
    EXPECT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 0u);
    Close();
  }
}

TEST_F(SoundStreamsTextLineReaderTest, ALineLongerThanTheLimitIsCutAndItsRestSkipped) {
  const std::string longest(st::kSoundTextLineLimit + 5000, 'q');
  OpenPlanted("start\n" + longest + "\nnext\n");
  const std::vector<std::string> lines = AllLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "start");
  EXPECT_EQ(lines[1], std::string(st::kSoundTextLineLimit, 'q'));
  EXPECT_EQ(lines[2], "next");
  Close();
}

TEST_F(SoundStreamsTextLineReaderTest, ALineTheStringCannotGrowForIsCutAndItsRestSkipped) {
  // The first run fits the string's own 15 bytes; the rest of the line needs a heap buffer.
  OpenPlanted(std::string("abcdefghij\0klmnopqrstuvwxyz\nnext\n", 33));
  std::vector<uint32_t> blocks;  // the guest heap filled up
  for (uint32_t size = 1u << 20; size >= 8; size /= 2) {
    for (uint32_t block = vdk::crt::Malloc(size); block != 0; block = vdk::crt::Malloc(size))
      blocks.push_back(block);
  }
  const std::vector<std::string> lines = AllLines();
  for (const uint32_t block : blocks)
    vdk::crt::Free(block);
  EXPECT_EQ(lines, (std::vector<std::string>{"abcdefghij", "next"}));
  Close();
}

TEST_F(SoundStreamsTextLineReaderTest, AMissingFileOrEmptyNameOpensNothingAndGivesNoLine) {
  for (const char* name : {"game:\\sound\\absent.txt", "", "nodrive.txt"}) {
    SCOPED_TRACE(name);
    Open(name);
    EXPECT_EQ(ReadU32(reader_ + kHandleOffset), 0xFFFFFFFFu);
    EXPECT_EQ(st::kSoundTextFileReaderGetSize(reader_), 0xFFFFFFFFu);
    EXPECT_EQ(st::kSoundTextFileReaderFill(reader_, reader_ + kFirstBuffer), 0u);
    // The output string is left as it was.
    PlantString(name_, "kept");
    ASSERT_TRUE(st::GuestStdStringAppend(out_, name_, 4));
    EXPECT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 0u);
    EXPECT_EQ(st::ReadGuestStdString(out_), "kept");
    st::GuestStdStringClear(out_);
    Close();
  }
}

TEST_F(SoundStreamsTextLineReaderTest, ConstructionSetsTheBufferWordsAndFillsOneBufferAhead) {
  std::string content(1500, 'k');
  content[1499] = '\n';
  OpenPlanted(content);
  EXPECT_EQ(ReadU32(reader_ + 40), reader_ + kFirstBuffer);
  EXPECT_EQ(ReadU32(reader_ + 44), reader_ + kSecondBuffer);
  EXPECT_EQ(ReadU32(reader_ + 48), reader_ + kCursorOffset);
  EXPECT_EQ(ReadU32(reader_ + kCursorOffset), reader_ + kFirstBuffer);
  EXPECT_EQ(ReadU32(reader_ + kConsumedOffset), 0u);
  EXPECT_EQ(st::kSoundTextFileReaderGetSize(reader_), 1500u);
  // Both buffers hold the file's first bytes; what the short second fill did not deliver reads 0.
  EXPECT_EQ(ReadU8(reader_ + kFirstBuffer), 'k');
  EXPECT_EQ(ReadU8(reader_ + kSecondBuffer + 475), '\n');
  EXPECT_EQ(ReadU8(reader_ + kSecondBuffer + 476), 0u);
  // The name string holds the name (longer than the inline buffer).
  EXPECT_EQ(st::ReadGuestStdString(reader_), "game:\\sound\\banks.txt");
  ASSERT_EQ(AllLines(), std::vector<std::string>{std::string(1499, 'k')});
  EXPECT_EQ(ReadU32(reader_ + kConsumedOffset), 1500u);
  Close();
}

TEST_F(SoundStreamsTextLineReaderTest, FillReportsWhetherAWholeBufferArrived) {
  OpenPlanted(std::string(2048 + 10, 'f'));
  // The construction took 2,048 bytes; the next fill gets the last 10.
  EXPECT_EQ(st::kSoundTextFileReaderFillFirst(reader_), 0u);
  EXPECT_EQ(ReadU8(reader_ + kFirstBuffer + 9), 'f');
  EXPECT_EQ(ReadU8(reader_ + kFirstBuffer + 10), 0u);
  EXPECT_EQ(st::kSoundTextFileReaderFillSecond(reader_), 0u);
  // Only the reader's own buffers are filled.
  EXPECT_EQ(st::kSoundTextFileReaderFill(reader_, reader_ + 100), 0u);
  Close();
  OpenPlanted(std::string(4096, 'g'));
  EXPECT_EQ(st::kSoundTextFileReaderFill(reader_, reader_ + kFirstBuffer), 1u);
  Close();
}

TEST_F(SoundStreamsTextLineReaderTest, FindLineEndGivesTheNearerEndOrNone) {
  struct EndCase {
    std::string content;
    uint32_t expected;  // offset from the cursor, 0 for none
  };
  const EndCase cases[] = {
      {"ab\r\ncd\n", 2}, {"ab\n\rcd", 2}, {"abc\r", 3},
      {"\nabc\n", 0},    {"abc", 0},      {std::string("ab\0c\n", 5), 0},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.content);
    OpenPlanted(c.content);
    const uint32_t end = st::kSoundTextFileReaderFindLineEnd(reader_);
    EXPECT_EQ(end, c.expected == 0 ? 0u : reader_ + kFirstBuffer + c.expected);
    Close();
  }
}

TEST_F(SoundStreamsTextLineReaderTest, AFileWhoseSizeCannotBeToldIsClosedAndGivesNoLine) {
  OpenPlanted("line\nsecond\n");
  ASSERT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 1u);
  EXPECT_EQ(st::ReadGuestStdString(out_), "line");
  // A handle word the runtime knows no file for: the size query answers its error value.
  const uint32_t file = ReadU32(reader_ + kHandleOffset);
  PlantU32(reader_ + kHandleOffset, 0x00BAD000);
  EXPECT_EQ(st::kSoundTextFileReaderGetSize(reader_), 0xFFFFFFFFu);
  EXPECT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 0u);
  EXPECT_EQ(ReadU32(reader_ + kHandleOffset), 0xFFFFFFFFu);
  EXPECT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 0u);
  vdk::kernel::CloseHandle(file);
  Close();
}

TEST_F(SoundStreamsTextLineReaderTest, AStrayCursorGivesNoLine) {
  OpenPlanted("line\n");
  PlantU32(reader_ + kCursorOffset, reader_ + kCursorOffset);
  EXPECT_EQ(st::kSoundTextFileReaderReadLine(reader_, out_), 0u);
  EXPECT_EQ(st::kSoundTextFileReaderFindLineEnd(reader_), 0u);
  Close();
}

}  // namespace
