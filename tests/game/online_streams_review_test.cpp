// The message stream and its typed values against hostile input: readers over forged counts,
// positions and sizes (a table of cases), buffers whose storage is missing or whose address wraps
// past the top of the 32-bit space, texts without a terminator in the memory that holds them,
// values straddling the physical view's boundary, and streams drained into themselves.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"

namespace {

namespace ser = tavo::online::serialisation;

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kText = 0x82640000;

// Adds a watched destination to the fixture: a guard, then the bytes a read is aimed at, all
// filled with 0x55. A case plants the fill, runs a read at kDestination and names the first offset
// that must be unchanged, so writes before the destination or past the permitted bytes both show.
class OnlineStreamsReviewTest : public OnlineStreamsTest {
 protected:
  // Destinations start after a guard of 16 bytes; both guard and the bytes a read may not touch
  // hold 0x55.
  static constexpr uint32_t kGuard = 16;
  static constexpr uint32_t kDestination = kValue + kGuard;
  static constexpr uint32_t kWatched = 256;

  void PlantDestination() { PlantBytes(kValue, Bytes(kGuard + kWatched, 0x55)); }
  // The watched bytes from `from` on still hold 0x55, and so does the guard.
  void ExpectUntouchedFrom(uint32_t from) {
    EXPECT_EQ(ReadBytes(kValue, kGuard), Bytes(kGuard, 0x55)) << "the bytes before";
    EXPECT_EQ(ReadBytes(kDestination + from, kWatched - from), Bytes(kWatched - from, 0x55))
        << "the bytes after " << from;
  }
};

// --- Readers over hostile wires and forged stream fields ---------------------------------------

struct HostileRead {
  // The table fills these fields by position, so their order here must match every row.
  const char* name;
  // May be longer than the capacity: one row plants five bytes over a capacity of 4 to show that
  // the fifth is not read.
  Bytes wire;     // the storage's bytes
  uint32_t size;  // stored size (may lie above the capacity)
  uint32_t capacity;
  uint32_t position;
  // Binds one reader with its forged arguments, so that readers with different signatures can
  // share a table.
  std::function<bool(uint32_t stream, uint32_t destination)> read;
  // For readers that answer with the stream's address this is true even when the read fails; the
  // error field then carries the outcome.
  bool result;
  uint32_t end_position;
  uint8_t error;
  // Left empty where the row does not pin the contents.
  Bytes delivered;    // the first bytes of the destination afterwards
  // Can exceed the delivered bytes, since a partly read element may leave changes behind. The
  // first row delivers 4 bytes but allows 6, the room of three 16-bit elements.
  uint32_t touched;   // bytes of the destination the read may change
  // Differs from the planted size only where that lay above the capacity: a read cuts the stored
  // size down to it, as from 0xFFFFFFF0 to 4.
  uint32_t end_size;  // the stored size afterwards
};

// Turns the answer of readers that return the stream's address into the table's bool.
bool Returns(uint32_t stream, uint32_t answer) {
  return answer == stream;
}

Bytes Counting(uint32_t n) {
  Bytes bytes(n);
  for (uint32_t i = 0; i < n; ++i)
    bytes[i] = static_cast<uint8_t>(i);
  return bytes;
}

// Rows give an element size and a count whose product does not fit 32 bits: 16 times 0x10000000
// would wrap to 0 and look like an empty read. The wire's 20 bytes hold one whole element, which
// arrives reversed as 15 down to 0; the 4 bytes left over are consumed and the flag is set. A
// negative element size, in contrast, answers true and moves nothing.
const std::vector<HostileRead>& HostileReads() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid.
  static const std::vector<HostileRead> cases{
      {"a 16-bit count far past the bytes",
       {1, 0, 2, 0, 3},
       5,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamRead(s, d, 2, 0xFFFFFFFF); },
       false,
       5,
       1,
       {0, 1, 0, 2},
       6,
       5},
      {"wide elements with a huge count",
       Counting(20),
       20,
       32,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamRead(s, d, 16, 0x10000000); },
       false,
       20,
       1,
       {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
       32,
       20},
      {"an element no guest memory holds",
       {1, 2, 3, 4},
       4,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamRead(s, d, 0x7FFFFFFF, 1); },
       false,
       0,
       1,
       {},
       0,
       4},
      {"a negative element size",
       {1, 2, 3, 4},
       4,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamRead(s, d, -4, 3); },
       true,
       0,
       0,
       {},
       0,
       4},
      {"raw bytes far past the end",
       {1, 2, 3},
       3,
       16,
       1,
       [](uint32_t s, uint32_t d) { return ser::StreamReadBytes(s, d, 0xFFFFFFFF); },
       false,
       3,
       1,
       {2, 3},
       2,
       3},
      {"a position past the size",
       {1, 2, 3},
       3,
       16,
       100,
       [](uint32_t s, uint32_t d) { return ser::StreamReadUInt16s(s, d, 4); },
       false,
       100,
       1,
       {},
       0,
       3},
      {"a position at the top of the 32-bit range",
       {1, 2, 3},
       3,
       16,
       0xFFFFFFFF,
       [](uint32_t s, uint32_t d) { return ser::StreamReadBytes(s, d, 2); },
       false,
       0xFFFFFFFF,
       1,
       {},
       0,
       3},
      {"a size stored above the capacity",
       {1, 2, 3, 4, 5, 6, 7, 8},
       0xFFFFFFF0,
       4,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadByteArray(s, d, 8); },
       false,
       4,
       1,
       {1, 2, 3, 4},
       4,
       4},
      {"a 64-bit value one byte short",
       {1, 2, 3, 4, 5, 6, 7},
       7,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadUInt64(s, d); },
       false,
       7,
       1,
       {},
       0,
       7},
      {"a 16-bit value at the last byte",
       {0xAA, 0x01},
       2,
       16,
       1,
       [](uint32_t s, uint32_t d) { return Returns(s, ser::StreamReadUInt16(s, d)); },
       true,
       2,
       1,
       {},
       2,
       2},
      {"a boolean past the end",
       {},
       0,
       16,
       0,
       [](uint32_t s, uint32_t d) { return Returns(s, ser::StreamReadBoolByte(s, d)); },
       true,
       0,
       1,
       {0},
       1,
       0},
      {"a counted string's count far past the bytes",
       {0xFF, 0xFF, 'a', 'b', 'c'},
       5,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 0xFFFF); },
       false,
       5,
       1,
       {'a', 'b', 'c', 0},
       4,
       5},
      {"a counted string cut to a one-byte buffer",
       {0xFF, 0xFF, 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'},
       12,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 1); },
       false,
       12,
       1,
       {0},
       1,
       12},
      {"a counted string one byte short of its count",
       {4, 0, 'a', 'b', 'c'},
       5,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 16); },
       false,
       5,
       1,
       {'a', 'b', 'c', 0},
       4,
       5},
      {"a counted string's count cut off",
       {4},
       1,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 16); },
       false,
       1,
       1,
       {},
       0,
       1},
      {"a counted string with zeros inside",
       {4, 0, 'a', 0, 'b', 0},
       6,
       16,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 16); },
       true,
       6,
       0,
       {'a', 0, 'b', 0},
       4,
       6},
      {"a counted string over a size above the capacity",
       {3, 0, 'a', 'b', 0},
       0x80000000,
       4,
       0,
       [](uint32_t s, uint32_t d) { return ser::StreamReadCStringInto(s, d, 16); },
       false,
       4,
       1,
       {'a', 'b', 0},
       3,
       4},
  };
  return cases;
}

TEST_F(OnlineStreamsReviewTest, ReadersStayInsideTheBytesWhateverTheWireAndFieldsSay) {
  for (const HostileRead& c : HostileReads()) {
    SCOPED_TRACE(c.name);
    // The stored size is passed apart from the bytes, so it can claim more than the storage holds.
    PlantPooledBuffer(kBuffer, kData, c.size, c.capacity, c.wire);
    PlantStream(kStream, kBuffer, c.position);
    // The fill is renewed for every row, or bytes delivered by the row before would count as
    // touched.
    PlantDestination();
    EXPECT_EQ(c.read(kStream, kDestination), c.result);
    EXPECT_EQ(Position(), c.end_position);
    EXPECT_EQ(Error(), c.error);
    EXPECT_EQ(Size(), c.end_size);
    EXPECT_EQ(ReadBytes(kDestination, c.delivered.size()), c.delivered);
    ExpectUntouchedFrom(c.touched);
    EXPECT_EQ(Capacity(), c.capacity) << "a read grows nothing";
  }
}

TEST_F(OnlineStreamsReviewTest, AStreamWithoutABufferReadsAsEmptyForEveryReader) {
  const std::vector<std::function<void(uint32_t)>> reads{
      [](uint32_t d) { ser::StreamRead(kStream, d, 4, 1); },
      [](uint32_t d) { ser::StreamReadBytes(kStream, d, 3); },
      [](uint32_t d) { ser::StreamReadUInt64(kStream, d); },
      [](uint32_t d) { ser::StreamReadUInt16(kStream, d); },
      [](uint32_t d) { ser::StreamReadUInt8s(kStream, d, 2); },
      [](uint32_t d) { ser::StreamReadCStringInto(kStream, d, 8); },
  };
  // The stream is planted anew for each reader because the flag set by one would otherwise hide
  // that the next did not set it.
  for (size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    PlantStream(kStream, 0);
    PlantDestination();
    reads[i](kDestination);
    EXPECT_EQ(Error(), 1u);
    EXPECT_EQ(Position(), 0u);
    ExpectUntouchedFrom(0);
  }
  // Drains and appends of a stream without a buffer move nothing.
  PlantStream(kStream, 0);
  // Gives kStream its buffer back; from here kOtherStream is the one without. It stands once as
  // the second argument and once as the first, and its position of 5 must survive both calls.
  PlantWire({1, 2});
  PlantStream(kOtherStream, 0, 5);
  EXPECT_EQ(ser::StreamAppendStream(kStream, kOtherStream), kStream);
  EXPECT_EQ(ser::MessageStreamDrainTo(kOtherStream, kStream), kOtherStream);
  EXPECT_EQ(Wire(), (Bytes{1, 2}));
  EXPECT_EQ(Position(kOtherStream), 5u);
  // There is no buffer to compare afterwards; the call only has to return.
  ser::WriteMessageLength(kOtherStream);
}

TEST_F(OnlineStreamsReviewTest, AReadIntoMemoryNothingHoldsTakesNothing) {
  // One address in low memory, one whose wider values run past the top of the 32-bit space, and
  // null.
  for (uint32_t destination : {0x00002000u, 0xFFFFFFFEu, 0u}) {
    for (int32_t size : {2, 3, 4, 8, 16}) {
      SCOPED_TRACE(testing::Message() << std::hex << destination << " size " << size);
      PlantWire(Counting(20));
      EXPECT_FALSE(ser::StreamRead(kStream, destination, size, 1));
      EXPECT_EQ(Error(), 1u);
      // Only an upper bound: the case leaves open how many bytes a failed element read consumes.
      EXPECT_LE(Position(), 20u);
    }
  }
  for (uint32_t destination : {0x00002000u, 0xFFFFFFFCu}) {
    PlantWire(Counting(20));
    EXPECT_FALSE(ser::StreamReadUInt64(kStream, destination));
    EXPECT_EQ(Error(), 1u);
    // This differs from a 64-bit read that is short of bytes, which moves the cursor to the end.
    EXPECT_EQ(Position(), 0u) << "nothing is consumed";
  }
  PlantWire({3, 0, 'a', 'b', 0});
  EXPECT_FALSE(ser::StreamReadCStringInto(kStream, 0x00002000, 16));
  // Count and string, 2 + 3 bytes, are consumed although none can be stored, so the stream stays
  // in step for the next value.
  EXPECT_EQ(Position(), 5u) << "the string is passed over";
  EXPECT_EQ(Error(), 1u);
}

// --- Buffers whose storage is forged --------------------------------------------------------

TEST_F(OnlineStreamsReviewTest, TheLengthHeaderLeavesStorageNoGuestMemoryHoldsAlone) {
  // The header takes four bytes at the start of the storage. At 0xFFFFFFFE only two of them lie
  // below the top.
  for (uint32_t data : {0u, 0x00001000u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(testing::Message() << std::hex << data);
    PlantPooledBuffer(kBuffer, data, 8, 8);
    PlantStream(kStream, kBuffer);
    ser::WriteMessageLength(kStream);
    EXPECT_EQ(Size(), 8u);
    EXPECT_EQ(Capacity(), 8u);
    EXPECT_EQ(Data(), data);
  }
}

// Storage at the top of the 32-bit space whose stored capacity runs past it: the bytes past the
// top would wrap to the bottom of guest memory, where other data lives.
class OnlineStreamsReviewWrapTest : public OnlineStreamsReviewTest {
 protected:
  static constexpr uint32_t kTopStorage = 0xFFFFF000;
  static constexpr uint32_t kLowPage = 0x00010000;
  // 0xFFFFF000 + 0x11000 is 0x100010000, which 32 bits cut to 0x00010000.
  static constexpr uint32_t kPastTop = 0x11000;  // kTopStorage + kPastTop wraps to kLowPage

  void SetUp() override {
    OnlineStreamsReviewTest::SetUp();
    // Both pages are committed so that a wrapped access would succeed and show in the bytes,
    // instead of being stopped by memory that is not there.
    Commit(kLowPage, 0x1000);
    Commit(kTopStorage, 0x1000);
    PlantBytes(kLowPage, Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
  }
  void PlantTopBuffer(uint32_t size, uint32_t position) {
    // The capacity of 0x20000 leaves room after the size of 0x11000, so an append cannot be
    // refused for lack of room. Only the wrapped address stands against it.
    PlantPooledBuffer(kBuffer, kTopStorage, size, 0x20000);
    PlantStream(kStream, kBuffer, position);
  }
  void ExpectLowPageUntouched() {
    EXPECT_EQ(ReadBytes(kLowPage, 8), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  }
};

TEST_F(OnlineStreamsReviewWrapTest, AppendsNeverWrapPastTheTopOfGuestMemory) {
  PlantU64(kValue, 0x0102030405060708);
  const std::vector<std::function<void()>> writes{
      [] { ser::StreamWrite(kStream, kValue, 4, 1); },
      [] { ser::StreamWriteBytes(kStream, kValue, 4); },
      [] { ser::StreamAppendByte(kStream, kValue); },
      [] { ser::StreamWriteBoolByte(kStream, kValue); },
      [] { ser::StreamWriteUInt64Value(kStream, kValue); },
  };
  for (size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    PlantTopBuffer(kPastTop, 0);
    writes[i]();
    // The size must not grow either, or the buffer would claim bytes that were not stored.
    EXPECT_EQ(Size(), kPastTop);
    ExpectLowPageUntouched();
  }
}

TEST_F(OnlineStreamsReviewWrapTest, ReadsNeverWrapPastTheTopOfGuestMemory) {
  const std::vector<std::function<bool()>> reads{
      [] { return ser::StreamRead(kStream, kDestination, 4, 1); },
      [] { return ser::StreamRead(kStream, kDestination, 2, 2); },
      [] { return ser::StreamRead(kStream, kDestination, 1, 4); },
      [] { return ser::StreamReadUInt64(kStream, kDestination); },
      [] { return ser::StreamReadBytes(kStream, kDestination, 4); },
      [] { return ser::StreamReadCStringInto(kStream, kDestination, 16); },
  };
  for (size_t i = 0; i < reads.size(); ++i) {
    SCOPED_TRACE(i);
    // By its fields the stream has 8 unread bytes, and their wrapped address is the low page. A
    // wrapping read would deliver the pattern 11 22 33 44 in place of the 0x55 fill.
    PlantTopBuffer(kPastTop + 8, kPastTop);
    PlantDestination();
    EXPECT_FALSE(reads[i]());
    EXPECT_EQ(Error(), 1u);
    ExpectUntouchedFrom(0);
  }
}

// --- Texts whose terminator no guest memory holds --------------------------------------------

TEST_F(OnlineStreamsReviewTest, ATextRunningOutOfGuestMemoryIsRefused) {
  constexpr uint32_t kPage = 0x50000000;
  Commit(kPage, 0x1000);
  // The text fills the last four bytes of the page. The page after it has to stay uncommitted, or
  // the search for a zero could go on into it.
  const uint32_t text = kPage + 0x1000 - 4;
  PlantBytes(text, Bytes{'a', 'b', 'c', 'd'});  // no zero before the memory ends
  PlantWire({});
  EXPECT_FALSE(ser::StreamWriteCString(kStream, text));
  // Unlike a null text, which leaves the flag clear, a text without an end sets it.
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Size(), 0u);
  PlantWire({});
  // The bound of 100 reaches far past the four bytes held, so it does not end the search in time.
  EXPECT_FALSE(ser::StreamWriteCStringBounded(kStream, text, 100));
  EXPECT_EQ(Error(), 1u);
  EXPECT_EQ(Size(), 0u);

  // Its zero on the last byte held: written.
  PlantBytes(text, Bytes{'a', 'b', 'c', 0});
  PlantWire({});
  EXPECT_TRUE(ser::StreamWriteCString(kStream, text));
  EXPECT_EQ(Wire(), (Bytes{4, 0, 'a', 'b', 'c', 0}));
  PlantWire({});
  // Three characters and the zero exactly meet the bound of 4.
  EXPECT_TRUE(ser::StreamWriteCStringBounded(kStream, text, 4));
  EXPECT_EQ(Wire(), (Bytes{4, 0, 'a', 'b', 'c', 0}));
}

TEST_F(OnlineStreamsReviewTest, ATextAcrossTwoHeldPagesIsMeasuredWhole) {
  constexpr uint32_t kPages = 0x50010000;
  Commit(kPages, 0x2000);
  // Two characters lie in the first page and the other two with the zero in the second, so a
  // search that stopped at the page's end would miss the terminator.
  const uint32_t text = kPages + 0x1000 - 2;
  PlantBytes(text, Bytes{'w', 'x', 'y', 'z', 0});
  PlantWire({});
  EXPECT_TRUE(ser::StreamWriteCString(kStream, text));
  EXPECT_EQ(Wire(), (Bytes{5, 0, 'w', 'x', 'y', 'z', 0}));
  // A text of 65,534 characters over many pages is still written whole.
  constexpr uint32_t kLong = 0x50100000;
  Commit(kLong, 0x11000);
  PlantBytes(kLong, Bytes(0xFFFE, 'q'));
  PlantU8(kLong + 0xFFFE, 0);
  // The string needs 65,537 bytes, so the buffer gets larger storage than the fixture's 4 KB.
  PlantPooledBuffer(kBuffer, 0x82800000, 0, 0x20000);
  PlantStream(kStream, kBuffer);
  EXPECT_TRUE(ser::StreamWriteCString(kStream, kLong));
  EXPECT_EQ(Size(), 2u + 0xFFFF);
}

// --- Values and storage straddling the physical view's boundary ------------------------------

TEST_F(OnlineStreamsReviewTest, ValuesAcrossThePhysicalViewBoundaryKeepTheirBytes) {
  constexpr uint32_t kBelow = 0xDFFFF000;
  Commit(kBelow, 0x1000);
  Commit(0xE0000000, 0x1000);
  // Two bytes lie below 0xE0000000 and the rest above, so each value read or written here is split
  // by the boundary.
  constexpr uint32_t kAcross = 0xDFFFFFFE;
  // Reads one byte at a time, so that the check itself has no access crossing the boundary.
  auto read_guest = [&](uint32_t address, size_t n) {
    Bytes bytes;
    for (size_t i = 0; i < n; ++i)
      bytes.push_back(ReadU8(address + static_cast<uint32_t>(i)));
    return bytes;
  };

  PlantWire({0x78, 0x56, 0x34, 0x12, 8, 7, 6, 5, 4, 3, 2, 1});
  EXPECT_TRUE(ser::StreamRead(kStream, kAcross, 4, 1));
  // The wire has the lowest byte first and guest memory the highest, so the element arrives
  // reversed, across the boundary too.
  EXPECT_EQ(read_guest(kAcross, 4), (Bytes{0x12, 0x34, 0x56, 0x78}));
  EXPECT_TRUE(ser::StreamReadUInt64(kStream, kAcross));
  EXPECT_EQ(read_guest(kAcross, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));

  PlantWire({});
  for (uint32_t i = 0; i < 4; ++i)
    PlantU8(kAcross + i, static_cast<uint8_t>(0xA1 + i));
  EXPECT_TRUE(ser::StreamWrite(kStream, kAcross, 4, 1));
  EXPECT_TRUE(ser::StreamWriteBytes(kStream, kAcross, 4));
  // An element write reverses the four bytes and a raw write keeps their order, so the same source
  // gives A4 to A1 and then A1 to A4.
  EXPECT_EQ(Wire(), (Bytes{0xA4, 0xA3, 0xA2, 0xA1, 0xA1, 0xA2, 0xA3, 0xA4}));

  // Storage across the boundary: written and read back through it.
  PlantPooledBuffer(kBuffer, kBelow + 0x1000 - 6, 0, 12);
  PlantStream(kStream, kBuffer);
  PlantU64(kValue, 0x1122334455667788);
  EXPECT_TRUE(ser::StreamWrite(kStream, kValue, 8, 1));
  EXPECT_EQ(read_guest(kBelow + 0x1000 - 6, 8),
            (Bytes{0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
  PlantU64(kValue, 0);
  // The write appended at the size and left the cursor at 0, so the read starts on the value's
  // first byte.
  EXPECT_TRUE(ser::StreamRead(kStream, kValue, 8, 1));
  EXPECT_EQ(ReadU64(kValue), 0x1122334455667788u);
  ser::WriteMessageLength(kStream);
  // The header holds the size without its own four bytes, 8 - 4 = 4, lowest byte first. It
  // overwrites the first half of the value and leaves the second half as it was.
  EXPECT_EQ(read_guest(kBelow + 0x1000 - 6, 8), (Bytes{4, 0, 0, 0, 0x44, 0x33, 0x22, 0x11}));
}

// --- Streams moved into themselves ------------------------------------------------------------

TEST_F(OnlineStreamsReviewTest, AStreamDrainedIntoItselfCopiesItsUnreadBytesOnce) {
  PlantWire({1, 2, 3, 4}, 1);
  EXPECT_EQ(ser::MessageStreamDrainTo(kStream, kStream), kStream);
  // The unread bytes are those present when the drain starts. A copy that followed the growing
  // size would keep finding its own output.
  EXPECT_EQ(Wire(), (Bytes{1, 2, 3, 4, 2, 3, 4}));
  // The cursor stops at the old size of 4, so the three appended bytes are now the unread ones.
  EXPECT_EQ(Position(), 4u);

  PlantWire({5, 6, 7}, 0);
  // This call takes a buffer's address, not a stream's; here it is the buffer the stream itself
  // reads from.
  EXPECT_EQ(ser::StreamReadRemaining(kStream, kBuffer), kStream);
  EXPECT_EQ(Wire(), (Bytes{5, 6, 7, 5, 6, 7}));
  EXPECT_EQ(Position(), 3u);

  // A position past the size drains nothing and comes back to the size.
  PlantWire({1, 2, 3}, 9);
  PlantPooledBuffer(kOtherBuffer, kOtherData, 0, 16);
  ser::StreamReadRemaining(kStream, kOtherBuffer);
  EXPECT_EQ(Size(kOtherBuffer), 0u);
  // The cursor is pulled back from 9 to 3, so bytes appended later would be read from their start.
  EXPECT_EQ(Position(), 3u);
}

TEST_F(OnlineStreamsReviewTest, HostileCountedStringWritesAreRefusedWhole) {
  struct Case {
    uint32_t maximum, length;
  };
  PlantString(kText, "abc");
  // The pairs sit where length + 1 goes wrong: 0xFFFFFFFF + 1 wraps to 0 and would pass any
  // maximum, and 0xFFFF + 1 = 0x10000 meets the maximum of 0x10000 but not a 16-bit count. The
  // pairs 3, 3 and 1, 1 leave no room for the zero.
  for (const Case& c : {Case{0, 3}, Case{0, 0xFFFFFFFF}, Case{0xFFFFFFFF, 0xFFFFFFFF},
                        Case{0xFFFFFFFF, 0xFFFF}, Case{0x10000, 0xFFFF}, Case{3, 3}, Case{1, 1}}) {
    SCOPED_TRACE(testing::Message() << c.maximum << " " << c.length);
    // The 9 already in the buffer shows that a refusal neither adds to nor disturbs what was
    // written before.
    PlantWire({9});
    EXPECT_FALSE(ser::StreamWriteCountedString(kStream, kText, c.maximum, c.length));
    EXPECT_EQ(Wire(), (Bytes{9}));
    EXPECT_EQ(Error(), 1u);
  }
  // The empty string fits a maximum of 1.
  PlantWire({});
  // Three bytes into "abc" lies its zero, so this is an empty text at a valid address, and 0 + 1
  // fits the maximum of 1.
  EXPECT_TRUE(ser::StreamWriteCountedString(kStream, kText + 3, 1, 0));
  EXPECT_EQ(Wire(), (Bytes{1, 0, 0}));
}

}  // namespace
