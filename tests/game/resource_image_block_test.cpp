// The image block: the loader (variants, the readers tried by extension, the surface copy by
// depth, reports), the progress bar and its blending, drawing through the renderer's hook, reset,
// reload and the bar's full redraw.
#include <vdkruntime/crt/random.h>

#include "engine/game/game_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "resource_image_fixture.h"

namespace tavo::resource::image::test {
namespace {

// Exercises the image block, a record in guest memory at kBlock, by planting bytes at fixed
// addresses, calling the functions under test and reading the same memory back. SetUp plants the
// strings and constants and registers doubles for the renderer, which log their calls in the
// fixture's members instead of drawing. A test that needs real pixels calls UseSurface before
// loading, and the progress tests call Bar, which fills in the block's fields directly without a
// load. Expected values are therefore raw offsets from kBlock or bytes at kSurface, so a change of
// the block's layout has to be followed here.
constexpr uint32_t kBlock = 0x82C6BDC0;
constexpr uint32_t kFolderCopy = 0x82C6BD40;
constexpr uint32_t kAssetFolder = 0x82C5EF64;
constexpr uint32_t kModuleByte = 0x828392F0;
constexpr uint32_t kView = 0x82B3C71C;
constexpr uint32_t kArchiveHandle = 0x82B3C728;
// Four records 0x88 bytes apart. The word at +4 switches a record off when it is not zero, and +12
// holds the address of the listener to call. The first two serve the image notifications, the last
// two the progress bar.
constexpr uint32_t kNotifications[4] = {0x828392F8, 0x82839380, 0x82839408, 0x82839490};
constexpr uint32_t kListener = 0x82500000;

// Builds an uncompressed true-colour TGA: the 18-byte header, then pixels in blue, green, red
// order. Just the low bytes of width and height are written, so both must stay below 256. The
// images made with it here are one row high, so row order plays no part in the expected bytes.
Bytes Tga24(uint16_t width, uint16_t height, const Bytes& pixels) {
  Bytes h(18, 0);
  h[2] = 2;
  h[12] = static_cast<uint8_t>(width);
  h[14] = static_cast<uint8_t>(height);
  h[16] = 24;
  h.insert(h.end(), pixels.begin(), pixels.end());
  return h;
}

// Offsets used from kBlock: the name at 0, surface depth at 520 (one byte), surface handle at 524,
// pixel address at 528, width at 532, height at 536 and the shown flag at 540. The progress bar's
// fields begin at 544.
class ImageBlockTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    PlantString(0x8200B758, "[");             // the variant marker
    PlantString(0x82014DAC, "%[^[][%d-%d]");  // base name and two numbers
    PlantString(0x82014DA0, "%s%d.x");        // base name and number
    PlantString(0x82010CDC, ".tga");
    PlantString(0x82014D98, ".jpg");
    PlantString(0x82014D90, ".png");
    PlantString(0x82014D88, ".bmp");
    PlantString(kAssetFolder, "z:");
    // FatalCodes compares against this same 0x33, so the two values must change together.
    PlantU8(kModuleByte, 0x33);
    PlantFloat(0x82005388, 1.0f);
    PlantDouble(0x82014D80, 1.0 / 255.0);
    PlantFloat(0x82005DB8, 255.0f);
    PlantString(0x82CA7780, "game");
    RegisterDouble<uint32_t()>(0x828067B8, [] { return 0x82CA7780u; });
    for (uint32_t n : kNotifications)
      PlantU32(n + 4, 1);  // switched off
    RegisterDouble<void()>(kListener, [this] { ++listened_; });
    // Each word written holds 0x100 plus its own offset: +56 gets 0x138 and +68 gets 0x144. The
    // hook's arguments then reveal which word of the view they were taken from.
    RegisterDouble(render::core::kCopyRenderView,
                   [this](int16_t first, int16_t view, uint32_t destination) {
                     views_.push_back({first, view});
                     for (uint32_t at = 56; at <= 68; at += 4)
                       PlantU32(destination + at, 0x100 + at);
                     return 1u;
                   });
    // Records all eight arguments in order, so that a test can compare a whole draw at once.
    RegisterDouble(render::geometry::kEmptyImageHook,
                   [this](uint32_t s, uint32_t w, uint32_t h, uint32_t a, uint32_t b, uint32_t c,
                          uint32_t d, uint32_t z) {
                     hooks_.push_back({s, w, h, a, b, c, d, z});
                   });
    RegisterDouble(render::core::kEndFrameAndPresent, [this] {
      ++presents_;
      return 1u;
    });
  }
  // A surface of the depth standing in for the stubs: its pixels at kSurface.
  void UseSurface(uint8_t depth) {
    // Replaces the stub that creates no surface and reports depth 0. The handle goes through
    // be_u32 because guest memory is big-endian. A test may call UseSurface again to change the
    // depth between two loads.
    RegisterDouble(kCreateImageSurfaceStub, [depth](uint32_t cell, uint32_t, uint32_t, uint32_t) {
      vdk::guest::At<vdk::be_u32>(cell) = 0x5151;
      return uint32_t{depth};
    });
    RegisterDouble(kLockImageSurfaceStub, [](uint32_t) { return kSurface; });
  }
  // Counts a report only if its code, its fatal threshold and the planted module number all match,
  // so an error raised under another module is not mistaken for one of the loader's.
  uint32_t FatalCodes(uint16_t code) const {
    uint32_t n = 0;
    for (const RaisedError& e : raised_)
      n += e.code == code && e.fatal_below == 10 && e.module == 0x33;
    return n;
  }
  std::string Name() const { return vdk::guest::ReadString(kBlock, 520); }

  static constexpr uint32_t kSurface = 0x38080000;
  int listened_ = 0;
  std::vector<std::pair<int16_t, int16_t>> views_;
  std::vector<std::array<uint32_t, 8>> hooks_;
  uint32_t presents_ = 0;
};

// The result is the address of the match, or 0 for none. In "aab" the first a matches, the second
// fails against b, and the scan goes on with the next character without trying that second a as a
// new start. An empty needle matches at the beginning.
TEST_F(ImageBlockTest, TheNeedleIsFoundIgnoringCaseInOnePass) {
  const uint32_t xab = Str("xAb");
  EXPECT_EQ(FindSubstringNoCase(xab, Str("ab")), xab + 1);
  EXPECT_EQ(FindSubstringNoCase(Str("aab"), Str("ab")), 0u);  // no backtracking
  EXPECT_EQ(FindSubstringNoCase(Str("ab"), Str("abc")), 0u);
  const uint32_t text = Str("Title");
  EXPECT_EQ(FindSubstringNoCase(text, Str("")), text);
  EXPECT_EQ(FindSubstringNoCase(text, Str("TLE")), text + 2);
}

// UseSurface is not called, so no surface is made. The size still comes from the decoded file,
// while the missing surface shows up as depth 0, handle 0 and one report with code 5.
TEST_F(ImageBlockTest, ATgaImageLoadsAndTheStubSurfaceReportsItsDepth) {
  WriteFile("title.tga", Tga24(2, 1, {1, 2, 3, 4, 5, 6}));
  // Zero at +4 switches the first image record on, undoing what SetUp did, so the load's
  // notification can be counted.
  PlantU32(kNotifications[0] + 4, 0);
  PlantU32(kNotifications[0] + 12, kListener);
  PlantU32(kBlock + 524, 0x77);  // a handle from before: cleared
  LoadImageBlock(Str("title.png"));
  EXPECT_EQ(vdk::guest::ReadString(kFolderCopy, 128), "z:");
  EXPECT_EQ(Name(), "title.tga");
  EXPECT_EQ(ReadU32(kBlock + 532), 2u);
  EXPECT_EQ(ReadU32(kBlock + 536), 1u);
  EXPECT_EQ(ReadU8(kBlock + 520), 0);    // the stub's depth
  EXPECT_EQ(ReadU32(kBlock + 524), 0u);  // cleared, and the stub made none
  EXPECT_EQ(FatalCodes(5), 1u);          // 0 and 24 bits are no pair
  EXPECT_EQ(listened_, 1);
  EXPECT_EQ(frees_.size(), allocs_.size());  // the decoded image is freed
}

TEST_F(ImageBlockTest, TheReadersAreTriedInOrderTgaJpegPngBmp) {
  // Only a BMP: the name ends with its extension.
  Bytes bmp(54, 0);
  // Signature BM, a 40-byte info header, one pixel by one, one plane, 24 bits. The three pixel
  // bytes follow straight after the 54 header bytes.
  bmp[0] = 'B', bmp[1] = 'M', bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 24;
  bmp.insert(bmp.end(), {9, 8, 7});
  WriteFile("pic.bmp", bmp);
  UseSurface(32);
  // A marker pattern: the 24-bit copy writes three bytes per pixel, so the fourth must still read
  // 0xEE afterwards.
  PlantU32(kSurface, 0xEEEEEEEE);
  LoadImageBlock(Str("pic.tga"));
  EXPECT_EQ(Name(), "pic.bmp");
  EXPECT_EQ(ReadU8(kBlock + 520), 32);
  EXPECT_EQ(ReadU32(kBlock + 524), 0x5151u);
  EXPECT_EQ(ReadU32(kBlock + 528), kSurface);
  EXPECT_EQ(ReadBytes(kSurface, 4), (Bytes{9, 8, 7, 0xEE}));  // 24 bits into 32
  EXPECT_TRUE(raised_.empty());
}

TEST_F(ImageBlockTest, SurfacesOfTheImagesDepthAndSixteenBitSurfacesGetThePixels) {
  WriteFile("a.tga", Tga24(2, 1, {0xFF, 0xFF, 0xFF, 0x08, 0x04, 0x08}));
  UseSurface(24);
  LoadImageBlock(Str("a.tga"));
  EXPECT_EQ(ReadBytes(kSurface, 6), (Bytes{0xFF, 0xFF, 0xFF, 0x08, 0x04, 0x08}));
  UseSurface(16);
  LoadImageBlock(Str("a.tga"));
  // White packs to 0xFFFF. The second pixel has blue 8, green 4 and red 8, which become 1, 1 and 1
  // in the 5-6-5 fields: 0x0800 + 0x0020 + 0x0001 = 0x0821, stored high byte first.
  EXPECT_EQ(ReadBytes(kSurface, 4), (Bytes{0xFF, 0xFF, 0x08, 0x21}));
  EXPECT_TRUE(raised_.empty());
}

TEST_F(ImageBlockTest, NoImageUnderAnyExtensionIsReportedAndLeavesTheBlock) {
  PlantString(kBlock, "old.tga");
  LoadImageBlock(Str("none.tga"));
  EXPECT_EQ(FatalCodes(4), 1u);
  EXPECT_EQ(Name(), "old.tga");
}

// The span hi - lo is 0 here and a remainder by it would have no result, so the bounds must be
// compared before any draw. The unchanged seed shows that no random number was used up.
TEST_F(ImageBlockTest, AVariantWithEqualBoundsTakesThemWithoutTheGenerator) {
  WriteFile("pic7.tga", Tga24(1, 1, {1, 2, 3}));
  vdk::crt::Srand(4242);
  LoadImageBlock(Str("pic[7-7].tga"));
  EXPECT_EQ(Name(), "pic7.tga");
  EXPECT_EQ(vdk::crt::RandSeed(), 4242u);
}

TEST_F(ImageBlockTest, AVariantIsDrawnFromLoUpToHiExclusive) {
  for (int n = 3; n < 6; ++n)
    WriteFile("v" + std::to_string(n) + ".tga", Tga24(1, 1, {1, 2, 3}));
  for (int i = 0; i < 8; ++i) {
    LoadImageBlock(Str("v[3-6].tga"));
    const std::string name = Name();
    EXPECT_TRUE(name == "v3.tga" || name == "v4.tga" || name == "v5.tga") << name;
  }
  // hi below lo: the remainder of a negative divisor keeps the number from lo up.
  for (int n = 5; n < 7; ++n)
    WriteFile("w" + std::to_string(n) + ".tga", Tga24(1, 1, {1, 2, 3}));
  // The divisor is 3 - 5 = -2, and a non-negative number leaves a remainder of 0 or 1 by it,
  // giving 5 or 6. Both files are written above.
  LoadImageBlock(Str("w[5-3].tga"));
  EXPECT_TRUE(Name() == "w5.tga" || Name() == "w6.tga") << Name();
}

// The name is 304 characters long. It is reported with the same code 4 as an image that can't be
// found, and the block's name stays empty.
TEST_F(ImageBlockTest, NamesLongerThanTheWorkingBufferAreRefused) {
  std::string name(300, 'n');
  name.append(".tga");
  LoadImageBlock(Str(name));
  EXPECT_EQ(FatalCodes(4), 1u);
  EXPECT_EQ(ReadU8(kBlock), 0);
}

TEST_F(ImageBlockTest, ANameWithoutADotGetsTheExtensionAppended) {
  WriteFile("plain.tga", Tga24(1, 1, {1, 2, 3}));
  LoadImageBlock(Str("plain"));
  EXPECT_EQ(Name(), "plain.tga");
}

class ProgressTest : public ImageBlockTest {
 protected:
  // A bar from (left, top) to (right, bottom) over a 32-bit surface of 128 x 16 pixels of 0x80.
  void Bar(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t depth = 32) {
    // The depth is set both in the double and in the block, because the fill and blend functions
    // read the block without a load before them. Calling Bar again repaints the surface, so one
    // test can run several bars.
    UseSurface(depth);
    PlantU8(kBlock + 520, depth);
    PlantU32(kBlock + 528, kSurface);
    PlantU32(kBlock + 532, 128);
    PlantU32(kBlock + 536, 16);
    PlantU8(kBlock + 540, 1);
    PlantU32(kBlock + 560, left);
    PlantU32(kBlock + 564, top);
    PlantU32(kBlock + 568, right);
    PlantU32(kBlock + 572, bottom);
    for (uint32_t i = 0; i < 128 * 16 * 4; ++i)
      PlantU8(kSurface + i, 0x80);
  }
  // Sets blue, green and red to the same value. The fourth float is the weight of the old pixel: 0
  // replaces it, 1 keeps it.
  void Colour(uint32_t at, float c, float keep) {
    for (int k = 0; k < 3; ++k)
      PlantFloat(at + 4 * k, c);
    PlantFloat(at + 12, keep);
  }
  // Reads byte 0, the blue one, of a four-byte pixel. That is enough where Colour made the
  // channels equal, but the offset does not fit a 16-bit surface.
  uint8_t Pixel(uint32_t x, uint32_t y) const { return ReadU8(kSurface + (y * 128 + x) * 4); }
};

TEST_F(ProgressTest, NothingIsCountedWhileTheBlockIsNotShown) {
  Bar(0, 0, 103, 8);
  PlantU8(kBlock + 540, 0);
  PlantU32(kBlock + 544, 100);
  AdvanceImageBlockProgress(50);
  EXPECT_EQ(ReadU32(kBlock + 548), 0u);
  EXPECT_EQ(ReadU32(kBlock + 556), 0u);
}

// With a total of 100 over 100 columns, each count is worth one column. Counts 1 and 2 are not
// above the limit of 2, so the first paint comes at 3, and the next ones three counts after the
// last paint. The tenth count is still unpainted at the end, which is why column 11 keeps 0x80.
TEST_F(ProgressTest, AdvancesArePaintedOnceTheyExceedAFiftiethOfTheBar) {
  Bar(0, 0, 103, 8);  // 100 fill columns: paint when more than 2 columns are due
  PlantU32(kBlock + 544, 100);
  for (uint32_t i = 0; i < 3; ++i)
    Colour(kBlock + 608 + 16 * i, 0.0f, 0.0f);
  Colour(kBlock + 656, 0.0f, 0.0f);
  std::vector<uint32_t> painted_at;
  for (uint32_t v = 1; v <= 10; ++v) {
    // The word at +552 moves only when a paint happens, unlike +556, which follows each advance.
    const uint32_t before = ReadU32(kBlock + 552);
    AdvanceImageBlockProgress(1);
    if (ReadU32(kBlock + 552) != before) painted_at.push_back(v);
  }
  EXPECT_EQ(painted_at, (std::vector<uint32_t>{3, 6, 9}));
  EXPECT_EQ(ReadU32(kBlock + 556), 10u);
  EXPECT_EQ(hooks_.size(), 3u);  // drawn after each paint
  // Columns 2 to 10 painted (left + 2 on), rows 2 to 6.
  EXPECT_EQ(Pixel(10, 2), 0);
  EXPECT_EQ(Pixel(11, 2), 0x80);
  EXPECT_EQ(Pixel(1, 2), 0x80);
  EXPECT_EQ(Pixel(5, 1), 0x80);
  EXPECT_EQ(Pixel(5, 6), 0);
  EXPECT_EQ(Pixel(5, 7), 0x80);
  EXPECT_EQ(ReadU8(kSurface + (2 * 128 + 5) * 4 + 3), 0x80);  // byte 3 stays
}

TEST_F(ProgressTest, FillingIsClippedToTheBarAndAnEmptyRangePaintsNothing) {
  Bar(0, 0, 10, 6);
  Colour(kBlock + 608, 0.5f, 0.0f), Colour(kBlock + 624, 0.5f, 0.0f);
  Colour(kBlock + 640, 0.5f, 0.0f), Colour(kBlock + 656, 0.5f, 0.0f);
  // Equal ends make an empty range, so column 7 (left + 2 + 5) must keep its old value.
  FillProgressBar(5, 5);
  EXPECT_EQ(Pixel(7, 3), 0x80);
  FillProgressBar(0, 50);  // runs past right - 2: cut at column 8
  // Four corners of 0.5 blend to 0.5 wherever the pixel lies, and 127.5 is cut to 127, not rounded
  // up.
  EXPECT_EQ(Pixel(2, 2), 127);
  EXPECT_EQ(Pixel(8, 4), 127);
  EXPECT_EQ(Pixel(9, 3), 0x80);
  EXPECT_EQ(Pixel(5, 5), 0x80);
}

TEST_F(ProgressTest, CornerColoursDominateTheirCorners) {
  Bar(0, 0, 20, 10);
  Colour(kBlock + 608, 1.0f, 0.0f);  // top-left white, the rest black
  Colour(kBlock + 624, 0.0f, 0.0f), Colour(kBlock + 640, 0.0f, 0.0f),
      Colour(kBlock + 656, 0.0f, 0.0f);
  FillProgressBar(0, 17);
  // (2, 2): weight 18 x 8 of 200 = 0.72; (18, 8): 2 x 2 of 200 = 0.02.
  EXPECT_EQ(Pixel(2, 2), 183);
  EXPECT_EQ(Pixel(18, 8), 5);
}

TEST_F(ProgressTest, EachCornerColourDominatesItsOwnCorner) {
  struct Case {
    const char* name;
    uint32_t colour_offset;
    uint32_t x, y;                    // the corner's fill pixel: weight 18 x 8 of 200
    uint32_t opposite_x, opposite_y;  // the opposite one: weight 2 x 2 of 200
  };
  const std::vector<Case> cases = {{"top-left", 608, 2, 2, 18, 8},
                                   {"top-right", 624, 18, 2, 2, 8},
                                   {"bottom-left", 640, 2, 8, 18, 2},
                                   {"bottom-right", 656, 18, 8, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Repaints to 0x80 for each case, so a pixel the fill misses can't pass with a value left by
    // the case before.
    Bar(0, 0, 20, 10);
    for (uint32_t corner = 608; corner <= 656; corner += 16)
      Colour(kBlock + corner, corner == c.colour_offset ? 1.0f : 0.0f, 0.0f);
    FillProgressBar(0, 17);
    EXPECT_EQ(Pixel(c.x, c.y), 183);
    EXPECT_EQ(Pixel(c.opposite_x, c.opposite_y), 5);
  }
}

// In exact arithmetic the pixel at (14, 4) is 0.46667 x 255 = 119. Truncation turns the smallest
// rounding error below that into 118, so the result depends on the order in which the four terms
// are added.
TEST_F(ProgressTest, TheFourCornerTermsAreAddedTopLeftTopRightBottomLeftBottomRight) {
  Bar(0, 0, 28, 6);
  Colour(kBlock + 608, 0.2f, 0.0f), Colour(kBlock + 624, 0.8f, 0.0f);
  Colour(kBlock + 640, 0.7f, 0.0f), Colour(kBlock + 656, 0.2f, 0.0f);
  FillProgressBar(0, 24);
  // At (14, 4) the single-precision sum taken in that order gives 118 (119 when the two bottom
  // terms are added together first).
  EXPECT_EQ(Pixel(14, 4), 118);
}

TEST_F(ProgressTest, BlendingKeepsTheOldPixelByItsWeight) {
  Bar(0, 0, 10, 6);
  const uint32_t colour = Block(Bytes(16, 0));
  Colour(colour, 0.25f, 1.0f);  // the old pixel only
  PlantU8(kSurface, 200);
  BlendImageBlockPixel(0, 0, ColourRecordPtr(colour));
  EXPECT_NEAR(Pixel(0, 0), 200, 1);
  Colour(colour, 0.25f, 0.0f);  // the colour only
  BlendImageBlockPixel(0, 0, ColourRecordPtr(colour));
  // 0.25 x 255 = 63.75, cut to 63.
  EXPECT_EQ(Pixel(0, 0), 63);
  BlendImageBlockPixel(-1, 0, ColourRecordPtr(colour));
  BlendImageBlockPixel(128, 0, ColourRecordPtr(colour));
  BlendImageBlockPixel(0, 16, ColourRecordPtr(colour));
  PlantU8(kBlock + 520, 0);  // the stub surface's depth: nothing
  BlendImageBlockPixel(1, 0, ColourRecordPtr(colour));
  EXPECT_EQ(Pixel(1, 0), 0x80);
}

TEST_F(ProgressTest, SixteenBitPixelsBlendTheirFiveSixFiveFields) {
  Bar(0, 0, 10, 6, 16);
  const uint32_t colour = Block(Bytes(16, 0));
  PlantFloat(colour, 1.0f);      // blue
  PlantFloat(colour + 4, 0.0f);  // green
  PlantFloat(colour + 8, 0.5f);  // red
  PlantFloat(colour + 12, 0.0f);
  BlendImageBlockPixel(1, 0, ColourRecordPtr(colour));
  // red 127 -> 15, green 0, blue 255 -> 31: 0x781F.
  EXPECT_EQ(ReadU16(kSurface + 2), 0x781F);
}

// The background has weight 0 for the old pixel and would wipe out a border drawn earlier. The
// final 12 therefore proves the order as well as the two border passes that each halve the value.
TEST_F(ProgressTest, TheWholeBarIsRedrawnBackgroundThenBorder) {
  Bar(3, 3, 3, 3);  // 1 x 1: background once, border twice (left and right pass)
  Colour(kBlock + 592, 0.2f, 0.0f);
  Colour(kBlock + 576, 0.0f, 0.5f);
  PlantU32(kNotifications[2] + 4, 0);
  PlantU32(kNotifications[2] + 12, kListener);
  RedrawProgressBar();
  EXPECT_EQ(ReadU32(kBlock + 544), 100u);
  EXPECT_EQ(Pixel(3, 3), 12);  // 51, then 25, then 12
  EXPECT_EQ(Pixel(4, 3), 0x80);
  EXPECT_EQ(listened_, 1);
  // Left above right: no background, no top or bottom pass, left and right borders on every row.
  Bar(6, 1, 4, 2);
  RedrawProgressBar();
  EXPECT_EQ(Pixel(5, 1), 0x80);
  // 0x80 is 128, and a single border pass at weight 0.5 leaves 64. A second pass over the same
  // pixel would leave 32.
  EXPECT_EQ(Pixel(6, 1), 64);
  EXPECT_EQ(Pixel(4, 2), 64);
}

TEST_F(ProgressTest, TheSurfaceIsDrawnThroughTheRenderersHookInTheBlocksView) {
  PlantU16(kView, 3);
  PlantU16(kView + 4, 7);
  PlantU32(0x82C6BA0C + 672, 0xABCD);
  DrawImageSurface(1, 1);
  EXPECT_EQ(views_, (std::vector<std::pair<int16_t, int16_t>>{{3, 7}}));
  // The view's words arrive in the order +64, +56, +68, +60. This surface is drawn at 640 x 480
  // and presented once, whereas the block's own draw below takes its size from the block and
  // presents nothing.
  EXPECT_EQ(
      hooks_,
      (std::vector<std::array<uint32_t, 8>>{{0xABCD, 640, 480, 0x140, 0x138, 0x144, 0x13C, 0}}));
  EXPECT_EQ(presents_, 1u);
  Bar(0, 0, 10, 6);
  PlantU32(kBlock + 524, 0x5151);
  DrawImageBlockSurface();
  EXPECT_EQ(hooks_.back(),
            (std::array<uint32_t, 8>{0x5151, 128, 16, 0x140, 0x138, 0x144, 0x13C, 0}));
  EXPECT_EQ(presents_, 1u);
  SetImageBlockView(-2, 9, 0x1234);
  // -2 is kept as the 16-bit 0xFFFE, and the refresh below must turn it back into -2 when it
  // passes it on.
  EXPECT_EQ(ReadU16(kView), 0xFFFE);
  EXPECT_EQ(ReadU16(kView + 4), 9);
  EXPECT_EQ(ReadU32(kView + 8), 0x1234u);
  RefreshImageBlockView();
  EXPECT_EQ(views_.back(), (std::pair<int16_t, int16_t>{-2, 9}));
}

TEST_F(ImageBlockTest, ResetReloadAndDrawIfLoaded) {
  PlantString(kBlock, "x.tga");
  PlantU8(kBlock + 540, 1);
  PlantU32(kBlock + 524, 0x99);
  PlantU32(kBlock + 544, 55);
  ResetImageBlock();
  EXPECT_EQ(ReadU8(kBlock), 0);
  // Only the first character is cleared. The rest of the old name stays in memory, as does the
  // progress total at +544.
  EXPECT_EQ(ReadU8(kBlock + 1), '.');
  EXPECT_EQ(ReadU8(kBlock + 540), 0);
  EXPECT_EQ(ReadU32(kBlock + 524), 0u);
  EXPECT_EQ(ReadU32(kBlock + 544), 55u);
  DrawImageBlockIfLoaded();
  EXPECT_TRUE(hooks_.empty());
  // The handle alone decides whether the block counts as loaded: the name is empty and the shown
  // flag is 0 at this point, yet the draw happens.
  PlantU32(kBlock + 524, 0x99);
  DrawImageBlockIfLoaded();
  EXPECT_EQ(hooks_.size(), 1u);
  WriteFile("r.tga", Tga24(1, 1, {1, 2, 3}));
  ReloadImageBlock(Str("r.tga"));
  EXPECT_EQ(Name(), "r.tga");
}

TEST_F(ImageBlockTest, ServicesModuleNotificationsAndTheArchiveHandle) {
  uint8_t next = 40;
  RegisterDouble(script::errors::kInitErrorRecords, [&] { return next++; });
  // 0xFF marks a module without a number. The first registration takes 40; the second finds a
  // number in place and must not ask for 41.
  PlantU8(kModuleByte, 0xFF);
  RegisterImageBlockModule();
  RegisterImageBlockModule();
  EXPECT_EQ(ReadU8(kModuleByte), 40);
  for (uint32_t n : {kNotifications[0], kNotifications[1], kNotifications[3]}) {
    PlantU32(n + 4, 0);
    PlantU32(n + 12, kListener);
  }
  NotifyImageListeners();
  EXPECT_EQ(listened_, 2);
  NotifyProgressListeners();  // the first progress record is switched off
  EXPECT_EQ(listened_, 3);
  std::vector<std::string> lock;
  RegisterDouble(engine::game::kEnterLoadLock, [&] { lock.push_back("enter"); });
  // Looks at the handle at the moment the lock is released, so the test fails if the handle is
  // cleared after leaving.
  RegisterDouble(engine::game::kLeaveLoadLock,
                 [&] { lock.push_back(ReadU32(kArchiveHandle) == 0 ? "leave cleared" : "leave"); });
  PlantU32(kArchiveHandle, 0x1234);
  ClearImageArchiveHandle();
  EXPECT_EQ(lock, (std::vector<std::string>{"enter", "leave cleared"}));
  CloseImageArchive();  // no archive: stays 0
  EXPECT_EQ(ReadU32(kArchiveHandle), 0u);
  const uint32_t cell = Block(Bytes(4, 0));
  const uint32_t now = GetCalendarTime(cell);
  EXPECT_EQ(ReadU32(cell), now);
  EXPECT_GT(now, 1700000000u);  // seconds since 1970, after 2023
}

}  // namespace
}  // namespace tavo::resource::image::test
