// Texture packs: a pack written by WriteTexturePack and loaded back onto the same records (from
// the writable drive's copy when its checksums hold, else from the read-only drive, the copy
// deleted); descriptors checked before a texture is bound; the channel loader.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vdkruntime/graphics/texture_layout.h>
#include <vdkruntime/graphics/textures.h>

#include "render/geometry/geometry_api.h"
#include "render_geometry_texture_pack_fixture.h"
#include "resource/level/level_api.h"

namespace tavo::render::geometry::test {
namespace {

using vdk::graphics::kFormatDxt1Linear;
using vdk::graphics::kFormatDxt5Linear;

// One descriptor record: base size, base offset, mip size and mip offset as big-endian words, then
// a 260-byte name field, 16 + 260 = 276.
constexpr uint32_t kRecord = 276;

// The additive checksum of a buffer of whole big-endian words.
uint32_t WordSum(const Bytes& bytes, size_t from = 0) {
  // The sum wraps modulo 2^32. Pack files divide evenly into words: data comes in 4096-byte
  // blocks, and a descriptor is 4 + 276 * n bytes.
  uint32_t sum = 0;
  for (size_t i = from; i + 4 <= bytes.size(); i += 4)
    sum += static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
           static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
  return sum;
}

// The helpers keep two views of a texture apart. Fill writes through the GPU texture made at the
// start, while BoundLevel follows whatever the record points to now, so after Unload and a load it
// shows the pack's bytes and not the original pixels.
class TexturePacksTest : public TexturePackTest {
 protected:
  struct Texture {
    uint32_t record;
    uint32_t gpu;
    uint32_t bytes;  // of level 0
  };

  // A record listed under the channel with a GPU texture of the format whose level 0 holds
  // the pattern (seed + i).
  Texture MakeTexture(uint32_t entry, uint32_t channel, const std::string& name, uint32_t code,
                      uint32_t format, uint16_t width, uint16_t height) {
    // The GPU address and size start at zero and are filled in below, once the texture exists.
    Texture t{NewTexture(name, code, width, height), 0, 0};
    t.gpu = vdk::graphics::CreateTexture(width, height, 1, 1, 0, format, 0, 3);
    EXPECT_NE(t.gpu, 0u);
    t.bytes = vdk::graphics::LayoutOf(t.gpu)->base_size;
    PlantU32(t.record + kTextureAt, t.gpu);
    PlantU8(t.record + kLoadedAt, 1);
    List(entry, channel, t.record);
    return t;
  }
  // Writes to the original GPU texture even after the record was unloaded, because the address
  // comes from t.gpu.
  void Fill(const Texture& t, uint8_t seed) {
    const uint32_t level = vdk::graphics::LevelAddress(t.gpu, 0);
    for (uint32_t i = 0; i < t.bytes; ++i)
      PlantU8(level + i, static_cast<uint8_t>(seed + i));
  }
  // The host-side twin of Fill, with the same wrap at 256, so a loaded level can be compared with
  // it directly.
  static Bytes Pattern(uint32_t bytes, uint8_t seed) {
    Bytes out(bytes);
    for (uint32_t i = 0; i < bytes; ++i)
      out[i] = static_cast<uint8_t>(seed + i);
    return out;
  }
  // Back to waiting for data, as a record is before its pack is loaded.
  void Unload(const Texture& t) {
    PlantU8(t.record + kLoadedAt, 0);
    PlantU32(t.record + kTextureAt, 0);
  }
  // The bytes of level 0 of the texture the record is bound to.
  Bytes BoundLevel(const Texture& t) const {
    const uint32_t header = ReadU32(t.record + kTextureAt);
    // An unbound or unloaded record gives an empty buffer, so a comparison with a pattern fails
    // cleanly instead of reading through a null header.
    if (header == 0 || ReadU8(t.record + kLoadedAt) != 1) return {};
    return ReadBytes(vdk::graphics::LevelAddress(header, 0), t.bytes);
  }

  // Each list entry is the name, a zero byte and the big-endian sum. The list is read back at
  // once, so the sums are in force when this returns.
  void WriteChecksumList(const std::vector<std::pair<std::string, uint32_t>>& entries) {
    Bytes list;
    for (const auto& [name, sum] : entries) {
      list.insert(list.end(), name.begin(), name.end());
      list.push_back(0);
      PutU32(list, sum);
    }
    // The closing entry is the name @end with its zero byte and no sum after it.
    for (const char c : std::string("@end"))
      list.push_back(static_cast<uint8_t>(c));
    list.push_back(0);
    WriteHost("game/data/checksums0.lst", list);
    resource::level::LoadChecksumLists();
  }
};

TEST_F(TexturePacksTest, TheWriterLaysOutRecordsAndDataInListOrder) {
  // The folder is made beforehand, since the writer is given a path inside it.
  std::filesystem::create_directories(tree_ / "cache/utility/packs");
  // The two records are in different channels and not in neighbouring entries: this writer takes
  // the whole list, where the channel dump takes one channel.
  const Texture a = MakeTexture(0, 2, "tex\\a.dds", 888, kFormatDxt1Linear, 64, 64);
  const Texture b = MakeTexture(3, 6, "tex\\b.dds", 8888, kFormatDxt5Linear, 64, 32);
  Fill(a, 1);
  Fill(b, 7);
  // Cleared so that the check at the end proves the writer itself marks the record as loaded.
  PlantU8(a.record + kLoadedAt, 0);
  PlantU16(b.record + kWidthAt, 1);  // the source size becomes the size
  PlantU16(b.record + kHeightAt, 1);
  // 64 x 64 DXT1 and 64 x 32 DXT5, linear: 16 rows of 32 8-byte blocks, 8 rows of 32 16-byte ones.
  ASSERT_EQ(a.bytes, 4096u);
  // The offsets expected below hold only if both levels are exactly one 4096-byte block, so the
  // test stops here otherwise.
  ASSERT_EQ(b.bytes, 4096u);

  WriteTexturePack(Str("d:\\packs\\town"));

  EXPECT_FALSE(HostExists("game/packs/town.tpd")) << "never on the read-only drive";
  const Bytes descriptor = ReadHost("cache/utility/packs/town.tpi");
  ASSERT_EQ(descriptor.size(), 4 + 2 * kRecord);
  EXPECT_EQ(GetU32(descriptor, 0), 2u);
  // The second texture starts where the first ends, at 4096. With no mips, each mip offset is the
  // end of that record's base data: 4096, then 4096 + 4096 = 8192.
  const uint32_t expected[2][4] = {{4096, 0, 0, 4096}, {4096, 4096, 0, 8192}};
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t f = 0; f < 4; ++f)
      EXPECT_EQ(GetU32(descriptor, 4 + r * kRecord + 4 * f), expected[r][f]) << r << " " << f;
  }
  // Takes the whole 260-byte field of the second record, so leftovers behind the name would show
  // as well.
  const std::string name(descriptor.begin() + 4 + kRecord + 16,
                         descriptor.begin() + 4 + 2 * kRecord);
  EXPECT_EQ(name, std::string("tex\\b.dds") + std::string(260 - 9, '\0'));
  Bytes data = Pattern(4096, 1);
  const Bytes second = Pattern(4096, 7);
  data.insert(data.end(), second.begin(), second.end());
  EXPECT_EQ(ReadHost("cache/utility/packs/town.tpd"), data);
  EXPECT_EQ(ReadU8(a.record + kLoadedAt), 1u);
  EXPECT_EQ(ReadU16(b.record + kWidthAt), 64u);
  EXPECT_EQ(ReadU16(b.record + kHeightAt), 32u);
  EXPECT_EQ(allocs_, frees_) << "the layout query's work words are freed";
}

TEST_F(TexturePacksTest, APackLoadsBackOntoTheSameRecordsFromAWritableCopyOnlyWhileItChecksOut) {
  struct Case {
    const char* what;
    bool corrupt_data, corrupt_descriptor;
    // The seed of texture a; texture b always uses this seed plus 100. The two packs differ in
    // every byte, so the pixels tell which drive was read.
    uint8_t loaded_seed;  // 10: the read-only drive's pack, 20: the copy
    bool data_copy_kept, descriptor_copy_kept;
  };
  // The two copies are judged separately: only the file that fails its sum is deleted. The
  // descriptors of both packs are the same, so the surviving one still fits the read-only drive's
  // data.
  const Case cases[] = {
      {"an intact copy", false, false, 20, true, true},
      {"a copy whose data fails its checksum", true, false, 10, false, true},
      {"a copy whose descriptor fails its checksum", false, true, 10, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(tree_ / "cache/utility/packs");
    std::filesystem::create_directories(tree_ / "cache/utility/packs");
    std::filesystem::create_directories(tree_ / "game/packs");
    const Texture a = MakeTexture(1, 2, "a", 888, kFormatDxt1Linear, 64, 64);
    const Texture b = MakeTexture(4, 3, "b", 8888, kFormatDxt5Linear, 64, 32);
    // The read-only drive's pack holds the first pixels, the copy the second.
    Fill(a, 10);
    Fill(b, 110);
    // The writer puts its output on the utility drive, so the read-only drive's pack is made by
    // copying the files over before the second write replaces them.
    WriteTexturePack(Str("d:\\packs\\town"));
    WriteHost("game/packs/town.tpd", ReadHost("cache/utility/packs/town.tpd"));
    WriteHost("game/packs/town.tpi", ReadHost("cache/utility/packs/town.tpi"));
    Fill(a, 20);
    Fill(b, 120);
    WriteTexturePack(Str("d:\\packs\\town"));
    Bytes data = ReadHost("cache/utility/packs/town.tpd");
    Bytes descriptor = ReadHost("cache/utility/packs/town.tpi");
    // The sums are taken before any damage is done and are listed under the d: names that the
    // loader is asked for, not under the utility drive's.
    WriteChecksumList(
        {{"d:\\packs\\town.tpd", WordSum(data)}, {"d:\\packs\\town.tpi", WordSum(descriptor)}});
    // Offset 100 is the top byte of a word, so the flipped bit moves the sum by 2^30 and cannot go
    // unnoticed.
    if (c.corrupt_data) data[100] ^= 0x40;
    // Offset 20 is the first letter of the first name, after the count and four words. The sizes
    // and offsets stay valid, so only the checksum can reject this file.
    if (c.corrupt_descriptor) descriptor[4 + 16] ^= 0x01;  // the first name
    WriteHost("cache/utility/packs/town.tpd", data);
    WriteHost("cache/utility/packs/town.tpi", descriptor);
    Unload(a);
    Unload(b);
    // Each case starts with empty pools, or the cursor check below would also count the packs of
    // earlier cases.
    ResetTexturePool(0);
    ResetChannelPool(0);

    LoadTexturePack(Str("d:\\packs\\town.tpd"), 1);

    EXPECT_EQ(fatal_errors_, 0);
    EXPECT_EQ(BoundLevel(a), Pattern(a.bytes, c.loaded_seed));
    EXPECT_EQ(BoundLevel(b), Pattern(b.bytes, static_cast<uint8_t>(c.loaded_seed + 100)));
    // Two 4096-byte blocks make 8192. A rejected copy must not leave its own space taken in the
    // pool before the second read.
    EXPECT_EQ(ReadU32(kTextureCursors), GetTexturePoolStart(0) + 8192) << "one pack in pool 0";
    EXPECT_EQ(HostExists("cache/utility/packs/town.tpd"), c.data_copy_kept);
    EXPECT_EQ(HostExists("cache/utility/packs/town.tpi"), c.descriptor_copy_kept);
    // Takes both records off the list, so that the next case writes and loads only its own two.
    List(1, kFreeMarker, 0);
    List(4, kFreeMarker, 0);
  }
}

TEST_F(TexturePacksTest, WithoutACopyThePreferredLoadReadsTheReadOnlyDrive) {
  std::filesystem::create_directories(tree_ / "cache/utility/packs");
  const Texture a = MakeTexture(0, 2, "a", 888, kFormatDxt1Linear, 64, 64);
  Fill(a, 33);
  WriteTexturePack(Str("d:\\packs\\town"));
  WriteHost("game/packs/town.tpd", ReadHost("cache/utility/packs/town.tpd"));
  WriteHost("game/packs/town.tpi", ReadHost("cache/utility/packs/town.tpi"));
  // The pack was written to the utility drive first, so that copy has to go before the load;
  // otherwise it could be the one that is read.
  std::filesystem::remove_all(tree_ / "cache/utility/packs");
  Unload(a);
  LoadTexturePack(Str("d:\\packs\\town.tpd"), 1);
  EXPECT_EQ(fatal_errors_, 0);
  EXPECT_EQ(BoundLevel(a), Pattern(4096, 33));
}

TEST_F(TexturePacksTest, AMissingPackEndsInTheDataErrorScreen) {
  // The double for the error screen only counts and returns, so each loader also has to stop by
  // itself after reporting, once per call.
  LoadTexturePack(Str("d:\\packs\\none.tpd"), 0);
  EXPECT_EQ(fatal_errors_, 1);
  LoadTexturePackForChannel(Str("d:\\packs\\none.tpd"), 4);
  EXPECT_EQ(fatal_errors_, 2);
}

// A pack of three 4096-byte blocks on the read-only drive and its descriptor.
struct Descriptor {
  // Written to the file as it stands, independently of the number of records, so a case can claim
  // too many or none.
  uint32_t count;
  std::vector<std::array<uint32_t, 4>> records;  // base size, base offset, mip size, mip offset
  uint32_t cut = 0;                              // bytes taken off the file's end
};

// Descriptors are written by hand here instead of by WriteTexturePack, so that their sizes,
// offsets and count can disagree with the data.
class PackDescriptorTest : public TexturePacksTest {
 protected:
  void WritePack(const Descriptor& d) {
    WriteHost("game/packs/p.tpd", Pattern(3 * 4096, 50));
    Bytes descriptor;
    PutU32(descriptor, d.count);
    for (const auto& r : d.records) {
      for (const uint32_t v : r)
        PutU32(descriptor, v);
      // The name fields stay all zero, yet records called t or five still bind: descriptor records
      // are matched to waiting textures by order, not by name.
      descriptor.resize(descriptor.size() + 260, 0);
    }
    // A cut of 200 from a two-record file of 556 bytes leaves 356. The second record starts at 280
    // and keeps 76 bytes, so its four words are there but the record is incomplete.
    descriptor.resize(descriptor.size() - d.cut);
    WriteHost("game/packs/p.tpi", descriptor);
  }
};

TEST_F(PackDescriptorTest, OnlyRecordsThatExistAndDescribeDataInsideThePackAreBound) {
  struct Case {
    const char* what;
    Descriptor descriptor;
    bool bound;
    uint32_t offset;  // of the bound data in the pack
    uint32_t levels = 1;
  };
  // The mips of a 64 x 64 DXT1 texture of two levels, after its base's 4096 bytes.
  vdk::graphics::LayoutRequest two_levels;
  // Matches the texture t that a case with levels set to 2 creates: code 888 goes with DXT1 here.
  two_levels.width = 64;
  two_levels.height = 64;
  two_levels.levels = 2;
  two_levels.format = kFormatDxt1Linear;
  const uint32_t mips = vdk::graphics::ComputeTextureLayout(two_levels)->mip_size;
  ASSERT_NE(mips, 0u);
  // The pack holds 12288 bytes. A base of 4096 at 8192 ends exactly there and is accepted; mips of
  // 4096 at 12288 would end at 16384 and are refused. In the wrapping cases 0xFFFFF000 + 0x2000
  // gives 0x1000 in 32 bits, which looks like it is inside the pack, so the check has to hold
  // without overflow.
  const Case cases[] = {
      {"a record inside the data", {1, {{4096, 4096, 0, 8192}}}, true, 4096},
      {"a base past the data's end", {1, {{4096, 10240, 0, 14336}}}, false, 0},
      {"an offset whose sum wraps at 32 bits", {1, {{0x2000, 0xFFFFF000, 0, 0x1000}}}, false, 0},
      {"less data than the texture's layout", {1, {{2048, 0, 0, 2048}}}, false, 0},
      {"data off a 4096-byte block", {1, {{4096, 16, 0, 4112}}}, false, 0},
      {"mip data past the data's end", {1, {{4096, 0, 4096, 12288}}}, false, 0},
      {"a count of none", {0, {{4096, 0, 0, 4096}}}, false, 0},
      {"a count beyond the records", {3, {{4096, 8192, 0, 12288}}}, true, 8192},
      {"mip data whose sum wraps at 32 bits", {1, {{4096, 0, 0x2000, 0xFFFFF000}}}, false, 0},
      {"a second record cut short by the file's end",
       {2, {{4096, 0, 0, 4096}, {4096, 4096, 0, 8192}}, 200},
       true,
       0},
      {"the mips the layout needs", {1, {{4096, 0, mips, 4096}}}, true, 0, 2},
      {"fewer mip bytes than the layout needs", {1, {{4096, 0, mips - 1, 4096}}}, false, 0, 2},
  };
  // Each case uses two fresh list entries and frees them at its end.
  uint32_t entry = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WritePack(c.descriptor);
    const uint32_t t = NewTexture("t", 888, 64, 64, c.levels);
    // A second waiting texture of the same shape. It would pick up any record that the loader made
    // up from a count that is too high or from a truncated file.
    const uint32_t u = NewTexture("u", 888, 64, 64);
    List(entry, 2, t);
    List(entry + 1, 2, u);
    ResetTexturePool(0);
    ResetChannelPool(0);
    LoadTexturePack(Str("d:\\packs\\p.tpd"), 0);
    EXPECT_EQ(fatal_errors_, 0);
    EXPECT_EQ(ReadU8(t + kLoadedAt), c.bound ? 1u : 0u);
    if (c.bound) {
      // The texture points straight into the pack's place in the pool, so its address is the pool
      // start plus the descriptor's base offset.
      EXPECT_EQ(vdk::graphics::LevelAddress(ReadU32(t + kTextureAt), 0),
                GetTexturePoolStart(0) + c.offset);
    } else {
      EXPECT_EQ(ReadU32(t + kTextureAt), 0u);
    }
    EXPECT_EQ(ReadU8(u + kLoadedAt), 0u) << "no record is taken twice or invented";
    List(entry, kFreeMarker, 0);
    List(entry + 1, kFreeMarker, 0);
    entry += 2;
  }
}

TEST_F(PackDescriptorTest, ADescriptorWithoutItsCountBindsNothingOnEitherRoad) {
  WriteHost("game/packs/p.tpd", Pattern(4096, 50));
  // Two bytes are fewer than the count word needs. The data file is intact, so the failure comes
  // from the descriptor alone.
  WriteHost("game/packs/p.tpi", Bytes{0, 0});
  const uint32_t t = NewTexture("t", 888, 64, 64);
  List(0, 2, t);
  LoadTexturePack(Str("d:\\packs\\p.tpd"), 0);
  EXPECT_EQ(fatal_errors_, 1);
  // The cursor is back at the start of pool 0, so a failed load does not use up pool space for the
  // next one.
  EXPECT_EQ(ReadU32(kTextureCursors), GetTexturePoolStart(0)) << "the pool given back";
  LoadTexturePackForChannel(Str("d:\\packs\\p.tpd"), 2);
  EXPECT_EQ(fatal_errors_, 2);
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  EXPECT_EQ(ReadU32(t + kTextureAt), 0u);
}

TEST_F(PackDescriptorTest, ALoadedRecordTakesNoDescriptorRecord) {
  // The pack describes one texture only. If the loaded record used it up, nothing would be left
  // for the waiting one.
  WritePack({1, {{4096, 4096, 0, 8192}}});
  const uint32_t done = NewTexture("done", 888, 64, 64);
  PlantU8(done + kLoadedAt, 1);
  // The 8 * 512 = 4096 bytes match the descriptor's base size, so this texture can take a record
  // that a 64 x 64 DXT1 one would also fit.
  const uint32_t waiting = NewTexture("waiting", 8888, 32, 32);  // DXT5: 8 rows of 512 bytes
  List(0, 2, done);
  List(1, 2, waiting);
  LoadTexturePack(Str("d:\\packs\\p.tpd"), 0);
  EXPECT_EQ(ReadU32(done + kTextureAt), 0u);
  ASSERT_EQ(ReadU8(waiting + kLoadedAt), 1u);
  EXPECT_EQ(vdk::graphics::LevelAddress(ReadU32(waiting + kTextureAt), 0),
            GetTexturePoolStart(0) + 4096);
}

TEST_F(PackDescriptorTest, TheChannelLoaderBindsItsChannelOrTheSharedPairOnce) {
  WritePack({2, {{4096, 0, 0, 4096}, {4096, 4096, 0, 8192}}});
  const uint32_t zero = NewTexture("zero", 888, 64, 64);
  const uint32_t five = NewTexture("five", 888, 64, 64);
  const uint32_t one = NewTexture("one", 888, 64, 64);
  // Channel 0 is listed first on purpose: a loader that ignored the channel would give it the
  // pack's first record when channel 5 is loaded.
  List(0, 0, zero);
  List(1, 5, five);
  List(2, 1, one);
  LoadTexturePackForChannel(Str("d:\\packs\\p.tpd"), 5);
  EXPECT_EQ(ReadU8(five + kLoadedAt), 1u);
  // Channel 5 loads into pool 2 and gets the pack's first record, at offset 0.
  EXPECT_EQ(vdk::graphics::LevelAddress(ReadU32(five + kTextureAt), 0), GetTexturePoolStart(2));
  EXPECT_EQ(ReadU8(zero + kLoadedAt), 0u);

  // Channels 0 and 1 share one pack in pool 0, so asking for 1 binds both: zero takes the first
  // block and one the second, at 4096, in list order.
  LoadTexturePackForChannel(Str("d:\\packs\\p.tpd"), 1);
  EXPECT_EQ(ReadU8(zero + kLoadedAt), 1u);
  EXPECT_EQ(ReadU8(one + kLoadedAt), 1u);
  EXPECT_EQ(vdk::graphics::LevelAddress(ReadU32(one + kTextureAt), 0),
            GetTexturePoolStart(0) + 4096);
  EXPECT_EQ(ReadU8(kSharedPackLoaded), 1u);
  const uint32_t cursor = ReadU32(kTextureCursors);
  // Asks for the other channel of the pair. The shared flag set by the load above makes this a
  // no-op, so the cursor does not move.
  LoadTexturePackForChannel(Str("d:\\packs\\p.tpd"), 0);
  EXPECT_EQ(ReadU32(kTextureCursors), cursor) << "the shared pack loads once";
  EXPECT_EQ(fatal_errors_, 0);
  EXPECT_EQ(PackQueryStub(), -1);
}

TEST_F(PackDescriptorTest, AChannelBeyondThePoolsLoadsNothing) {
  WritePack({1, {{4096, 0, 0, 4096}}});
  const uint32_t t = NewTexture("t", 888, 64, 64);
  // A matching record is listed under channel 8, so the refusal comes from the channel number and
  // not from a lack of textures.
  List(0, 8, t);
  LoadTexturePackForChannel(Str("d:\\packs\\p.tpd"), 8);
  EXPECT_EQ(ReadU8(t + kLoadedAt), 0u);
  // The texture block's base is still zero: the channel is turned down before the block is set up.
  EXPECT_EQ(ReadU32(kTextureBlockBase), 0u);
}

}  // namespace
}  // namespace tavo::render::geometry::test
