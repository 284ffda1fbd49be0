// Script file records: streams, creation, deletion, the lookup by path, the file name check,
// closing every file, deletion by pattern, refused names and allocation failures.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <vdkruntime/files/unbuffered_io.h>

#include "script/parser/files/script_files.h"
#include "script_parser_fixture.h"

namespace tavo::script::parser::test {
namespace {

// The script file list (slots, count, capacity) and its fifty buckets, placed by the port.
constexpr uint32_t kFileList = 0x82CBA280;
constexpr uint32_t kFileBuckets = 0x82CBA290;
// A ScriptFile: slot index +0, block +4, readBuffer +5, stream +2053, sectionBuckets +2613,
// sections +3213, highWaterLine +3225 (position +3229, depth +3233), flags +3237, intSettings
// +3239, floatSettings +3255, bucket +3279, nodeIndex +3283, resumePosition +3287; 3291 bytes.
constexpr uint32_t kStream = 2053;
constexpr uint32_t kFileBucket = 3279;
constexpr uint32_t kFileNodeIndex = 3283;
// A ScriptStream: file +0, name +4, foundPath +264, head +524, tail +528, cursorChunk +532,
// cursorOffset +536, binary +540, dictionary +544, consumed +548, blockSize +552,
// pendingCloses +556; 560 bytes. A BufferedFile: handle +0, buffer +4, cur +8, avail +12. A
// StreamDictionary: strings +0, count +4 (signed 16-bit).
constexpr uint32_t kStreamName = 4;
constexpr uint32_t kStreamFoundPath = 264;
constexpr uint32_t kStreamDictionary = 544;
constexpr uint32_t kStreamSize = 560;

class ScriptFileTest : public ParserTest {
 protected:
  uint32_t Create(std::string_view name) {
    return CreateScriptFile(Str(name), HashEntryName(Str(name))).address();
  }
  uint32_t FindByPath(std::string_view path, std::string_view asked_for) {
    return FindScriptFileByPath(Str(path), HashEntryName(Str(asked_for))).address();
  }
  uint32_t ListCount() const { return ReadU32(kFileList + 4); }
  uint32_t ListItem(uint32_t i) const { return ReadU32(ReadU32(kFileList) + 8 * i); }
  uint32_t ListState(uint32_t i) const { return ReadU32(ReadU32(kFileList) + 8 * i + 4); }
  static uint32_t Bucket(uint32_t b) { return kFileBuckets + 12 * b; }
  uint32_t Handle(uint32_t file) const { return ReadU32(ReadU32(file + kStream)); }
  void SetHandle(uint32_t file, int32_t handle) {
    PlantU32(ReadU32(file + kStream), static_cast<uint32_t>(handle));
  }
  std::string NameOf(uint32_t file) const { return ReadString(file + kStream + kStreamName, 260); }
  // The names of the listed files, in slot order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (uint32_t i = 0; i < ListCount(); ++i) {
      if (ListState(i) == 2) names.push_back(NameOf(ListItem(i)));
    }
    return names;
  }
  // A planted file opened for reading through the C runtime; its handle.
  int32_t OpenPlanted(std::string_view name) {
    PlantFile(name, "text");
    const int32_t handle = vdk::files::Open(Str(GamePath(name)), vdk::files::kOpenBinary);
    EXPECT_GE(handle, 3);
    return handle;
  }
  // Every listed file's node is in its bucket at its node index and points back to it, and its
  // stream has its BufferedFile and its dictionary.
  void ExpectFilesConsistent() const {
    for (uint32_t i = 0; i < ListCount(); ++i) {
      if (ListState(i) != 2) {
        EXPECT_EQ(ListState(i), 1u) << "slot " << i;
        continue;
      }
      const uint32_t file = ListItem(i);
      ASSERT_NE(file, 0u);
      const uint32_t b = ReadU32(file + kFileBucket);
      const uint32_t n = ReadU32(file + kFileNodeIndex);
      ASSERT_LT(b, 50u);
      ASSERT_LT(n, ReadU32(Bucket(b) + 4));
      EXPECT_EQ(ReadU32(ReadU32(ReadU32(Bucket(b)) + 8 * n) + 8), file);
      EXPECT_NE(ReadU32(file + kStream), 0u);
      EXPECT_NE(ReadU32(file + kStream + kStreamDictionary), 0u);
    }
    for (uint32_t b = 0; b < 50; ++b) {
      for (uint32_t n = 0; n < ReadU32(Bucket(b) + 4); ++n) {
        const uint32_t slot = ReadU32(Bucket(b)) + 8 * n;
        EXPECT_TRUE(ReadU32(slot + 4) == 1 || ReadU32(slot) != 0) << "bucket " << b;
      }
    }
  }
};

TEST_F(ScriptFileTest, AStreamHoldsANameOfUpTo259Characters) {
  const uint32_t stream = Scratch(kStreamSize);
  const std::string name(259, 'n');
  InitScriptStream(vdk::GuestPtr<ScriptStream>(stream), Str(name), 41);
  const uint32_t file = ReadU32(stream);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(ReadU32(file + 0), 41u);  // handle
  EXPECT_EQ(ReadU32(file + 4), 0u);   // buffer
  EXPECT_EQ(ReadU32(file + 8), 0u);   // cur
  EXPECT_EQ(ReadU32(file + 12), 0u);  // avail
  EXPECT_EQ(ReadString(stream + kStreamName, 260), name);
  EXPECT_EQ(ReadString(stream + kStreamFoundPath, 260), name);
  for (uint32_t field : {524u, 528u, 532u, 536u})
    EXPECT_EQ(ReadU32(stream + field), 0u) << field;
  EXPECT_EQ(ReadU8(stream + 540), 0);
  const uint32_t dictionary = ReadU32(stream + kStreamDictionary);
  ASSERT_NE(dictionary, 0u);
  EXPECT_EQ(ReadU32(dictionary), 0u);
  EXPECT_EQ(ReadU16(dictionary + 4), 0u);

  // One character more is refused before anything is made; the stream is left as it was.
  const uint32_t refused = Scratch(kStreamSize);
  PlantU32(refused, 0x1234);
  const uint64_t attempts = AllocationAttempts();
  RunRecoverable([&] {
    InitScriptStream(vdk::GuestPtr<ScriptStream>(refused), Str(std::string(260, 'n')), 0);
  });
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{55});
  EXPECT_EQ(AllocationAttempts(), attempts);
  EXPECT_EQ(ReadU32(refused), 0x1234u);
  EXPECT_EQ(ReadU32(refused + kStreamName), 0u);

  PlantU32(ReadU32(stream), 0);  // the BufferedFile's handle: no open file
  ReleaseScriptStream(vdk::GuestPtr<ScriptStream>(stream));
}

TEST_F(ScriptFileTest, ReleasingAStreamFreesItsDictionaryAndClosesItsFile) {
  const uint32_t stream = Scratch(kStreamSize);
  const int32_t handle = OpenPlanted("open.txt");
  InitScriptStream(vdk::GuestPtr<ScriptStream>(stream), Str("open.txt"), handle);
  // A dictionary of three entries, the second null (texts and array in block 0).
  SelectMemoryBlock(0);
  const uint32_t strings = ParserAlloc(12);
  PlantU32(strings + 0, ParserAlloc(4));
  PlantU32(strings + 4, 0);
  PlantU32(strings + 8, ParserAlloc(4));
  const uint32_t dictionary = ReadU32(stream + kStreamDictionary);
  PlantU32(dictionary, strings);
  PlantU16(dictionary + 4, 3);

  ReleaseScriptStream(vdk::GuestPtr<ScriptStream>(stream));
  EXPECT_EQ(ReadU32(stream), 0u);
  EXPECT_EQ(ReadU32(stream + kStreamDictionary), 0u);
  EXPECT_EQ(vdk::files::Close(handle), -1);                  // closed already
  ReleaseScriptStream(vdk::GuestPtr<ScriptStream>(stream));  // released again: nothing happens
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptFileTest, AFailedCloseRaisesError14AndKeepsTheHandle) {
  const uint32_t stream = Scratch(kStreamSize);
  InitScriptStream(vdk::GuestPtr<ScriptStream>(stream), Str("gone.txt"), 77);  // not open
  const uint32_t file = ReadU32(stream);
  RunRecoverable([&] { ReleaseScriptStream(vdk::GuestPtr<ScriptStream>(stream)); });
  ASSERT_EQ(RaisedCodes(), std::vector<uint32_t>{14});
  EXPECT_EQ(errors_[0].source_line, 348u);
  EXPECT_EQ(errors_[0].location, "file \"gone.txt\"");
  EXPECT_EQ(errors_[0].context, "");
  EXPECT_EQ(ReadU32(stream + kStreamDictionary), 0u);  // freed before the close
  EXPECT_EQ(ReadU32(stream), file);                    // not freed
  EXPECT_EQ(ReadU32(file), 77u);

  const uint32_t listed = Create("other.txt");
  SetHandle(listed, 78);
  RunRecoverable([&] { DeleteScriptFile(vdk::GuestPtr<ScriptFile>(listed)); });
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{14, 14}));
  EXPECT_EQ(errors_[1].source_line, 442u);
  EXPECT_EQ(Names(), std::vector<std::string>{"other.txt"});  // nothing released yet
  EXPECT_EQ(Handle(listed), 78u);

  RunRecoverable([&] { CloseAllScriptFiles(); });
  EXPECT_EQ(errors_.back().source_line, 1044u);
  SetHandle(listed, 0);
  PlantU32(file, 0);
  ReleaseScriptStream(vdk::GuestPtr<ScriptStream>(stream));
}

TEST_F(ScriptFileTest, ACreatedFileIsClosedUnopenedAndHashedUnderItsName) {
  const uint32_t bucket = HashEntryName(Str("data\\level1.txt"));
  const uint32_t file = Create("data\\level1.txt");
  ASSERT_NE(file, 0u);
  EXPECT_EQ(ListCount(), 1u);
  EXPECT_EQ(ListItem(0), file);
  EXPECT_EQ(ListState(0), 2u);
  EXPECT_EQ(ReadU32(file), 0u);
  EXPECT_EQ(ReadU8(file + 4), 0);
  EXPECT_EQ(Handle(file), 0u);
  EXPECT_EQ(NameOf(file), "data\\level1.txt");
  EXPECT_EQ(ReadString(file + kStream + kStreamFoundPath, 260), "data\\level1.txt");
  for (uint32_t field = 3213; field < 3279; ++field) {
    ASSERT_EQ(ReadU8(file + field), 0) << field;  // sections, high-water mark, flags, settings
  }
  for (uint32_t field = 2613; field < 3213; ++field)
    ASSERT_EQ(ReadU8(file + field), 0) << field;
  EXPECT_EQ(ReadU32(file + kFileBucket), bucket);
  EXPECT_EQ(ReadU32(file + kFileNodeIndex), 0u);
  EXPECT_EQ(ReadU32(file + 3287), 0u);
  EXPECT_EQ(ReadU32(ReadU32(ReadU32(Bucket(bucket))) + 8), file);

  // A name too long for the stream is refused before anything is made.
  const uint64_t attempts = AllocationAttempts();
  EXPECT_EQ(RunRecoverable(1u, [&] { return Create(std::string(300, 'x')); }), 1u);
  EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{55});
  EXPECT_EQ(AllocationAttempts(), attempts);
  EXPECT_EQ(ListCount(), 1u);
}

TEST_F(ScriptFileTest, DeletedFilesLeaveReleasedSlotsThatLookupsPassOver) {
  const uint32_t a = Create("a.txt");
  const uint32_t b = Create("b.txt");
  const uint32_t c = Create("c.txt");
  EXPECT_EQ(FindByPath("A.TXT", "a.txt"), a);
  EXPECT_EQ(FindByPath("a.txt", "b.txt"), 0u);  // the right path in another bucket
  // The lookup matches the found path, not the name.
  PlantString(b + kStream + kStreamFoundPath, "game:\\b.txt");
  EXPECT_EQ(FindByPath("b.txt", "b.txt"), 0u);
  EXPECT_EQ(FindByPath("GAME:\\B.TXT", "b.txt"), b);

  DeleteScriptFile(vdk::GuestPtr<ScriptFile>(c));  // the top slot
  EXPECT_EQ(ListCount(), 2u);
  DeleteScriptFile(vdk::GuestPtr<ScriptFile>(a));
  EXPECT_EQ(ListCount(), 2u);
  EXPECT_EQ(ListState(0), 1u);
  EXPECT_EQ(ListItem(0), 0u);
  EXPECT_EQ(FindByPath("a.txt", "a.txt"), 0u);
  EXPECT_EQ(Names(), std::vector<std::string>{"b.txt"});
  ExpectFilesConsistent();
  EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptFileTest, DeletionByPatternComparesTheNameAskedFor) {
  Create("Data\\A.txt");
  Create("data\\b.bin");
  Create("music.txt");
  PlantString(ListItem(2) + kStream + kStreamFoundPath, "data\\music.txt");
  const struct {
    const char* pattern;
    uint8_t mode;
    std::vector<std::string> left;
  } cases[] = {
      {"data\\", 7, {"Data\\A.txt", "data\\b.bin", "music.txt"}},
      {"data\\music.txt", 0, {"Data\\A.txt", "data\\b.bin", "music.txt"}},
      {"DATA\\a.TXT", 0, {"data\\b.bin", "music.txt"}},
      {"data", 2, {"data\\b.bin"}},
      {"", 1, {}},
  };
  for (const auto& c : cases) {
    DeleteScriptFiles(Str(c.pattern), c.mode);
    EXPECT_EQ(Names(), c.left) << "pattern \"" << c.pattern << "\" mode " << int{c.mode};
  }
  EXPECT_EQ(RecoveryDepth(), -1);
}

TEST_F(ScriptFileTest, FileNamesWithOtherCharactersGetOneWarning) {
  SetParseLogPath(Str(UtilityPath("parse.log")));
  ValidateFileName(Str("Game:\\Data/level_1.a-b c\xE9"));
  EXPECT_FALSE(UtilityFileExists("parse.log"));
  ValidateFileName(Str("lev*el?.txt"));
  EXPECT_EQ(ErrorCode(), 0u);  // a warning leaves no error behind
  EXPECT_TRUE(errors_.empty());
  const std::string log = ReadUtilityFile("parse.log");
  EXPECT_NE(log.find("file \"*el?.txt\""), std::string::npos) << log;
  EXPECT_NE(log.find("(744)"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  for (const char* name : {"tab\there", "semi;colon", "quote\"d"}) {
    ValidateFileName(Str(name));
  }
  const std::string more = ReadUtilityFile("parse.log");
  EXPECT_EQ(std::count(more.begin(), more.end(), '\n'), 4) << more;
}

TEST_F(ScriptFileTest, ClosingEveryFileClosesOnlyOpenHandles) {
  CloseAllScriptFiles();  // no files
  const uint32_t open = Create("open.txt");
  const uint32_t closed = Create("closed.txt");
  const int32_t handle = OpenPlanted("open.txt");
  SetHandle(open, handle);
  CloseAllScriptFiles();
  EXPECT_EQ(Handle(open), 0u);
  EXPECT_EQ(Handle(closed), 0u);
  EXPECT_EQ(vdk::files::Close(handle), -1);
  EXPECT_NE(ReadU32(open + kStream), 0u);  // the stream stays
  EXPECT_EQ(Names(), (std::vector<std::string>{"open.txt", "closed.txt"}));
  EXPECT_TRUE(errors_.empty());
}

// Every allocation of a creation fails in turn (until a creation succeeds): each failure raises
// error 18 and leaves the list and the buckets without a trace of the file.
TEST_F(ScriptFileTest, AFailedAllocationLeavesTheTablesConsistent) {
  const uint32_t keep = Create("keep.txt");
  uint32_t failures = 0;
  for (uint32_t n = 1; n <= 12; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    errors_.clear();
    const std::string name = "new" + std::to_string(n) + ".txt";
    FailAllocation(n);
    const uint32_t made = RunRecoverable(0u, [&] { return Create(name); });
    FailAllocation(0);
    ExpectFilesConsistent();
    EXPECT_EQ(FindByPath("keep.txt", "keep.txt"), keep);
    if (made != 0) break;
    ++failures;
    EXPECT_EQ(RaisedCodes(), std::vector<uint32_t>{18});
    EXPECT_EQ(FindByPath(name, name), 0u);
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.txt"});
  }
  EXPECT_GE(failures, 4u);  // the record, its node, its BufferedFile and its dictionary
}

}  // namespace
}  // namespace tavo::script::parser::test
