// Script file location and opening: the candidate paths under the base directory, the bare name
// and the search directories, then under the two search roots; the lookup of known files; the
// head of a binary file (signature and dictionary) and of a text file; reopening.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script/parser/files/opening.h"
#include "script/parser/files/script_files.h"
#include "script/parser/files/search_directories.h"
#include "script/parser/files/search_roots.h"
#include "script_parser_stream_fixture.h"

namespace tavo::script::parser::test {
namespace {

class FileOpeningTest : public StreamTest {
 protected:
  void SetBase(std::string_view text) { SetBaseDirectory(Str(text)); }
  void AddDirectories(std::string_view list) { AddSearchDirectories(Str(list)); }
  void SetRoots(std::string_view a, std::string_view b) { SetSearchRoots(Str(a), Str(b)); }
  // Opens name through the parser; 0 when the opening raised (the code is in errors_).
  uint32_t Open(std::string_view name) {
    uint32_t file = 0;
    Guarded([&] { file = OpenScriptFile(Str(name)).address(); });
    return file;
  }
  uint32_t Dictionary(uint32_t file) const { return ReadU32(StreamOf(file) + kStreamDictionary); }
  uint32_t DictionaryText(uint32_t file, uint32_t i) const {
    return ReadU32(ReadU32(Dictionary(file)) + 4 * i);
  }
};

// Which planted copy is opened, and under which candidate it was found.
TEST_F(FileOpeningTest, CandidatesAreTriedBaseFirstThenTheNameThenEachDirectory) {
  SetBase("game:\\base");
  AddDirectories("game:\\one;game:\\two");
  struct Case {
    std::vector<const char*> planted;
    const char* found;
  };
  const Case cases[] = {
      {{"base/a.txt", "one/a.txt", "two/a.txt"}, "game:\\base\\a.txt"},
      {{"one/a.txt", "two/a.txt"}, "game:\\one\\a.txt"},
      {{"two/a.txt"}, "game:\\two\\a.txt"},
  };
  for (const Case& c : cases) {
    tree_.Write("game/base/a.txt", "");
    std::filesystem::remove(tree_ / "game/base/a.txt");
    std::filesystem::remove(tree_ / "game/one/a.txt");
    std::filesystem::remove(tree_ / "game/two/a.txt");
    for (const char* path : c.planted)
      tree_.Write(std::string("game/") + path, path);
    Guarded([] { DeleteScriptFiles(0, 3); });
    const uint32_t name = Str("a.txt");
    uint32_t file = 0;
    ASSERT_TRUE(Guarded([&] { file = OpenScriptFile(name).address(); }));
    EXPECT_EQ(FoundPath(file), c.found);
    EXPECT_EQ(ReadString(StreamOf(file) + kStreamNameOffset, 260), "a.txt");
    const std::vector<int32_t> chars = ReadChars(file);
    EXPECT_EQ(std::string(chars.begin(), chars.end() - 1), c.planted.front()) << c.found;
    Guarded([] { CloseAllScriptFiles(); });
    Guarded([&] { DeleteScriptFile(vdk::GuestPtr<ScriptFile>(file)); });
  }
}

TEST_F(FileOpeningTest, AKnownFileIsFoundUnderItsCandidateWithoutTheDisk) {
  AddDirectories("game:\\data");
  PlantFile("data\\k.txt", "known");
  const uint32_t file = Open("k.txt");
  ASSERT_NE(file, 0u);
  std::filesystem::remove(tree_ / "game/data/k.txt");
  uint32_t again = 0;
  ASSERT_TRUE(Guarded([&] { again = OpenScriptFile(Str("K.TXT")).address(); }));
  EXPECT_EQ(FindLoadedScriptFileByName(Str("k.txt")).address(), file);
  // The lookup uses the bucket of the bare name: another spelling of the case hashes alike, a
  // different name does not find it.
  EXPECT_EQ(again, file);
  EXPECT_EQ(FindLoadedScriptFileByName(Str("data\\k.txt")).address(), 0u);
}

TEST_F(FileOpeningTest, SearchRootsTakeTheCandidateFromItsFirstBackslashOrJoinIt) {
  SetBase("x:\\base");  // an unknown drive: nothing is found in the first pass
  SetRoots("game:\\rootA", "game:\\rootB");
  struct Case {
    const char* planted;
    const char* found;
  };
  const Case cases[] = {
      {"rootA/base/r.txt", "x:\\base\\r.txt"},  // candidate x:\base\r.txt, from its backslash
      {"rootA/r.txt", "r.txt"},                 // candidate r.txt: root, joining text, name
      {"rootB/base/r.txt", "x:\\base\\r.txt"},  // the second root after the first
  };
  for (const Case& c : cases) {
    for (const char* path : {"rootA/base/r.txt", "rootA/r.txt", "rootB/base/r.txt"})
      std::filesystem::remove(tree_ / "game" / path);
    tree_.Write(std::string("game/") + c.planted, c.planted);
    Guarded([] { DeleteScriptFiles(0, 3); });
    const uint32_t file = Open("r.txt");
    ASSERT_NE(file, 0u) << c.planted;
    EXPECT_EQ(FoundPath(file), c.found) << c.planted;  // the candidate, without the root
    const std::vector<int32_t> chars = ReadChars(file);
    EXPECT_EQ(std::string(chars.begin(), chars.end() - 1), c.planted);
    EXPECT_EQ(FindLoadedScriptFileByName(Str("r.txt")).address(), file);
    Guarded([] { CloseAllScriptFiles(); });
  }
}

TEST_F(FileOpeningTest, WithoutTheFirstRootTheSecondIsNeverTried) {
  SetRoots("", "game:\\rootB");
  tree_.Write("game/rootB/n.txt", "n");
  EXPECT_EQ(Open("n.txt"), 0u);
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].code, kCodeCannotOpen);
  EXPECT_EQ(errors_[0].source_line, 947u);
  EXPECT_EQ(errors_[0].location, "file \"n.txt\"");
  EXPECT_EQ(errors_[0].context, "");
}

TEST_F(FileOpeningTest, LocatingWithoutAFileLeavesTheHandleZeroAndTheLastCandidate) {
  AddDirectories("game:\\p;game:\\q");
  uint32_t file = 0;
  ASSERT_TRUE(Guarded([&] { file = CreateScriptFile(Str("z.txt"), 7).address(); }));
  bool found = true;
  ASSERT_TRUE(Guarded([&] { found = LocateAndOpenScriptFile(vdk::GuestPtr<ScriptFile>(file)); }));
  EXPECT_FALSE(found);
  EXPECT_EQ(Handle(file), 0);
  EXPECT_EQ(FoundPath(file), "game:\\q\\z.txt");
}

TEST_F(FileOpeningTest, ABinaryHeadGivesItsDictionaryAndTheFirstLinePosition) {
  *vdk::GuestPtr<vdk::be_u32>(kWholeFileRequestedAddress) = 1;
  const uint32_t file = OpenFile(
      "dict.bin", std::string(kSignature) +
                      Bytes({0x00, 0x03, 0x00, 0x03, 'a', 'b', 'c', 0xFF, 0xFF, 0x00, 0x00, 0x2A}));
  ASSERT_NE(file, 0u);
  EXPECT_EQ(ReadU8(StreamOf(file) + kStreamBinary), 1);
  EXPECT_EQ(ReadU16(Dictionary(file) + 4), 3);
  EXPECT_EQ(ReadString(DictionaryText(file, 0), 8), "abc");
  EXPECT_EQ(DictionaryText(file, 1), 0u);  // length -1: no string
  EXPECT_EQ(ReadString(DictionaryText(file, 2), 8), "");
  EXPECT_EQ(ReadU32(file + kFileHighWaterPositionOffset), 17u);
  EXPECT_EQ(Consumed(file), 17u);
  EXPECT_EQ(ReadU32(kWholeFileRequestedAddress), 0u);  // cleared by the binary opening
  EXPECT_EQ(ReadStreamUInt8(StreamPtr(file)), 0x2A);   // the body comes next
}

TEST_F(FileOpeningTest, AnEmptyDictionaryHasNoArray) {
  const uint32_t file = OpenFile("empty.bin", Binary(""));
  EXPECT_EQ(ReadU32(Dictionary(file)), 0u);
  EXPECT_EQ(ReadU16(Dictionary(file) + 4), 0);
  EXPECT_EQ(ReadU32(file + kFileHighWaterPositionOffset), 8u);
}

TEST_F(FileOpeningTest, AReopeningReadsTheDictionaryAgainOnlyForAWholeFile) {
  const std::string content =
      std::string(kSignature) + Bytes({0x00, 0x01, 0x00, 0x02, 'h', 'i', 0x07});
  const uint32_t file = OpenFile("again.bin", content);
  const uint32_t first_text = DictionaryText(file, 0);
  Guarded([] { CloseAllScriptFiles(); });
  ASSERT_EQ(Handle(file), 0);
  ASSERT_TRUE(Guarded([&] { EnsureScriptFileOpen(vdk::GuestPtr<ScriptFile>(file)); }));
  EXPECT_EQ(DictionaryText(file, 0), first_text);     // kept: only the signature was read
  EXPECT_EQ(ReadStreamUInt8(StreamPtr(file)), 0x00);  // just after the signature
  Guarded([] { CloseAllScriptFiles(); });
  *vdk::GuestPtr<vdk::be_u32>(kWholeFileRequestedAddress) = 1;
  ASSERT_TRUE(Guarded([&] { EnsureScriptFileOpen(vdk::GuestPtr<ScriptFile>(file)); }));
  EXPECT_EQ(ReadString(DictionaryText(file, 0), 8), "hi");  // read anew, the old one freed
  EXPECT_EQ(ReadU32(file + kFileHighWaterPositionOffset), 12u);
  EXPECT_EQ(ReadStreamUInt8(StreamPtr(file)), 0x07);
}

TEST_F(FileOpeningTest, AShortTextFileIsReadFromItsStart) {
  const uint32_t file = OpenFile("tiny.txt", "ab");
  EXPECT_EQ(ReadU8(StreamOf(file) + kStreamBinary), 0);
  EXPECT_EQ(Dictionary(file), 0u);  // the text form has none
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'a', 'b', -1}));
  // A text file reopened after the file became binary gets a dictionary again.
  Guarded([] { CloseAllScriptFiles(); });
  PlantFile("tiny.txt", Binary("x"));
  *vdk::GuestPtr<vdk::be_u32>(kWholeFileRequestedAddress) = 1;
  ASSERT_TRUE(Guarded([&] { EnsureScriptFileOpen(vdk::GuestPtr<ScriptFile>(file)); }));
  EXPECT_EQ(ReadU8(StreamOf(file) + kStreamBinary), 1);
  ASSERT_NE(Dictionary(file), 0u);
  EXPECT_EQ(ReadU16(Dictionary(file) + 4), 0);
}

TEST_F(FileOpeningTest, AResumePositionMovesTheStreamInsteadOfReadingTheHead) {
  const uint32_t file = OpenFile("resume.txt", "0123456789");
  Guarded([] { CloseAllScriptFiles(); });
  PlantU32(file + kFileResumePosition, 6);
  ASSERT_TRUE(Guarded([&] { EnsureScriptFileOpen(vdk::GuestPtr<ScriptFile>(file)); }));
  EXPECT_EQ(ReadChars(file), (std::vector<int32_t>{'6', '7', '8', '9', -1}));
}

// Refusals: a dictionary count that does not fit its signed field, and a candidate longer than
// a stream's found path.
TEST_F(FileOpeningTest, ImpossibleHeadsAndOverlongCandidatesAreRefused) {
  PlantFile("huge.bin", std::string(kSignature) + Bytes({0x80, 0x00}));
  EXPECT_EQ(Open(GamePath("huge.bin")), 0u);
  SetBase("game:\\" + std::string(200, 'd'));
  EXPECT_EQ(Open(std::string(100, 'n') + ".txt"), 0u);
  EXPECT_EQ(RaisedCodes(), (std::vector<uint32_t>{kCodeBadBinaryLength, kCodePathTooLong}));
  EXPECT_EQ(FindLoadedScriptFileByName(Str(std::string(100, 'n') + ".txt")).address(), 0u);
  EXPECT_EQ(RaisedCodes().back(), kCodePathTooLong);
  EXPECT_EQ(RecoveryDepth(), -1);
}

}  // namespace
}  // namespace tavo::script::parser::test
