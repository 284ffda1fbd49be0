// Hexadecimal text of byte arrays and pooled buffers, growable-buffer appends by reference, the
// dotted address text and the small release routines.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_text_ops_fixture.h"
#include "online/collections/hex_text.h"
#include "online/collections/text_utilities.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/growable_buffer.h"
#include "online/strings/timing/wait_timer.h"

namespace {

namespace col = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace str = tavo::online::strings;

// Runs the conversion, append and release routines on records planted at fixed addresses, then
// checks both the text and the blocks given back. A result word points at the characters of an
// owned block, and the count word 4 bytes before them includes the terminator. That is why
// releases are compared with the character address minus 4. The fixture's releases_ log gives the
// released address and its category, and it accumulates within a test.
constexpr uint32_t kResult = 0x82600000;    // a FrameworkString
constexpr uint32_t kArray = 0x82600010;     // a ByteArray {table, count, first, last, end}
constexpr uint32_t kPooled = 0x82600030;    // a PooledBuffer {table, count, data, size, capacity}
constexpr uint32_t kRefs = 0x82600050;      // position words
constexpr uint32_t kAddress = 0x82600080;   // a 32-byte socket-address block
constexpr uint32_t kGrowable = 0x82600100;  // a GrowableBuffer (28 bytes)
constexpr uint32_t kBytes = 0x82601000;
constexpr uint32_t kOldText = 0x82601100;

using Bytes = std::vector<uint8_t>;

class OnlineTextOpsUtilitiesTest : public OnlineTextOpsTest {
 protected:
  // Sets only the first, last and end words, with last equal to end as in a full array. The number
  // of bytes to convert is last - first.
  void PlantArray(const Bytes& bytes) {
    PlantBytes(kBytes, bytes);
    PlantU32(kArray + 8, kBytes);
    PlantU32(kArray + 12, kBytes + static_cast<uint32_t>(bytes.size()));
    PlantU32(kArray + 16, kBytes + static_cast<uint32_t>(bytes.size()));
  }
};

TEST_F(OnlineTextOpsUtilitiesTest, ByteArrayHexIsLowerCaseAndReplacesTheOldText) {
  PlantString(kOldText, "old");
  str::DuplicateString(kResult, kOldText);
  // The old address must be saved now, since the call overwrites the result word and the release
  // can then no longer be matched to it.
  const uint32_t old = ReadU32(kResult);
  PlantArray({0x00, 0x9F, 0xA0, 0xFF});
  EXPECT_EQ(col::ByteArrayToHex(kArray, kResult), kResult);
  EXPECT_EQ(TextOf(kResult), "009fa0ff");
  // Two digits for each of the 4 bytes and the terminator: 4 * 2 + 1 = 9.
  EXPECT_EQ(CountWordOf(kResult), 9u);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), old - 4);

  PlantArray({});
  col::ByteArrayToHex(kArray, kResult);
  EXPECT_EQ(TextOf(kResult), "");
  EXPECT_EQ(CountWordOf(kResult), 1u);
  // A reversed range holds no byte.
  PlantU32(kArray + 12, kBytes - 8);
  // Here last is 8 below first; as an unsigned difference that would be a length of 0xFFFFFFF8
  // bytes, so the order has to be checked before subtracting.
  col::ByteArrayToHex(kArray, kResult);
  EXPECT_EQ(CountWordOf(kResult), 1u);
}

// This form writes upper-case digits and takes the result as its first argument, while
// ByteArrayToHex writes lower case and takes it second.
TEST_F(OnlineTextOpsUtilitiesTest, PooledBufferHexTakesTheSizeCutToTheCapacity) {
  PlantBytes(kBytes, Bytes{0x01, 0xAB, 0x7F, 0xEE});
  PlantU32(kPooled + 8, kBytes);
  PlantU32(kPooled + 12, 3);   // size
  PlantU32(kPooled + 16, 16);  // capacity
  EXPECT_EQ(col::PooledBufferToHex(kResult, kPooled), kResult);
  EXPECT_EQ(TextOf(kResult), "01AB7F");
  EXPECT_EQ(CountWordOf(kResult), 7u);
  PlantU32(kPooled + 12, 0xFFFFFF00);  // a size past the capacity
  PlantU32(kPooled + 16, 2);
  // The smaller of size and capacity counts, so 2 bytes give "01AB"; the size alone would read far
  // past the planted bytes.
  col::PooledBufferToHex(kResult, kPooled);
  EXPECT_EQ(TextOf(kResult), "01AB");
  PlantU32(kPooled + 12, 0);
  col::PooledBufferToHex(kResult, kPooled);
  EXPECT_EQ(TextOf(kResult), "");
  EXPECT_EQ(CountWordOf(kResult), 1u);
  col::ByteArrayTrace(kArray);  // writes nothing
}

TEST_F(OnlineTextOpsUtilitiesTest, GrowableBufferAppendsFromAPositionHeldByReference) {
  str::GrowableBufferInit(kGrowable, 0, 64, 0);
  PlantBytes(kBytes, Bytes{1, 2, 3, 4, 5});
  // The word at kRefs holds the source address, not the bytes themselves. It starts at the second
  // byte, whose value is 2.
  PlantU32(kRefs, kBytes + 1);
  col::GrowableBufferAppendAt(kGrowable, kRefs, 0);
  EXPECT_EQ(str::GrowableBufferSize(kGrowable), 0u);
  col::GrowableBufferAppendAt(kGrowable, kRefs, 3);
  col::GrowableBufferAppendAt(kGrowable, kRefs, 1);
  EXPECT_EQ(str::GrowableBufferSize(kGrowable), 4u);
  // The append does not advance the reference: the first copy takes 2, 3, 4 and the second starts
  // again at 2. The data pointer is the word at offset 12.
  EXPECT_EQ(ReadBytes(ReadU32(kGrowable + 12), 4), (Bytes{2, 3, 4, 2}));
  str::GrowableBufferRelease(kGrowable);
}

TEST_F(OnlineTextOpsUtilitiesTest, DottedAddressText) {
  struct Case {
    Bytes address;
    const char* text;
  };
  const Case cases[] = {
      {{10, 0, 0, 1}, "10.0.0.1"},
      {{255, 255, 255, 255}, "255.255.255.255"},
      {{0, 0, 0, 0}, "0.0.0.0"},
      {{192, 168, 7, 42}, "192.168.7.42"},
  };
  for (const Case& c : cases) {
    PlantU16(kAddress, 2);       // family
    PlantU16(kAddress + 2, 80);  // port
    // The four address bytes follow family and port, and are printed in memory order; the port
    // does not appear in the text.
    PlantBytes(kAddress + 4, c.address);
    EXPECT_EQ(col::FormatDottedAddress(kResult, kAddress), kResult);
    EXPECT_EQ(TextOf(kResult), c.text);
    EXPECT_EQ(CountWordOf(kResult), std::string(c.text).size() + 1);
  }
}

// Flags 2 has bit 0 clear, so the record stays allocated and can be passed again; flags 3 has it
// set and releases it. The address is returned both times, but after the second call it must not
// be used.
TEST_F(OnlineTextOpsUtilitiesTest, Category2RecordsGoBackOnlyWithFlagBit0) {
  const uint32_t record = core::FrameworkAlloc(core::CurrentFrameworkAllocator(), 24, 0, 0, 2);
  ASSERT_NE(record, 0u);
  EXPECT_EQ(col::DeleteCategory2Record(record, 2), record);
  EXPECT_TRUE(releases_.empty());
  // Through the address the class tables hold.
  EXPECT_EQ(col::kDeleteCategory2RecordEntry(record, 3), record);
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), record);
  EXPECT_EQ(std::get<2>(releases_[0]), 2u);
}

TEST_F(OnlineTextOpsUtilitiesTest, TheClockRecordIsFreedOnceAndForgotten) {
  // Asking for the record first makes sure that there is one to release.
  const uint32_t record = str::GetStartTimeRecord();
  ASSERT_NE(record, 0u);
  col::kReleaseClockRecordEntry();  // through the address the tables hold
  ASSERT_EQ(releases_.size(), 1u);
  EXPECT_EQ(std::get<1>(releases_[0]), record);
  EXPECT_EQ(std::get<2>(releases_[0]), 3u);
  // The stored address must be cleared by the first release, or this call would free the same
  // block twice.
  col::ReleaseClockRecord();  // none left: nothing
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(OnlineTextOpsUtilitiesTest, AnOwnerWithoutAnEntryTableReleasesNothing) {
  constexpr uint32_t kOwner = 0x82600200;
  // The word at offset 8 holds the table's address; zero means no table, and it stays zero through
  // repeated calls.
  PlantU32(kOwner + 8, 0);  // no table
  col::ReleaseEntryTable(kOwner);
  col::ReleaseEntryTable(kOwner);
  EXPECT_TRUE(releases_.empty());
  EXPECT_EQ(ReadU32(kOwner + 8), 0u);
}

}  // namespace
