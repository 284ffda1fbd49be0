// The animation-set loader: a little-endian set image planted in a loaded data module becomes
// big-endian elements of the current element table, relocated by the first indices it took, with
// a bone-to-track map per clip; failures name their section and give back what they took.
#include <cstdint>
#include <vector>

#include <vdk/guest/guest.h>

#include "engine/helpers/helpers_api.h"
#include "support/guest_test.h"

namespace {

namespace helpers = tavo::engine::helpers;

constexpr uint32_t kTable = 1;
constexpr uint32_t kRecords = 0x82BD0680 + 260 * kTable;  // 20 bytes a kind
constexpr uint32_t kArrays = 0x40000000;                  // kind k's elements at + 0x10000 k
constexpr uint32_t kSource = 0x40100000;
constexpr uint32_t kModuleSlot = 7;
constexpr uint32_t kError = 0x82600000;
constexpr uint32_t kUsed = 5;  // elements of every kind taken before the load
constexpr uint32_t kSizes[13] = {60, 12, 8, 4, 6, 14, 16, 2, 4, 14, 12, 38, 8};

// A little-endian image.
class Image {
 public:
  Image& U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Image& U32(uint32_t v) { return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16)); }
  Image& Halves(std::initializer_list<uint16_t> vs) {
    for (const uint16_t v : vs)
      U16(v);
    return *this;
  }
  Image& Byte(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  std::vector<uint8_t> bytes;
};

struct Track {
  uint16_t bone;
  uint16_t tag;
};

// The set the tests load: counts as named, bones 10 to 12, two clips of the tracks given.
std::vector<uint8_t> SetImage(const std::vector<std::vector<Track>>& clips = {{{10, 0x31}, {12, 0x32}},
                                                                            {{20, 0x33}}}) {
  Image i;
  i.Halves({0x0102, 2, 1, 1, 2, 2, 1, static_cast<uint16_t>(clips.size()), 0x0304});
  i.Byte(0xAB).Byte(0xCD).U32(0x11223344);
  i.Halves({1, 1, 10, 13, 0x0506, 0x0708, 0, 0, 1, 0xEEEE});
  i.U32(0x01020304).U32(0x05060708).U32(0x090A0B0C).U32(0x0D0E0F10).U32(0x11121314).U32(0x15161718);
  i.Halves({1, 0xFFFE, 3, 0xFFFC});           // kind 2
  i.Halves({7, 8});                           // kind 3
  i.Halves({9, 10, 11, 12});                  // kind 12
  i.Halves({1, 2}).Byte(0xA).Byte(0xB);       // kind 4
  i.Halves({3, 4}).Byte(0xC).Byte(0xD);
  i.Halves({0xFFFF, 0xFFFF, 100, 0, 200, 0, 300, 999});  // bones
  i.Halves({0, 1, 101, 0, 201, 0, 301, 999});
  i.Halves({1, 0, 102, 0, 202, 0, 302, 999});
  for (size_t c = 0; c < clips.size(); ++c)
    i.Halves({static_cast<uint16_t>(clips[c].size()), static_cast<uint16_t>(0x77 + c), static_cast<uint16_t>(1 - c % 2), 0x99});
  for (size_t c = 0; c < clips.size(); ++c)
    i.Halves(c % 2 == 0 ? std::initializer_list<uint16_t>{0xFFFF, 1} : std::initializer_list<uint16_t>{0, 0xFFFF});
  for (const auto& tracks : clips) {
    for (const Track& t : tracks)
      i.Halves({t.bone, t.tag, 0, 0, 0, 1, static_cast<uint16_t>(t.tag + 0x10)});
  }
  while (i.bytes.size() % 4 != 0)
    i.Byte(0xEE);
  i.Halves({0x21, 0x22, 0x23, 0x24});  // kind 10
  i.Halves({0x51, 0x52});              // kind 11
  for (uint8_t b = 0; b < 34; ++b)
    i.Byte(b);
  return i.bytes;
}

class AnimationSetLoaderTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kArrays, 0x00200000);
    InstallRegisteredFunctions();
    PlantU32(0x82885FBC, kTable);
    for (uint32_t k = 0; k < 13; ++k) {
      PlantU32(kRecords + 20 * k, 1);
      PlantU32(kRecords + 20 * k + 4, kUsed);
      PlantU32(kRecords + 20 * k + 8, 100);
      PlantU32(0x82BCF124 + 4 * (12 - k), Array(k));
    }
  }
  static uint32_t Array(uint32_t kind) { return kArrays + 0x10000 * kind; }
  static uint32_t Element(uint32_t kind, uint32_t index) { return Array(kind) + kSizes[kind] * index; }
  uint16_t Half(uint32_t kind, uint32_t index, uint32_t offset) {
    return ReadU16(Element(kind, index) + offset);
  }
  uint32_t Next(uint32_t kind) { return ReadU32(kRecords + 20 * kind + 4); }

  // Plants the image as a loaded module ending end_trim bytes early, and loads it.
  int32_t Load(const std::vector<uint8_t>& image, uint32_t end_trim = 0) {
    PlantBytes(kSource, image);
    PlantU32(0x82C5FE80 + 4 * kModuleSlot, kSource);
    PlantU32(0x82C60280 + 4 * kModuleSlot, kSource + static_cast<uint32_t>(image.size()) - end_trim);
    PlantU32(kError, 0);
    return helpers::kLoadAnimationSet(kSource, vdk::GuestPtr<vdk::be_u32>(kError));
  }
};

TEST_F(AnimationSetLoaderTest, ASetBecomesRelocatedBigEndianElements) {
  ASSERT_EQ(Load(SetImage()), static_cast<int32_t>(kUsed));
  const uint32_t h = Element(0, kUsed);
  const std::vector<uint16_t> halves = {0x0102, 2, 1, 1, 2, 2, 1, 2, 0x0304};
  for (uint32_t f = 0; f < halves.size(); ++f)
    EXPECT_EQ(ReadU16(h + 2 * f), halves[f]) << f;
  EXPECT_EQ(ReadBytes(h + 0x12, 2), (std::vector<uint8_t>{0xAB, 0xCD}));
  EXPECT_EQ(ReadU32(h + 0x14), 0x11223344u);
  // +0x1A and +0x24 relocated by the first kind-1 index, +0x26 by the first kind-2 index.
  const std::vector<uint16_t> tail = {1, 6, 10, 13, 0x0506, 0x0708, 5, 5, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  for (uint32_t f = 0; f < tail.size(); ++f)
    EXPECT_EQ(ReadU16(h + 0x18 + 2 * f), tail[f]) << f;

  EXPECT_EQ(ReadU32(Element(1, 5)), 0x01020304u);
  EXPECT_EQ(ReadU32(Element(1, 6) + 8), 0x15161718u);
  EXPECT_EQ(Half(2, 5, 2), 0xFFFE);
  EXPECT_EQ(Half(3, 5, 2), 8);
  EXPECT_EQ(Half(12, 5, 6), 12);
  EXPECT_EQ(Half(4, 6, 0), 3);
  EXPECT_EQ(ReadBytes(Element(4, 6) + 4, 2), (std::vector<uint8_t>{0xC, 0xD}));

  // Bones: the none marker survives; kind-2, 1, 3 and 12 fields move by 5; field 7 is dropped.
  const std::vector<std::vector<uint16_t>> bones = {{0xFFFF, 0xFFFF, 100, 5, 200, 5, 300},
                                                    {5, 6, 101, 5, 201, 5, 301},
                                                    {6, 5, 102, 5, 202, 5, 302}};
  for (uint32_t b = 0; b < 3; ++b) {
    for (uint32_t f = 0; f < 7; ++f)
      EXPECT_EQ(Half(5, 5 + b, 2 * f), bones[b][f]) << b << " " << f;
  }
  // Clips: track count, field 1, kind-1 index, first slot, first map entry, first track.
  EXPECT_EQ(Half(6, 5, 0), 2);
  EXPECT_EQ(Half(6, 5, 2), 0x77);
  EXPECT_EQ(Half(6, 5, 4), 6);
  EXPECT_EQ(Half(6, 5, 6), 5);
  EXPECT_EQ(ReadU32(Element(6, 5) + 8), 5u);
  EXPECT_EQ(ReadU32(Element(6, 5) + 12), 5u);
  EXPECT_EQ(Half(6, 6, 4), 5);
  EXPECT_EQ(Half(6, 6, 6), 7);
  EXPECT_EQ(ReadU32(Element(6, 6) + 8), 8u);
  EXPECT_EQ(ReadU32(Element(6, 6) + 12), 7u);
  // Clip slot entries relocated by the first kind-4 index, the marker kept.
  EXPECT_EQ(Half(7, 5, 0), 0xFFFF);
  EXPECT_EQ(Half(7, 6, 0), 6);
  EXPECT_EQ(Half(7, 7, 0), 5);
  EXPECT_EQ(Half(7, 8, 0), 0xFFFF);
  // Tracks: the bone number as it is, kind-2 and kind-1 fields relocated.
  const std::vector<uint16_t> track = {12, 0x32, 5, 5, 5, 6, 0x42};
  for (uint32_t f = 0; f < 7; ++f)
    EXPECT_EQ(Half(9, 6, 2 * f), track[f]) << f;
  // Maps: clip 0's bones 10, 11 take the track of bone 10, bone 12 its own; clip 1's one track
  // (bone 20, past the end) covers every slot.
  const std::vector<uint32_t> maps = {5, 5, 6, 7, 7, 7};
  for (uint32_t s = 0; s < 6; ++s)
    EXPECT_EQ(ReadU32(Element(8, 5 + s)), maps[s]) << s;
  // Kind 10 after two bytes of padding, kind 11 after none.
  EXPECT_EQ(ReadU32(Element(10, 5)), 0u);
  EXPECT_EQ(Half(10, 5, 4), 0x21);
  EXPECT_EQ(Half(10, 5, 10), 0x24);
  EXPECT_EQ(Half(11, 5, 0), 0x51);
  EXPECT_EQ(Half(11, 5, 2), 0x52);
  EXPECT_EQ(ReadU8(Element(11, 5) + 4 + 33), 33);
  const std::vector<uint32_t> used = {6, 7, 6, 6, 7, 8, 7, 9, 11, 8, 6, 6, 6};
  for (uint32_t k = 0; k < 13; ++k)
    EXPECT_EQ(Next(k), used[k]) << k;
}

TEST_F(AnimationSetLoaderTest, EachIndexIsRelocatedByTheFirstIndexOfItsOwnKind) {
  // Kind k has 10 + k elements taken: every kind's first index differs.
  for (uint32_t k = 0; k < 13; ++k)
    PlantU32(kRecords + 20 * k + 4, 10 + k);
  ASSERT_EQ(Load(SetImage()), 10);
  struct Case {
    uint32_t kind, index, offset;
    uint16_t value;
  };
  const Case cases[] = {
      // Header: indices relocated, then the first index of kinds 1, 2, 3, 4, 12, 5, 6, 10, 11.
      {0, 10, 0x1A, 12}, {0, 10, 0x24, 11}, {0, 10, 0x26, 12}, {0, 10, 0x2A, 11},
      {0, 10, 0x2C, 12}, {0, 10, 0x2E, 13}, {0, 10, 0x30, 14}, {0, 10, 0x32, 22},
      {0, 10, 0x34, 15}, {0, 10, 0x36, 16}, {0, 10, 0x38, 20}, {0, 10, 0x3A, 21},
      // Bones: kind-2, kind-1, kind-3 and kind-12 fields, the none marker kept.
      {5, 15, 0, 0xFFFF}, {5, 15, 2, 0xFFFF}, {5, 15, 6, 13}, {5, 15, 10, 22},
      {5, 16, 0, 12}, {5, 16, 2, 12}, {5, 17, 0, 13}, {5, 17, 2, 11},
      // Clips: kind-1 index and first clip-slot entry.
      {6, 16, 4, 12}, {6, 17, 4, 11}, {6, 16, 6, 17}, {6, 17, 6, 19},
      // Clip-slot entries by the first kind-4 index.
      {7, 17, 0, 0xFFFF}, {7, 18, 0, 15}, {7, 19, 0, 14}, {7, 20, 0, 0xFFFF},
      // Tracks: bone as it is, two kind-2 and two kind-1 fields.
      {9, 20, 0, 12}, {9, 20, 4, 12}, {9, 20, 6, 12}, {9, 20, 8, 11}, {9, 20, 10, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Half(c.kind, c.index, c.offset), c.value) << c.kind << " " << c.index << " +" << c.offset;
  // First map entry and first track of each clip; the maps hold kind-9 indices.
  EXPECT_EQ(ReadU32(Element(6, 16) + 8), 18u);
  EXPECT_EQ(ReadU32(Element(6, 16) + 12), 19u);
  EXPECT_EQ(ReadU32(Element(6, 17) + 8), 21u);
  EXPECT_EQ(ReadU32(Element(6, 17) + 12), 21u);
  const uint32_t maps[] = {19, 19, 20, 21, 21, 21};
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU32(Element(8, 18 + i)), maps[i]) << i;
}

TEST_F(AnimationSetLoaderTest, ASetOfNoElementsIsItsHeaderAlone) {
  Image i;
  for (int f = 0; f < 22; ++f)
    i.U16(0);
  i.Byte(0).Byte(0).Byte(0).Byte(0);  // padding up to kind 10 and 11 (none here: 44 is aligned)
  ASSERT_EQ(Load(i.bytes), static_cast<int32_t>(kUsed));
  for (uint32_t f = 0x2A; f <= 0x3A; f += 2)
    EXPECT_EQ(ReadU16(Element(0, kUsed) + f), kUsed) << f;
  EXPECT_EQ(Next(0), kUsed + 1);
  for (uint32_t k = 1; k < 13; ++k)
    EXPECT_EQ(Next(k), kUsed) << k;
}

TEST_F(AnimationSetLoaderTest, AFullPoolNamesItsSectionAndEverythingTakenIsGivenBack) {
  struct Case {
    uint32_t kind;
    uint32_t capacity;
    uint32_t code;
  };
  for (const Case c : {Case{0, 5, 1}, Case{1, 6, 2}, Case{12, 5, 13}, Case{5, 7, 6}, Case{7, 8, 8},
                       Case{8, 10, 8}, Case{9, 7, 9}, Case{10, 5, 11}, Case{11, 5, 12}}) {
    PlantU32(kRecords + 20 * c.kind + 8, c.capacity);
    EXPECT_EQ(Load(SetImage()), -1) << c.kind;
    EXPECT_EQ(ReadU32(kError), c.code) << c.kind;
    for (uint32_t k = 0; k < 13; ++k) {
      EXPECT_EQ(Next(k), kUsed) << c.kind << " " << k;
      EXPECT_EQ(ReadU32(kRecords + 20 * k), 1u) << c.kind << " " << k;
    }
    PlantU32(kRecords + 20 * c.kind + 8, 100);
  }
}

TEST_F(AnimationSetLoaderTest, SectionsPastTheEndOfTheSourceBlockAreNotRead) {
  const std::vector<uint8_t> image = SetImage();
  struct Case {
    uint32_t end;  // bytes of the image inside the block
    uint32_t code;
  };
  // The bones start at 100, the tracks at 172, kind 10 at 216 (after two bytes), kind 11 at 224.
  for (const Case c : {Case{20, 1}, Case{100, 6}, Case{147, 6}, Case{200, 9}, Case{223, 11},
                       Case{261, 12}}) {
    PlantU16(Element(5, kUsed), 0x4242);
    EXPECT_EQ(Load(image, static_cast<uint32_t>(image.size()) - c.end), -1) << c.end;
    EXPECT_EQ(ReadU32(kError), c.code) << c.end;
    for (uint32_t k = 0; k < 13; ++k)
      EXPECT_EQ(Next(k), kUsed) << c.end << " " << k;
    if (c.code == 6) {
      EXPECT_EQ(ReadU16(Element(5, kUsed)), 0x4242) << c.end;
    }
  }
  // A source in no loaded module and no heap block has no room at all.
  PlantBytes(kSource, image);
  PlantU32(0x82C5FE80 + 4 * kModuleSlot, 0);
  EXPECT_EQ(helpers::kLoadAnimationSet(kSource, vdk::GuestPtr<vdk::be_u32>(kError)), -1);
  EXPECT_EQ(ReadU32(kError), 1u);
}

TEST_F(AnimationSetLoaderTest, ATrackBelowTheFirstBoneRefusesTheSet) {
  for (const uint16_t bone : {uint16_t{9}, uint16_t{0}}) {
    PlantU32(Element(8, 5), 0x4343);
    EXPECT_EQ(Load(SetImage({{{10, 0x31}, {bone, 0x32}}, {{11, 0x33}}})), -1) << bone;
    EXPECT_EQ(ReadU32(kError), 9u);
    EXPECT_EQ(ReadU32(Element(8, 5)), 0x4343u);
    EXPECT_EQ(Next(9), kUsed);
  }
}

TEST_F(AnimationSetLoaderTest, AClipWithoutTracksMapsEveryBoneToNoTrack) {
  ASSERT_EQ(Load(SetImage({{}, {{11, 0x33}, {12, 0x34}}, {}})), static_cast<int32_t>(kUsed));
  const std::vector<uint32_t> maps = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 5, 5, 6,
                                      0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  for (uint32_t s = 0; s < 9; ++s)
    EXPECT_EQ(ReadU32(Element(8, 5 + s)), maps[s]) << s;
}

TEST_F(AnimationSetLoaderTest, TheByteOrderHelpersSwapInPlace) {
  PlantU32(kError, 0x11223344);
  helpers::kSwapWordInPlace(kError);
  EXPECT_EQ(ReadU32(kError), 0x44332211u);
  helpers::kSwapHalfwordInPlace(kError);
  EXPECT_EQ(ReadU32(kError), 0x33442211u);
}

}  // namespace
