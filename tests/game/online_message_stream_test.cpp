// The message stream: construction, the element writer's wire bytes and the reader's values at
// aligned and unaligned cursors, short reads and the sticky error flag, growth by doubling, raw
// byte reads, appends and drains between streams and buffers, and the length header.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

namespace {

namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;

using Bytes = std::vector<uint8_t>;

// One element kind: its size, the value's bytes in guest (big-endian) order, and its wire bytes.
struct ElementCase {
  const char* name;
  uint32_t size;
  uint32_t count;
  // For several elements the bytes are reversed within each element, not across the whole run: 00
  // 01 00 02 00 03 becomes 01 00 02 00 03 00.
  Bytes guest;
  Bytes wire;
};

const std::vector<ElementCase>& ElementCases() {
  // Widths 3 and 16 have no ordinary integer type of their own, so they check that the byte
  // reversal works for element sizes beyond 1, 2, 4 and 8.
  static const std::vector<ElementCase> cases{
      {"u16 0x1234", 2, 1, {0x12, 0x34}, {0x34, 0x12}},
      {"u32 0x12345678", 4, 1, {0x12, 0x34, 0x56, 0x78}, {0x78, 0x56, 0x34, 0x12}},
      {"u64 0x0102030405060708", 8, 1, {1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}},
      {"three u16 1 2 3", 2, 3, {0, 1, 0, 2, 0, 3}, {1, 0, 2, 0, 3, 0}},
      {"bytes abc", 1, 3, {'a', 'b', 'c'}, {0x61, 0x62, 0x63}},
      {"u24 0x030201", 3, 1, {3, 2, 1}, {1, 2, 3}},
      {"two u32", 4, 2, {0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 1}, {0xEF, 0xBE, 0xAD, 0xDE, 1, 0, 0, 0}},
      {"u128", 16, 1,
       {0x10, 0x0F, 0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 9, 8, 7, 6, 5, 4, 3, 2, 1},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}},
  };
  return cases;
}

TEST_F(OnlineStreamsTest, InitBuildsAnEmptyStreamOnAFreshPooledBuffer) {
  // The stream starts with a bogus buffer address, position 77 and the error flag set, so a field
  // that initialisation skipped would show up below.
  PlantStream(kStream, 0xDEADBEEF, 77, 1);
  EXPECT_EQ(ser::MessageStreamInit(kStream), kStream);
  const uint32_t buffer = ReadU32(kStream + kBufferField);
  ASSERT_NE(buffer, 0u);
  EXPECT_EQ(Error(), 0u);
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(ReferenceCount(buffer), 1u);
  EXPECT_EQ(Size(buffer), 0u);
  EXPECT_EQ(Capacity(buffer), 1024u);
  EXPECT_NE(Data(buffer), 0u);
  // Initialisation took the buffer from the pool with one reference, so the test has to release
  // it.
  so::PooledBufferDeletingDestroy(buffer, 1);
}

TEST_F(OnlineStreamsTest, ElementsGoOnTheWireLeastSignificantByteFirst) {
  for (const ElementCase& c : ElementCases()) {
    // Prefixes of 0, 1 and 3 bytes put the element at aligned and odd offsets, which catches code
    // that assumes an aligned cursor.
    for (const Bytes& before : {Bytes{}, Bytes{0xAA}, Bytes{0xAA, 0xBB, 0xCC}}) {
      SCOPED_TRACE(testing::Message() << c.name << " after " << before.size() << " bytes");
      PlantWire(before, 0);
      PlantBytes(kValue, c.guest);
      EXPECT_TRUE(ser::StreamWrite(kStream, kValue, c.size, c.count));
      Bytes expected = before;
      expected.insert(expected.end(), c.wire.begin(), c.wire.end());
      EXPECT_EQ(Wire(), expected);
      // Writing appends at the end of the buffer and leaves the read position alone.
      EXPECT_EQ(Position(), 0u);
      EXPECT_EQ(Error(), 0u);
    }
  }
}

TEST_F(OnlineStreamsTest, ElementsReadBackIntoTheGuestIntegerOfTheirWidth) {
  for (const ElementCase& c : ElementCases()) {
    for (const Bytes& before : {Bytes{}, Bytes{0xAA}, Bytes{0xAA, 0xBB, 0xCC}}) {
      SCOPED_TRACE(testing::Message() << c.name << " at " << before.size());
      Bytes wire = before;
      wire.insert(wire.end(), c.wire.begin(), c.wire.end());
      PlantWire(wire, static_cast<uint32_t>(before.size()));
      // Fills the destination and four bytes beyond it with 0x55, so a read that stores too much
      // is caught by the guard bytes.
      PlantBytes(kValue, Bytes(c.guest.size() + 4, 0x55));
      EXPECT_TRUE(ser::StreamRead(kStream, kValue, static_cast<int32_t>(c.size), c.count));
      EXPECT_EQ(ReadBytes(kValue, c.guest.size()), c.guest);
      EXPECT_EQ(ReadBytes(kValue + static_cast<uint32_t>(c.guest.size()), 4), Bytes(4, 0x55));
      // The read started after the prefix, so ending at the full wire size means it consumed
      // exactly size times count bytes.
      EXPECT_EQ(Position(), wire.size());
      EXPECT_EQ(Error(), 0u);
    }
  }
}

// A zero count or a zero element size is a successful transfer of nothing. The read position
// starts at 1, so an unwanted reset would be noticed as well as an advance.
TEST_F(OnlineStreamsTest, EmptyTransfersChangeNothingAndSucceed) {
  PlantWire({1, 2, 3}, 1);
  PlantU32(kValue, 0x11223344);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 4, 0));
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 0, 5));
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 4, 0));
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 0, 5));
  EXPECT_TRUE(ser::StreamReadBytes(kStream, kValue, 0));
  EXPECT_EQ(Wire(), (Bytes{1, 2, 3}));
  EXPECT_EQ(Position(), 1u);
  EXPECT_EQ(ReadU32(kValue), 0x11223344u);
  EXPECT_EQ(Error(), 0u);
}

TEST_F(OnlineStreamsTest, AShortElementFlagsTheStreamAndStopsTheRead) {
  // Two bytes are left for a four-byte element. Both are consumed, so the position ends at 2 and
  // not back at the element's start.
  PlantWire({0x01, 0x02});
  PlantBytes(kValue, Bytes(12, 0x55));
  EXPECT_FALSE(ser::StreamRead(kStream, kValue, 4, 3));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Position(), 2u);
  EXPECT_EQ(ReadBytes(kValue + 4, 8), Bytes(8, 0x55));  // later elements untouched

  // A second element short: the first arrives whole.
  PlantWire({0x78, 0x56, 0x34, 0x12, 0x01});
  PlantBytes(kValue, Bytes(12, 0x55));
  EXPECT_FALSE(ser::StreamRead(kStream, kValue, 4, 3));
  EXPECT_EQ(ReadU32(kValue), 0x12345678u);
  EXPECT_EQ(ReadBytes(kValue + 8, 4), Bytes(4, 0x55));
  EXPECT_EQ(Position(), 5u);
  EXPECT_EQ(Error(), 1u);

  // A wide element stops at its first missing byte.
  PlantWire({1, 2, 3});
  EXPECT_FALSE(ser::StreamRead(kStream, kValue, 16, 1));
  EXPECT_EQ(Position(), 3u);
  EXPECT_EQ(Error(), 1u);
}

TEST_F(OnlineStreamsTest, TheErrorFlagIsStickyAndLaterReadsStillDeliver) {
  // The stream starts with its error flag already set. The return value reports this read alone,
  // while the flag keeps the earlier failure until something resets it.
  PlantWire({0x34, 0x12}, 0, 1);
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 2, 1));
  EXPECT_EQ(ReadU16(kValue), 0x1234u);
  EXPECT_EQ(Error(), 1u);
  // Writing leaves the flag alone too.
  PlantU16(kValue, 0x0102);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 2, 1));
  EXPECT_EQ(Error(), 1u);
}

TEST_F(OnlineStreamsTest, RawByteReadsCopyWhatIsLeftOnAShortRead) {
  // Seven bytes with the position at 2 leave five, three fewer than requested. Those five are
  // copied, and the rest of the destination keeps its 0x55.
  PlantWire({1, 2, 3, 4, 5, 6, 7}, 2);
  PlantBytes(kValue, Bytes(8, 0x55));
  EXPECT_FALSE(ser::StreamReadBytes(kStream, kValue, 8));
  EXPECT_EQ(ReadBytes(kValue, 8), (Bytes{3, 4, 5, 6, 7, 0x55, 0x55, 0x55}));
  EXPECT_EQ(Position(), 7u);
  EXPECT_EQ(Error(), 1u);
  // Nothing left: nothing copied, still short.
  EXPECT_FALSE(ser::StreamReadBytes(kStream, kValue, 1));
  // Still the 3 from the read above, as no byte was copied.
  EXPECT_EQ(ReadU8(kValue), 3u);

  PlantWire({1, 2, 3}, 1);
  EXPECT_TRUE(ser::StreamReadBytes(kStream, kValue, 2));
  EXPECT_EQ(ReadBytes(kValue, 2), (Bytes{2, 3}));
  EXPECT_EQ(Position(), 3u);
  EXPECT_EQ(Error(), 0u);
}

TEST_F(OnlineStreamsTest, ReadsStayInsideTheBytesWhateverTheFieldsSay) {
  // A position past the size reads nothing (no wrapping count of bytes left).
  PlantWire({1, 2, 3}, 9);
  PlantBytes(kValue, Bytes(4, 0x55));
  EXPECT_FALSE(ser::StreamReadBytes(kStream, kValue, 2));
  EXPECT_EQ(ReadBytes(kValue, 4), Bytes(4, 0x55));
  EXPECT_EQ(Position(), 9u);
  EXPECT_EQ(Error(), 1u);

  // A size above the capacity is cut to it before anything is read.
  PlantPooledBuffer(kBuffer, kData, 0x7FFFFFFF, 4, Bytes{1, 2, 3, 4, 5, 6});
  PlantStream(kStream, kBuffer, 2);
  EXPECT_FALSE(ser::StreamReadBytes(kStream, kValue, 4));
  EXPECT_EQ(ReadBytes(kValue, 4), (Bytes{3, 4, 0x55, 0x55}));
  EXPECT_EQ(Position(), 4u);
  EXPECT_EQ(Size(), 4u);

  // A destination outside guest memory takes nothing.
  PlantWire({1, 2, 3});
  // Unlike a short read, a bad destination consumes nothing: the position stays at 0, though the
  // error flag is set.
  EXPECT_FALSE(ser::StreamReadBytes(kStream, 0x00001000, 2));
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(Error(), 1u);

  // A huge count over a few bytes ends at once.
  PlantWire({1, 2});
  // The first element reads as 0x0201 and the second finds no bytes. The loop has to stop there
  // rather than run through the remaining four billion.
  EXPECT_FALSE(ser::StreamRead(kStream, kValue, 2, 0xFFFFFFFF));
  EXPECT_EQ(ReadU16(kValue), 0x0201u);
  EXPECT_EQ(Position(), 2u);
}

TEST_F(OnlineStreamsTest, AStreamWithoutABufferTakesNoWriteAndReadsAsEmpty) {
  PlantStream(kStream, 0);
  PlantU32(kValue, 7);
  // A write without a buffer reports failure only through its result. The read below also sets the
  // error flag, so callers cannot rely on the flag to detect lost writes.
  EXPECT_FALSE(ser::StreamWrite(kStream, kValue, 4, 1));
  EXPECT_FALSE(ser::StreamWriteBytes(kStream, kValue, 1));
  EXPECT_EQ(Error(), 0u);
  EXPECT_FALSE(ser::StreamRead(kStream, kValue, 4, 1));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(ReadU32(kValue), 7u);
}

// One buffer serves both directions: reads advance the position, while writes go to the end. The
// value written after the first read is therefore read back last, after the unread 2.
TEST_F(OnlineStreamsTest, WritesLandAfterTheLastByteOfAHalfReadStream) {
  PlantWire({0x01, 0x00, 0x02, 0x00});
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 2, 1));
  PlantU16(kValue, 0x0003);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 2, 1));
  EXPECT_EQ(Position(), 2u);
  EXPECT_EQ(Wire(), (Bytes{1, 0, 2, 0, 3, 0}));
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 2, 2));
  EXPECT_EQ(ReadU16(kValue), 2u);
  EXPECT_EQ(ReadU16(kValue + 2), 3u);
}

TEST_F(OnlineStreamsTest, WritesPastTwoGigabytesAreRefusedWithTheBufferUnchanged) {
  // Adding 4 bytes to 0x7FFFFFFE gives 0x80000002, past the 2 GB bound. The refusal must come
  // before the size or the capacity changes.
  PlantPooledBuffer(kBuffer, kData, 0x7FFFFFFE, 0x80000000);
  PlantStream(kStream, kBuffer);
  PlantU32(kValue, 1);
  EXPECT_FALSE(ser::StreamWrite(kStream, kValue, 4, 1));
  EXPECT_EQ(Size(), 0x7FFFFFFEu);
  EXPECT_EQ(Capacity(), 0x80000000u);
  // Element size times count wrapping 32 bits is no small write.
  PlantWire({});
  // 0x10000 times 0x10001 is 0x100010000, which keeps only 0x10000 in 32 bits. The product has to
  // be checked at a wider width, or the request would pass as a 64 KB write.
  EXPECT_FALSE(ser::StreamWrite(kStream, kValue, 0x10000, 0x10001));
  EXPECT_EQ(Size(), 0u);
  // A source outside guest memory is refused.
  EXPECT_FALSE(ser::StreamWrite(kStream, 0x00001000, 4, 1));
  EXPECT_EQ(Size(), 0u);
}

TEST_F(OnlineStreamsTest, WriteBytesAppendsThemUnchanged) {
  PlantWire({9});
  PlantBytes(kValue, Bytes{'a', 'b', 'c'});
  // The two byte-append entry points are called in turn and must behave alike, with no byte
  // reversal.
  EXPECT_TRUE(ser::StreamWriteBytes(kStream, kValue, 3));
  EXPECT_TRUE(ser::MessageStreamAppendBytes(kStream, kValue, 2));
  EXPECT_EQ(Wire(), (Bytes{9, 0x61, 0x62, 0x63, 0x61, 0x62}));
}

TEST_F(OnlineStreamsTest, AppendByteAddsOneByteAndAnswersTheStream) {
  PlantWire({1});
  // The byte is passed by guest address, not by value.
  PlantU8(kValue, 0xFE);
  EXPECT_EQ(ser::StreamAppendByte(kStream, kValue), kStream);
  EXPECT_EQ(Wire(), (Bytes{1, 0xFE}));
}

TEST_F(OnlineStreamsTest, StreamAndBufferAppendsTakeTheWholeContent) {
  PlantWire({1, 2});
  // The size of 9 exceeds the capacity of 3, so this append also checks that the size is cut
  // before copying.
  PlantPooledBuffer(kOtherBuffer, kOtherData, 9, 3, Bytes{7, 8, 9});  // size cut to 3
  // The source stream is half read and flagged. An append ignores both fields: it takes the buffer
  // from its first byte and leaves the position and the flag unchanged.
  PlantStream(kOtherStream, kOtherBuffer, 2, 1);
  EXPECT_EQ(ser::StreamAppendStream(kStream, kOtherStream), kStream);
  EXPECT_EQ(Wire(), (Bytes{1, 2, 7, 8, 9}));
  EXPECT_EQ(Size(kOtherBuffer), 3u);  // the cut size stored
  EXPECT_EQ(Position(kOtherStream), 2u);
  EXPECT_EQ(Error(kOtherStream), 1u);
  EXPECT_EQ(ser::MessageStreamAppendBuffer(kStream, kOtherBuffer), kStream);
  EXPECT_EQ(Wire(), (Bytes{1, 2, 7, 8, 9, 7, 8, 9}));
  // Onto itself: the bytes twice.
  EXPECT_EQ(ser::StreamAppendStream(kStream, kStream), kStream);
  EXPECT_EQ(Wire(), (Bytes{1, 2, 7, 8, 9, 7, 8, 9, 1, 2, 7, 8, 9, 7, 8, 9}));
  EXPECT_EQ(Position(), 0u);
}

TEST_F(OnlineStreamsTest, DrainsMoveTheUnreadBytesAndTheReadPosition) {
  // With the position at 1, only 2, 3 and 4 are unread. Draining appends those and moves the
  // source's position to the end, whereas an append would copy everything and move nothing.
  PlantWire({1, 2, 3, 4}, 1);
  PlantPooledBuffer(kOtherBuffer, kOtherData, 1, kCapacity, Bytes{9});
  PlantStream(kOtherStream, kOtherBuffer, 1);
  EXPECT_EQ(ser::MessageStreamDrainTo(kStream, kOtherStream), kStream);
  EXPECT_EQ(Wire(kOtherBuffer), (Bytes{9, 2, 3, 4}));
  EXPECT_EQ(Position(), 4u);
  EXPECT_EQ(Position(kOtherStream), 1u);
  // Fully read: nothing more.
  EXPECT_EQ(ser::StreamReadRemaining(kStream, kOtherBuffer), kStream);
  EXPECT_EQ(Wire(kOtherBuffer), (Bytes{9, 2, 3, 4}));
  EXPECT_EQ(Position(), 4u);
  // Unread: all of it.
  PlantWire({5, 6});
  ser::StreamReadRemaining(kStream, kOtherBuffer);
  EXPECT_EQ(Wire(kOtherBuffer), (Bytes{9, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Position(), 2u);
}

TEST_F(OnlineStreamsTest, TheLengthHeaderCountsTheBytesAfterIt) {
  // The header is the first four bytes and does not count itself: 10 bytes in total give a length
  // of 6. It overwrites the placeholder in place, so it has to be written after the body.
  PlantWire({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6});
  ser::WriteMessageLength(kStream);
  EXPECT_EQ(Wire(), (Bytes{0x06, 0, 0, 0, 1, 2, 3, 4, 5, 6}));
  PlantWire({0xFF, 0xFF, 0xFF, 0xFF});
  ser::WriteMessageLength(kStream);
  EXPECT_EQ(Wire(), (Bytes{0, 0, 0, 0}));
  // 0x0102 bytes after the header: 02 01 00 00.
  PlantWire(Bytes(4 + 0x102, 0xEE));
  ser::WriteMessageLength(kStream);
  EXPECT_EQ(ReadBytes(kData, 5), (Bytes{0x02, 0x01, 0, 0, 0xEE}));
  EXPECT_EQ(Size(), 4u + 0x102);
  // Shorter than its header: left alone.
  PlantWire({1, 2});
  // Two bytes cannot hold the header, and 2 - 4 would wrap, so nothing is written.
  ser::WriteMessageLength(kStream);
  EXPECT_EQ(Wire(), (Bytes{1, 2}));
}

// Growth moves the storage, through the pooled buffer's capacity change.
TEST_F(OnlineStreamsTest, GrowthDoublesTheCapacityFromAtLeastOne) {
  // No storage and zero capacity. Doubling zero would never grow, so the capacity counts from one:
  // 1, 2, 4 for a four-byte element.
  PlantPooledBuffer(kBuffer, 0, 0, 0);
  PlantStream(kStream, kBuffer);
  PlantU32(kValue, 0x0A0B0C0D);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 4, 1));
  EXPECT_EQ(Capacity(), 4u);
  EXPECT_EQ(Wire(), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));
  // Frees the storage that growth allocated, before the same buffer record is planted again.
  so::PooledBufferDestroy(kBuffer);

  // A single byte stops the doubling at once, leaving a capacity of 1.
  PlantPooledBuffer(kBuffer, 0, 0, 0);
  PlantU8(kValue, 0x42);
  ser::StreamAppendByte(kStream, kValue);
  EXPECT_EQ(Capacity(), 1u);
  EXPECT_EQ(Wire(), (Bytes{0x42}));
  so::PooledBufferDestroy(kBuffer);

  so::PooledBufferCreate(kBuffer, 8);
  PlantBytes(kValue, Bytes(8, 0x11));
  // Filling the buffer exactly to 8 must not grow it. Only the ninth byte doubles the capacity to
  // 16.
  ser::StreamWriteBytes(kStream, kValue, 8);
  EXPECT_EQ(Capacity(), 8u);
  ser::StreamAppendByte(kStream, kValue);
  EXPECT_EQ(Capacity(), 16u);
  EXPECT_EQ(Wire(), Bytes(9, 0x11));
  so::PooledBufferDestroy(kBuffer);
}

TEST_F(OnlineStreamsTest, AMessageOutgrowingItsFirstBlockMovesToALargerOne) {
  ser::MessageStreamInit(kStream);
  const uint32_t buffer = ReadU32(kStream + kBufferField);
  ASSERT_NE(buffer, 0u);
  const uint32_t first = Data(buffer);
  // 1,022 bytes leave two free, so the four-byte element below straddles the end of the block. It
  // needs 1,026 bytes and doubles the capacity to 2,048.
  PlantBytes(kValue, Bytes(1022, 0x33));
  EXPECT_TRUE(ser::StreamWriteBytes(kStream, kValue, 1022));
  EXPECT_EQ(Data(buffer), first);
  PlantU32(kValue, 0x01020304);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 4, 1));
  EXPECT_EQ(Capacity(buffer), 2048u);
  EXPECT_EQ(Size(buffer), 1026u);
  EXPECT_NE(Data(buffer), first);
  // Offsets 1020 and 1021 are the last old bytes, copied across by the move, and the new element
  // follows them low byte first.
  EXPECT_EQ(ReadBytes(Data(buffer) + 1020, 6), (Bytes{0x33, 0x33, 4, 3, 2, 1}));
  so::PooledBufferDeletingDestroy(buffer, 1);

  // A full 1,024-byte block and one byte more.
  ser::MessageStreamInit(kStream);
  const uint32_t full = ReadU32(kStream + kBufferField);
  PlantBytes(kValue, Bytes(1024, 0x44));
  ser::StreamWriteBytes(kStream, kValue, 1024);
  EXPECT_EQ(Capacity(full), 1024u);
  ser::StreamAppendByte(kStream, kValue);
  EXPECT_EQ(Capacity(full), 2048u);
  EXPECT_EQ(Size(full), 1025u);
  so::PooledBufferDeletingDestroy(full, 1);
}

TEST_F(OnlineStreamsTest, AppendingAStreamToItselfSurvivesTheStorageMove) {
  ser::MessageStreamInit(kStream);
  const uint32_t buffer = ReadU32(kStream + kBufferField);
  // Twice 700 is 1,400, more than the first 1,024-byte block, so the storage moves in the middle
  // of the append. A source address taken before the move would then point at the old block.
  Bytes bytes(700);
  // Multiplying by 7 gives neighbouring bytes different values, so a copy from a shifted offset
  // does not match by chance.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  PlantBytes(kValue, bytes);
  ser::StreamWriteBytes(kStream, kValue, 700);
  ser::StreamAppendStream(kStream, kStream);
  Bytes twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(Wire(buffer), twice);
  so::PooledBufferDeletingDestroy(buffer, 1);
}

}  // namespace
