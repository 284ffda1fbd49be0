// The sub-stream (the stream view): its layout, reads inside the window whatever the parent did
// in between, the seek rule that every window stream shares with the memory stream as one table
// of cases, the same bytes through every stream class over one planted file, and deletion.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_streams_window_fixture.h"
#include "sound/streams/file_stream_api.h"
#include "sound/streams/memory_stream_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/sub_stream_api.h"

namespace {

namespace streams = tavo::sound::streams;

class SoundSubStreamTest : public WindowStreamsTest {
 protected:
  uint32_t SubStream(uint32_t parent, uint32_t length) {
    // The object takes 32 bytes: 28 of its own and the base part's table word at +28, the address
    // that the base destructor is given.
    const uint32_t stream = Scratch(32);
    EXPECT_EQ(streams::kSoundSubStreamConstruct(stream, parent, length, 1), stream);
    return stream;
  }
  uint32_t MemoryStream(uint32_t block, uint32_t size) {
    const uint32_t stream = Scratch(28);
    streams::kSoundMemoryStreamConstruct(stream, block, size, 1);
    return stream;
  }
  // A guest copy of the planted file.
  uint32_t FileCopy() {
    const uint32_t block = Scratch(kFileSize);
    PlantBytes(block, FileBytes(0, kFileSize));
    return block;
  }
  // Reads through the stream's read slot; the count read and the bytes that came.
  std::pair<uint32_t, std::vector<uint8_t>> Read(uint32_t stream, uint32_t size, uint32_t count) {
    // The product is formed in 64 bits so that a large request cannot wrap to a tiny buffer. It is
    // capped at 4096, and one byte is added for the guard checked below.
    const uint32_t buffer =
        Scratch(static_cast<uint32_t>(std::min<uint64_t>(uint64_t{size} * count, 4096)) + 1);
    const uint32_t read = streams::StreamRead(stream, buffer, size, count);
    // Scratch memory is expected to hold 0xCD until written. The guard sits after the elements
    // reported, not after those requested, so a partial element copied by a short read is caught
    // too.
    EXPECT_EQ(ReadU8(buffer + read * size), 0xCD) << "a byte past the elements read was written";
    return {read, ReadBytes(buffer, read * size)};
  }
};

TEST_F(SoundSubStreamTest, ConstructionLaysOutTheWindowWhereTheParentStands) {
  const uint32_t parent = MemoryStream(FileCopy(), kFileSize);
  streams::StreamSeek(parent, 100, 0);
  const uint32_t window = SubStream(parent, 10);
  EXPECT_EQ(ReadU32(window + 0), 0x8200CC64u);
  EXPECT_EQ(ReadU32(window + 4), 0x8200CC6Cu);
  // The window keeps its parent at +8, its length at +12, its own position at +16 and, at +20, the
  // parent's position when it was built. Later reads are placed from that start plus the window's
  // position.
  EXPECT_EQ(ReadU32(window + 8), parent);
  EXPECT_EQ(ReadU32(window + 12), 10u);
  EXPECT_EQ(ReadU32(window + 16), 0u);
  EXPECT_EQ(ReadU32(window + 20), 100u);
  EXPECT_EQ(ReadU32(window + 24), 0u);
  EXPECT_EQ(ReadU32(window + 28), 0x8200CC58u);
  streams::kSoundStreamBaseDestruct(window + 28);
}

TEST_F(SoundSubStreamTest, AWindowBuiltWhereAFailedStreamLayStartsUnfailed) {
  const uint32_t parent = MemoryStream(FileCopy(), kFileSize);
  const uint32_t window = Scratch(32);
  streams::kSoundSubStreamConstruct(window, parent, 4, 1);
  streams::MarkStreamFailed(window);
  // The constructor itself has to drop the mark, since no destructor ran at this address. The file
  // stream below is destroyed first and then rebuilt in the same place.
  streams::kSoundSubStreamConstruct(window, parent, 4, 1);  // never destroyed in between
  EXPECT_FALSE(streams::StreamFailed(window));
  const uint32_t file = FileStream(kDataPath, 0, 4);
  streams::MarkStreamFailed(file);
  streams::kSoundFileStreamDestruct(file + 28);
  streams::kSoundFileStreamConstruct(file, Text(kDataPath), 0, 4, 1);
  EXPECT_FALSE(streams::StreamFailed(file));
  DestroyFileStream(file);
  streams::kSoundStreamBaseDestruct(window + 28);
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(parent));
}

TEST_F(SoundSubStreamTest, ReadsStayInsideTheWindowAndRepositionTheParent) {
  const uint32_t parent = MemoryStream(FileCopy(), kFileSize);
  streams::StreamSeek(parent, 100, 0);
  const uint32_t window = SubStream(parent, 10);
  EXPECT_EQ(Read(window, 4, 1), std::make_pair(1u, FileBytes(100, 4)));
  EXPECT_EQ(ReadU32(window + 16), 4u);
  streams::StreamSeek(parent, 3, 0);  // another reader of the parent
  // The parent now stands at 3, so the window must first move it to 100 + 4 to deliver the bytes
  // from 104.
  EXPECT_EQ(Read(window, 4, 1), std::make_pair(1u, FileBytes(104, 4)));
  // Two bytes remain, too few for one element of 4. Nothing is read and the position stays at 8,
  // which is why the window is not yet at its end.
  EXPECT_EQ(Read(window, 4, 1).first, 0u);  // position 8 of 10
  EXPECT_EQ(streams::kSoundSubStreamAtEnd(window), 0u);
  // With elements of one byte the same two bytes can be read: 2 of the 4 requested arrive and the
  // position reaches 10.
  EXPECT_EQ(Read(window, 1, 4), std::make_pair(2u, FileBytes(108, 2)));
  EXPECT_EQ(ReadU32(window + 16), 10u);
  EXPECT_EQ(streams::kSoundSubStreamAtEnd(window), 1u);
  EXPECT_EQ(streams::StreamTell(window), 10);
  streams::kSoundStreamBaseDestruct(window + 28);
}

TEST_F(SoundSubStreamTest, EmptyRequestsDoNotQueryTheParent) {
  // A parent whose slots are doubles: +0 primary table, +4 offset table (second word 8), base
  // part at +12.
  const uint32_t parent = Scratch(16);
  const uint32_t primary = Scratch(8);
  const uint32_t offsets = Scratch(8);
  const uint32_t base_table = Scratch(12);
  // The offset word 8 counts from the field at +4, so the base part lies at 4 + 8 = 12, where the
  // fourth word puts its table.
  PlantWords(parent, {primary, offsets, 0, base_table});
  PlantWords(offsets, {0, 8});
  PlantWords(primary, {0, 0x82700008});
  // Tell is the second word of the base table, read the second word of the primary one. The third
  // word here gets no double, as no step of this test should move the parent.
  PlantWords(base_table, {0, 0x82700000, 0x82700004});
  int tells = 0;
  int reads = 0;
  RegisterDouble<streams::StreamTellSignature>(0x82700000, [&](uint32_t) {
    ++tells;
    return 40;
  });
  RegisterDouble<streams::StreamTransferSignature>(
      0x82700008, [&](uint32_t, uint32_t, uint32_t, uint32_t count) {
        ++reads;
        return count;
      });
  const uint32_t window = SubStream(parent, 10);
  EXPECT_EQ(tells, 1);
  EXPECT_EQ(ReadU32(window + 20), 40u);
  const uint32_t buffer = Scratch(16);
  EXPECT_EQ(streams::kSoundSubStreamRead(window, buffer, 0, 4), 0u);
  EXPECT_EQ(streams::kSoundSubStreamRead(window, buffer, 4, 0), 0u);
  EXPECT_EQ(tells, 1);
  EXPECT_EQ(reads, 0);
  // The parent stands where the window does, so it is not moved: one tell, one read.
  EXPECT_EQ(streams::kSoundSubStreamRead(window, buffer, 2, 3), 3u);
  EXPECT_EQ(tells, 2);
  EXPECT_EQ(reads, 1);
  // The position grows by the count the parent's read returned times the element size, 3 * 2 = 6,
  // although the double copies no data.
  EXPECT_EQ(ReadU32(window + 16), 6u);
  streams::kSoundStreamBaseDestruct(window + 28);
}

TEST_F(SoundSubStreamTest, AWindowPastWhatTheParentCanSeekReadsNothing) {
  const uint32_t parent = MemoryStream(FileCopy(), kFileSize);
  const uint32_t window = SubStream(parent, 100);
  // Offset 0x20 lies inside the window of 100, but 0x7FFFFFF0 + 0x20 = 0x80000010 no longer fits a
  // signed 32-bit offset, so the seek is refused and the position stays 0.
  PlantU32(window + 20, 0x7FFFFFF0);  // a start near the parent's largest offset
  EXPECT_EQ(Read(window, 1, 4).first, 0u);
  EXPECT_EQ(streams::StreamSeek(window, 0x20, 0), 0);
  EXPECT_EQ(ReadU32(window + 16), 0u);
  streams::kSoundStreamBaseDestruct(window + 28);
}

// ---- The seek rule: one table of cases for every class, each stream over the bytes from 20 on.

enum class StreamClass { kMemory, kFileSection, kSubStream, kSubStreamOfAFile };

struct SeekCase {
  // 0 counts from the start, 1 from the end and 2 from the current position, so 1 and 2 are the
  // other way round from the usual SEEK_CUR and SEEK_END.
  uint32_t origin;
  int32_t offset;
  uint32_t position;  // where the stream stands before the seek
  uint32_t size;      // the stream's length
  int32_t result;     // the position after the seek, which the seek answers
};

// A target from 0 up to and including the size is accepted; any other leaves the stream where it
// was and answers that old position. The sum must not wrap: 50 + 0x7FFFFFFF is refused, not taken
// as negative.
constexpr SeekCase kSeekCases[] = {
    {0, 0, 50, 100, 0},
    {0, 99, 0, 100, 99},
    {0, 100, 0, 100, 100},  // the end position is accepted
    {0, 101, 7, 100, 7},
    {0, -1, 7, 100, 7},
    {1, 0, 7, 100, 100},
    {1, -3, 7, 100, 97},
    {1, -100, 7, 100, 0},
    {1, 1, 7, 100, 7},
    {1, -101, 7, 100, 7},
    {2, 5, 3, 100, 8},
    {2, 97, 3, 100, 100},
    {2, 98, 3, 100, 3},
    {2, -3, 3, 100, 0},
    {2, -5, 3, 100, 3},  // position + offset below 0
    {2, 0x7FFFFFFF, 50, 100, 50},
    {2, static_cast<int32_t>(0x80000000), 50, 100, 50},
    {3, 0, 7, 100, 7},  // origins above 2 are refused
    {3, 10, 7, 100, 7},
    {0xFFFFFFFF, 10, 7, 100, 7},
    {0, 0, 0, 0, 0},  // an empty stream has one place
    {0, 1, 0, 0, 0},
    {1, 0, 0, 0, 0},
    {1, -1, 0, 0, 0},
    {2, 1, 0, 0, 0},
    {0, 1, 0, 1, 1},
    {1, -1, 1, 1, 0},
    {2, -1, 1, 1, 0},
    {2, 1, 1, 1, 1},
};

TEST_F(SoundSubStreamTest, EveryStreamClassSeeksByTheOneRule) {
  // Position 0 of each stream is byte 20 of the file, so the byte expected after a seek is 20 +
  // result for all four classes.
  const uint32_t copy = FileCopy();
  for (const StreamClass kind : {StreamClass::kMemory, StreamClass::kFileSection,
                                 StreamClass::kSubStream, StreamClass::kSubStreamOfAFile}) {
    for (const SeekCase& c : kSeekCases) {
      SCOPED_TRACE(testing::Message()
                   << "class " << static_cast<int>(kind) << ", origin " << c.origin << ", offset "
                   << c.offset << ", position " << c.position << ", size " << c.size);
      uint32_t stream = 0;
      uint32_t parent = 0;
      switch (kind) {
        case StreamClass::kMemory:
          stream = MemoryStream(copy + 20, c.size);
          break;
        case StreamClass::kFileSection:
          stream = FileStream(kDataPath, 20, c.size);
          break;
        case StreamClass::kSubStream:
          parent = MemoryStream(copy, kFileSize);
          // The parent has to be moved before the window is built, because construction records
          // where it stands.
          streams::StreamSeek(parent, 20, 0);
          stream = SubStream(parent, c.size);
          break;
        case StreamClass::kSubStreamOfAFile:
          parent = FileStream(kDataPath, 0, kFileSize);
          streams::StreamSeek(parent, 20, 0);
          stream = SubStream(parent, c.size);
          break;
      }
      // This seek goes through the same rule, so a case's starting position may not exceed its
      // size; standing right at the end is allowed.
      ASSERT_EQ(streams::StreamSeek(stream, static_cast<int32_t>(c.position), 0),
                static_cast<int32_t>(c.position));
      EXPECT_EQ(streams::StreamSeek(stream, c.offset, c.origin), c.result);
      EXPECT_EQ(streams::StreamTell(stream), c.result);
      // The next byte is the one at the new position.
      if (c.result < static_cast<int32_t>(c.size)) {
        EXPECT_EQ(Read(stream, 1, 1), std::make_pair(1u, FileBytes(20 + c.result, 1)));
      } else {
        // A result equal to the size is a valid position with no byte behind it.
        EXPECT_EQ(Read(stream, 1, 1).first, 0u);
      }
      if (kind == StreamClass::kFileSection) {
        DestroyFileStream(stream);
      } else {
        streams::kSoundStreamBaseDestruct(streams::StreamBasePart(stream));
      }
      // The window goes before the parent it points to. A parent of 0 marks the two classes that
      // read without one.
      if (kind == StreamClass::kSubStreamOfAFile) {
        DestroyFileStream(parent);
      } else if (parent != 0) {
        streams::kSoundStreamBaseDestruct(streams::StreamBasePart(parent));
      }
    }
  }
}

// ---- The same bytes through every stream class over one planted file.

TEST_F(SoundSubStreamTest, EveryStreamClassOverOnePlantedFileReadsTheSameBytes) {
  constexpr uint32_t kStart = 64;
  constexpr uint32_t kLength = 100;
  const uint32_t copy = FileCopy();
  const uint32_t whole = WholeFileStream(kDataPath);
  // Both parents must stand at 64 before the sub-streams below are built on them, so that all four
  // readers cover bytes 64 to 163.
  streams::StreamSeek(whole, kStart, 0);
  const uint32_t memory = MemoryStream(copy, kFileSize);
  streams::StreamSeek(memory, kStart, 0);
  struct Reader {
    const char* what;
    uint32_t stream;
  };
  const Reader readers[] = {
      {"memory stream", MemoryStream(copy + kStart, kLength)},
      {"file section", FileStream(kDataPath, kStart, kLength)},
      {"sub-stream of a whole file", SubStream(whole, kLength)},
      {"sub-stream of a memory stream", SubStream(memory, kLength)},
  };
  // Mixed element sizes and counts, the last ones running past the end.
  const std::pair<uint32_t, uint32_t> requests[] = {{1, 1},  {4, 1}, {2, 3}, {8, 2}, {3, 5},
                                                    {16, 3}, {1, 7}, {4, 4}, {5, 2}, {4, 9}};
  for (const Reader& reader : readers) {
    SCOPED_TRACE(reader.what);
    uint32_t at = 0;
    for (const auto& [size, count] : requests) {
      // Only whole elements count. The first seven requests take 1, 4, 6, 16, 15, 48 and 7 bytes,
      // 97 in all. The 3 bytes left hold no element of 4 or 5, so the last three requests read
      // nothing and the position stays at 97.
      const uint32_t expected = std::min(count, (kLength - at) / size);
      EXPECT_EQ(Read(reader.stream, size, count),
                std::make_pair(expected, FileBytes(kStart + at, expected * size)));
      at += expected * size;
      EXPECT_EQ(streams::StreamTell(reader.stream), static_cast<int32_t>(at));
    }
  }
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(readers[0].stream));
  DestroyFileStream(readers[1].stream);
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(readers[2].stream));
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(readers[3].stream));
  // The parents are destroyed last, once the sub-streams that point to them are gone.
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(memory));
  DestroyFileStream(whole);
}

TEST_F(SoundSubStreamTest, DeletionThroughTheBaseTableFreesTheObjectOnlyWithBitZero) {
  const uint32_t parent = MemoryStream(FileCopy(), kFileSize);
  for (const uint32_t flags : {0u, 1u}) {
    // The block comes from the sound allocator, not from scratch memory, because deletion with bit
    // 0 set hands it back there.
    const uint32_t window = tavo::sound::framework::kSoundAlloc(32);
    streams::kSoundSubStreamConstruct(window, parent, 8, 1);
    // Cleared right before the deletion, so the list holds only what the deletion itself frees.
    freed_.clear();
    // The object's address is returned in both cases. After flag 1 it may only be compared, as the
    // block is already gone.
    EXPECT_EQ(streams::StreamDelete(window, flags), window);
    if (flags == 1) {
      EXPECT_EQ(freed_, std::vector<uint32_t>{window});
    } else {
      EXPECT_TRUE(freed_.empty());
      EXPECT_EQ(ReadU32(window + 28), 0x8200B334u);  // the base part's own table again
      // With flag 0 the object is destroyed but its block remains, so the test must free it.
      Free(window);
    }
  }
  // Neither deletion takes the parent along: the second round builds on it again, and it is
  // destroyed here by its owner.
  streams::kSoundStreamBaseDestruct(streams::StreamBasePart(parent));
}

}  // namespace
