// The runtime library's byte streams over guest memory and guest files: delivered counts, the
// end-of-file and failed states, relative seeks, and writes past a memory stream's capacity.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/byte_stream.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "files_fixture.h"
#include "support/guest_test.h"

namespace {

using namespace vdk::crt;

// Exercises streams over guest memory and over guest files, through reads and writes to both guest
// addresses and host buffers. A stream is named by the address of its record, and opening that
// record again starts over at position 0 without the earlier failure. The planted data counts up
// from 0xA0, so the value of a delivered byte tells the offset it came from.
class ByteStreamTest : public GuestTest {
 protected:
  static constexpr uint32_t kStream = 0x82600000;
  static constexpr uint32_t kData = 0x82601000;
  static constexpr uint32_t kOut = 0x82602000;

  void SetUp() override {
    GuestTest::SetUp();
    // One range holds the record, the data and the output area, which lie 0x1000 apart.
    Commit(0x82600000, 0x4000);
    // Sixteen bytes are planted but the input streams cover ten, so a read that ran too far would
    // deliver 0xAA and onward instead of going unnoticed.
    for (uint32_t i = 0; i < 16; ++i) PlantU8(kData + i, static_cast<uint8_t>(0xA0 + i));
  }
  uint32_t State() const { return ReadU32(kStream); }
};

TEST_F(ByteStreamTest, OpeningFillsTheRecord) {
  EXPECT_EQ(OpenMemoryInputStream(kStream, kData, 10), kStream);
  // These offsets pin the record as it lies in guest memory: the state first, the data address at
  // 8, the size at 12. The last field is eight bytes wide and ends at 32, the size
  // FileByteStreamTest allocates.
  EXPECT_EQ(ReadU32(kStream + 0), 0u);
  EXPECT_EQ(ReadU32(kStream + 4), kByteStreamMemory);
  EXPECT_EQ(ReadU32(kStream + 8), kData);
  EXPECT_EQ(ReadU32(kStream + 12), 10u);
  EXPECT_EQ(ReadU32(kStream + 16), 0u);
  EXPECT_EQ(ReadU32(kStream + 20), kByteStreamInput);
  EXPECT_EQ(ReadU64(kStream + 24), 0u);
}

TEST_F(ByteStreamTest, AReadDeliversWhatThereIsAndAShortOneSetsEndOfFileAndFailed) {
  OpenMemoryInputStream(kStream, kData, 10);
  EXPECT_EQ(StreamRead(kStream, kOut, 4), 4u);
  EXPECT_EQ(StreamLastCount(kStream), 4u);
  EXPECT_EQ(ReadBytes(kOut, 4), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3}));
  uint8_t host[8] = {};
  EXPECT_EQ(StreamReadToHost(kStream, host, 6), 6u);  // exactly the rest: no end of file yet
  EXPECT_FALSE(StreamEof(kStream));
  EXPECT_EQ(host[5], 0xA9);
  // Reaching the end does not set end of file; asking for more than is left does. The reads of 4
  // and 6 used up the ten bytes, and this is the first to come up short.
  EXPECT_EQ(StreamRead(kStream, kOut, 4), 0u);
  EXPECT_EQ(StreamLastCount(kStream), 0u);
  EXPECT_TRUE(StreamEof(kStream));
  EXPECT_TRUE(StreamFailed(kStream));
}

TEST_F(ByteStreamTest, AFailedStreamDeliversNothingAndIgnoresSeeks) {
  OpenMemoryInputStream(kStream, kData, 10);
  StreamRead(kStream, kOut, 8);
  StreamRead(kStream, kOut, 8);  // 2 of 8: short
  EXPECT_EQ(StreamLastCount(kStream), 2u);
  // Going back 10 from position 10 would be within the data, but a failed stream does not move,
  // and the read after it delivers nothing.
  StreamSeek(kStream, -10);
  EXPECT_EQ(StreamPosition(kStream), 10u);
  EXPECT_EQ(StreamRead(kStream, kOut, 1), 0u);
}

TEST_F(ByteStreamTest, SeeksMoveFromTheCurrentPositionWithinTheData) {
  OpenMemoryInputStream(kStream, kData, 10);
  // Offsets add up from the current position: 7, still 7, then 4, where the byte is 0xA4. Reading
  // it moves to 5, so a further 5 lands on 10, which is still allowed.
  StreamSeek(kStream, 7);
  EXPECT_EQ(StreamPosition(kStream), 7u);
  StreamSeek(kStream, 0);
  EXPECT_EQ(StreamPosition(kStream), 7u);
  StreamSeek(kStream, -3);
  uint8_t byte = 0;
  EXPECT_EQ(StreamReadToHost(kStream, &byte, 1), 1u);
  EXPECT_EQ(byte, 0xA4);
  StreamSeek(kStream, 5);  // to the end exactly
  EXPECT_FALSE(StreamFailed(kStream));
  StreamSeek(kStream, 1);  // past the end
  EXPECT_TRUE(StreamFailed(kStream));
  EXPECT_EQ(StreamPosition(kStream), 10u);
  // Opened again because the failed stream would ignore the next seek. A refused seek leaves the
  // position where it was, here 0.
  OpenMemoryInputStream(kStream, kData, 10);
  StreamSeek(kStream, -1);  // before the start
  EXPECT_TRUE(StreamFailed(kStream));
  EXPECT_EQ(StreamPosition(kStream), 0u);
}

TEST_F(ByteStreamTest, AWritePastTheCapacityWritesWhatFitsAndSetsBad) {
  OpenMemoryOutputStream(kStream, kOut, 6);
  // Marks the bytes right behind the six of the stream, to show that the write stops at the
  // capacity.
  PlantU32(kOut + 6, 0x5A5A5A5A);
  StreamWrite(kStream, kData, 4);
  const uint8_t host[4] = {1, 2, 3, 4};
  // Four bytes are in and two more fit: 1 and 2 go to offsets 4 and 5, while 3 and 4 are dropped.
  StreamWriteFromHost(kStream, host, 4);
  EXPECT_EQ(ReadBytes(kOut, 6), (std::vector<uint8_t>{0xA0, 0xA1, 0xA2, 0xA3, 1, 2}));
  EXPECT_EQ(ReadU32(kOut + 6), 0x5A5A5A5Au);
  EXPECT_EQ(State() & kByteStreamBad, kByteStreamBad);
  EXPECT_TRUE(StreamFailed(kStream));
  StreamWriteFromHost(kStream, host, 1);
  EXPECT_EQ(StreamPosition(kStream), 6u);
}

TEST_F(ByteStreamTest, AnOutputStreamDoesNotRead) {
  OpenMemoryOutputStream(kStream, kOut, 16);
  // The stream has room for sixteen bytes, so the read is refused for its direction and not for
  // lack of space.
  EXPECT_EQ(StreamRead(kStream, kData, 4), 0u);
  EXPECT_TRUE(StreamFailed(kStream));
}

class FileByteStreamTest : public tavo::test::FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // The heaps are set up on the base fixture's memory, so they come after its SetUp and go
    // before its TearDown.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), {1, 1, false}));
    stream_ = Alloc(32);
  }
  void TearDown() override {
    vdk::heap::ShutdownProcessHeaps();
    FilesTest::TearDown();
  }
  uint32_t stream_ = 0;
};

TEST_F(FileByteStreamTest, AFileWrittenThroughAStreamReadsBackWithItsEnd) {
  const uint32_t out = vdk::files::Fopen(Str("z:\\stream.bin"), Str("wb"));
  ASSERT_NE(out, 0u);
  OpenFileOutputStream(stream_, out);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  StreamWriteFromHost(stream_, bytes, 6);
  EXPECT_FALSE(StreamFailed(stream_));
  // Closed before the file is opened for reading, so that bytes still buffered reach it.
  vdk::files::Fclose(out);

  const uint32_t in = vdk::files::Fopen(Str("z:\\stream.bin"), Str("rb"));
  ASSERT_NE(in, 0u);
  OpenFileInputStream(stream_, in);
  // Skips 1 and 2. The read of three ends at position 5, which leaves one byte for the request of
  // four, and that short read sets end of file.
  StreamSeek(stream_, 2);
  const uint32_t buffer = Alloc(8);
  EXPECT_EQ(StreamRead(stream_, buffer, 3), 3u);
  EXPECT_EQ(ReadBytes(buffer, 3), (std::vector<uint8_t>{3, 4, 5}));
  EXPECT_EQ(StreamPosition(stream_), 5u);
  uint8_t host[4] = {};
  EXPECT_EQ(StreamReadToHost(stream_, host, 4), 1u);
  EXPECT_EQ(host[0], 6);
  EXPECT_EQ(StreamLastCount(stream_), 1u);
  EXPECT_TRUE(StreamEof(stream_));
  vdk::files::Fclose(in);
}

}  // namespace
