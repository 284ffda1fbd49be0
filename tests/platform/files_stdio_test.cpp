// C stdio on guest FILE pointers: round trips through fopen, fwrite, fprintf, fgets, fgetc,
// fread, fseek, ftell, fgetpos, fsetpos, fscanf, remove and rename.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "files_fixture.h"

namespace {

using namespace vdk::files;
using tavo::test::FilesTest;

// Runs the stdio calls on guest addresses and checks both what they return and what they leave in
// the host files. Paths, formats and text go in as guest addresses made by Str, a stream is a
// uint32_t with 0 for none, and tree_ shows the host side, where z: is cache/utility and game: is
// the game folder. The fixture starts the process heaps before a test opens anything and shuts
// them down afterwards. Written bytes may still be buffered, so host files are compared after
// Fclose or, in one test, after Fsetpos.
class StdioTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // A fatal failure here makes GoogleTest skip the test body, but TearDown still runs.
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), {1, 1, false}));
  }
  void TearDown() override {
    // Reverse order of SetUp: the heaps go while the base fixture still stands.
    vdk::heap::ShutdownProcessHeaps();
    FilesTest::TearDown();
  }

  uint32_t Fopen(std::string_view path, std::string_view mode) {
    // The qualified name is needed, since the member Fopen hides the namespace's function of that
    // name.
    return vdk::files::Fopen(Str(path), Str(mode));
  }
  // fprintf(stream, format, a, b) with two word arguments, through the register convention.
  int32_t Fprintf(uint32_t stream, std::string_view format, uint32_t a, uint32_t b) {
    // Arguments fill the registers from r3 upwards and the result comes back in r3, so r3 must be
    // loaded anew for each call.
    ctx().r3.u64 = stream;
    ctx().r4.u64 = Str(format);
    ctx().r5.u64 = a;
    ctx().r6.u64 = b;
    GuestFprintf(ctx(), base());
    return static_cast<int32_t>(ctx().r3.u32);
  }
  std::string Gets(uint32_t stream, int32_t size) {
    // A new buffer per call keeps text of an earlier read out of the result. "<null>" tells a
    // refused read from an empty string.
    const uint32_t buffer = Alloc(static_cast<uint32_t>(size));
    return Fgets(buffer, size, stream) == buffer ? ReadString(buffer) : "<null>";
  }
};

TEST_F(StdioTest, WrittenLinesReadBack) {
  const uint32_t out = Fopen("z:\\log.txt", "w");
  ASSERT_NE(out, 0u);
  const uint32_t text = Str("abc\n");
  EXPECT_EQ(Fwrite(text, 1, 4, out), 4u);
  // "42-x" and the newline make 5 characters; %s takes the guest address of its string.
  EXPECT_EQ(Fprintf(out, "%d-%s\n", 42, Str("x")), 5);
  EXPECT_EQ(Fputs(Str("end"), out), 0);
  EXPECT_EQ(Fclose(out), 0);
  EXPECT_EQ(tree_.Read("cache/utility/log.txt"), "abc\n42-x\nend");

  const uint32_t in = Fopen("Z:\\LOG.TXT", "rb");
  ASSERT_NE(in, 0u);
  EXPECT_EQ(Gets(in, 64), "abc\n");
  EXPECT_EQ(Gets(in, 3), "42");  // size - 1 characters
  EXPECT_EQ(Gets(in, 64), "-x\n");
  // The three reads took 4 + 2 + 3 = 9 bytes.
  EXPECT_EQ(Ftell(in), 9);
  EXPECT_EQ(Fgetc(in), 'e');
  EXPECT_EQ(Gets(in, 64), "nd");
  // The last line has no newline, so Fgets met the end while still returning "nd"; only the reads
  // after it fail.
  EXPECT_EQ(Feof(in), 0x10);
  EXPECT_EQ(Fgetc(in), kEof);
  EXPECT_EQ(Gets(in, 64), "<null>");

  // The file has 12 bytes, so this goes back to offset 9, and the seek also clears the end mark.
  EXPECT_EQ(Fseek(in, -3, kSeekEnd), 0);
  EXPECT_EQ(Feof(in), 0);
  const uint32_t buffer = Alloc(16);
  EXPECT_EQ(Fread(buffer, 2, 4, in), 1u);  // three bytes left: one whole element
  // The odd third byte reaches the buffer too, though the count of 1 covers only "en".
  EXPECT_EQ(ReadString(buffer, 3), "end");
  EXPECT_EQ(Fseek(in, 0, kSeekSet), 0);
  EXPECT_EQ(Fread(buffer, 1, 3, in), 3u);
  EXPECT_EQ(ReadString(buffer, 3), "abc");
  EXPECT_EQ(Fwrite(buffer, 1, 1, in), 0u);  // read-only stream
  EXPECT_NE(Ferror(in), 0);
  EXPECT_EQ(Fclose(in), 0);
  EXPECT_EQ(Fclose(in), kEof);  // no longer a stream
}

TEST_F(StdioTest, FputcWritesTheLowByteAndReturnsIt) {
  const uint32_t out = Fopen("z:\\bytes.bin", "wb");
  ASSERT_NE(out, 0u);
  EXPECT_EQ(Fputc(0x41, out), 0x41);
  // 255 comes back rather than a negative number, so a written 0xFF byte can't be taken for kEof.
  EXPECT_EQ(Fputc(0x1FF, out), 0xFF);  // the low byte, returned unsigned
  EXPECT_EQ(Fputc(-1, out), 0xFF);
  EXPECT_EQ(Fclose(out), 0);
  EXPECT_EQ(tree_.Read("cache/utility/bytes.bin"), "A\xFF\xFF");

  const uint32_t in = Fopen("z:\\bytes.bin", "rb");
  ASSERT_NE(in, 0u);
  EXPECT_EQ(Fputc('x', in), kEof);  // read-only stream
  EXPECT_NE(Ferror(in), 0);
  EXPECT_EQ(Fclose(in), 0);
  EXPECT_EQ(Fputc('x', in), kEof);  // no longer a stream
}

TEST_F(StdioTest, AppendModeWritesAtTheEnd) {
  tree_.Write("cache/utility/a.txt", "one");
  const uint32_t f = Fopen("z:\\a.txt", "a+");
  ASSERT_NE(f, 0u);
  // The seek succeeds, yet the write below still lands after "one".
  EXPECT_EQ(Fseek(f, 0, kSeekSet), 0);
  EXPECT_EQ(Fputs(Str("two"), f), 0);
  EXPECT_EQ(Fclose(f), 0);
  EXPECT_EQ(tree_.Read("cache/utility/a.txt"), "onetwo");
}

TEST_F(StdioTest, FscanfReadsFieldsAndMovesPastThem) {
  tree_.Write("game/config.txt", "Width=640 Height=480");
  const uint32_t f = Fopen("game:\\config.txt", "r");
  ASSERT_NE(f, 0u);
  const uint32_t value = Alloc(4);
  ctx().r3.u64 = f;
  ctx().r4.u64 = Str("Width=%d");
  ctx().r5.u64 = value;
  GuestFscanf(ctx(), base());
  EXPECT_EQ(ctx().r3.u32, 1u);
  EXPECT_EQ(ReadU32(value), 640u);
  // "Width=640" is 9 characters; the space that ended the number stays unread, which is why the
  // next format starts with a space.
  EXPECT_EQ(Ftell(f), 9);
  ctx().r3.u64 = f;
  ctx().r4.u64 = Str(" Height=%d");
  ctx().r5.u64 = value;
  GuestFscanf(ctx(), base());
  EXPECT_EQ(ReadU32(value), 480u);
  // r3 held the last result and must be the stream again. With the input used up the scan gives
  // kEof, not a count of 0.
  ctx().r3.u64 = f;
  GuestFscanf(ctx(), base());
  EXPECT_EQ(static_cast<int32_t>(ctx().r3.u32), kEof);
  EXPECT_EQ(Fclose(f), 0);
}

TEST_F(StdioTest, TypedFscanfScansAsTheGuestFormAndMovesPastTheFields) {
  tree_.Write("game/values.txt", "2\n0.5 -1.25 8\nrest");
  const uint32_t f = Fopen("game:\\values.txt", "r");
  ASSERT_NE(f, 0u);
  const uint32_t version = Alloc(4), a = Alloc(4), b = Alloc(4), c = Alloc(4);
  EXPECT_EQ(vdk::files::Fscanf(f, Str("%d"), {version}), 1);
  EXPECT_EQ(ReadU32(version), 2u);
  // %f skips white space first, so the newline left behind by the first scan does no harm.
  EXPECT_EQ(vdk::files::Fscanf(f, Str("%f %f %f"), {a, b, c}), 3);
  EXPECT_EQ(ReadFloat(a), 0.5f);
  EXPECT_EQ(ReadFloat(b), -1.25f);
  EXPECT_EQ(ReadFloat(c), 8.0f);
  EXPECT_EQ(Gets(f, 16), "\n");
  EXPECT_EQ(vdk::files::Fscanf(f, Str("%d"), {version}), 0);  // "rest" is no number
  // The failed match consumed nothing: the whole word is still there.
  EXPECT_EQ(Gets(f, 16), "rest");
  EXPECT_EQ(vdk::files::Fscanf(f, Str("%d"), {version}), kEof);
  EXPECT_EQ(vdk::files::Fscanf(0x82FF0000, Str("%d"), {version}), kEof);  // no such stream
  EXPECT_EQ(Fclose(f), 0);
}

TEST_F(StdioTest, RefusedOpensGiveNull) {
  tree_.Write("game/data.bin", "x");
  EXPECT_EQ(Fopen("z:\\missing.txt", "r"), 0u);
  // The game drive is read-only, so "w" and "r+" both fail; the cases after them climb out of the
  // drive or use a malformed mode.
  EXPECT_EQ(Fopen("game:\\data.bin", "w"), 0u);
  EXPECT_EQ(Fopen("game:\\data.bin", "r+"), 0u);
  EXPECT_EQ(Fopen("game:\\..\\outside", "r"), 0u);
  EXPECT_EQ(Fopen("game:\\data.bin", "x"), 0u);
  EXPECT_EQ(Fopen("game:\\data.bin", "rw"), 0u);
  // The refused "w" must not have emptied the file.
  EXPECT_EQ(tree_.Read("game/data.bin"), "x");
}

TEST_F(StdioTest, RemoveAndRename) {
  tree_.Write("cache/utility/old.txt", "o");
  EXPECT_EQ(Rename(Str("z:\\old.txt"), Str("z:\\new.txt")), 0);
  EXPECT_EQ(tree_.Read("cache/utility/new.txt"), "o");
  EXPECT_EQ(Remove(Str("z:\\NEW.TXT")), 0);
  EXPECT_FALSE(tree_.Exists("cache/utility/new.txt"));
  EXPECT_EQ(Remove(Str("z:\\new.txt")), -1);
  tree_.Write("game/keep.txt", "k");
  EXPECT_EQ(Remove(Str("game:\\keep.txt")), -1);
  EXPECT_TRUE(tree_.Exists("game/keep.txt"));
}

TEST_F(StdioTest, GetposAndSetposKeepAPositionAsA64BitBigEndianValue) {
  tree_.Write("game/data.bin", "0123456789");
  const uint32_t in = Fopen("game:\\data.bin", "rb");
  ASSERT_NE(in, 0u);
  const uint32_t buffer = Alloc(16);
  const uint32_t position = Alloc(8);
  ASSERT_EQ(Fread(buffer, 1, 4, in), 4u);
  // The filler shows that Fgetpos writes all eight bytes, the zero high ones included.
  PlantU64(position, 0xAAAAAAAAAAAAAAAAull);
  EXPECT_EQ(Fgetpos(in, position), 0);
  EXPECT_EQ(ReadBytes(position, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 4}));

  // Read to the end, then go back: the end-of-file mark goes and the bytes come again.
  EXPECT_EQ(Fread(buffer, 1, 16, in), 6u);
  EXPECT_NE(Feof(in), 0);
  EXPECT_EQ(Fsetpos(in, position), 0);
  EXPECT_EQ(Feof(in), 0);
  EXPECT_EQ(Ftell(in), 4);
  ASSERT_EQ(Fread(buffer, 1, 3, in), 3u);
  EXPECT_EQ(ReadString(buffer, 3), "456");

  PlantU64(position, 0);  // the rewind of a shared file
  EXPECT_EQ(Fsetpos(in, position), 0);
  EXPECT_EQ(Fgetc(in), '0');

  // Refused: a negative position, a null address, no stream; nothing moves.
  PlantU64(position, 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(Fsetpos(in, position), -1);
  // Still 1, from the single Fgetc after the rewind.
  EXPECT_EQ(Ftell(in), 1);
  EXPECT_EQ(Fsetpos(in, 0), -1);
  EXPECT_EQ(Fgetpos(in, 0), -1);
  EXPECT_EQ(Fsetpos(0, position), -1);
  EXPECT_EQ(Fgetpos(0, position), -1);
  EXPECT_EQ(ReadU64(position), 0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(Fclose(in), 0);
  EXPECT_EQ(Fgetpos(in, position), -1);  // a closed FILE finds no stream
}

TEST_F(StdioTest, SetposWritesWhatWasBufferedAndMayPassTheEnd) {
  const uint32_t out = Fopen("z:\\pos.bin", "w+b");
  ASSERT_NE(out, 0u);
  EXPECT_EQ(Fwrite(Str("abc"), 1, 3, out), 3u);
  const uint32_t position = Alloc(8);
  EXPECT_EQ(Fgetpos(out, position), 0);
  EXPECT_EQ(ReadU64(position), 3u);
  PlantU64(position, 5);
  EXPECT_EQ(Fsetpos(out, position), 0);
  // Fsetpos wrote out the buffered bytes, but moving to 5 has not lengthened the file; the next
  // write does that.
  EXPECT_EQ(tree_.Read("cache/utility/pos.bin"), "abc");
  EXPECT_EQ(Ftell(out), 5);
  EXPECT_EQ(Fputc('z', out), 'z');
  EXPECT_EQ(Fclose(out), 0);
  // The length 6 is needed because the text holds zero bytes: offsets 3 and 4 are the gap and 'z'
  // is at 5.
  EXPECT_EQ(tree_.Read("cache/utility/pos.bin"), std::string("abc\0\0z", 6));
}

}  // namespace
