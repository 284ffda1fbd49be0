// Bit files: bits packed most significant first, the record's fields, the end of the file read
// as 1 bits, write failures, the open and allocation failures and the codecs' module number.
#include <vdkruntime/files/stdio.h>

#include "script_codecs_fixture.h"

namespace tavo::script::codecs::test {
namespace {

using BitFileTest = CodecsTest;
using vdk::GuestPtr;

// The 16-byte record is checked by raw guest offsets: the FILE pointer at 0, the mask byte at 4,
// the byte being built at 8 and a spare word at 12. A change to that layout breaks these reads
// throughout the tests below.
TEST_F(BitFileTest, AWriterStartsAtTheFirstBitOfAnEmptyByte) {
  const uint32_t f = BitWriterOpen(Path("bits.bin"));
  ASSERT_NE(f, 0u);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 1}}));
  EXPECT_NE(ReadU32(f), 0u);       // the FILE
  EXPECT_EQ(ReadU8(f + 4), 0x80);  // mask
  EXPECT_EQ(ReadU32(f + 8), 0u);   // pending byte
  EXPECT_EQ(ReadU32(f + 12), 0u);  // spare word
  // The mask is still 0x80, so no bit is pending and the close adds no padding byte; the file
  // stays empty.
  BitWriterClose(GuestPtr<BitFile>(f));
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{f, 1}}));
  EXPECT_EQ(ReadFile("bits.bin"), Bytes{});
}

TEST_F(BitFileTest, ThreeBitsCloseIntoOnePaddedByte) {
  const GuestPtr<BitFile> f(BitWriterOpen(Path("bits.bin")));
  BitWriterPutBit(f, 1);
  BitWriterPutBit(f, 0);
  BitWriterPutBit(f, 7);  // any non-zero value is a 1
  // Each bit moves the mask one place right, so three bits take it from 0x80 to 0x10. The ones
  // landed on 0x80 and 0x20, which makes the pending byte 0xA0; the five unused low bits go out as
  // zeros.
  EXPECT_EQ(ReadU8(f.address() + 4), 0x10);
  EXPECT_EQ(ReadU32(f.address() + 8), 0xA0u);
  BitWriterClose(f);
  EXPECT_EQ(ReadFile("bits.bin"), (Bytes{0xA0}));
  EXPECT_EQ(FatalReports(), 0);
}

TEST_F(BitFileTest, EightBitsAreWrittenAtOnceAndTheCloseAddsNothing) {
  const GuestPtr<BitFile> f(BitWriterOpen(Path("bits.bin")));
  for (int bit : {1, 1, 0, 0, 1, 0, 1, 1})
    BitWriterPutBit(f, bit);
  // The byte went to the stream; its buffer hands it to the file.
  ASSERT_EQ(vdk::files::Fflush(ReadU32(f.address())), 0);
  // Checked before the close, so the eighth bit itself must have sent the byte: 1100 1011 is 0xCB.
  // The mask returning to 0x80 is what later tells the close that nothing is pending.
  EXPECT_EQ(ReadFile("bits.bin"), (Bytes{0xCB}));
  EXPECT_EQ(ReadU8(f.address() + 4), 0x80);
  EXPECT_EQ(ReadU32(f.address() + 8), 0u);
  BitWriterClose(f);
  EXPECT_EQ(ReadFile("bits.bin"), (Bytes{0xCB}));
}

// A count of 0 or above 32 writes no bits, so the expected file is empty once the writer is
// closed.
struct PutBitsCase {
  uint32_t value;
  int32_t count;
  Bytes file;
};

class PutBitsTest : public CodecsTest, public ::testing::WithParamInterface<PutBitsCase> {};

TEST_P(PutBitsTest, TheLowBitsGoHighestFirst) {
  const PutBitsCase c = GetParam();
  const GuestPtr<BitFile> f(BitWriterOpen(Path("bits.bin")));
  BitWriterPutBits(f, c.value, c.count);
  BitWriterClose(f);
  EXPECT_EQ(ReadFile("bits.bin"), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PutBitsTest,
    ::testing::Values(PutBitsCase{0x5A3, 12, {0x5A, 0x30}},      // 0101 1010 0011, padded
                      PutBitsCase{0xFFFF5A3, 12, {0x5A, 0x30}},  // only the low 12 bits
                      PutBitsCase{0x12345678, 32, {0x12, 0x34, 0x56, 0x78}},
                      PutBitsCase{1, 1, {0x80}}, PutBitsCase{0xFF, 0, {}},
                      PutBitsCase{0xFFFFFFFF, 33, {}},  // the top bit shifted out: nothing
                      PutBitsCase{0xFFFFFFFF, 64, {}}));

TEST_F(BitFileTest, ReadsGiveTheBitsInTheOrderTheyWereWritten) {
  WriteFile("bits.bin", {0xA5, 0x5A, 0x30});
  const GuestPtr<BitFile> f(BitReaderOpen(Path("bits.bin")));
  ASSERT_TRUE(f);
  EXPECT_EQ(allocs_, (std::vector<std::pair<uint32_t, uint32_t>>{{16, 1}}));
  std::vector<int32_t> bits;
  for (int i = 0; i < 4; ++i)
    bits.push_back(BitReaderGetBit(f));
  EXPECT_EQ(bits, (std::vector<int32_t>{1, 0, 1, 0}));
  EXPECT_EQ(BitReaderGetBits(f, 4), 0x5u);
  // The byte is kept whole and the mask picks the bit, so 0xA5 is still there after all eight bits
  // are used. The next byte is fetched only when another bit is asked for.
  EXPECT_EQ(ReadU32(f.address() + 8), 0xA5u);  // the last byte read
  EXPECT_EQ(BitReaderGetBits(f, 12), 0x5A3u);
  EXPECT_EQ(BitReaderGetBits(f, 0), 0u);
  // A count above 32 gives 0 and must consume nothing: only four bits of 0x30 are left, so reading
  // 40 would reach the end and raise a report.
  EXPECT_EQ(BitReaderGetBits(f, 40), 0u);
  EXPECT_FALSE(BitReaderAtEnd(f));
  BitReaderClose(f);
  EXPECT_EQ(frees_, (std::vector<std::pair<uint32_t, uint32_t>>{{f.address(), 1}}));
  EXPECT_EQ(FatalReports(), 0);
}

TEST_F(BitFileTest, ReadingPastTheEndReportsOncePerByteAndGivesOnes) {
  WriteFile("bits.bin", {0x00});
  const GuestPtr<BitFile> f(BitReaderOpen(Path("bits.bin")));
  // Using up the last byte is not yet the end; the report comes with the next bit, which needs a
  // new byte.
  EXPECT_EQ(BitReaderGetBits(f, 8), 0u);
  EXPECT_EQ(BitReaderGetBit(f), 1);  // the byte after the last one
  EXPECT_EQ(PendingCode(), 7);
  EXPECT_EQ(PendingModule(), kCodecModuleNumber);
  EXPECT_EQ(PendingContext(), 0u);
  // With all bits set in the stored word, whatever bit the mask selects reads as 1.
  EXPECT_EQ(ReadU32(f.address() + 8), 0xFFFFFFFFu);  // -1 after the end
  EXPECT_TRUE(BitReaderAtEnd(f));
  EXPECT_EQ(FatalReports(), 1);
  EXPECT_EQ(BitReaderGetBits(f, 4), 0xFu);  // the rest of that byte: no new read
  EXPECT_EQ(FatalReports(), 1);
  // Five of the eight end bits are used by now. The single-bit read reports code 7, the multi-bit
  // read code 8.
  EXPECT_EQ(BitReaderGetBits(f, 8), 0xFFu);  // three bits, then another read
  EXPECT_EQ(PendingCode(), 8);
  EXPECT_EQ(FatalReports(), 2);
  BitReaderClose(f);
}

TEST_F(BitFileTest, WritesTheFileRefusesAreReportedWithTheirCodes) {
  WriteFile("other.bin", {1});
  const uint32_t read_only = vdk::files::Fopen(Path("other.bin"), Str("rb"));
  ASSERT_NE(read_only, 0u);
  const GuestPtr<BitFile> f(BitWriterOpen(Path("bits.bin")));
  // Kept because the next line overwrites the record's only pointer to this FILE; the test has to
  // close it itself.
  const uint32_t own_file = ReadU32(f.address());
  PlantU32(f.address(), read_only);  // every write fails from now on

  for (int i = 0; i < 8; ++i)
    BitWriterPutBit(f, 1);
  EXPECT_EQ(PendingCode(), 5);
  EXPECT_EQ(FatalReports(), 1);
  EXPECT_EQ(ReadU8(f.address() + 4), 0x80) << "the byte is dropped and a new one starts";
  EXPECT_EQ(ReadU32(f.address() + 8), 0u);

  // Twelve bits complete one byte, whose write fails with a single report, and leave four bits
  // pending for the close to fail on.
  BitWriterPutBits(f, 0xFFF, 12);
  EXPECT_EQ(PendingCode(), 6);
  EXPECT_EQ(FatalReports(), 2);

  BitWriterClose(f);  // four bits pending
  EXPECT_EQ(PendingCode(), 4);
  EXPECT_EQ(FatalReports(), 3);
  EXPECT_EQ(vdk::files::Fclose(own_file), 0);
  EXPECT_EQ(vdk::files::Fclose(read_only), vdk::files::kEof) << "closed by BitWriterClose";
  EXPECT_EQ(ReadFile("bits.bin"), Bytes{});
}

TEST_F(BitFileTest, FilesThatDoNotOpenGiveNoRecord) {
  EXPECT_EQ(BitReaderOpen(Path("missing.bin")), 0u);
  tree_.Write("game/data.bin", "x");
  EXPECT_EQ(BitWriterOpen(Str("game:\\data.bin")), 0u);  // a read-only drive
  // The file is opened before the record is requested, so a failed open never reaches the
  // allocator.
  EXPECT_TRUE(allocs_.empty());
  EXPECT_EQ(tree_.Read("game/data.bin"), "x");
}

TEST_F(BitFileTest, ARecordThatCannotBeAllocatedClosesTheFileAgain) {
  WriteFile("bits.bin", {1, 2});
  fail_allocs_ = true;
  // Taken after the input file is written, so a difference at the end can only come from the two
  // failed opens.
  const uint32_t blocks = vdk::heap::ProcessHeap()->Stats().live_blocks;
  EXPECT_EQ(BitReaderOpen(Path("bits.bin")), 0u);
  EXPECT_EQ(BitWriterOpen(Path("new.bin")), 0u);
  EXPECT_EQ(allocs_.size(), 2u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, blocks) << "both FILE records freed";
}

TEST_F(BitFileTest, TheModuleNumberIsObtainedOnceAndUnregisteredReadsAs255) {
  // The byte holds the complement of the module number, so a zero byte, meaning unregistered,
  // reads back as 0xFF.
  EXPECT_EQ(ReadU8(kCodecModuleByte), static_cast<uint8_t>(~kCodecModuleNumber));
  EXPECT_EQ(ReadU8(kErrorModuleCount), kCodecModuleNumber + 1);
  RegisterCodecModule();
  EXPECT_EQ(ReadU8(kErrorModuleCount), kCodecModuleNumber + 1) << "no second number";
  EXPECT_EQ(CodecModule(), kCodecModuleNumber);

  PlantU8(kCodecModuleByte, 0);  // the data segment as loaded
  EXPECT_EQ(CodecModule(), 0xFF);
  RaiseCodecError(kBitPastEnd);
  EXPECT_EQ(PendingModule(), 0xFF);
  RegisterCodecModule();
  // The zeroed byte makes registration run again, and it takes the counter's current value as the
  // new number.
  EXPECT_EQ(CodecModule(), kCodecModuleNumber + 1);
}

}  // namespace
}  // namespace tavo::script::codecs::test
