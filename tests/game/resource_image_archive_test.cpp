// Container members, archive indexes and archive file streams: member search by name and type,
// plain and scrambled indexes in files and in containers, the folder checksum, entry paths and
// look-ups, keyed and checksummed data read whole, in large pieces and after seeks, and the bounds
// on paths, counts, name lengths, folder indices and reads past what the file holds.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/stdio.h>

#include "resource_image_codecs_fixture.h"

namespace tavo::resource::image::test {
namespace {

// Appends a word high byte first, so 0x01020304 becomes 01 02 03 04 whatever the host's byte
// order.
void Word(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(value >> shift));
}

// The bytes alone, with neither a length nor a closing zero; callers add what their format needs.
Bytes Text(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A container chunk: type, size, the member's length-prefixed name (zero counted) and data.
Bytes Chunk(std::string_view type, std::string_view name, const Bytes& data) {
  Bytes body;
  // The length byte counts the closing zero, so a name of one letter stores 2.
  body.push_back(static_cast<uint8_t>(name.size() + 1));
  body.insert(body.end(), name.begin(), name.end());
  body.push_back(0);
  body.insert(body.end(), data.begin(), data.end());
  Bytes out = Text(type);
  // The size covers name and data but neither the 8-byte header nor the pad. Name B with 2 data
  // bytes gives 1 + 1 + 1 + 2 = 5.
  Word(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // Chunks start on even offsets. The pad is not zero, so a reader that forgets to step over it
  // finds a wrong type at the next chunk.
  if (body.size() % 2 != 0) out.push_back(0xEE);
  return out;
}

// Builds FORM, a size, PACK and the chunks. The size counts PACK and the chunks; size_delta
// changes that field alone, so chunks can be present in the file yet lie past the stated end.
Bytes Container(const std::vector<Bytes>& chunks, int size_delta = 0) {
  Bytes body = Text("PACK");
  for (const Bytes& c : chunks)
    body.insert(body.end(), c.begin(), c.end());
  Bytes out = Text("FORM");
  Word(out, static_cast<uint32_t>(static_cast<int>(body.size()) + size_delta));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// One archive entry as the index stores it. A folder of -1 means the entry lies in no folder;
// otherwise it is a position in Index::folders.
struct IndexEntry {
  int32_t folder = -1;
  std::string name = {};
  uint32_t key = 0;
  uint32_t checksum = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// What IndexBytes writes. Every field has a default, so a test names just what it is about. The
// key here is one byte for the names; the data of each entry has its own 32-bit key.
struct Index {
  std::vector<std::string> folders = {};
  std::vector<IndexEntry> entries = {};
  uint8_t scrambled = 0;
  uint8_t checksummed = 0;
  uint8_t key = 0;
  int folder_sum = -1;  // -1: the right sum (0 when not summed)
};

// Writes the folder count, the entry count, the three flag and key bytes, the folder names, their
// sum byte and then the entries. The numbers have a fixed width, so the length depends on the
// names alone and not on offsets or sizes.
Bytes IndexBytes(const Index& index) {
  Bytes out;
  Word(out, static_cast<uint32_t>(index.folders.size()));
  Word(out, static_cast<uint32_t>(index.entries.size()));
  out.insert(out.end(), {index.scrambled, index.checksummed, index.key});
  // A name is its length and its characters, without a closing zero. Scrambling touches the
  // characters and leaves the length plain: with key 0x5A, T (0x54) is stored as 0x0E.
  const auto name = [&](std::string_view text) {
    Word(out, static_cast<uint32_t>(text.size()));
    for (const char c : text)
      out.push_back(static_cast<uint8_t>(index.scrambled ? c ^ index.key : c));
  };
  // Summed over the plain folder names, modulo 256, before any scrambling; entry names do not take
  // part. A single folder AB gives 0x41 + 0x42 = 131.
  uint8_t sum = 0;
  for (const std::string& folder : index.folders) {
    name(folder);
    for (const char c : folder)
      sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  }
  // A folder_sum of 0 or more is written as it stands, right or wrong, which lets a test store a
  // bad sum.
  out.push_back(index.folder_sum >= 0 ? static_cast<uint8_t>(index.folder_sum)
                                      : (index.checksummed ? sum : 0));
  for (const IndexEntry& e : index.entries) {
    Word(out, static_cast<uint32_t>(e.folder));
    name(e.name);
    Word(out, e.key);
    Word(out, e.checksum);
    Word(out, e.offset);
    Word(out, e.size);
  }
  return out;
}

// Data stored as an archive stores it: whole words XORed with the key, a tail of 1 to 3 bytes
// plain; the checksum of the plain words.
Bytes Encode(const Bytes& plain, uint32_t key) {
  Bytes out = plain;
  for (size_t i = 0; i + 4 <= out.size(); i += 4) {
    // The key's high byte goes with the first byte of each word. Key 0xA5C3F00F turns 01 02 03 04
    // into A4 C1 F3 0B, and the same step turns it back.
    for (int b = 0; b < 4; ++b)
      out[i + b] = static_cast<uint8_t>(out[i + b] ^ (key >> (24 - 8 * b)));
  }
  return out;
}
// Adds big-endian words modulo 2^32 and leaves out a tail of 1 to 3 bytes. The bytes 1 to 10 give
// 0x01020304 + 0x05060708 = 0x06080A0C; 9 and 10 do not count.
uint32_t WordSum(const Bytes& plain) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 4 <= plain.size(); i += 4)
    sum += (uint32_t{plain[i]} << 24) | (uint32_t{plain[i + 1]} << 16) |
           (uint32_t{plain[i + 2]} << 8) | plain[i + 3];
  return sum;
}

// Helpers that write archives to disk and look into the opened ones through their guest addresses.
class ArchiveTest : public CodecTest {
 protected:
  // A guest word for calls that take the address of a value, such as the close functions, which
  // get a cell holding the handle.
  uint32_t Cell(uint32_t value = 0) {
    const uint32_t cell = Block(Bytes(4, 0));
    PlantU32(cell, value);
    return cell;
  }
  // Writes an index file whose entries' data follows the index; each entry gets the offset of its
  // data (relative to the index's start) and its size.
  void WriteArchive(std::string_view file, Index index, const std::vector<Bytes>& data) {
    // The index can be measured before the offsets are known, since filling them in does not
    // change its length. data needs an element for every entry.
    uint32_t offset = static_cast<uint32_t>(IndexBytes(index).size());
    for (size_t i = 0; i < index.entries.size(); ++i) {
      index.entries[i].offset = offset;
      index.entries[i].size = static_cast<uint32_t>(data[i].size());
      offset += index.entries[i].size;
    }
    Bytes bytes = IndexBytes(index);
    for (const Bytes& d : data)
      bytes.insert(bytes.end(), d.begin(), d.end());
    WriteFile(file, bytes);
  }
  std::string EntryPath(uint32_t archive, uint32_t index) {
    // Zeroed first, so a path that is refused without a write reads back as an empty string.
    const uint32_t out = Block(Bytes(kPathCapacity, 0));
    BuildArchiveEntryPath(out, ArchivePtr(archive), index);
    return ReadString(out);
  }
  uint32_t EntryWord(uint32_t archive, uint32_t index, uint32_t offset) {
    // The archive's word at +20 is the address of its entries, 24 bytes each. In an entry the
    // tests read the folder at +4, the data offset at +8 and the data size at +12.
    return ReadU32(ReadU32(archive + 20) + 24 * index + offset);
  }
  // The record expected for a fatal archive error. Just the code and message differ between cases:
  // 4 with the path for a bad folder sum, 5 with no text for bad entry data.
  RaisedError Fatal(uint16_t code, std::string message) const {
    return {6, 0x2A, 0, code, 0xFFFFFFFF, 255, 255, std::move(message)};
  }
};

// ---- Container members --------------------------------------------------------------------------

TEST_F(ArchiveTest, ContainerMemberFoundByNameAndTypeAfterSkippingOthers) {
  const Bytes container = Container({Chunk(".TGA", "A", {1, 2, 3}), Chunk(".TXT", "B", {4, 5}),
                                     Chunk(".TXT", "FONT", {'h', 'i'})});
  WriteFile("data.bin", container);
  // Preset to a value that is no right answer, so a cell the call did not write would show.
  const uint32_t offset = Cell(0xFFFF);
  // The part before the @ names the member, the part after it the file. Lower-case font.txt finds
  // FONT of type .TXT, and chunk B of the same type is passed over, so both name and type have to
  // match.
  const uint32_t file =
      OpenContainerMember(Str("font.txt@z:\\data.bin"), vdk::GuestPtr<vdk::be_u32>(offset));
  ASSERT_NE(file, 0u);
  // 12 header bytes, chunk A (8 + 6, even), chunk B (8 + 5 + pad), chunk FONT's header, 1 + 5.
  EXPECT_EQ(ReadU32(offset), 12u + 14u + 14u + 8u + 6u);
  // The stream is left on the member's first data byte, 54 here, so a caller can read without
  // seeking.
  EXPECT_EQ(vdk::files::Ftell(file), static_cast<int32_t>(ReadU32(offset)));
  const uint32_t buffer = Block(Bytes(2, 0));
  vdk::files::Fread(buffer, 1, 2, file);
  EXPECT_EQ(ReadBytes(buffer, 2), (Bytes{'h', 'i'}));
  vdk::files::Fclose(file);
}

TEST_F(ArchiveTest, PlainPathsAndMissingMembersOpenTheFileFromItsStart) {
  WriteFile("plain.bin", {9, 9, 9});
  WriteFile("box.bin", Container({Chunk(".TXT", "X", {1}), Chunk(".IDX", "FIRST", {7})}));
  // The true size is 4 + 12 + 16 = 32. Taking off 16 ends the container right after chunk X, with
  // LATE still in the file behind it.
  WriteFile("short.bin", Container({Chunk(".TXT", "X", {1}), Chunk(".TXT", "LATE", {2})}, -16));
  struct Case {
    const char* path;
    uint32_t offset;
  };
  // A member that is not found is no failure: the file opens at offset 0, just as a plain file
  // does. The hit at 39 is the header (12), chunk X (12), the chunk header (8) and the length byte
  // with FIRST and its zero (7).
  for (const Case& c :
       std::vector<Case>{{"z:\\plain.bin", 0},
                         {"z:\\box.bin", 12 + 12 + 8 + 7},  // the first member of the default type
                         {"none.txt@z:\\box.bin", 0},       // no such member
                         {"late.txt@z:\\short.bin", 0},     // past the end the size field gives
                         {"x@z:\\box.bin", 0},  // no dot: the default type, no member X of it
                         {"first@z:\\box.bin", 12 + 12 + 8 + 7}}) {
    SCOPED_TRACE(c.path);
    const uint32_t offset = Cell(0xFFFF);
    const uint32_t file = OpenContainerMember(Str(c.path), vdk::GuestPtr<vdk::be_u32>(offset));
    ASSERT_NE(file, 0u);
    EXPECT_EQ(ReadU32(offset), c.offset);
    EXPECT_EQ(vdk::files::Ftell(file), static_cast<int32_t>(c.offset));
    vdk::files::Fclose(file);
  }
  // The file itself has to exist; without it no stream is returned.
  EXPECT_EQ(OpenContainerMember(Str("z:\\missing.bin"), vdk::GuestPtr<vdk::be_u32>(Cell())), 0u);
}

TEST_F(ArchiveTest, ContainerPathsLongerThanTheirBuffersAreRefused) {
  WriteFile("box.bin", Container({Chunk(".TXT", "X", {1})}));
  // The container it names exists, so this path is refused for the length of its member part and
  // not for a missing file.
  std::string long_member(260, 'm');
  long_member.append(".txt@z:\\box.bin");
  std::string long_file("x.txt@z:\\");
  long_file.append(260, 'f');
  for (const std::string& path : {long_member, long_file}) {
    const uint32_t offset = Cell(0xFFFF);
    EXPECT_EQ(OpenContainerMember(Str(path), vdk::GuestPtr<vdk::be_u32>(offset)), 0u);
    // A refusal still sets the offset to 0 and does not leave the 0xFFFF there.
    EXPECT_EQ(ReadU32(offset), 0u);
  }
}

// ---- Archive index ------------------------------------------------------------------------------

TEST_F(ArchiveTest, IndexReadPlainScrambledAndFromAContainer) {
  // Offset 100 and size 7 lie past the end of this small file. Opening accepts that, since the
  // data is not looked at until it is read.
  Index index{.folders = {"TEXTURES", "SOUNDS"}, .entries = {{0, "A.TGA", 0, 0, 100, 7}}};
  WriteFile("plain.idx", IndexBytes(index));
  // The same index is written again with scrambled names, so the three inputs must open to the
  // same folders and entry.
  index.scrambled = 1;
  index.key = 0x5A;
  const Bytes scrambled = IndexBytes(index);
  WriteFile("scrambled.idx", scrambled);
  WriteFile("box.bin", Container({Chunk(".TXT", "X", {1}), Chunk(".IDX", "INDEX", scrambled)}));
  struct Case {
    const char* path;
    uint32_t offset;
  };
  // Stored offsets count from the start of the index. Inside the container it begins at 12 + 12 +
  // 8 + 7 = 39, so the opened entry holds 139, an offset from the start of the file.
  for (const Case& c : std::vector<Case>{{"z:\\plain.idx", 100},
                                         {"z:\\scrambled.idx", 100},
                                         {"index.idx@z:\\box.bin", 100 + 12 + 12 + 8 + 7}}) {
    SCOPED_TRACE(c.path);
    const uint32_t archive = OpenArchive(Str(c.path));
    ASSERT_NE(archive, 0u);
    // Folder count at +4, entry count at +8, and at +16 the address of a table of folder name
    // pointers.
    EXPECT_EQ(ReadU32(archive + 4), 2u);
    EXPECT_EQ(ReadU32(archive + 8), 1u);
    EXPECT_EQ(ReadString(ReadU32(ReadU32(archive + 16))), "TEXTURES");
    EXPECT_EQ(ReadString(ReadU32(ReadU32(archive + 16) + 4)), "SOUNDS");
    EXPECT_EQ(EntryPath(archive, 0), "TEXTURES\\A.TGA");
    EXPECT_EQ(EntryWord(archive, 0, 8), c.offset);
    EXPECT_EQ(EntryWord(archive, 0, 12), 7u);
    CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  }
  EXPECT_TRUE(raised_.empty());
  // Closing gives back what each open allocated, the name strings and tables included.
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, FolderSumMismatchIsFatalWhetherOrNotSummed) {
  struct Case {
    uint8_t checksummed;
    int folder_sum;
    bool fatal;
  };
  // The right sum for AB is 131, so 3 is wrong when summed. An index that is not summed must store
  // 0, which makes 3 wrong there as well.
  for (const Case& c :
       std::vector<Case>{{1, -1, false}, {1, 3, true}, {0, 3, true}, {0, 0, false}}) {
    SCOPED_TRACE(c.folder_sum);
    // The cases share one fixture, so an error from the previous case must not be left to count
    // here.
    raised_.clear();
    cleared_.clear();
    WriteFile(
        "sum.idx",
        IndexBytes({.folders = {"AB"}, .checksummed = c.checksummed, .folder_sum = c.folder_sum}));
    const uint32_t archive = OpenArchive(Str("z:\\sum.idx"));
    // The error is raised but the double returns, so the open goes on and hands out an archive
    // that still has to be closed.
    ASSERT_NE(archive, 0u);
    if (c.fatal) {
      EXPECT_EQ(raised_, std::vector<RaisedError>{Fatal(4, "z:\\sum.idx")});
      EXPECT_EQ(cleared_, std::vector<uint32_t>{0});
    } else {
      EXPECT_TRUE(raised_.empty());
    }
    CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  }
}

TEST_F(ArchiveTest, EntryPathsAndLookUps) {
  WriteFile("a.idx", IndexBytes({.folders = {"TEXTURES", "SOUNDS"},
                                 .entries = {{0, "A.TGA"}, {-1, "ROOT.TXT"}, {1, "B.WAV"}}}));
  const uint32_t archive = OpenArchive(Str("z:\\a.idx"));
  ASSERT_NE(archive, 0u);
  const ArchivePtr a(archive);
  EXPECT_EQ(EntryPath(archive, 1), "ROOT.TXT");
  EXPECT_EQ(EntryPath(archive, 3), "");  // past the entries
  // A hit returns 6, the length of this string, and a miss returns 0.
  const uint32_t result = Str("found!");
  // Forward slashes in the asked path match the backslashes that entry paths are built with.
  EXPECT_EQ(ArchiveContains(a, Str("TEXTURES/A.TGA"), result), 6u);
  EXPECT_EQ(ArchiveContains(a, Str("SOUNDS\\B.WAV"), result), 6u);
  EXPECT_EQ(ArchiveContains(a, Str("SOUNDS\\A.TGA"), result), 0u);
  // A dot in place of the name asks for the folder itself: SOUNDS exists and MUSIC does not. A dot
  // alone asks for the root.
  EXPECT_EQ(ArchiveContains(a, Str("SOUNDS\\."), result), 6u);
  EXPECT_EQ(ArchiveContains(a, Str("."), result), 6u);
  EXPECT_EQ(ArchiveContains(a, Str("MUSIC\\."), result), 0u);
  EXPECT_EQ(ArchiveContains(ArchivePtr(), Str("ROOT.TXT"), result), 0u);

  // An unknown folder is not added. The call returns 0 before changing anything, so the entry
  // keeps both its old folder and its old name.
  EXPECT_EQ(SetArchiveEntryPath(a, 0, Str("MUSIC\\C.OGG")), 0u);
  EXPECT_EQ(EntryPath(archive, 0), "TEXTURES\\A.TGA");
  // A folder part matches a whole folder name only, not its beginning or a longer name.
  EXPECT_EQ(SetArchiveEntryPath(a, 0, Str("TEX\\C.TGA")), 0u);
  EXPECT_EQ(SetArchiveEntryPath(a, 0, Str("TEXTURES2\\C.TGA")), 0u);
  EXPECT_EQ(EntryPath(archive, 0), "TEXTURES\\A.TGA");
  EXPECT_EQ(SetArchiveEntryPath(a, 0, Str("SOUNDS\\C.WAV")), 1u);
  EXPECT_EQ(EntryPath(archive, 0), "SOUNDS\\C.WAV");
  // Without a folder part the entry moves to the root, stored as folder -1.
  EXPECT_EQ(SetArchiveEntryPath(a, 0, Str("LOOSE.BIN")), 1u);
  EXPECT_EQ(EntryWord(archive, 0, 4), 0xFFFFFFFFu);
  // The first index past the end in each case: entries run from 0 to 2 and folders from 0 to 1.
  EXPECT_EQ(SetArchiveEntryPath(a, 3, Str("LOOSE.BIN")), 0u);
  EXPECT_EQ(SetArchiveFolder(a, 2, Str("X")), 0u);
  EXPECT_EQ(SetArchiveEntryName(a, 3, Str("X")), 0u);

  // The cell is kept in a variable to show that closing zeroes it, which is what makes a second
  // close through the same cell harmless.
  const uint32_t cell = Cell(archive);
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(cell));
  EXPECT_EQ(ReadU32(cell), 0u);
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(cell));  // holding 0: nothing
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, IndexesWithCountsLengthsOrFoldersThatDoNotFitAreRefused) {
  // The largest positive 32-bit counts: not negative, but multiplied by an entry size of 24 they
  // overflow 32 bits.
  Bytes huge_counts;
  Word(huge_counts, 0x7FFFFFFF);
  Word(huge_counts, 0x7FFFFFFF);
  huge_counts.insert(huge_counts.end(), 16, 0);
  Bytes short_file;  // 50 entries claimed, 10 bytes after the counts
  Word(short_file, 0);
  // Each entry needs at least six words, 24 bytes, so 50 of them cannot fit in what follows.
  Word(short_file, 50);
  short_file.insert(short_file.end(), 10, 0);
  Bytes long_name;
  Word(long_name, 1);
  Word(long_name, 0);
  long_name.insert(long_name.end(), {0, 0, 0});
  Word(long_name, 1000);
  // The 1000 characters are really there, so it is the length of the name that is refused and not
  // a file that ends early. The last byte is the folder sum.
  long_name.insert(long_name.end(), 1000, 'n');
  long_name.push_back(0);
  // Offset 0xFFFFFFF0 plus size 0x20 wraps to 0x10 in 32 bits, so an end computed that way would
  // look small. Of the negative folders just -1 has a meaning, which leaves -2 out.
  const std::vector<std::pair<const char*, Bytes>> inputs = {
      {"counts beyond the bounds", huge_counts},
      {"counts beyond the file", short_file},
      {"a name longer than the buffer", long_name},
      {"a folder index past the folders",
       IndexBytes({.folders = {"A", "B"}, .entries = {{5, "X"}}})},
      {"data ending past 2 GB", IndexBytes({.entries = {{-1, "X", 0, 0, 0xFFFFFFF0, 0x20}}})},
      {"a negative folder index other than -1",
       IndexBytes({.folders = {"A"}, .entries = {{-2, "X"}}})},
  };
  for (const auto& [name, bytes] : inputs) {
    SCOPED_TRACE(name);
    WriteFile("bad.idx", bytes);
    EXPECT_EQ(OpenArchive(Str("z:\\bad.idx")), 0u);
    // No archive is returned to close, so a refused open has to release whatever it had allocated
    // by then.
    EXPECT_EQ(LiveBlocks(), 0u);
  }
  EXPECT_EQ(OpenArchive(Str("z:\\missing.idx")), 0u);
}

// ---- Archive file streams -----------------------------------------------------------------------

TEST_F(ArchiveTest, KeyedEntryReadWholeAndCheckedOnClose) {
  // Two whole words and a tail of two bytes, so both the keyed and the plain part of the data are
  // read.
  const Bytes plain = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const uint32_t key = 0xA5C3F00F;
  for (const bool right : {true, false}) {
    SCOPED_TRACE(right);
    raised_.clear();
    // The names are plain and just the checksummed byte is set, yet the data is still decoded with
    // the entry's key. The second round stores a sum that is off by one.
    WriteArchive("k.idx",
                 {.folders = {"D"},
                  .entries = {{0, "E.BIN", key, WordSum(plain) + (right ? 0u : 1u)}},
                  .checksummed = 1},
                 {Encode(plain, key)});
    const uint32_t archive = OpenArchive(Str("z:\\k.idx"));
    ASSERT_NE(archive, 0u);
    // Held in a variable because the open rewrites the caller's string, turning the slash into a
    // backslash.
    const uint32_t path = Str("D/E.BIN");
    const uint32_t file = OpenArchiveFile(ArchivePtr(archive), Str("z:"), path);
    ASSERT_NE(file, 0u);
    EXPECT_EQ(ReadString(path), "D\\E.BIN");
    EXPECT_EQ(ReadU8(file), 1);  // in the archive
    EXPECT_EQ(GetArchiveFileSize(ArchiveFilePtr(file)), 10u);
    const uint32_t out = Block(Bytes(16, 0));
    // Reads the entry to its end in order, without a seek, so that the close has a full sum to
    // compare.
    EXPECT_EQ(ReadArchiveFile(out, 1, 10, ArchiveFilePtr(file)), 10u);
    EXPECT_EQ(ReadBytes(out, 10), plain);
    const uint32_t cell = Cell(file);
    CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(cell));
    EXPECT_EQ(ReadU32(cell), 0u);
    // A wrong sum does not disturb the read above: the bytes arrive and the mismatch is reported
    // as error 5.
    EXPECT_EQ(raised_, right ? std::vector<RaisedError>{} : std::vector<RaisedError>{Fatal(5, "")});
    CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  }
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, EntriesOfAnArchiveNeitherScrambledNorSummedAreReadPlain) {
  // The entry's key and checksum are stored, but the archive's two bytes are 0: neither is used.
  const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8};
  WriteArchive("p.idx", {.folders = {"D"}, .entries = {{0, "E.BIN", 0xA5C3F00F, 12345}}}, {stored});
  const uint32_t archive = OpenArchive(Str("z:\\p.idx"));
  ASSERT_NE(archive, 0u);
  const uint32_t file = OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str("D\\E.BIN"));
  ASSERT_NE(file, 0u);
  EXPECT_EQ(ReadU32(file + 28), 0u);  // key
  EXPECT_EQ(ReadU32(file + 32), 0u);  // checksum
  const uint32_t out = Block(Bytes(8, 0));
  // The result counts elements, not bytes: two of 4 bytes each.
  EXPECT_EQ(ReadArchiveFile(out, 4, 2, ArchiveFilePtr(file)), 2u);
  EXPECT_EQ(ReadBytes(out, 8), stored);
  CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(Cell(file)));
  // 12345 is not the word sum of these bytes, so a check would have raised an error.
  EXPECT_EQ(raised_, std::vector<RaisedError>{});
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, LargeEntryReadInOneCallThroughTwoRefills) {
  Bytes plain(300000);
  // The i >> 8 term makes each run of 256 bytes differ from the one before, where i * 13 alone
  // would repeat.
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  const uint32_t key = 0x01020304;
  WriteArchive("big.idx", {.entries = {{-1, "BIG", key, WordSum(plain)}}, .checksummed = 1},
               {Encode(plain, key)});
  const uint32_t archive = OpenArchive(Str("z:\\big.idx"));
  const uint32_t file = OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str("BIG"));
  ASSERT_NE(file, 0u);
  // The target needs 300000 bytes in one piece; 0x50000 is 327680.
  Commit(0x39000000, 0x50000);
  EXPECT_EQ(ReadArchiveFile(0x39000000, 1, 300000, ArchiveFilePtr(file)), 300000u);
  EXPECT_EQ(ReadBytes(0x39000000, 300000), plain);
  // The buffer takes 131072 bytes at a time: 300000 - 2 * 131072 = 37856 for the last fill.
  EXPECT_EQ(ReadU32(file + 40), 37856u);  // the second refill's count
  CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(Cell(file)));
  // The sum also has to carry over from one fill to the next, or the close would raise an error.
  EXPECT_TRUE(raised_.empty());
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
}

TEST_F(ArchiveTest, SeeksDecodeFromTheWordBoundaryAndSkipTheCheck) {
  const Bytes plain = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  // This key flips the first two bytes of a word and leaves the last two alone, so decoding that
  // starts off a word boundary gives wrong values.
  const uint32_t key = 0xFFFF0000;
  // Scrambled but not summed: 7 unscrambles the names, while the data is decoded with the entry's
  // own key.
  WriteArchive("s.idx", {.entries = {{-1, "S", key, 12345}}, .scrambled = 1, .key = 7},
               {Encode(plain, key)});
  const uint32_t archive = OpenArchive(Str("z:\\s.idx"));
  const ArchiveFilePtr file(OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str("S")));
  ASSERT_TRUE(file);
  const uint32_t out = Block(Bytes(16, 0));
  // Byte 5 is the second of its word, so decoding starts at byte 4 and the read then begins one
  // byte in: stored 240, plain 15.
  EXPECT_EQ(SeekArchiveFile(file, 5, 0), 0);
  EXPECT_EQ(ReadArchiveFile(out, 1, 1, file), 1u);
  EXPECT_EQ(ReadU8(out), 15);
  // Origin 2 counts from the end, so -1 is byte 9, which lies in the plain tail and is not
  // decoded.
  EXPECT_EQ(SeekArchiveFile(file, -1, 2), 0);
  EXPECT_EQ(ReadArchiveFile(out, 1, 1, file), 1u);
  EXPECT_EQ(ReadU8(out), 19);
  EXPECT_EQ(SeekArchiveFile(file, 0, 2), -1);  // the end itself
  // 10 - 11 falls before the start. Origin 3 below is none of the known ones and is refused as
  // well.
  EXPECT_EQ(SeekArchiveFile(file, -11, 2), -1);
  EXPECT_EQ(SeekArchiveFile(file, 0, 3), -1);
  // Three elements of 4 bytes with 10 left: 2 elements, all 10 bytes delivered.
  EXPECT_EQ(SeekArchiveFile(file, 0, 0), 0);
  EXPECT_EQ(ReadArchiveFile(out, 4, 3, file), 2u);
  EXPECT_EQ(ReadBytes(out, 10), plain);
  // After a seek back, the old buffer's unread bytes are not counted as data left.
  EXPECT_EQ(SeekArchiveFile(file, 6, 0), 0);
  // Four bytes remain from position 6, so a request for ten is cut to four.
  EXPECT_EQ(ReadArchiveFile(out, 1, 10, file), 4u);
  EXPECT_EQ(ReadBytes(out, 4), (Bytes{16, 17, 18, 19}));
  CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(Cell(file.address())));
  EXPECT_TRUE(raised_.empty());  // sought: no check although everything was read
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, ReadsEndWhereTheFileEndsShortOfItsIndex) {
  // Written once to learn its length and again with the offset filled in. WriteArchive is not used
  // because it would store the true size.
  Index index{.entries = {{-1, "CUT"}}};
  Bytes bytes = IndexBytes(index);
  index.entries[0].offset = static_cast<uint32_t>(bytes.size());
  index.entries[0].size = 1000;  // only 6 bytes follow
  bytes = IndexBytes(index);
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
  WriteFile("cut.idx", bytes);
  const uint32_t archive = OpenArchive(Str("z:\\cut.idx"));
  const ArchiveFilePtr file(OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str("CUT")));
  ASSERT_TRUE(file);
  const uint32_t out = Block(Bytes(1000, 0));
  // The index promises 1000 bytes, but the count returned is what the file delivered; the next
  // read gets 0.
  EXPECT_EQ(ReadArchiveFile(out, 1, 1000, file), 6u);
  EXPECT_EQ(ReadArchiveFile(out, 2, 10, file), 0u);
  CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(Cell(file.address())));
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
}

TEST_F(ArchiveTest, FilesOutsideTheArchiveComeFromTheDisk) {
  WriteFile("dir/loose.bin", {4, 3, 2, 1, 0});
  WriteArchive("e.idx", {.entries = {{-1, "OTHER"}}}, {{1}});
  const uint32_t archive = OpenArchive(Str("z:\\e.idx"));
  // With no archive, or with one that lacks the path, the file is looked for under the given root
  // on disk.
  for (const uint32_t from : {0u, archive}) {
    const ArchiveFilePtr file(OpenArchiveFile(ArchivePtr(from), Str("z:"), Str("dir/loose.bin")));
    ASSERT_TRUE(file);
    // The first byte tells the two kinds of stream apart: 1 for an archive entry, 0 for a file on
    // disk.
    EXPECT_EQ(ReadU8(file.address()), 0);  // a plain file
    EXPECT_EQ(GetArchiveFileSize(file), 5u);
    const uint32_t out = Block(Bytes(8, 0));
    EXPECT_EQ(ReadArchiveFile(out, 1, 8, file), 5u);
    EXPECT_EQ(ReadBytes(out, 5), (Bytes{4, 3, 2, 1, 0}));
    CloseArchiveFile(vdk::GuestPtr<vdk::be_u32>(Cell(file.address())));
  }
  // Found neither in the archive nor on disk, so no stream is made. A read from a null stream
  // returns 0.
  EXPECT_EQ(OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str("none.bin")), 0u);
  EXPECT_EQ(ReadArchiveFile(Block(Bytes(4, 0)), 1, 4, ArchiveFilePtr()), 0u);
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  EXPECT_EQ(LiveBlocks(), 0u);
}

TEST_F(ArchiveTest, PathsLongerThanTheirBuffersAreNoPaths) {
  // Each name fits by itself, so the index opens. Joined they make 200 + 1 + 100 = 301 characters,
  // too long for a path buffer.
  const std::string folder(200, 'F');
  const std::string name(100, 'N');
  WriteFile("long.idx", IndexBytes({.folders = {folder}, .entries = {{0, name}}}));
  const uint32_t archive = OpenArchive(Str("z:\\long.idx"));
  ASSERT_NE(archive, 0u);
  // The result is an empty path and not a shortened one, which could name a different entry.
  EXPECT_EQ(EntryPath(archive, 0), "");
  EXPECT_EQ(ArchiveContains(ArchivePtr(archive), Str(folder + "\\" + name), Str("r")), 0u);
  EXPECT_EQ(OpenArchiveFile(ArchivePtr(archive), Str("z:"), Str(folder + "\\" + name)), 0u);
  // The limit holds without an archive too, for a path that would go straight to the disk.
  EXPECT_EQ(OpenArchiveFile(ArchivePtr(), Str("z:"), Str(std::string(300, 'p'))), 0u);
  CloseArchive(vdk::GuestPtr<vdk::be_u32>(Cell(archive)));
  EXPECT_EQ(LiveBlocks(), 0u);
}

}  // namespace
}  // namespace tavo::resource::image::test
