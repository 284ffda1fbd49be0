// The level render settings file: the three floats, the screen pair and the sorted name list
// (comments, case folding, long lines, lines at the end of the file), marker lines matched whole,
// a truncated file, a failed scan, hostile counts, a stream passed in; the name lookup, freeing,
// and the material test. The list's names are heap blocks of a checking heap.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/transform/lighting/lighting_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::engine::transform::lighting::test {
namespace {

constexpr uint32_t kTriple = 0x82B7D000;  // the renderer's three floats
constexpr uint32_t kScreenCell = 0x82B7D100;
constexpr uint32_t kScreen = 0x822B0000;  // the level's screen object
constexpr uint32_t kList = 0x82B7E040;    // count, then the array of name pointers
constexpr uint32_t kStrings = 0x822B1000;

class SettingsFileTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 1, .checking = true}));
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    InstallRegisteredFunctions();
    PlantU32(kScreenCell, kScreen);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kTriple + 4 * i, -9.0f);
    PlantFloat(kScreen, -9.0f);
    PlantFloat(kScreen + 4, -9.0f);
  }
  void TearDown() override {
    FreeLevelTextureNames();
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    EXPECT_TRUE(vdk::heap::ProcessHeap()->TakeReports().empty());
    vdk::files::FileSystem::Get().Configure({});
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  uint32_t Str(std::string_view text) {
    const uint32_t address = kStrings + next_;
    next_ += (static_cast<uint32_t>(text.size()) + 16) & ~15u;
    PlantString(address, text);
    return address;
  }
  // Writes the file and loads it by name.
  void Load(std::string_view content) {
    tree_.Write("game/level.txt", content);
    LoadLevelRenderSettings(Str("game:\\level.txt"), 0);
  }
  std::vector<float> Triple() const {
    return {ReadFloat(kTriple), ReadFloat(kTriple + 4), ReadFloat(kTriple + 8)};
  }
  std::vector<float> Pair() const { return {ReadFloat(kScreen), ReadFloat(kScreen + 4)}; }
  int32_t Count() const { return static_cast<int32_t>(ReadU32(kList)); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    const uint32_t array = ReadU32(kList + 4);
    for (int32_t i = 0; i < Count(); ++i)
      names.push_back(ReadString(ReadU32(array + 4 * static_cast<uint32_t>(i)), 300));
    return names;
  }
  bool Listed(std::string_view name) { return IsLevelTextureNameListed(Str(name)) != 0; }
  size_t Errors(std::string_view text) const {
    size_t n = 0;
    for (const std::string& line : log_.Lines())
      n +=
          line.find("[level] [error]") != std::string::npos && line.find(text) != std::string::npos;
    return n;
  }

  tavo::test::TempTree tree_;
  tavo::test::LogCapture log_;
  uint32_t next_ = 0;
};

constexpr std::string_view kHeader = "2\nany text\n[renderer]\n0.5 1.5 -2\n\n[screen]\n640 360\n";

TEST_F(SettingsFileTest, ReadsTheFloatsAndTheSortedNamesSkippingComments) {
  Load(std::string(kHeader) + "3\nb\n;x\nA\n");
  EXPECT_EQ(Triple(), (std::vector<float>{0.5f, 1.5f, -2.0f}));
  EXPECT_EQ(Pair(), (std::vector<float>{640.0f, 360.0f}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "b"}));
  EXPECT_TRUE(Listed("a"));
  EXPECT_TRUE(Listed("B"));
  EXPECT_TRUE(Listed("A"));
  EXPECT_FALSE(Listed("c"));
  EXPECT_FALSE(Listed(";x"));
  EXPECT_FALSE(Listed(""));
  FreeLevelTextureNames();
  EXPECT_EQ(ReadU32(kList), 0u);
  EXPECT_EQ(ReadU32(kList + 4), 0u);
  EXPECT_FALSE(Listed("a"));
}

TEST_F(SettingsFileTest, CommentsCountAgainstTheNumberOfLines) {
  Load(std::string(kHeader) + "2\n; a comment\nrock_01\nnot read\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"rock_01"}));
  EXPECT_TRUE(Listed("ROCK_01"));
  EXPECT_FALSE(Listed("not read"));
}

TEST_F(SettingsFileTest, LongLinesAndLinesAtTheEndOfTheFile) {
  const std::string fits(254, 'f');  // with its line feed: 255 of the 256-byte buffer
  const std::string cut(300, 'c');   // cut at 255 characters; the rest is the next line
  Load(std::string(kHeader) + "5\n" + fits + "\n" + cut + "\nlast");
  // The remainder (45 characters) was one of the five lines; "last" has no line feed; the fifth
  // line lies past the end of the file and is stored empty.
  EXPECT_EQ(Names(), (std::vector<std::string>{"", std::string(45, 'c'), std::string(255, 'c'),
                                               fits, "last"}));
  EXPECT_TRUE(Listed(fits));
  EXPECT_TRUE(Listed(""));
}

TEST_F(SettingsFileTest, MarkerLinesMatchOnlyWhole) {
  struct Case {
    std::string content;
    bool triple, pair;
  };
  const Case cases[] = {
      {"2\n[Renderer]\n1 2 3\n[screen]\n4 5\n0\n", false, false},   // letter case
      {"2\n[renderer] \n1 2 3\n[screen]\n4 5\n0\n", false, false},  // a trailing space
      {"2\n[renderer]\n1 2 3\n[screen]", true, false},  // no line feed: the file ends first
      {"2\n [renderer]\n1 2 3\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kTriple + 4 * i, -9.0f);
    Load(c.content);
    EXPECT_EQ(Triple(), c.triple ? (std::vector<float>{1, 2, 3}) : std::vector<float>(3, -9.0f));
    EXPECT_EQ(Pair(), (std::vector<float>{-9.0f, -9.0f}));
    EXPECT_EQ(Count(), 0);
  }
  EXPECT_EQ(Errors("no line '[renderer]' before the end of the file"), 3u);
  EXPECT_EQ(Errors("no line '[screen]' before the end of the file"), 1u);
}

TEST_F(SettingsFileTest, ATruncatedOrMalformedFileStopsWhereItFails) {
  struct Case {
    std::string content;
    std::vector<float> triple, pair;
  };
  const std::vector<float> none3(3, -9.0f), none2(2, -9.0f);
  const Case cases[] = {
      {"", none3, none2},                                     // not even a version
      {"x\n[renderer]\n1 2 3\n", none3, none2},               // the version does not scan
      {"2\n[renderer]\n1 2\n[screen]\n4 5\n", none3, none2},  // two of three floats
      {"2\n[renderer]\n1 2 x\n", none3, none2},
      {"2\n[renderer]\n1 2 3\n", {1, 2, 3}, none2},                  // ends before the screen
      {"2\n[renderer]\n1 2 3\n[screen]\n4\n", {1, 2, 3}, none2},     // one of two
      {"2\n[renderer]\n1 2 3\n[screen]\n4 5\n", {1, 2, 3}, {4, 5}},  // no count
      {"2\n[renderer]\n1 2 3\n[screen]\n4 5\nmany\n", {1, 2, 3}, {4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    for (uint32_t i = 0; i < 3; ++i)
      PlantFloat(kTriple + 4 * i, -9.0f);
    PlantFloat(kScreen, -9.0f);
    PlantFloat(kScreen + 4, -9.0f);
    Load(c.content);
    EXPECT_EQ(Triple(), c.triple);
    EXPECT_EQ(Pair(), c.pair);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(ReadU32(kList + 4), 0u);
  }
}

TEST_F(SettingsFileTest, HostileCountsAreRefusedWithoutAllocating) {
  struct Case {
    std::string count;
    bool refused;  // with an error; a count of 0 or below just stores nothing
  };
  const Case cases[] = {{"0", false},         {"-5", true},         {"-2147483648", true},
                        {"8193", true},       {"1073741825", true},    // x 4 wraps to 4
                        {"2147483647", true}, {"4294967297", false}};  // wraps to 1
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const size_t before = Errors("texture names (at most 8192)");
    Load(std::string(kHeader) + c.count + "\nname\n");
    EXPECT_EQ(Errors("texture names (at most 8192)") - before, c.refused ? 1u : 0u);
    if (c.count == "4294967297") {
      EXPECT_EQ(Names(), (std::vector<std::string>{"name"}));  // the scanner's int wraps
      FreeLevelTextureNames();
      continue;
    }
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(ReadU32(kList + 4), 0u);
  }
}

TEST_F(SettingsFileTest, TheLargestCountIsReadToTheEndOfTheFile) {
  Load(std::string(kHeader) + "8192\nz\ny\n");
  ASSERT_EQ(Count(), 8192);
  const std::vector<std::string> names = Names();
  EXPECT_EQ(names[8190], "y");
  EXPECT_EQ(names[8191], "z");
  EXPECT_EQ(names[0], "");
  EXPECT_TRUE(Listed("Y"));
}

TEST_F(SettingsFileTest, AStreamPassedInIsReadAfterItsVersionAndLeftOpen) {
  tree_.Write("game/level.txt", std::string(kHeader) + "1\nsky\ntrailing\n");
  const uint32_t stream = vdk::files::Fopen(Str("game:\\level.txt"), Str("r"));
  ASSERT_NE(stream, 0u);
  const uint32_t version = Str("....");
  ASSERT_EQ(vdk::files::Fscanf(stream, Str("%d"), {version}), 1);
  LoadLevelRenderSettings(0, stream);
  EXPECT_EQ(Names(), (std::vector<std::string>{"sky"}));
  const uint32_t line = Str(std::string(32, '.'));
  EXPECT_EQ(vdk::files::Fgets(line, 32, stream), line);  // still open where the reading stopped
  EXPECT_EQ(ReadString(line), "trailing\n");
  EXPECT_EQ(vdk::files::Fclose(stream), 0);
}

TEST_F(SettingsFileTest, AMissingFileReadsNothing) {
  PlantU32(kList, 77);
  LoadLevelRenderSettings(Str("game:\\nothing.txt"), 0);
  EXPECT_EQ(Count(), 0);  // the count is cleared first
  EXPECT_EQ(Triple(), std::vector<float>(3, -9.0f));
}

TEST_F(SettingsFileTest, FreeingWithoutAListOnlyClearsTheCount) {
  PlantU32(kList, 5);
  PlantU32(kList + 4, 0);
  FreeLevelTextureNames();
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(Listed("a"));
}

TEST_F(SettingsFileTest, TheScreenPairNeedsTheScreenObject) {
  SetLevelScreenPair(1.0f, 2.0f);
  EXPECT_EQ(Pair(), (std::vector<float>{1.0f, 2.0f}));
  PlantU32(kScreenCell, 0);
  SetLevelScreenPair(3.0f, 4.0f);  // reported, nothing written
  EXPECT_EQ(Pair(), (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(Errors("no level screen object"), 1u);
}

TEST_F(SettingsFileTest, MaterialFirstStageTest) {
  // Material: +100 the stage count, +104 the first stage (+0 texture, +4 blend mode); texture
  // flags at +20.
  constexpr uint32_t kMaterial = 0x822B2000, kTexture = 0x822B3000;
  struct Case {
    uint8_t blend;
    uint32_t stages, texture, flags, expected;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0},
      {1, 1, 0, 0, 0},
      {2, 0, 0, 0, 1},
      {2, 0, kTexture, 0, 1},
      {0, 0, 0, 0, 1},
      {1, 2, 0, 0, 1},
      {1, 0xFFFFFFFF, 0, 0, 1},  // the count unsigned
      {1, 1, kTexture, 0x100000, 1},
      {1, 1, kTexture, 0xFFEFFFFF, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.blend} << " " << c.stages << " " << c.flags);
    PlantU32(kMaterial + 100, c.stages);
    PlantU32(kMaterial + 104, c.texture);
    PlantU8(kMaterial + 108, c.blend);
    PlantU32(kTexture + 20, c.flags);
    EXPECT_EQ(MaterialFirstStageTest(vdk::GuestPtr<render::geometry::Material>(kMaterial)),
              c.expected);
  }
}

}  // namespace
}  // namespace tavo::engine::transform::lighting::test
