// The movie subtitle overlay: the two records written at a movie's preparation, and the line of
// the playing movie drawn through the text layer (glyph quads on the screen record) over its box
// from the first frame at or after its span's start, in the language track chosen, with its
// 300-byte buffer never overrun.
//   Subtitle globals 0x82B8F000: screen record (112 bytes), text record +112 (37 bytes), line
//   buffer +152 (300 bytes). Player state 0x82B8F800: movie name +16, start tick +20, language
//   track +24. Front end: subtitles on 0x82B660BC, box sprite 0x82B660C0.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vdkruntime/heap/process_heap.h>
#include <vdkruntime/kernel/time.h>

#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "frontend_ui_text_blocks_fixture.h"

namespace {

namespace movie = tavo::frontend::movie;

constexpr uint32_t kScreen = 0x82B8F000;
constexpr uint32_t kTextRecord = 0x82B8F070;
constexpr uint32_t kBuffer = 0x82B8F098;
constexpr uint32_t kMovieName = 0x82B8F810;
constexpr uint32_t kStartTick = 0x82B8F814;
constexpr uint32_t kLanguageTrack = 0x82B8F818;
constexpr uint32_t kSubtitlesOn = 0x82B660BC;
constexpr uint32_t kBoxSprite = 0x82B660C0;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kZero = 0x82005390;
constexpr uint32_t kEngineAllocAt = 0x82189610;

constexpr uint32_t kBoxMaterial = 0x82C94000;
constexpr uint32_t kStrings = 0x82CB0000;
constexpr uint32_t kRecordAt = 0x82CB8000;
constexpr uint32_t kFieldsAt = 0x82CB8100;

struct BoxCall {
  uint32_t metrics;
  float edges[8];
  uint32_t material;
};

class SubtitleOverlayTest : public tavo::test::TextBlockFixture {
 protected:
  void SetUp() override {
    TextBlockFixture::SetUp();
    StartCheckingHeaps(4, 1);
    movie::ForgetSubtitleTable();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kEngineAllocAt, [](uint32_t size, uint32_t) {
      return vdk::heap::ProcessHeap()->AllocateZeroed(1, size);
    });
    RegisterDouble(tavo::render::passes::kDrawScreenSprite,
                   [this](uint32_t metrics, float l, float t, float r, float b, float ul,
                          float ur, float vt, float vb, uint32_t material) {
                     boxes_.push_back({metrics, {l, t, r, b, ul, ur, vt, vb}, material});
                     quads_before_box_ = sprites_.quads.size();
                   });
    PlantFloat(kOne, 1.0f);
    PlantFloat(kZero, 0.0f);
    PlantU32(kSubtitlesOn, 1);
    PlantU32(kBoxSprite, kBoxMaterial);
    PlantString(kStrings, "intro.bik");
    PlantU32(kMovieName, kStrings);
    PlantU32(kLanguageTrack, 1);
    movie::PrepareSubtitleRecords();
    // Texts 0 "AB" (English), 1 "BA" (French); spans of "intro.bik" from 2000 to 60000 ms.
    AddText("AB");
    AddText("BA");
    AddSpan(1, 2000, 60000, 0);
    AddSpan(2, 2000, 60000, 1);
  }
  void TearDown() override {
    movie::ForgetSubtitleTable();
    StopCheckingHeaps();
    TextBlockFixture::TearDown();
  }

  void AddText(const std::string& line) {
    PlantString(kStrings + 0x100, line);
    PlantString(kStrings + 0x80, "0");
    PlantU32(kFieldsAt + 4, kStrings);
    PlantU32(kFieldsAt + 8, kStrings + 0x80);
    PlantU32(kFieldsAt + 12, kStrings + 0x80);
    PlantU32(kFieldsAt + 16, kStrings + 0x100);
    movie::AddSubtitleRow(1, kFieldsAt);
  }
  // A record in the file's byte order for the movie's key (the name hash of "intro.bik").
  void AddSpan(uint8_t track, uint32_t start, uint32_t end, uint32_t text) {
    PlantU8(kRecordAt, track);
    const uint32_t words[4] = {kIntroKey, start, end, text};
    for (uint32_t i = 0; i < 4; ++i)
      PlantU32(kRecordAt + 4 + 4 * i, __builtin_bswap32(words[i]));
    movie::AddSubtitleRecord(vdk::GuestPtr<movie::SubtitleRecord>(kRecordAt));
  }
  // The movie started elapsed milliseconds ago.
  void StartedAgo(uint32_t elapsed) { PlantU32(kStartTick, vdk::kernel::TickCount() - elapsed); }
  void Draw() {
    sprites_.Clear();
    boxes_.clear();
    movie::DrawMovieSubtitle();
  }
  // Glyph quads drawn on the screen record.
  size_t ScreenGlyphs() const {
    size_t n = 0;
    for (const auto& q : sprites_.quads)
      n += q.view == kScreen;
    return n;
  }

  // h = h * 33 + c over "intro.bik", modulo 50.
  static constexpr uint32_t kIntroKey = [] {
    uint32_t h = 0;
    for (const char c : std::string_view("intro.bik"))
      h = h * 33 + static_cast<uint32_t>(c);
    return h % 50;
  }();

  std::vector<BoxCall> boxes_;
  size_t quads_before_box_ = 0;
};

TEST_F(SubtitleOverlayTest, ThePreparationWritesBothRecords) {
  const int32_t words[27] = {720, 1280, 720, 1280, 0, 720, 0,    1280, 0, 719, 0,  1279, 100, 100,
                             0,   720,  0,   1280, 0, 1000, 0, 1000, 0, 0,   0, -1,   0};
  for (uint32_t i = 0; i < 27; ++i)
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kScreen + 4 * i)), words[i]) << i;
  EXPECT_EQ(ReadU16(kScreen + 108), 0u);
  EXPECT_EQ(ReadU16(kScreen + 110), 0u);
  EXPECT_EQ(ReadU32(kTextRecord), 0u);
  EXPECT_EQ(ReadFloat(kTextRecord + 16), 1.0f);  // t1
  EXPECT_EQ(ReadU32(kTextRecord + 20), 0xFFFFFFFFu);
  EXPECT_EQ(ReadBytes(kTextRecord + 24, 13),
            (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 1}));
}

TEST_F(SubtitleOverlayTest, TheLineShowsFromTheFirstFrameAtItsStartToTheLastInItsSpan) {
  StartedAgo(500);
  Draw();
  EXPECT_TRUE(sprites_.quads.empty());
  EXPECT_TRUE(boxes_.empty());
  for (const uint32_t elapsed : {2000u, 59000u}) {
    SCOPED_TRACE(elapsed);
    StartedAgo(elapsed);
    Draw();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].metrics, kScreen);
    EXPECT_EQ(boxes_[0].material, kBoxMaterial);
    EXPECT_EQ(boxes_[0].edges[4], 0.0f);
    EXPECT_EQ(boxes_[0].edges[5], 1.0f);
    EXPECT_EQ(boxes_[0].edges[6], 0.0f);
    EXPECT_EQ(boxes_[0].edges[7], 1.0f);
    EXPECT_EQ(ReadU8(kBoxMaterial + 104 + 4), 2u) << "stage 0's blend mode";
    EXPECT_EQ(quads_before_box_, 0u) << "the box comes before the text";
    ASSERT_GE(sprites_.alphas_set.size(), 2u);
    EXPECT_EQ(sprites_.alphas_set[0], 128.0) << "the box's alpha";
    EXPECT_EQ(sprites_.alphas_set[1], 255.0) << "the text at the record's alpha";
    EXPECT_EQ(ScreenGlyphs(), 2u);
    EXPECT_EQ(ReadU32(kTextRecord), kBuffer);
    EXPECT_EQ(ReadString(kBuffer), "\\jcAB");
  }
  StartedAgo(60001);
  Draw();
  EXPECT_TRUE(sprites_.quads.empty());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(SubtitleOverlayTest, TheLanguageTrackChoosesTheLine) {
  PlantU32(kLanguageTrack, 2);
  StartedAgo(3000);
  Draw();
  EXPECT_EQ(ReadString(kBuffer), "\\jcBA");
  EXPECT_EQ(ScreenGlyphs(), 2u);
  PlantU32(kLanguageTrack, 3);  // no Spanish line
  PlantString(kBuffer, "old");
  Draw();
  EXPECT_EQ(ReadString(kBuffer), "old");
  EXPECT_EQ(ScreenGlyphs(), 0u);
}

TEST_F(SubtitleOverlayTest, WithoutABoxSpriteTheTextIsDrawnAlone) {
  PlantU32(kBoxSprite, 0);
  StartedAgo(3000);
  Draw();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(ScreenGlyphs(), 2u);
  EXPECT_EQ(ReadU8(kBoxMaterial + 104 + 4), 0u);
}

TEST_F(SubtitleOverlayTest, NothingIsDrawnWithoutFontSubtitlesNameOrLine) {
  constexpr uint32_t kNamePage = 0x38000000;
  struct Case {
    const char* name;
    uint32_t material, on, movie_name;
  };
  const Case cases[] = {
      {"no text material", 0, 1, kStrings},
      {"subtitles off", kMaterial, 0, kStrings},
      {"no movie name", kMaterial, 1, 0},
      {"another movie", kMaterial, 1, kStrings + 0x200},
      // Names that are no whole text: never walked past their memory.
      {"a name's bytes to the end of its memory", kMaterial, 1, kNamePage + 0xF00},
      {"a name in memory never committed", kMaterial, 1, kNamePage + 0x1000},
      {"a name longer than a movie path", kMaterial, 1, kNamePage + 0x100},
  };
  PlantString(kStrings + 0x200, "intro.bikx");
  Commit(kNamePage, 0x1000);
  PlantString(kNamePage + 0x100, std::string(300, 'i'));
  PlantBytes(kNamePage + 0xF00, std::vector<uint8_t>(0x100, 'i'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kMaterialWord, c.material);
    PlantU32(kSubtitlesOn, c.on);
    PlantU32(kMovieName, c.movie_name);
    PlantU32(kTextRecord, 0);
    StartedAgo(3000);
    Draw();
    EXPECT_TRUE(sprites_.quads.empty());
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(ReadU32(kTextRecord), 0u);
  }
}

// The formatted line is cut so that it and its terminator fit the 300-byte buffer.
TEST_F(SubtitleOverlayTest, ALongLineIsCutToTheBuffer) {
  AddText(std::string(400, 'A'));
  AddSpan(4, 0, 60000, 2);
  PlantU32(kLanguageTrack, 4);
  PlantU8(kBuffer + 300, 0x5A);
  StartedAgo(10);
  Draw();
  EXPECT_EQ(ReadString(kBuffer, 1000), "\\jc" + std::string(296, 'A'));
  EXPECT_EQ(ReadU8(kBuffer + 300), 0x5A);
}

}  // namespace
