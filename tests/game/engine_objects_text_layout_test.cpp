// Text layout: a text object's glyph channels (lines within the width, alignment, the random
// offsets, the scale, glyph 0 in the channels past the text, line records), the placing of one
// channel's node, and the glyph layout all at once and as a reveal with its event groups.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/objects_text_api.h"
#include "engine_objects_text_fixture.h"

namespace tavo::engine::objects::test {
namespace {

constexpr uint32_t kLines = 0x82612000;
constexpr uint32_t kTarget = 0x82611200;
constexpr uint32_t kRevealIndex = 0x82611210;
constexpr uint32_t kFirstGlyph = 0x82611214;

struct Copy {
  uint32_t destination, source, channel, from;
  bool operator==(const Copy&) const = default;
};
struct Placed {
  uint32_t slot, glyph;
  float x, y, advance, jitter, scale;
  bool operator==(const Placed&) const = default;
};

class TextLayoutTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8213BA48, [this](uint32_t d, uint32_t s, uint32_t c, uint32_t f) {
          copies_.push_back({d, s, c, f});
        });
    // The first draw of each pair is 1, the second 2: the x offset is drawn first.
    RegisterDouble<float(uint32_t, float, float)>(0x8223AE40, [this](uint32_t stream, float lo,
                                                                      float hi) {
      draws_.push_back({stream, lo, hi});
      return draws_.size() % 2 == 1 ? 1.0f : 2.0f;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82222070, [this](uint32_t t, uint32_t v) {
      scales_.push_back({t, ReadFloat(v), ReadFloat(v + 4), ReadFloat(v + 8)});
    });
  }

  void Layout(std::string_view text, float width, uint32_t lines = 0, int32_t last_line = -1) {
    PlantText(text);
    kLayoutText(kCursor, node_, kText, 0, -1, width, static_cast<int32_t>(lines), last_line);
  }
  // The translation row (+0x34 .. +0x40) and kind of channel c's node transform.
  void ExpectPlaced(uint32_t c, float x, float z) {
    const uint32_t t = ChannelLocal(c);
    EXPECT_EQ(ReadU32(t), 2u) << c;
    EXPECT_EQ(ReadFloat(t + 0x34), x) << c;
    EXPECT_EQ(ReadFloat(t + 0x38), 0.0f) << c;
    EXPECT_EQ(ReadFloat(t + 0x3C), z) << c;
    EXPECT_EQ(ReadFloat(t + 0x40), 1.0f) << c;
  }
  uint32_t Glyphs(std::string_view text, uint16_t reveal, uint8_t first = 0) {
    PlantText(text);
    PlantU16(kRevealIndex, reveal);
    PlantU8(kFirstGlyph, first);
    return kLayoutTextGlyphs(TextCursorPtr(kCursor), scene::NodePtr(node_), kText, 0, -1,
                             kFirstGlyph, kRevealIndex, kTarget);
  }

  struct Draw {
    uint32_t stream;
    float lo, hi;
  };
  struct Scale {
    uint32_t transform;
    float x, y, z;
  };
  std::vector<Copy> copies_;
  std::vector<Draw> draws_;
  std::vector<Scale> scales_;
  std::vector<Placed> placed_;
};

TEST_F(TextLayoutTest, LinesWithinTheWidthFillTheChannelsAndGlyphZeroTheRest) {
  Layout("AB CD", 25.0f);
  EXPECT_EQ(copies_, (std::vector<Copy>{{kPose, kFont, 0, 33},
                                        {kPose, kFont, 1, 34},
                                        {kPose, kFont, 2, 35},
                                        {kPose, kFont, 3, 36},
                                        {kPose, kFont, 4, 0},
                                        {kPose, kFont, 5, 0},
                                        {kPose, kFont, 6, 0},
                                        {kPose, kFont, 7, 0}}));
  ExpectPlaced(0, 0.0f + 1.0f, 0.0f + 2.0f);
  ExpectPlaced(1, 10.0f + 1.0f, 2.0f);
  ExpectPlaced(2, 1.0f, -12.0f + 2.0f);  // the blank that broke the line is dropped
  ExpectPlaced(3, 11.0f, -10.0f);
  ASSERT_EQ(draws_.size(), 8u);
  EXPECT_EQ(draws_[0].stream, 5u);
  EXPECT_TRUE(scales_.empty());  // scale 1
  EXPECT_EQ(ReadU32(ChannelLocal(4)), 1u);  // past the text: not placed
}

TEST_F(TextLayoutTest, LineRecordsAndRightAlignmentFromTheSecondLine) {
  Layout("/Jr:AB/L:CD", 25.0f, kLines, 5);
  EXPECT_TRUE(copies_.empty());
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(ReadU16(kLines + 0), 0);
  EXPECT_EQ(ReadU16(kLines + 2), 6);
  EXPECT_EQ(ReadFloat(kLines + 4), 0.0f);
  EXPECT_EQ(ReadFloat(kLines + 12), 0.0f);
  EXPECT_EQ(ReadU16(kLines + 16), 9);
  EXPECT_EQ(ReadU16(kLines + 18), 11);
  EXPECT_EQ(ReadFloat(kLines + 20), 5.0f);  // the free width of a right-aligned line
  EXPECT_EQ(ReadFloat(kLines + 24), 0.0f);
  EXPECT_EQ(ReadFloat(kLines + 28), -12.0f);

  Layout("/Jr:AB/L:CD", 25.0f);
  ExpectPlaced(0, 1.0f, 2.0f);
  ExpectPlaced(2, 5.0f + 1.0f, -10.0f);
  ExpectPlaced(3, 15.0f + 1.0f, -10.0f);
}

TEST_F(TextLayoutTest, CentredLineAndOnlyTheRecordsAllowed) {
  PlantU32(kLines + 16, 0xAAAAAAAA);
  Layout("/Jc:A/L:BC", 40.0f, kLines, 0);  // record 0 only
  EXPECT_EQ(ReadU32(kLines + 16), 0xAAAAAAAAu);
  Layout("/Jc:A/L:BC", 40.0f);
  ExpectPlaced(1, 10.0f + 1.0f, -10.0f);  // (40 - 20) x 0.5
}

TEST_F(TextLayoutTest, ScaledTextAndControlCharacters) {
  PlantFloat(kSpacing + 8, 2.0f);
  Layout("A\x01" "B", 100.0f);
  EXPECT_EQ(copies_[0], (Copy{kPose, kFont, 0, 33}));
  EXPECT_EQ(copies_[1], (Copy{kPose, kFont, 2, 34}));  // channel 1 consumed, not copied
  EXPECT_EQ(copies_[2], (Copy{kPose, kFont, 3, 0}));
  ExpectPlaced(2, 40.0f + 1.0f, 2.0f);
  ASSERT_EQ(scales_.size(), 2u);
  EXPECT_EQ(scales_[0].transform, ChannelLocal(0));
  EXPECT_EQ(scales_[0].x, 2.0f);
  EXPECT_EQ(scales_[0].z, 2.0f);
}

TEST_F(TextLayoutTest, TextLongerThanThePoseStopsAtItsLastChannel) {
  Layout("ABCDEFGHIJKL", 1000.0f);
  ASSERT_EQ(copies_.size(), 8u);
  EXPECT_EQ(copies_.back(), (Copy{kPose, kFont, 7, 40}));
}

// A length past the terminator or a start past the end reads nothing after the text.
TEST_F(TextLayoutTest, TheTextEndsAtItsTerminator) {
  PlantText("AB");
  PlantString(kText + 3, "CD");
  kLayoutText(kCursor, node_, kText, 0, 5, 100.0f, 0, -1);
  ASSERT_EQ(copies_.size(), 8u);
  EXPECT_EQ(copies_[1], (Copy{kPose, kFont, 1, 34}));
  EXPECT_EQ(copies_[2], (Copy{kPose, kFont, 2, 0}));
  copies_.clear();
  kLayoutText(kCursor, node_, kText, 100, -1, 100.0f, 0, -1);
  ASSERT_EQ(copies_.size(), 8u);
  EXPECT_EQ(copies_[0], (Copy{kPose, kFont, 0, 0}));
}

// A character too wide for the line after an option group takes a line of its own, like one
// without the group, and the text goes on after it.
TEST_F(TextLayoutTest, WideCharacterAfterAnOptionGroupTakesItsOwnLine) {
  Layout("A/Z4:BC", 15.0f);  // B and C at scale 2 are 20 wide
  ASSERT_GE(copies_.size(), 3u);
  EXPECT_EQ(copies_[1], (Copy{kPose, kFont, 1, 34}));
  EXPECT_EQ(copies_[2], (Copy{kPose, kFont, 2, 35}));
  ExpectPlaced(1, 1.0f, -12.0f + 2.0f);
  ExpectPlaced(2, 1.0f, -24.0f + 2.0f);
}

// More lines than a 16-bit countdown holds: no record past the last one allowed is written.
TEST_F(TextLayoutTest, ManyLinesWriteNoRecordPastTheLastAllowed) {
  constexpr uint32_t kFar = kLines + 16 * 32769;
  PlantU32(kFar, 0xAAAAAAAA);
  PlantU32(kLines + 16, 0xAAAAAAAA);
  Layout(std::string(32770, 'A'), 5.0f, kLines, 0);  // a line per character
  EXPECT_EQ(ReadU16(kLines + 0), 0);
  EXPECT_EQ(ReadU16(kLines + 2), 1);
  EXPECT_EQ(ReadU32(kLines + 16), 0xAAAAAAAAu);
  EXPECT_EQ(ReadU32(kFar), 0xAAAAAAAAu);
}

TEST_F(TextLayoutTest, NothingFitsTheWidthStillEnds) {
  Layout("ABC", 5.0f);  // each character wider than the line takes a line of its own
  ASSERT_GE(copies_.size(), 3u);
  ExpectPlaced(2, 1.0f, -24.0f + 2.0f);
  Layout("/W", -1.0f);
}

TEST_F(TextLayoutTest, PlaceGlyphChannelCreatesLinksAndPlacesTheNode) {
  const uint32_t element_words = ReadU32(kPose + 4);
  PlantU32(element_words + 20 * 3 + 4, 0x82700000);  // glyph 3 shows something, glyph 4 blank
  std::vector<uint32_t> created;
  std::vector<std::pair<uint32_t, uint32_t>> links;
  RegisterDouble<uint32_t()>(0x82119238, [&]() {
    const uint32_t node = Allocate(128, 0xEE);
    const uint32_t local = Allocate(84);
    PlantU32(node + 0x20, local);
    created.push_back(node);
    return node;
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8212A400, [&](uint32_t parent, uint32_t child) {
    links.push_back({parent, child});
    return 1u;
  });
  using Place = void(uint32_t, uint32_t, uint32_t, float, float, float, float, float);
  vdk::guest::Call<Place>(0x8212B5D0, node_, 2, 3, 4.0f, 5.0f, 6.0f, 0.25f, 1.0f);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(links, (std::vector<std::pair<uint32_t, uint32_t>>{{node_, created[0]}}));
  EXPECT_EQ(ReadU32(channels_ + 140 * 2), created[0]);
  EXPECT_EQ(ReadU8(channels_ + 140 * 2 + 0x89), 1);
  EXPECT_EQ(ReadU32(created[0]), 8u);
  const uint32_t t = ReadU32(created[0] + 0x20);
  EXPECT_EQ(ReadU32(t), 2u);
  EXPECT_EQ(ReadFloat(t + 4), 1.0f);           // the identity's first entry
  EXPECT_EQ(ReadFloat(t + 0x34), 4.0f + 3.0f + 1.0f);  // x + half the advance + the offset
  EXPECT_EQ(ReadFloat(t + 0x3C), 5.0f + 2.0f);
  ASSERT_EQ(draws_.size(), 2u);
  EXPECT_EQ(draws_[0].lo, -0.25f);
  EXPECT_EQ(draws_[0].hi, 0.25f);

  vdk::guest::Call<Place>(0x8212B5D0, node_, 3, 4, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(ReadU32(created[1]), 1u);  // a blank glyph
  ASSERT_EQ(scales_.size(), 1u);
  EXPECT_EQ(scales_[0].y, 3.0f);
  vdk::guest::Call<Place>(0x8212B5D0, node_, 8, 3, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(created.size(), 2u);  // a channel the object does not have
}

class GlyphLayoutTest : public TextLayoutTest {
 protected:
  void SetUp() override {
    TextLayoutTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, float, float, float, float, float)>(
        0x8212B5D0, [this](uint32_t node, uint32_t slot, uint32_t glyph, float x, float y,
                           float advance, float jitter, float scale) {
          EXPECT_EQ(node, node_);
          placed_.push_back({slot, glyph, x, y, advance, jitter, scale});
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x8212A090, [this](uint32_t animation,
                                                                 uint32_t count) {
      stamps_.push_back({animation, count & 0xFFFF});
    });
    PlantU32(kTarget, 7);
  }
  std::vector<std::pair<uint32_t, uint32_t>> stamps_;
};

TEST_F(GlyphLayoutTest, AllAtOncePlacesEveryCharacter) {
  EXPECT_EQ(Glyphs("AB", 0xFFFF, 1), 0u);
  EXPECT_EQ(placed_, (std::vector<Placed>{{0, 33, 0.0f, 0.0f, 10.0f, 0.0f, 1.0f},
                                          {1, 34, 10.0f, 0.0f, 10.0f, 0.0f, 1.0f}}));
  EXPECT_EQ(ReadU16(kRevealIndex), 2);
  EXPECT_EQ(stamps_, (std::vector<std::pair<uint32_t, uint32_t>>{{animation_, 2}}));
  EXPECT_EQ(ReadU8(kFirstGlyph), 0);
}

TEST_F(GlyphLayoutTest, AllAtOnceOptionsAndTheScaleList) {
  PlantFloat(kSpacing + 8, 0.0f);
  PlantFloat(kScaleList + 0, 1.0f);
  PlantFloat(kScaleList + 4, 2.0f);
  PlantU32(kScaleCount, 2);
  Glyphs("A/L:BC", 0xFFFF);
  ASSERT_EQ(placed_.size(), 3u);
  EXPECT_EQ(placed_[1], (Placed{1, 34, 0.0f, -12.0f, 20.0f, 0.0f, 2.0f}));
  EXPECT_EQ(placed_[2], (Placed{2, 35, 20.0f, -12.0f, 10.0f, 0.0f, 1.0f}));
}

TEST_F(GlyphLayoutTest, RevealPlacesTheCharacterAtTheIndexWhereTheWholeTextPutsIt) {
  Glyphs("A/L:BC", 5);
  EXPECT_EQ(placed_, (std::vector<Placed>{{2, 35, 10.0f, -12.0f, 10.0f, 0.0f, 1.0f}}));
  EXPECT_EQ(ReadU16(kRevealIndex), 6);
  placed_.clear();
  Glyphs("AB", 1);
  EXPECT_EQ(placed_, (std::vector<Placed>{{1, 34, 10.0f, 0.0f, 10.0f, 0.0f, 1.0f}}));
  EXPECT_EQ(ReadU16(kRevealIndex), 2);
  placed_.clear();
  Glyphs("AB", 2);  // the end: nothing
  Glyphs("AB", 0x7000);  // far past the end
  EXPECT_TRUE(placed_.empty());
}

// Each reveal index places its character where the whole text puts it.
TEST_F(GlyphLayoutTest, RevealOfEachIndexMatchesTheWholeLayout) {
  Glyphs("ABC", 0xFFFF);
  const std::vector<Placed> whole = placed_;
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[2], (Placed{2, 35, 20.0f, 0.0f, 10.0f, 0.0f, 1.0f}));
  for (uint16_t i = 0; i < 3; ++i) {
    placed_.clear();
    Glyphs("ABC", i);
    EXPECT_EQ(placed_, (std::vector<Placed>{whole[i]})) << i;
  }
}

TEST_F(GlyphLayoutTest, RevealEventGroups) {
  EXPECT_EQ(Glyphs("/E5:AB", 0), 5u);
  EXPECT_TRUE(placed_.empty());
  EXPECT_EQ(ReadU16(kRevealIndex), 4);
  EXPECT_EQ(Glyphs("/P30:A", 0), 0u);
  EXPECT_EQ(ReadU32(kTarget), static_cast<uint32_t>(-30));
  EXPECT_EQ(Glyphs("/d30:A", 0), 0u);
  EXPECT_EQ(ReadU32(kTarget), 30u);
  EXPECT_EQ(ReadU16(kRevealIndex), 5);
  EXPECT_TRUE(placed_.empty());
}

TEST_F(GlyphLayoutTest, GlyphOutsideTheSetStopsTheWalk) {
  font_glyphs_ = 34;
  Glyphs("AB", 0xFFFF);
  ASSERT_EQ(placed_.size(), 1u);
  EXPECT_EQ(ReadU16(kRevealIndex), 1);
  PlantU32(kGlyphBaseWord, 0);
  placed_.clear();
  Glyphs("/O-40:AB", 0xFFFF);  // a negative glyph
  EXPECT_TRUE(placed_.empty());
}

}  // namespace
}  // namespace tavo::engine::objects::test
