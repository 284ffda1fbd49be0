// The screen gauges: their setters (values, the alpha byte on top), the frame batch with and
// without the stretching middle piece and the icon, the bar empty, full and cut inside a segment,
// the sector's fan up to 12 rim steps, the ring's room rule at 3,992 vertices, and gauge B's icon
// choice.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "render/passes/passes_api.h"
#include "render_passes_screen_fixture.h"

namespace {

namespace passes = tavo::render::passes;

class ScreenGaugeTest : public tavo::test::ScreenDrawFixture {
 protected:
  static constexpr uint32_t kStateA = 0x82B37974;
  static constexpr uint32_t kStateB = 0x82B27FDC;
  static constexpr uint32_t kAlphaA = 0x82B38338;
  static constexpr uint32_t kAlphaB = 0x82B3833C;
  static constexpr uint32_t kCopyGroup = 0x821BD688;

  void PlantRect(uint32_t at, float x0, float y0, float x1, float y1) {
    PlantFloat(at, x0);
    PlantFloat(at + 4, y0);
    PlantFloat(at + 8, x1);
    PlantFloat(at + 12, y1);
  }

  // A group 256 wide and 128 high, layout unit 1/256: ux = 1, uy = 0.5, px = 1/256, py = 1/128.
  // R = (0, 1)..(2, 0) and height 0.5 give the gauge width 0.5 and scales sx = sy = 0.25; with the
  // right edge 1 and the bottom 1 the layout maps x to x * 0.25 + 0.5 and y to (1 - y) * 0.25 +
  // 0.25. The bar's boxes put its ends at e1 = 1, e2 = 0.75, e3 = 0.625 and e4 = 0.5, from y
  // 0.3125 to 0.4375.
  void SetUp() override {
    ScreenDrawFixture::SetUp();
    RegisterDouble<uint32_t(int16_t, uint32_t)>(kCopyGroup, [this](int16_t, uint32_t out) {
      PlantU32(out, 128);
      PlantU32(out + 4, 256);
      return 1u;
    });
    PlantFloat(0x820092EC, 1.0f / 256);
    PlantFloat(0x82009E5C, 0.5f);
    PlantFloat(0x82009388, 0.0f);  // no stretch unless a test sets it
    PlantFloat(0x82010A98, 1.0f / 1024);
    PlantRect(0x82838B4C, 0, 1, 2, 0);          // R
    PlantRect(0x82838B3C, 0, 0, 0.25f, 1);      // middle frame piece
    PlantRect(0x82838B2C, 0, 0, 0.25f, 1);      // left frame piece
    PlantRect(0x82838BBC, 1, 0.75f, 2, 0.25f);  // bar right box
    PlantRect(0x82838BCC, 0, 0, 0.5f, 0);       // bar left box
    for (const uint32_t texture : {0x82838B7Cu, 0x82838B6Cu, 0x82838B5Cu})
      PlantRect(texture, 0, 0.25f, 1, 0.75f);
    PlantRect(0x82838B9C, 0.5f, 0.5f, 0.75f, 0.75f);  // icon texture
    PlantRect(0x82838BAC, 0, 1, 2, 0);                // icon box
    // The sector: start 0, sweep factor 1, step 0.25, first rim angle 0.
    PlantFloat(0x82010A90, 0.0f);
    PlantFloat(0x82010A94, 1.0f);
    PlantFloat(0x82010A80, 0.25f);
    PlantU32(0x82010A88, 0);
    PlantU32(0x82010A8C, 0);
    PlantRect(0x82838BDC, 0, 1, 2, 0);
    PlantRect(0x82838BEC, 0.5f, 0.5f, 0, 0);
    PlantRect(0x82838B8C, 0, 0, 1, 0);
  }

  void SetGaugeA(float value, float maximum, float sector = 0, float icon = 0) {
    passes::kSetGaugeA(1, 1, sector, value, maximum, icon, kMaterial, 1.0f);
  }

  // The bar's quads are the last draw's vertices from its base: x of vertex 4q + 2 is the right
  // end and of 4q the left end (times px), u of 4q the cut.
  struct Segment {
    float left, right, u0;
  };
  void ExpectBar(const std::vector<Segment>& want) {
    const vdk::graphics::RecordedDraw& draw = Draws().back();
    ASSERT_EQ(draw.count, want.size() * 6);
    const uint32_t buffer = ReadU32(kRingIndex);
    for (uint32_t q = 0; q < want.size(); ++q) {
      SCOPED_TRACE(q);
      const uint32_t at = static_cast<uint32_t>(draw.base_vertex) + 4 * q;
      EXPECT_EQ(RingFloat(buffer, at, 0), want[q].left / 256);
      EXPECT_EQ(RingFloat(buffer, at + 2, 0), want[q].right / 256);
      EXPECT_EQ(RingFloat(buffer, at, 4), 0.3125f / 128);
      EXPECT_EQ(RingFloat(buffer, at + 1, 4), 0.4375f / 128);
      EXPECT_EQ(RingFloat(buffer, at, 20), want[q].u0);
      EXPECT_EQ(RingFloat(buffer, at + 2, 20), 1.0f);
      EXPECT_EQ(RingFloat(buffer, at, 24), 0.25f);
      EXPECT_EQ(RingFloat(buffer, at + 1, 24), 0.75f);
    }
  }
};

// The setters store the values and the alpha times 255, truncated, as the top byte; 256 wraps to
// 0, -1 to 0xFF; the hides clear the words.
TEST_F(ScreenGaugeTest, TheSettersKeepTheValuesAndTheAlphaByte) {
  struct Case {
    float alpha;
    uint32_t word;
  };
  const Case cases[] = {
      {1.0f, 0xFF000000u}, {0.5f, 0x7F000000u}, {256.0f / 255, 0}, {-1.0f / 255, 0xFF000000u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    passes::kSetGaugeA(1, 2, 3, 4, 5, 6, kMaterial, c.alpha);
    passes::kSetGaugeB(7, 8, 9, 10, 11, kMaterial + 4, c.alpha);
    EXPECT_EQ(ReadU32(kAlphaA), c.word);
    EXPECT_EQ(ReadU32(kAlphaB), c.word);
  }
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadFloat(kStateA + 4 * i), float(i + 1));
  EXPECT_EQ(ReadU32(kStateA + 0x18), kMaterial);
  for (uint32_t i = 0; i < 5; ++i)
    EXPECT_EQ(ReadFloat(kStateB + 4 * i), float(i + 7));
  EXPECT_EQ(ReadU32(kStateB + 0x14), kMaterial + 4);
  passes::kHideGaugeA();
  passes::kHideGaugeB();
  EXPECT_EQ(ReadU32(kAlphaA), 0u);
  EXPECT_EQ(ReadU32(kAlphaB), 0u);
}

// A hidden gauge draws nothing and touches no state.
TEST_F(ScreenGaugeTest, AHiddenGaugeDrawsNothing) {
  passes::kHideGaugeA();
  passes::kHideGaugeB();
  passes::kDrawScreenGaugeA();
  passes::kDrawScreenGaugeB();
  EXPECT_TRUE(Draws().empty());
  EXPECT_TRUE(applied_.empty());
  EXPECT_EQ(disables_, 0);
}

// The frame of the right and left pieces (8 vertices, the count advancing by 16), then the bar:
// empty (no bar draw), full, cut inside the right segment, the left segment cut with the right
// and middle ones full, and a value above the maximum, where the left segment still ends at the
// fill point, past the bar's left end, its u extrapolated.
TEST_F(ScreenGaugeTest, TheBarFillsFromItsRightEnd) {
  struct Case {
    const char* what;
    float value;
    std::vector<Segment> segments;
  };
  const std::vector<Case> cases = {
      {"empty", 0, {}},
      {"full", 4, {{0.75f, 1, 0}, {0.625f, 0.75f, 0}, {0.5f, 0.625f, 0}}},
      {"cut in the right segment", 1, {{0.875f, 1, 0.5f}}},
      {"cut in the left segment",
       3.5f,
       {{0.75f, 1, 0}, {0.625f, 0.75f, 0}, {0.5625f, 0.625f, 0.5f}}},
      {"past the left end", 5, {{0.75f, 1, 0}, {0.625f, 0.75f, 0}, {0.375f, 0.625f, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantU32(kRingCount, 0);
    SetGaugeA(c.value, 4);
    const size_t before = Draws().size();
    passes::kDrawScreenGaugeA();
    ASSERT_EQ(Draws().size(), before + (c.segments.empty() ? 1 : 2));
    const vdk::graphics::RecordedDraw& frame = Draws()[before];
    EXPECT_EQ(frame.base_vertex, 0);
    EXPECT_EQ(frame.count, 12u);
    EXPECT_EQ(RingColour(0, 0), 0xFFFFFFFFu);
    // The right piece: x from 0.5 to 1, y from 0.25 to 0.5 (times px and py).
    EXPECT_EQ(RingFloat(0, 0, 0), 0.5f / 256);
    EXPECT_EQ(RingFloat(0, 2, 0), 1.0f / 256);
    EXPECT_EQ(RingFloat(0, 0, 4), 0.25f / 128);
    EXPECT_EQ(RingFloat(0, 1, 4), 0.5f / 128);
    EXPECT_EQ(ReadU32(kRingCount), 16u + 4 * c.segments.size());
    if (!c.segments.empty()) {
      EXPECT_EQ(Draws().back().base_vertex, 16);
      ExpectBar(c.segments);
    }
  }
}

// Every vertex is white with the alpha word's top byte.
TEST_F(ScreenGaugeTest, TheAlphaWordColoursEveryVertex) {
  SetGaugeA(4, 4);
  PlantU32(kAlphaA, 0x80000000u);
  passes::kDrawScreenGaugeA();
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(RingColour(0, i), 0x80FFFFFFu) << i;
  for (uint32_t i = 16; i < 28; ++i)
    EXPECT_EQ(RingColour(0, i), 0x80FFFFFFu) << i;
}

// A value and maximum of 0 make the fill point not a number: no segment.
TEST_F(ScreenGaugeTest, AZeroMaximumDrawsNoBar) {
  SetGaugeA(0, 0);
  passes::kDrawScreenGaugeA();
  EXPECT_EQ(Draws().size(), 1u);
}

// With the stretch the frame has a middle piece (12 vertices), with the icon 16. At 3,992 the
// 8-vertex frame still fits the buffer (3,992 + 8 = 4,000) and the count passes 4,000 by the 16
// it advances, so the bar's lock (of no vertices) switches; the larger frames switch themselves.
TEST_F(ScreenGaugeTest, TheFrameSizeDecidesTheRingSwitch) {
  struct Case {
    const char* what;
    float stretch, icon;
    uint32_t vertices, frame_buffer;
    int32_t base;
    uint32_t count_after;
  };
  const Case cases[] = {{"right and left pieces", 0, 0, 8, 0, 3992, 0},
                        {"with the middle piece", 1, 0, 12, 1, 0, 16},
                        {"with the icon", 0, 1, 12, 1, 0, 16},
                        {"with both", 1, 1, 16, 1, 0, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantFloat(0x82009388, c.stretch);
    PlantU32(kRingIndex, 0);
    PlantU32(kRingCount, 3992);
    PlantU32(RingVertex(c.frame_buffer, static_cast<uint32_t>(c.base)) + 16, 0);
    SetGaugeA(0, 4, 0, c.icon);
    const size_t before = Draws().size();
    passes::kDrawScreenGaugeA();
    const vdk::graphics::RecordedDraw& frame = Draws()[before];
    EXPECT_EQ(frame.count, c.vertices / 4 * 6);
    EXPECT_EQ(frame.base_vertex, c.base);
    EXPECT_EQ(RingColour(c.frame_buffer, static_cast<uint32_t>(c.base)), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU32(kRingIndex), 1u);
    EXPECT_EQ(ReadU32(kRingCount), c.count_after);
  }
}

// The sector is a fan of its centre, the first rim vertex and one vertex a step: a sweep inside
// the first step has 3 vertices, a long one is cut after 12 steps (14 vertices); none without a
// sector value.
TEST_F(ScreenGaugeTest, TheSectorFanHasAtMostTwelveRimSteps) {
  struct Case {
    float sector;
    uint32_t vertices;
  };
  const Case cases[] = {{0.1f, 3}, {0.5f, 4}, {2.75f, 13}, {3.0f, 14}, {100.0f, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sector);
    SetGaugeA(0, 4, c.sector);
    const size_t before = Draws().size();
    passes::kDrawScreenGaugeA();
    const vdk::graphics::RecordedDraw& fan = Draws()[before];
    EXPECT_EQ(fan.kind, vdk::graphics::DrawKind::kVertices);
    EXPECT_EQ(fan.primitive, 5u);
    EXPECT_EQ(fan.start, 0u);
    EXPECT_EQ(fan.count, c.vertices);
  }
  SetGaugeA(0, 4, 0);
  const size_t before = Draws().size();
  passes::kDrawScreenGaugeA();
  EXPECT_EQ(Draws()[before].primitive, 4u) << "no fan without a sector value";
}

// The fan's vertices: the sector box maps to x 0.5..1 and y 0.25..0.5, so the centre is (0.75,
// 0.375) with radii 0.25 and 0.125; the texture centre (0.5, 0.5) with radii 0.5 and 0.5. The
// centre vertex sits one unit lower; rim vertex k at angle a is (cx + cos a * rx, cy - sin a * ry)
// with texture (uc + cos a * ur, vc + sin a * vr). A sweep of 0.3 has the rim at 0, 0.25 and 0.3.
TEST_F(ScreenGaugeTest, TheSectorFanRunsFromItsCentreOverTheRim) {
  SetGaugeA(0, 4, 0.3f);
  passes::kDrawScreenGaugeA();
  ASSERT_EQ(Draws()[0].count, 4u);
  const auto fan = [this](uint32_t i, uint32_t offset) {
    return ReadFloat(kFanData + 36 * i + offset);
  };
  EXPECT_EQ(fan(0, 0), 0.75f / 256);
  EXPECT_EQ(fan(0, 4), 1.375f / 128);
  EXPECT_EQ(fan(0, 20), 0.5f);
  EXPECT_EQ(fan(0, 24), 0.5f);
  EXPECT_EQ(ReadU32(kFanData + 16), 0xFFFFFFFFu);
  const float angles[3] = {0.0f, 0.25f, 0.3f};
  for (uint32_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const float c = static_cast<float>(std::cos(double{angles[k]}));
    const float s = static_cast<float>(std::sin(double{angles[k]}));
    EXPECT_FLOAT_EQ(fan(1 + k, 0), (0.75f + c * 0.25f) / 256);
    EXPECT_FLOAT_EQ(fan(1 + k, 4), (0.375f - s * 0.125f) / 128);
    EXPECT_FLOAT_EQ(fan(1 + k, 20), 0.5f + c * 0.5f);
    EXPECT_FLOAT_EQ(fan(1 + k, 24), 0.5f + s * 0.5f);
    EXPECT_EQ(ReadU32(kFanData + 36 * (1 + k) + 16), 0xFFFFFFFFu);
  }
}

// The cosine and sine enter the rim's products as the C runtime returns them (double), each
// product rounded to single once. A box 0..3 by 1..-2 gives the centre (0.875, 0.625) and radii
// 0.375; the texture extent 0.875..0.125 gives texture radii 0.375. At the angle 0.2642 all four
// fields of the last rim vertex differ from those of a cosine and sine rounded to single first.
TEST_F(ScreenGaugeTest, TheRimProductsTakeTheCosineAndSineUnrounded) {
  PlantRect(0x82838BDC, 0, 1, 3, -2);
  PlantRect(0x82838B8C, 0, 0, 0.875f, 0.125f);
  const float angle = 0.2642f;
  SetGaugeA(0, 4, angle);
  passes::kDrawScreenGaugeA();
  ASSERT_EQ(Draws()[0].count, 4u);
  const double c = std::cos(double{angle});
  const double s = std::sin(double{angle});
  const float cr = static_cast<float>(c * 0.375);
  const float sr = static_cast<float>(s * 0.375);
  const uint32_t last = kFanData + 36 * 3;
  EXPECT_EQ(ReadFloat(last + 0), (0.875f + cr) * (1.0f / 256));
  EXPECT_EQ(ReadFloat(last + 4), (0.625f - sr) * (1.0f / 128));
  EXPECT_EQ(ReadFloat(last + 20), 0.5f + cr);
  EXPECT_EQ(ReadFloat(last + 24), 0.5f + sr);
}

// A fan counter above 0 asks for the constant fields: vertices 0..15 get the depth 0 and the
// float at 0x820104BC before the sector is written, and the counter starts again from 0 (16
// after the draw); with the counter at 16 after it, the next sector leaves those fields alone.
TEST_F(ScreenGaugeTest, TheFanRefillsItsConstantFieldsWhenAsked) {
  for (uint32_t i = 0; i < 16; ++i) {
    PlantFloat(kFanData + 36 * i + 8, 7.0f);
    PlantFloat(kFanData + 36 * i + 12, 7.0f);
  }
  PlantU32(kFanCounter, 16);
  SetGaugeA(0, 4, 0.1f);
  passes::kDrawScreenGaugeA();
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(ReadFloat(kFanData + 36 * i + 8), 0.0f) << i;
    EXPECT_EQ(ReadFloat(kFanData + 36 * i + 12), 1.0f) << i;
  }
  EXPECT_EQ(ReadU32(kFanCounter), 16u);
  PlantFloat(kFanData + 8, 7.0f);
  PlantU32(kFanCounter, 0);
  passes::kDrawScreenGaugeA();
  EXPECT_EQ(ReadFloat(kFanData + 8), 7.0f);
  EXPECT_EQ(ReadU32(kFanCounter), 16u);
}

// Gauge B draws its icon for 1..5 (icon 3: the rectangle at 0x82838C98) with 16 vertices, else
// 12, and advances the ring by what it drew.
TEST_F(ScreenGaugeTest, GaugeBChoosesOneOfFiveIcons) {
  for (uint32_t i = 0; i < 5; ++i)
    PlantRect(0x82838C78 + 16 * i, 0.125f * i, 0, 0.125f * i + 0.0625f, 1);
  struct Case {
    float icon;
    uint32_t vertices;
  };
  const Case cases[] = {{3, 16}, {1, 16}, {5, 16}, {0, 12}, {6, 12}, {-2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icon);
    PlantU32(kRingCount, 0);
    passes::kSetGaugeB(1, 1, 0, 4, c.icon, kMaterial, 1.0f);
    const size_t before = Draws().size();
    passes::kDrawScreenGaugeB();
    ASSERT_EQ(Draws().size(), before + 1);
    EXPECT_EQ(Draws()[before].count, c.vertices / 4 * 6);
    EXPECT_EQ(ReadU32(kRingCount), c.vertices);
    if (c.vertices == 16) {
      const float u0 = 0.125f * (c.icon - 1);
      EXPECT_EQ(RingFloat(0, 12, 20), u0);
      EXPECT_EQ(RingFloat(0, 14, 20), u0 + 0.0625f);
    }
  }
}

// Gauge B's frame: the right piece from its own anchor, the middle piece from the anchor mirrored
// from gauge A's right edge (1 - S0 in layout units, plus the left piece's width) to the right
// piece, and the left piece ending there; a change of gauge A's edge moves only the middle's end.
TEST_F(ScreenGaugeTest, GaugeBStretchesToTheMirroredAnchor) {
  PlantFloat(0x82005DC0, 1.0f);
  PlantRect(0x82838C14, 0, 1, 2, 0);  // Q: x maps to x * 0.25 + 0.5
  PlantRect(0x82838C04, 0, 0, 0.25f, 1);
  PlantRect(0x82838BF4, 0, 0, 0.5f, 1);  // left piece 0.5 wide: 0.125 on screen
  struct Case {
    float gauge_a_right;
    float x2, left;
  };
  // XL = 1 - S0; X2 = X0 - ((X0 - XL) - 0.125) with X0 = 0.5; the left piece from X2 - 0.125.
  const Case cases[] = {{0.75f, 0.375f, 0.25f}, {0.875f, 0.25f, 0.125f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gauge_a_right);
    passes::kSetGaugeA(c.gauge_a_right, 1, 0, 0, 4, 0, kMaterial, 0.0f);
    passes::kSetGaugeB(1, 1, 0, 4, 0, kMaterial, 1.0f);
    PlantU32(kRingCount, 0);
    passes::kDrawScreenGaugeB();
    EXPECT_EQ(RingFloat(0, 0, 0), 0.5f / 256);
    EXPECT_EQ(RingFloat(0, 2, 0), 1.0f / 256);
    EXPECT_EQ(RingFloat(0, 4, 0), c.x2 / 256);
    EXPECT_EQ(RingFloat(0, 6, 0), 0.5f / 256);
    EXPECT_EQ(RingFloat(0, 8, 0), c.left / 256);
    EXPECT_EQ(RingFloat(0, 10, 0), c.x2 / 256);
  }
}

}  // namespace
