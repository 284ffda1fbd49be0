// The sound engine's wrappers of the C runtime's file calls on files of the game data root: open,
// close, set-position, seek with the position read back, tell, read, end test; refused paths and
// missing files; the log line of a failed open; the entries that only answer 0.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>

#include "game/sound_streams_window_fixture.h"
#include "sound/streams/crt_files_api.h"
#include "support/log_capture.h"

namespace {

namespace streams = tavo::sound::streams;
using vdk::files::kSeekCur;
using vdk::files::kSeekEnd;
using vdk::files::kSeekSet;

using SoundCrtFilesTest = WindowStreamsTest;

TEST_F(SoundCrtFilesTest, TheWrappersReadAndPositionAFileOfTheGameDataRoot) {
  // The path mixes upper and lower case, and the open must still succeed.
  const uint32_t file = streams::kSoundOpenFile(Text("GAME:\\SOUND\\data.BIN"), Text("rb"));
  ASSERT_NE(file, 0u);
  const uint32_t buffer = Scratch(16);
  // The result counts whole items, not bytes: two items of 4 bytes give 2, while the position
  // moves on by 8.
  EXPECT_EQ(streams::kSoundFileRead(buffer, 4, 2, file), 2u);
  EXPECT_EQ(ReadBytes(buffer, 8), FileBytes(0, 8));
  EXPECT_EQ(streams::SoundFileTell(file), 8);

  struct Case {
    int32_t offset;
    int32_t origin;
    int32_t position;
  };
  // The rows share one open file, so their order matters. From 10, a relative 5 gives 15; the file
  // has 256 bytes, so -6 from the end gives 250. The last two rows are refused seeks (a target
  // before the start, an unknown origin) and must report the unmoved position, 256.
  const Case cases[] = {{10, kSeekSet, 10}, {5, kSeekCur, 15},   {-6, kSeekEnd, 250},
                        {0, kSeekEnd, 256}, {-1, kSeekSet, 256}, {0, 7, 256}};
  for (const Case& c : cases) {
    EXPECT_EQ(streams::kSoundFileSeekTell(file, c.offset, c.origin), c.position)
        << c.offset << " from " << c.origin;
  }
  // Standing at byte 256 does not yet count as the end. The read that finds nothing there sets the
  // state, and the set-position call below clears it again.
  EXPECT_EQ(streams::kSoundFileAtEnd(file), 0);
  EXPECT_EQ(streams::kSoundFileRead(buffer, 1, 4, file), 0u);
  EXPECT_NE(streams::kSoundFileAtEnd(file), 0);

  const uint32_t start = Scratch(8);
  PlantU64(start, 0);
  EXPECT_EQ(streams::kSoundFileSetPos(file, start), 0);
  EXPECT_EQ(streams::kSoundFileAtEnd(file), 0);
  EXPECT_EQ(streams::kSoundFileRead(buffer, 1, 3, file), 3u);
  EXPECT_EQ(ReadBytes(buffer, 3), FileBytes(0, 3));

  // A null buffer reads nothing and leaves the file where it was.
  EXPECT_EQ(streams::kSoundFileRead(0, 1, 4, file), 0u);
  EXPECT_EQ(streams::SoundFileTell(file), 3);
  EXPECT_EQ(streams::kSoundCloseFile(file), 0);
}

TEST_F(SoundCrtFilesTest, PathsThatCannotBeOpenedGiveNoFile) {
  const uint32_t read = Text("rb");
  // In order: a file that does not exist, a path climbing out of the root, one without a drive, an
  // empty one and an unknown drive.
  for (const char* path : {"game:\\sound\\missing.bin", "game:\\..\\outside\\x", "sound\\data.bin",
                           "", "nodrive:\\data.bin"}) {
    EXPECT_EQ(streams::kSoundOpenFile(Text(path), read), 0u) << path;
  }
  EXPECT_EQ(streams::kSoundOpenFile(0, read), 0u);
  EXPECT_EQ(streams::kSoundOpenFile(Text(kDataPath), 0), 0u);
  EXPECT_EQ(streams::kSoundOpenFile(Text(kDataPath), Text("wb")),
            0u);  // the data root is read-only
  EXPECT_EQ(streams::kSoundCloseFile(0), vdk::files::kEof);
  EXPECT_EQ(streams::SoundFileTell(0), -1);
  EXPECT_EQ(streams::kSoundFileAtEnd(0), 0);
}

TEST_F(SoundCrtFilesTest, AFailedOpenLogsABoundedPartOfThePath) {
  tavo::test::ScopedLogLevel debug{vdk::RegisterLogCategory("sound"), spdlog::level::debug};
  tavo::test::LogCapture log;
  const std::string long_name = "game:\\" + std::string(3000, 'a');
  EXPECT_EQ(streams::kSoundOpenFile(Text(long_name), Text("rb")), 0u);
  std::vector<std::string> lines = log.Lines();
  // Other categories may log too, so lines that do not begin with the sound tag are dropped before
  // counting.
  std::erase_if(lines, [](const std::string& line) { return line.find("[sound]") != 0; });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("game:\\aaa"), std::string::npos);
  // The path holds 3000 letters in a row, so a run of 260 would show up if the text were logged
  // uncut.
  EXPECT_EQ(lines[0].find(std::string(260, 'a')), std::string::npos);
}

TEST_F(SoundCrtFilesTest, TheTableEntriesBesideTheWrappersAnswerZero) {
  // These entries have no named wrapper here, so they are called by guest address, 8 bytes apart.
  for (const uint32_t entry : {0x8216AAF8u, 0x8216AB00u, 0x8216AB08u, 0x8216AB10u, 0x8216AB18u,
                               0x8216AB20u, 0x8216AB28u}) {
    EXPECT_EQ(vdk::guest::Call<uint32_t()>(entry), 0u) << std::hex << entry;
  }
  // This entry returns no value; the check is that the call comes back.
  vdk::guest::Call<void()>(0x8216AB30);
}

}  // namespace
