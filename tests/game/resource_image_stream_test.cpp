// The image stream over memory blocks (bounded by their length) and files, and the readers'
// source selection with its path buffer.
#include <vdkruntime/files/stdio.h>

#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

using StreamTest = ImageTest;
using vdk::guest::StackLocal;

// The checks pin the stream's layout: the kind byte at offset 0, the current position at +4 and
// the start of the block at +8. Seek counts from +8 and not from the position, so after eight
// bytes have been read Seek(2) makes the next read return bytes 2 and 3.
TEST_F(StreamTest, AMemoryStreamReadsInOrderAndSeeksFromItsStart) {
  const uint32_t block = Block({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  const uint32_t out = Block(Bytes(16, 0xEE));
  StackLocal<ImageStream> s;
  EXPECT_EQ(ImageStreamOpen(s.ptr(), block, kReadMode, 1, 10), block);
  EXPECT_EQ(ReadU8(s.address()), 1);  // kind
  EXPECT_EQ(ReadU32(s.address() + 4), block);
  EXPECT_EQ(ReadU32(s.address() + 8), block);
  EXPECT_EQ(ImageStreamRead(out, 1, 4, s.ptr()), 4u);
  EXPECT_EQ(ImageStreamRead(out + 4, 1, 4, s.ptr()), 4u);
  ImageStreamSeek(s.ptr(), 2);
  EXPECT_EQ(ImageStreamRead(out + 8, 1, 2, s.ptr()), 2u);
  EXPECT_EQ(ReadBytes(out, 11), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 0xEE}));
  ImageStreamClose(s.ptr());
  // Seek put the position at 2 and the last read moved it by 2, so block + 4 also shows that
  // closing a memory stream changes nothing here.
  EXPECT_EQ(ReadU32(s.address() + 4), block + 4);  // the handle stays
}

TEST_F(StreamTest, AMemoryReadStopsAtTheBlocksEndWithTheWholeElementsLeft) {
  const uint32_t block = Block({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6);
  const uint32_t out = Block(Bytes(16, 0xEE));
  StackLocal<ImageStream> s;
  ImageStreamOpen(s.ptr(), block, kReadMode, 1, 10);
  ImageStreamSeek(s.ptr(), 3);
  // Seek(3) in a 10-byte block leaves 7 bytes. Three pairs take 6 of them and the position stops
  // at offset 9, so the odd byte is not lost: the next single-byte read still finds the value 10.
  EXPECT_EQ(ImageStreamRead(out, 2, 4096, s.ptr()), 3u);  // 7 bytes left: three pairs
  EXPECT_EQ(ReadBytes(out, 8), (Bytes{4, 5, 6, 7, 8, 9, 0xEE, 0xEE}));
  EXPECT_EQ(ImageStreamRead(out, 1, 2, s.ptr()), 1u);
  EXPECT_EQ(ReadU8(out), 10);
  EXPECT_EQ(ImageStreamRead(out, 1, 1, s.ptr()), 0u);
  // The position is held at the end of the block, so the amount left never becomes negative and
  // the next read returns 0.
  ImageStreamSeek(s.ptr(), 100);  // past the end: stays at the end
  EXPECT_EQ(ReadU32(s.address() + 4), block + 10);
  EXPECT_EQ(ImageStreamRead(out, 1, 1, s.ptr()), 0u);
}

TEST_F(StreamTest, ElementCountsThatWouldWrapInThirtyTwoBitsReadOnlyWhatFits) {
  const uint32_t block = Block({1, 2, 3, 4, 5, 6, 7, 8});
  const uint32_t out = Block(Bytes(16, 0));
  StackLocal<ImageStream> s;
  ImageStreamOpen(s.ptr(), block, kReadMode, 1, 8);
  // 0x40000001 elements of 4 bytes is 4 bytes in 32 bits: only the two that fit are read.
  EXPECT_EQ(ImageStreamRead(out, 4, 0x40000001, s.ptr()), 2u);
  // A zero element size must give a count of 0, since there is no number of whole elements to
  // divide out.
  EXPECT_EQ(ImageStreamRead(out, 0, 5, s.ptr()), 0u);
}

TEST_F(StreamTest, AMemoryWriteStopsAtTheBlocksEnd) {
  // The block has 8 bytes but the stream is opened with 6, so the last two zeros would show a
  // write past the stream's end. One 4-byte element fits and the second does not; then 2 of the 4
  // single bytes fill offsets 4 and 5.
  const uint32_t block = Block(Bytes(8, 0), 8);
  StackLocal<ImageStream> s;
  ImageStreamOpen(s.ptr(), block, kWriteMode, 1, 6);
  const uint32_t source = Block({1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(ImageStreamWrite(source, 4, 2, s.ptr()), 1u);
  EXPECT_EQ(ImageStreamWrite(source, 1, 4, s.ptr()), 2u);
  EXPECT_EQ(ReadBytes(block, 8), (Bytes{1, 2, 3, 4, 1, 2, 0, 0}));
}

TEST_F(StreamTest, AFileStreamReadsElementsAsTheCLibraryDoes) {
  WriteFile("s.bin", {9, 8, 7, 6, 5, 4, 3, 2});
  const uint32_t out = Block(Bytes(16, 0));
  StackLocal<ImageStream> s;
  const uint32_t handle = ImageStreamOpen(s.ptr(), Str("z:\\s.bin"), kReadMode, 0, 0);
  ASSERT_NE(handle, 0u);
  // A file stream uses the same fields differently: kind 0, the handle that the open call returned
  // at +4, and no block start at +8.
  EXPECT_EQ(ReadU8(s.address()), 0);
  EXPECT_EQ(ReadU32(s.address() + 4), handle);
  EXPECT_EQ(ReadU32(s.address() + 8), 0u);
  EXPECT_EQ(ImageStreamRead(out, 8, 1, s.ptr()), 1u);
  ImageStreamSeek(s.ptr(), 6);
  EXPECT_EQ(ImageStreamRead(out + 8, 4, 1, s.ptr()), 0u);  // 2 bytes left: no whole element
  // Only the first read is compared. The C library leaves the content of a partly read element
  // undefined, so the bytes at out + 8 are not checked.
  EXPECT_EQ(ReadBytes(out, 8), (Bytes{9, 8, 7, 6, 5, 4, 3, 2}));
  ImageStreamClose(s.ptr());
}

// The result counts elements, not bytes, for both kinds of stream: size 8 and count 1 give 1,
// never 8. Code that compares the result with its element count can then treat both sources alike.
TEST_F(StreamTest, EightBytesAsOneElementReadOneFromMemoryAndFromAFile) {
  const Bytes bytes{1, 2, 3, 4, 5, 6, 7, 8};
  WriteFile("e.bin", bytes);
  const uint32_t out = Block(Bytes(8, 0));
  StackLocal<ImageStream> file;
  ImageStreamOpen(file.ptr(), Str("z:\\e.bin"), kReadMode, 0, 0);
  EXPECT_EQ(ImageStreamRead(out, 8, 1, file.ptr()), 1u);
  ImageStreamClose(file.ptr());
  StackLocal<ImageStream> mem;
  ImageStreamOpen(mem.ptr(), Block(bytes), kReadMode, 1, 8);
  EXPECT_EQ(ImageStreamRead(out, 8, 1, mem.ptr()), 1u);
}

TEST_F(StreamTest, AMissingFileLeavesTheHandleZero) {
  StackLocal<ImageStream> s;
  // A value is planted first so that the zero below must have been stored by the failed open.
  PlantU32(s.address() + 4, 0x12345678);
  EXPECT_EQ(ImageStreamOpen(s.ptr(), Str("z:\\none.bin"), kReadMode, 0, 0), 0u);
  EXPECT_EQ(ReadU32(s.address() + 4), 0u);
}

TEST_F(StreamTest, AFileStreamWritesThroughTheCLibrary) {
  StackLocal<ImageStream> s;
  ASSERT_NE(ImageStreamOpen(s.ptr(), Str("z:\\w.bin"), kWriteMode, 0, 0), 0u);
  EXPECT_EQ(ImageStreamWrite(Block({5, 6, 7}), 1, 3, s.ptr()), 3u);
  // The file is read back only after the close, because buffered output is sure to be in the file
  // only then.
  ImageStreamClose(s.ptr());
  EXPECT_EQ(ReadFile("w.bin"), (Bytes{5, 6, 7}));
}

TEST_F(StreamTest, TheSourceIsAFolderAndNameANameAloneOrAMemoryImage) {
  WriteFile("pic.bin", {42});
  const uint32_t path = Block(Bytes(kImagePathCapacity, 0xCC));
  const uint32_t out = Block(Bytes(4, 0));
  struct Case {
    uint32_t folder, name;
    const char* path;
  };
  // The separator is added between a folder and a name. With a folder address of zero the name is
  // already the whole path and is copied as it stands.
  const Case cases[] = {{Str("z:"), Str("pic.bin"), "z:\\pic.bin"},
                        {0, Str("z:\\pic.bin"), "z:\\pic.bin"},
                        {Str(""), Str("z:\\pic.bin"), "z:\\pic.bin"}};
  for (const Case& c : cases) {
    StackLocal<ImageStream> s;
    ASSERT_NE(OpenImageSource(s.ptr(), c.folder, c.name, 0, path), 0u) << c.path;
    EXPECT_EQ(vdk::guest::ReadString(path, 300), c.path);
    EXPECT_EQ(ImageStreamRead(out, 1, 1, s.ptr()), 1u);
    EXPECT_EQ(ReadU8(out), 42);
    ImageStreamClose(s.ptr());
  }
  StackLocal<ImageStream> mem;
  const uint32_t image = Block({7, 7});
  // With a nonzero length the folder argument is the address of the image itself and no name is
  // needed. The end at +12 is that address plus the length, here 2.
  EXPECT_EQ(OpenImageSource(mem.ptr(), image, 0, 2, path), image);
  EXPECT_EQ(ReadU32(mem.address() + 12), image + 2);
}

TEST_F(StreamTest, APathLongerThanItsBufferIsRefused) {
  const uint32_t path = Block(Bytes(kImagePathCapacity + 8, 0xCC));
  // "z:" + "\\" + 256 characters: 259 characters fit (no such file), 260 do not.
  const std::string fits(256, 'a');
  StackLocal<ImageStream> ok;
  // Both opens return 0, this one because the file does not exist, so the result cannot tell a
  // missing file from a refused path. The content of the path buffer does: here it holds the full
  // 259 characters, which with the closing zero take 260 bytes.
  EXPECT_EQ(OpenImageSource(ok.ptr(), Str("z:"), Str(fits), 0, path), 0u);
  EXPECT_EQ(vdk::guest::ReadString(path, 400), "z:\\" + fits);
  StackLocal<ImageStream> s;
  PlantU32(s.address() + 4, 0x12345678);
  EXPECT_EQ(OpenImageSource(s.ptr(), Str("z:"), Str(fits + "a"), 0, path), 0u);
  EXPECT_EQ(ReadU32(s.address() + 4), 0u);
  // A refused path leaves an empty string in the buffer, not a shortened path that could name
  // another file.
  EXPECT_EQ(ReadU8(path), 0);
  EXPECT_EQ(ReadU8(path + kImagePathCapacity), 0xCC);  // nothing past the buffer
}

}  // namespace
}  // namespace tavo::resource::image::test
