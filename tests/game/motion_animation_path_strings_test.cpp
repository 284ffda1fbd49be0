// The path string routines on guest strings: separator normalisation, relative path resolution
// and relative path construction, with results that do not fit their buffer refused (-1) and
// never written past it; and the direct copy of the sound engine's default record.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "support/guest_test.h"

namespace tavo::test {
namespace {

namespace animation = motion::animation;

constexpr uint32_t kBase = 0x82950000;
constexpr uint32_t kRelative = 0x82951000;
constexpr uint32_t kOut = 0x82952000;
constexpr uint32_t kParentStep = 0x82009F24;
constexpr uint8_t kGuard = 0xEE;

// Both path helpers work alike: plant the inputs, guard the output, call, then check the guards
// whether the call returned 0 or -1.
class PathStringsTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantString(kParentStep, "..\\");
  }
  // Fills the output buffer and the bytes behind it with the guard byte.
  void GuardOutput(uint32_t size) {
    // The 16 bytes beyond size are filled too, so a buffer of 0 bytes still has something behind
    // it to check.
    for (uint32_t i = 0; i < size + 16; ++i)
      PlantU8(kOut + i, kGuard);
  }
  void ExpectGuardsBehind(uint32_t size) {
    // Bytes inside the buffer are left to the test. The ASSERT ends only this helper; the calling
    // test runs on.
    for (uint32_t i = size; i < size + 16; ++i)
      ASSERT_EQ(ReadU8(kOut + i), kGuard) << "byte " << i << " past a buffer of " << size;
  }
  int32_t Resolve(const std::string& base, const std::string& relative, uint32_t size) {
    PlantString(kBase, base);
    PlantString(kRelative, relative);
    GuardOutput(size);
    const int32_t result = animation::kResolveRelativePath(kBase, kRelative, kOut, size);
    ExpectGuardsBehind(size);
    return result;
  }
  int32_t MakeRelative(const std::string& from, const std::string& to, uint32_t size) {
    PlantString(kBase, from);
    PlantString(kRelative, to);
    GuardOutput(size);
    const int32_t result = animation::kMakeRelativePath(kBase, kRelative, kOut, size);
    ExpectGuardsBehind(size);
    return result;
  }
};

TEST_F(PathStringsTest, SeparatorsBecomeOneBackslash) {
  struct Case {
    std::string in, out;
  };
  // A run may mix both separators, as before the c, and a run at the start or end shrinks to one
  // separator instead of vanishing.
  for (const Case& c : {Case{"a//b/\\\\c", "a\\b\\c"}, Case{"abc", "abc"},
                        Case{"\\\\\\x", "\\x"}, Case{"x////", "x\\"}, Case{"", ""}}) {
    PlantString(kBase, c.in);
    animation::kNormalizePathSeparators(kBase);
    EXPECT_EQ(ReadString(kBase), c.out) << c.in;
  }
}

TEST_F(PathStringsTest, NormalisingLeavesTheOldTailBehindTheTerminator) {
  PlantString(kBase, "a//b");  // a / / b 0
  animation::kNormalizePathSeparators(kBase);
  // The b moves from index 3 to 2 and the new terminator takes its place; index 4 is the
  // terminator of the longer input.
  EXPECT_EQ(ReadBytes(kBase, 5), (std::vector<uint8_t>{'a', '\\', 'b', 0, 0}));
}

TEST_F(PathStringsTest, RelativePathsAgainstABase) {
  struct Case {
    std::string base, relative, out;
  };
  // The base loses its file name first, then one directory per parent step: data/snd/sub/bank.lst
  // with ../../x drops bank.lst, sub and snd, which leaves data\x. A base without a directory adds
  // nothing.
  for (const Case& c : {Case{"data\\snd\\bank.lst", "..\\fx\\a.wav", "data\\fx\\a.wav"},
                        Case{"data\\snd\\bank.lst", "fx/b.wav", "data\\snd\\fx\\b.wav"},
                        Case{"data\\snd\\bank.lst", "./c.wav", "data\\snd\\c.wav"},
                        Case{"data/snd/sub/bank.lst", "../../x", "data\\x"},
                        Case{"bank.lst", "fx//d.wav", "fx\\d.wav"}}) {
    EXPECT_EQ(Resolve(c.base, c.relative, 64), 0) << c.relative;
    EXPECT_EQ(ReadString(kOut), c.out) << c.relative;
  }
}

TEST_F(PathStringsTest, ClimbingAboveTheBaseIsRefusedWithAnEmptyBuffer) {
  for (const std::string relative : {"..\\..\\..\\x", "..\\..\\..\\..\\..\\y"}) {
    EXPECT_EQ(Resolve("data\\snd\\bank.lst", relative, 64), -1);
    // Resolve filled the buffer with 0xEE, so 64 zeros mean that the refused call cleared all of
    // it, not just the first byte.
    EXPECT_EQ(ReadBytes(kOut, 64), std::vector<uint8_t>(64, 0));
  }
  EXPECT_EQ(Resolve("bank.lst", "..\\x", 64), -1);
  // One level more than the base's directories: no separator is left before the last level.
  EXPECT_EQ(Resolve("data\\snd\\bank.lst", "..\\..\\x", 64), -1);
  // Climbing out of the only directory is refused as well: the result is not a bare x, and a step
  // needs a directory that remains above it.
  EXPECT_EQ(Resolve("snd\\bank.lst", "..\\x", 64), -1);
  EXPECT_EQ(ReadBytes(kOut, 64), std::vector<uint8_t>(64, 0));
}

TEST_F(PathStringsTest, ResultsThatDoNotFitAreRefused) {
  // data\snd\fx\b.wav is 17 characters: it needs 18 bytes.
  EXPECT_EQ(Resolve("data\\snd\\bank.lst", "fx\\b.wav", 18), 0);
  EXPECT_EQ(ReadString(kOut), "data\\snd\\fx\\b.wav");
  for (const uint32_t size : {17u, 9u, 1u, 0u}) {
    EXPECT_EQ(Resolve("data\\snd\\bank.lst", "fx\\b.wav", size), -1) << size;
    EXPECT_EQ(ReadBytes(kOut, size), std::vector<uint8_t>(size, 0)) << size;
  }
  const std::string long_name(300, 'n');
  EXPECT_EQ(Resolve("data\\snd\\bank.lst", long_name, 260), -1);
}

TEST_F(PathStringsTest, RelativePathBetweenTwoPaths) {
  EXPECT_EQ(MakeRelative("a\\b\\f.txt", "a\\c\\g.txt", 64), 0);
  EXPECT_EQ(ReadString(kOut), "..\\c\\g.txt");
  EXPECT_EQ(MakeRelative("a\\b\\c\\f.txt", "a\\d.txt", 64), 0);
  EXPECT_EQ(ReadString(kOut), "..\\..\\d.txt");
  EXPECT_EQ(MakeRelative("a\\b\\f.txt", "a\\b\\g.txt", 64), 0);
  EXPECT_EQ(ReadString(kOut), "g.txt");
  // The shared directory is the leading '\': the walk back reaches index 0.
  EXPECT_EQ(MakeRelative("\\ab\\f.txt", "\\ac\\g.txt", 64), 0);
  // The texts agree up to \a, in the middle of a name; cutting there instead of after the
  // separator would yield c\g.txt.
  EXPECT_EQ(ReadString(kOut), "..\\ac\\g.txt");
}

TEST_F(PathStringsTest, RelativePathsThatDoNotFitAreRefused) {
  // ..\c\g.txt is 10 characters.
  EXPECT_EQ(MakeRelative("a\\b\\f.txt", "a\\c\\g.txt", 11), 0);
  for (const uint32_t size : {10u, 3u, 0u})
    EXPECT_EQ(MakeRelative("a\\b\\f.txt", "a\\c\\g.txt", size), -1) << size;
  // A from-path of many directories climbs once per separator: far past any buffer.
  std::string deep = "a\\";
  // The 1000 steps of three characters would need 3000 bytes and more, against a buffer of 260.
  for (int i = 0; i < 1000; ++i)
    deep += "d\\";
  EXPECT_EQ(MakeRelative(deep + "f", "a\\g", 260), -1);
}

TEST_F(PathStringsTest, UnterminatedPathsAreNotRead) {
  const std::string endless(animation::kMaxPathLength + 10, 'q');
  PlantString(kBase, endless);
  animation::kNormalizePathSeparators(kBase);  // leaves it alone
  EXPECT_EQ(ReadString(kBase, endless.size()), endless);
  PlantString(kRelative, "x");
  GuardOutput(32);
  EXPECT_EQ(animation::kResolveRelativePath(kBase, kRelative, kOut, 32), -1);
  ExpectGuardsBehind(32);
}

TEST_F(PathStringsTest, DefaultSoundRecordIsCopiedDirectly) {
  PlantU32(0x828876A8, 0x41000000);
  PlantU32(0x828876AC, 0x42800000);
  PlantU8(0x828876B0, 7);
  // The record is nine bytes, two words and a byte. 0x99 sits just behind it, so copying one byte
  // too many would overwrite the guard at kOut + 9.
  PlantU8(0x828876B1, 0x99);
  GuardOutput(9);
  animation::kCopyDefaultSoundRecordDirect(0xFFFFFFFF, kOut);
  EXPECT_EQ(ReadU32(kOut), 0x41000000u);
  EXPECT_EQ(ReadU32(kOut + 4), 0x42800000u);
  EXPECT_EQ(ReadU8(kOut + 8), 7u);
  ExpectGuardsBehind(9);
}

}  // namespace
}  // namespace tavo::test
