// The sound engine's small routines: vectors, id equality, string lengths, the wildcard
// character, and the class-table accessors.
#include <limits>
#include <vector>

#include "sound/framework/strings/sound_utilities_api.h"
#include "sound_memory_fixture.h"

namespace tavo::sound::framework {
namespace {

using SoundUtilitiesTest = SoundMemoryTest;

constexpr uint32_t kA = SoundMemoryTest::kScratch;
constexpr uint32_t kB = SoundMemoryTest::kScratch + 0x40;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(SoundUtilitiesTest, VectorsAreSetMeasuredAndCompared) {
  const vdk::GuestPtr<SoundVector3> a(kA);
  const vdk::GuestPtr<SoundVector3> b(kB);
  SoundVector3Set(a, 3.0f, 4.0f, 0.0f);
  EXPECT_EQ(ReadFloat(kA), 3.0f);
  EXPECT_EQ(ReadFloat(kA + 4), 4.0f);
  EXPECT_EQ(ReadFloat(kA + 8), 0.0f);
  EXPECT_EQ(SoundVector3Length(a), 5.0f);

  struct Case {
    float a[3];
    float b[3];
    uint32_t not_equal;
  };
  const Case cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0},       {{1, 2, 3}, {1, 2, 4}, 1},    {{0, 2, 3}, {-0.0f, 2, 3}, 0},
      {{kNaN, 0, 0}, {kNaN, 0, 0}, 1}, {{1, kNaN, 3}, {1, 2, 3}, 1},
  };
  for (const Case& c : cases) {
    SoundVector3Set(a, c.a[0], c.a[1], c.a[2]);
    SoundVector3Set(b, c.b[0], c.b[1], c.b[2]);
    EXPECT_EQ(SoundVector3NotEqual(a, b), c.not_equal) << c.a[0] << " " << c.a[1] << " " << c.a[2];
  }
}

TEST_F(SoundUtilitiesTest, TheLengthIsFusedInTheOrderYXZ) {
  // y*y rounds to single, then x*x and z*z are each added without rounding the product. Summing
  // x*x first, or rounding each product, gives 0x1.7d1488p+0 for this vector.
  SoundVector3Set(vdk::GuestPtr<SoundVector3>(kA), 0x1.05dfcep+0f, 0x1.14d8ap+0f, 0x1.bp-10f);
  EXPECT_EQ(SoundVector3Length(vdk::GuestPtr<SoundVector3>(kA)), 0x1.7d1486p+0f);
}

TEST_F(SoundUtilitiesTest, IdsAreEqualOnlyWhenBothWordsAre) {
  struct Case {
    uint64_t a;
    uint64_t b;
    uint32_t equal;
  };
  const Case cases[] = {{0x0000000A00010002, 0x0000000A00010002, 1},
                        {0x0000000A00010002, 0x0000000B00010002, 0},
                        {0x0000000A00010002, 0x0000000A00010003, 0}};
  for (const Case& c : cases) {
    PlantU64(kA, c.a);
    PlantU64(kB, c.b);
    EXPECT_EQ(SoundIdEquals(vdk::GuestPtr<SoundId>(kA), vdk::GuestPtr<SoundId>(kB)), c.equal);
  }
}

TEST_F(SoundUtilitiesTest, StringLengthsAndCountedConstruction) {
  PlantU32(kA, 0);
  EXPECT_EQ(SoundStringLength(vdk::GuestPtr<SoundString>(kA)), 0u);
  PlantString(kB, "hello");
  const vdk::GuestPtr<SoundString> string(kA);
  SoundStringFromText(string, kB, 5);
  EXPECT_EQ(SoundStringLength(string), 5u);
  EXPECT_EQ(ReadString(string->text), "hello");
  kSoundStringRelease(string);
  RefuseSoundAlloc();
  for (const int32_t length : {0, -1, -5, std::numeric_limits<int32_t>::min()}) {
    SoundStringFromText(string, kB, length);
    EXPECT_EQ(string->text, kEmptyBuffer) << length;
  }
  EXPECT_EQ(refused_, 0);  // no block was asked for: length + 1 would wrap
}

TEST_F(SoundUtilitiesTest, TheWildcardTakesTheFirstCharacterUnlessItIsTwo) {
  // The third argument points to a word that points to a word that points to the text.
  PlantString(kB + 0x20, "#name");
  PlantU32(kB + 4, kB + 0x20);
  PlantU32(kB, kB + 4);
  *kSoundWildcardChar = '*';
  OverrideWildcardChar(0, 0, kB);
  EXPECT_EQ(*kSoundWildcardChar, '#');
  *kSoundWildcardChar = '2';
  OverrideWildcardChar(0, 0, kB);
  EXPECT_EQ(*kSoundWildcardChar, '2');
}

TEST_F(SoundUtilitiesTest, AccessorsReadTheirWords) {
  for (uint32_t i = 0; i < 40; ++i)
    PlantU32(kA + 4 * i, 0x1000 + i);
  PlantU32(kB, kA);  // a node pointer
  EXPECT_EQ(SoundObjectFirstWord(kA), 0x1000u);
  EXPECT_EQ(SoundObjectThirdWord(kA), 0x1002u);
  EXPECT_EQ(SoundObjectWord28(kA), 0x1000u + 27);
  EXPECT_EQ(SoundObjectWord5Address(kA), kA + 16);
  EXPECT_EQ(SoundObjectWord16Address(kA), kA + 60);
  EXPECT_EQ(SoundObjectWord35Address(kA), kA + 136);
  EXPECT_EQ(SoundObjectNodeValue(kB), kA + 16);
  SoundObjectStoreWord(kB + 8, 0xCAFEF00D);
  EXPECT_EQ(ReadU32(kB + 8), 0xCAFEF00Du);
  SoundObjectCopyWord(kB + 12, kB + 8);
  EXPECT_EQ(ReadU32(kB + 12), 0xCAFEF00Du);
  SoundNoOpMethod();
}

}  // namespace
}  // namespace tavo::sound::framework
