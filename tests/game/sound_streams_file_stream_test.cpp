// The sound file stream over a section of a cached file: its layout, reads bounded by the
// section, the end test, a file taken again from the cache, a file moved by someone else, opening
// a whole file, a missing file, sections the C runtime's seek cannot reach, deletion, and the
// operations on a cached file outside a stream.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>

#include "game/sound_streams_window_fixture.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/streams/file_cache_api.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/stream_base_api.h"

namespace {

namespace streams = tavo::sound::streams;

class SoundFileStreamTest : public WindowStreamsTest {
 protected:
  // Reads count elements of size bytes into a fresh buffer; the count read and the bytes that
  // came (size x count).
  std::pair<uint32_t, std::vector<uint8_t>> Read(uint32_t stream, uint32_t size, uint32_t count) {
    const uint64_t wanted = std::min<uint64_t>(uint64_t{size} * count, 4096);
    const uint32_t buffer = Scratch(static_cast<uint32_t>(wanted) + 1);
    const uint32_t read = streams::kSoundFileStreamRead(stream, buffer, size, count);
    EXPECT_EQ(ReadU8(buffer + read * size), 0xCD) << "a byte past the elements read was written";
    return {read, ReadBytes(buffer, read * size)};
  }
  uint32_t Position(uint32_t stream) const { return ReadU32(stream + 20); }
  uint32_t File(uint32_t stream) const { return ReadU32(ReadU32(stream + 8) + 12); }
};

TEST_F(SoundFileStreamTest, ConstructionLaysOutTheStreamAndMovesTheFileToTheSection) {
  const uint32_t stream = FileStream(kDataPath, 100, 10);
  EXPECT_EQ(ReadU32(stream + 0), 0x8200C1E4u);
  EXPECT_EQ(ReadU32(stream + 4), 0x8200C1ECu);
  EXPECT_NE(ReadU32(stream + 8), 0u);
  EXPECT_EQ(ReadU32(stream + 12), 100u);
  EXPECT_EQ(ReadU32(stream + 16), 10u);
  EXPECT_EQ(Position(stream), 0u);
  EXPECT_EQ(ReadU32(stream + 24), 0u);
  EXPECT_EQ(ReadU32(stream + 28), 0x8200C1D8u);
  EXPECT_EQ(vdk::files::Ftell(File(stream)), 100);
  EXPECT_EQ(streams::SoundFileStreamIsOpen(stream), stream);

  // Without the base flag the virtual-base table word is the caller's.
  const uint32_t derived = Scratch(32);
  PlantU32(derived + 4, 0x8200C1EC);
  PlantU32(derived + 28, 0x11111111);
  streams::kSoundFileStreamConstruct(derived, Text(kDataPath), 0, 4, 0);
  EXPECT_EQ(ReadU32(derived + 28), 0x8200C1D8u);
  DestroyFileStream(derived);
  DestroyFileStream(stream);
  EXPECT_EQ(cache_releases_, 2);
}

TEST_F(SoundFileStreamTest, ReadsDeliverWholeElementsOfTheSectionAndStopAtItsEnd) {
  const uint32_t stream = FileStream(kDataPath, 100, 10);
  EXPECT_EQ(Read(stream, 4, 1), std::make_pair(1u, FileBytes(100, 4)));
  EXPECT_EQ(Position(stream), 4u);
  EXPECT_EQ(Read(stream, 4, 4), std::make_pair(1u, FileBytes(104, 4)));  // 6 bytes were left
  EXPECT_EQ(Position(stream), 8u);
  EXPECT_EQ(Read(stream, 4, 1).first, 0u);
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 0u);
  EXPECT_EQ(Read(stream, 1, 4), std::make_pair(2u, FileBytes(108, 2)));
  EXPECT_EQ(Position(stream), 10u);
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 1u);
  EXPECT_EQ(Read(stream, 1, 1).first, 0u);
  EXPECT_EQ(Position(stream), 10u);
  DestroyFileStream(stream);

  // A region of 100 bytes at position 90: four 4-byte elements give two.
  const uint32_t region = FileStream(kDataPath, 0, 100);
  EXPECT_EQ(streams::kSoundFileStreamSeek(region + 28, 90, 0), 90);
  EXPECT_EQ(Read(region, 4, 4), std::make_pair(2u, FileBytes(90, 8)));
  EXPECT_EQ(Position(region), 98u);
  DestroyFileStream(region);
}

TEST_F(SoundFileStreamTest, EmptyRequestsAndANullDestinationReadNothing) {
  const uint32_t stream = FileStream(kDataPath, 0, 10);
  EXPECT_EQ(Read(stream, 0, 4).first, 0u);
  EXPECT_EQ(Read(stream, 4, 0).first, 0u);
  EXPECT_EQ(streams::kSoundFileStreamRead(stream, 0, 1, 4), 0u);
  EXPECT_EQ(Position(stream), 0u);
  // An element count whose byte count wraps 32 bits is cut to what the section holds.
  EXPECT_EQ(Read(stream, 0x10000, 0x10000).first, 0u);
  EXPECT_EQ(Read(stream, 2, 0x80000001).first, 5u);
  EXPECT_EQ(Position(stream), 10u);
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, ASectionOfLengthZeroIsAtItsEndAtOnce) {
  const uint32_t stream = FileStream(kDataPath, 50, 0);
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 1u);
  EXPECT_EQ(Read(stream, 1, 1).first, 0u);
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, ASectionLongerThanTheFileEndsWhereTheFileEnds) {
  const uint32_t stream = FileStream(kDataPath, 250, 100);
  EXPECT_EQ(Read(stream, 1, 100), std::make_pair(6u, FileBytes(250, 6)));
  // The file's end counts as the stream's end, so a loader reading until the end stops.
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 1u);
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, AFileTakenAgainFromTheCacheIsRewoundAndMovedToTheNewSection) {
  const uint32_t first = FileStream(kDataPath, 10, 20);
  const uint32_t record = ReadU32(first + 8);
  Read(first, 1, 15);
  DestroyFileStream(first);
  EXPECT_EQ(ReadU8(record + 16), 0);  // released to the cache

  const uint32_t second = FileStream(kDataPath, 40, 8);
  EXPECT_EQ(ReadU32(second + 8), record);  // the same cached file
  EXPECT_EQ(ReadU8(record + 16), 1);
  EXPECT_EQ(Read(second, 1, 8), std::make_pair(8u, FileBytes(40, 8)));
  DestroyFileStream(second);
  EXPECT_EQ(cache_opens_, 2);
}

TEST_F(SoundFileStreamTest, TheEnginesCacheHandsAReleasedFileToTheNextStreamOfThePath) {
  // The open-file cache itself instead of its double, keeping one released file.
  InstallRegisteredFunctions();
  RegisterAllocatorDoubles();
  PlantU32(0x82837578, Text(""));  // the shared empty text
  PlantU32(0x828377AC, 1);         // the cache's capacity
  const uint32_t first = FileStream("GAME:\\Sound\\DATA.BIN", 10, 20);
  const uint32_t record = ReadU32(first + 8);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(Read(first, 1, 15), std::make_pair(15u, FileBytes(10, 15)));
  DestroyFileStream(first);
  EXPECT_EQ(ReadU8(record + 16), 0);  // kept, its position where the first stream left it

  const uint32_t second = FileStream(kDataPath, 40, 8);
  EXPECT_EQ(ReadU32(second + 8), record);  // the same file, the path matched ignoring case
  EXPECT_EQ(Read(second, 1, 8), std::make_pair(8u, FileBytes(40, 8)));
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(second), 1u);
  DestroyFileStream(second);

  // What the cache and its lock hold goes back.
  streams::kSoundFileCacheSetCapacity(0, 0);
  tavo::sound::framework::kFreeSoundLock(ReadU32(0x828879B0));
  PlantU32(0x828879B0, 0);
}

TEST_F(SoundFileStreamTest, AReadAfterTheFileWasMovedDeliversTheStreamsOwnBytes) {
  const uint32_t stream = FileStream(kDataPath, 64, 32);
  EXPECT_EQ(Read(stream, 1, 4), std::make_pair(4u, FileBytes(64, 4)));
  vdk::files::Fseek(File(stream), 7, vdk::files::kSeekSet);  // another user of the file
  EXPECT_EQ(Read(stream, 1, 4), std::make_pair(4u, FileBytes(68, 4)));
  // A seek from the position is taken from the stream's position, not the file's.
  vdk::files::Fseek(File(stream), 200, vdk::files::kSeekSet);
  EXPECT_EQ(streams::kSoundFileStreamSeek(stream + 28, 2, 2), 10);
  EXPECT_EQ(Read(stream, 1, 2), std::make_pair(2u, FileBytes(74, 2)));
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, AWholeFileOpensWithItsSizeAsTheLength) {
  const uint32_t stream = WholeFileStream(kDataPath);
  const uint32_t base = stream + 28;
  EXPECT_EQ(ReadU32(stream + 12), 0u);
  EXPECT_EQ(ReadU32(stream + 16), kFileSize);
  EXPECT_EQ(streams::kSoundFileStreamSeek(base, 0, 1), 256);
  EXPECT_EQ(streams::kSoundFileStreamSeek(base, 0, 0), 0);
  EXPECT_EQ(streams::kSoundFileStreamSeek(base, 10, 2), 10);
  EXPECT_EQ(streams::kSoundFileStreamSeek(base, 0, 3), 10);
  EXPECT_EQ(streams::kSoundFileStreamTell(base), 10);
  EXPECT_EQ(Read(stream, 2, 2), std::make_pair(2u, FileBytes(10, 4)));

  // Opening another file gives the first back to the cache.
  EXPECT_EQ(streams::SoundFileStreamOpen(stream, Text(kMissingPath)), 0u);
  EXPECT_EQ(cache_releases_, 1);
  EXPECT_EQ(ReadU32(stream + 8), 0u);
  EXPECT_EQ(ReadU32(stream + 16), 0u);
  streams::SoundFileStreamClose(stream);
  streams::SoundFileStreamClose(stream);
  EXPECT_EQ(cache_releases_, 1);
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, WithoutAFileEveryOperationAnswersWithoutTouchingOne) {
  for (const uint32_t stream : {FileStream(kMissingPath, 0, 100), FileStream("", 0, 100)}) {
    const uint32_t base = stream + 28;
    EXPECT_EQ(ReadU32(stream + 8), 0u);
    EXPECT_EQ(streams::SoundFileStreamIsOpen(stream), 0u);
    EXPECT_EQ(Read(stream, 1, 4).first, 0u);
    EXPECT_EQ(streams::kSoundFileStreamSeek(base, 10, 0), 0);
    EXPECT_EQ(streams::kSoundFileStreamTell(base), 0);
    // Nothing can be read, so the stream is at its end: a loader reading until then stops.
    EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 1u);
    DestroyFileStream(stream);
  }
  const uint32_t unnamed = Scratch(32);
  streams::kSoundFileStreamConstruct(unnamed, 0, 0, 8, 1);
  EXPECT_EQ(ReadU32(unnamed + 8), 0u);
  DestroyFileStream(unnamed);
  EXPECT_EQ(cache_releases_, 0);
}

TEST_F(SoundFileStreamTest, SectionsTheFileSeekCannotReachAreNeverWrappedIntoReach) {
  // start + length wraps 32 bits, and a start the C runtime's 32-bit seek cannot take.
  for (const uint32_t start : {0xFFFFFFF0u, 0x80000000u}) {
    const uint32_t stream = FileStream(kDataPath, start, 0x100);
    const uint32_t base = stream + 28;
    EXPECT_EQ(Read(stream, 1, 4).first, 0u);
    EXPECT_EQ(streams::kSoundFileStreamSeek(base, 0x20, 0), 0);
    EXPECT_EQ(streams::kSoundFileStreamSeek(base, 0, 1), 0);
    EXPECT_EQ(Position(stream), 0u);
    // Nothing can ever be read, so the stream is at its end: a loader reading until then stops.
    EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 1u);
    DestroyFileStream(stream);
  }
  // A section ending past the largest seekable offset: targets beyond it are refused.
  const uint32_t stream = FileStream(kDataPath, 0x7FFFFFF0, 0x20);
  EXPECT_EQ(streams::kSoundFileStreamSeek(stream + 28, 0x0F, 0), 0x0F);
  EXPECT_EQ(streams::kSoundFileStreamSeek(stream + 28, 0x18, 0), 0x0F);
  EXPECT_EQ(streams::kSoundFileStreamAtEnd(stream), 0u);  // the place 0x7FFFFFFF is reachable
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, DeletionThroughTheBaseTableFreesTheObjectOnlyWithBitZero) {
  for (const uint32_t flags : {0u, 1u, 3u}) {
    const uint32_t stream = tavo::sound::framework::kSoundAlloc(32);
    streams::kSoundFileStreamConstruct(stream, Text(kDataPath), 0, 16, 1);
    freed_.clear();
    EXPECT_EQ(streams::StreamDelete(stream, flags), stream);
    EXPECT_EQ(cache_releases_, 1);
    cache_releases_ = 0;
    if ((flags & 1) != 0) {
      EXPECT_EQ(freed_, std::vector<uint32_t>{stream});
    } else {
      EXPECT_TRUE(freed_.empty());
      EXPECT_EQ(ReadU32(stream + 8), 0u);
      Free(stream);
    }
  }
}

TEST_F(SoundFileStreamTest, TheBaseTableEntriesApplyTheDisplacementWord) {
  const uint32_t stream = FileStream(kDataPath, 0, 64);
  // A base part reached through another object: the word before it leads to the stream's.
  const uint32_t other = Scratch(16) + 8;
  PlantU32(other - 4, other - (stream + 28));
  EXPECT_EQ(streams::kSoundFileStreamSeekThunk(other, 5, 0), 5);
  EXPECT_EQ(streams::kSoundFileStreamTellThunk(other), 5);
  EXPECT_EQ(streams::kSoundFileStreamTellThunk(stream + 28), 5);
  DestroyFileStream(stream);
}

TEST_F(SoundFileStreamTest, CachedFileOperationsRewindAFileThatCameBackFromTheCache) {
  const uint32_t stream = FileStream(kDataPath, 0, 16);
  const uint32_t record = ReadU32(stream + 8);
  const uint32_t file = File(stream);
  const uint32_t buffer = Scratch(8);

  struct Case {
    const char* what;
    bool read;  // a read of 4 bytes instead of a seek
    int32_t offset;
    int32_t origin;
    int32_t expected;  // the result and the file's position afterwards
  };
  const Case cases[] = {
      {"seek from the current position: no rewind", false, 5, vdk::files::kSeekCur, 55},
      {"seek from the end: no rewind", false, -6, vdk::files::kSeekEnd, 250},
      {"seek from the start: rewound first", false, 5, vdk::files::kSeekSet, 5},
      {"read: rewound first", true, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vdk::files::Fseek(file, 50, vdk::files::kSeekSet);
    PlantU8(record + 16, 0);
    const int32_t result =
        c.read ? static_cast<int32_t>(streams::kSoundCachedFileRead(buffer, 1, 4, record))
               : streams::kSoundCachedFileSeek(record, c.offset, c.origin);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(vdk::files::Ftell(file), c.read ? 4 : c.expected);
    EXPECT_EQ(ReadU8(record + 16), 1);
  }
  EXPECT_EQ(ReadBytes(buffer, 4), FileBytes(0, 4));

  vdk::files::Fseek(file, 50, vdk::files::kSeekSet);
  PlantU8(record + 16, 0);
  streams::kSoundCachedFileRewind(record);
  EXPECT_EQ(vdk::files::Ftell(file), 0);
  EXPECT_EQ(ReadU8(record + 16), 1);
  // A fresh file is not rewound.
  vdk::files::Fseek(file, 50, vdk::files::kSeekSet);
  EXPECT_EQ(streams::kSoundCachedFileRead(buffer, 1, 2, record), 2u);
  EXPECT_EQ(ReadBytes(buffer, 2), FileBytes(50, 2));
  DestroyFileStream(stream);
}

}  // namespace
