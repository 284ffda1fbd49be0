// The per-view glow intensity and post path setters, and the renderer interface stubs, through
// the function table where they have guest entries.
#include <bit>
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "render/core/core_api.h"
#include "render/core/services/services_records.h"
#include "support/guest_test.h"

namespace tavo::render::core {
namespace {

// The post flag words of views 0 to 3 and their glow intensities.
constexpr uint32_t kFlags = 0x829A4D64, kIntensity = 0x829A4D54;

// These setters work on words at fixed addresses, so no heaps, groups or views are created. The
// four intensities end at 0x829A4D63 and the four flag words follow directly, which makes an index
// error in the first table land in the second.
class ViewPostPathTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);  // the no-glow value
  }
};

// The low four flag bits hold the glow state and the bits above them the post paths. A glowing
// intensity sets bit 0 only when the low bits are all clear, so 0x104 is kept. The no-glow value
// clears the low four bits, turning 0x10F into 0x100.
TEST_F(ViewPostPathTest, GlowIntensityRequestsKeepsAndEndsTheGlow) {
  struct Case {
    const char* what;
    uint32_t before;
    float intensity;
    uint32_t after;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"request", 0x0, 0.5f, 0x1},
      {"request beside a path", 0x300, 2.0f, 0x301},
      {"stage kept while glowing", 0x104, 0.25f, 0x104},
      {"requested stays requested", 0x1, 0.25f, 0x1},
      {"a NaN requests", 0x0, nan, 0x1},
      {"the no-glow value ends the stage", 0x102, 0.0f, 0x100},
      {"negative zero equals the no-glow value", 0x10F, -0.0f, 0x100},
  };
  for (const Case& c : cases) {
    PlantU32(kFlags + 8, c.before);
    kSetViewGlowIntensity(2, c.intensity);
    EXPECT_EQ(ReadU32(kFlags + 8), c.after) << c.what;
    // Bits are compared because a NaN never equals itself and -0.0 equals 0.0. The intensity is
    // stored exactly as passed in each case.
    EXPECT_EQ(ReadU32(kIntensity + 8), std::bit_cast<uint32_t>(c.intensity)) << c.what;
  }
}

TEST_F(ViewPostPathTest, ViewsOutsideZeroToThreeChangeNothing) {
  for (uint32_t i = 0; i < 8; ++i) {
    PlantU32(kIntensity + 4 * i, 0xABCD0000 + i);  // intensities then flags
  }
  // An unchecked -1 would hit the word before a table, and an intensity for view 4 would overwrite
  // the flags of view 0. The last value is the smallest 32-bit integer, written so that the
  // literal does not overflow.
  const int32_t views[] = {-1, 4, 0x7FFFFFFF, -0x7FFFFFFF - 1};
  for (int32_t view : views) {
    kSetViewGlowIntensity(view, 1.0f);
    kSetViewPostPath(static_cast<uint32_t>(view), 255);
    kSetViewPostPath(static_cast<uint32_t>(view), 1);
  }
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(ReadU32(kIntensity + 4 * i), 0xABCD0000 + i) << i;
  // The words just outside the two tables are untouched too.
  PlantU32(kFlags + 16, 0x5555);
  kSetViewPostPath(4, 1);
  EXPECT_EQ(ReadU32(kFlags + 16), 0x5555u);
}

TEST_F(ViewPostPathTest, PostPathsAccumulateAnd255ClearsAll) {
  // The whole 32-bit path number counts. 0x101FF has the low byte 255, so a setter that narrowed
  // it to a byte would wrongly clear the flags.
  const uint32_t bits[][2] = {{1, 0x100}, {2, 0x400}, {3, 0x200}, {4, 0x1000}, {5, 0x2000},
                              {0, 0},     {6, 0},     {254, 0},   {256, 0},    {0x101FF, 0}};
  for (const auto& b : bits) {
    // The planted 0x8 must survive each call, which shows that a path is added to the word and
    // does not replace it.
    PlantU32(kFlags + 4, 0x8);
    kSetViewPostPath(1, b[0]);
    EXPECT_EQ(ReadU32(kFlags + 4), 0x8u | b[1]) << b[0];
  }
  PlantU32(kFlags, 0);
  kSetViewPostPath(0, 2);
  kSetViewPostPath(0, 1);
  EXPECT_EQ(ReadU32(kFlags), 0x500u);
  kSetViewGlowIntensity(0, 1.0f);
  EXPECT_EQ(ReadU32(kFlags), 0x501u);
  kSetViewPostPath(0, 255);
  EXPECT_EQ(ReadU32(kFlags), 0u);  // the glow request too
}

TEST_F(ViewPostPathTest, InterfaceStubs) {
  EXPECT_EQ(kRendererStubA(0xFFFFFFFF), 1u);
  EXPECT_EQ(kRendererStubA(0), 1u);
  kRendererStubB(0x99);  // does nothing
  PlantFloat(0x82005388, 1.0f);
  EXPECT_EQ(QueryRendererUnit(), 1.0f);
  EXPECT_EQ(QueryRendererWidth(), 1280u);
  EXPECT_EQ(QueryRendererHeight(), 720u);
  EXPECT_EQ(QueryRendererColourDepth(), 32u);
  EXPECT_EQ(RendererStartupCheck(), 1u);
  EXPECT_EQ(GroupSecondHandleQuery(5), 1u);
  EXPECT_EQ(GroupRebuildQuery(1), 0u);
  EXPECT_EQ(RenderContextQuery(), 1u);

  constexpr uint32_t kWord = 0x82600000;
  PlantU32(kWord, 0xFFFFFFFF);
  PlantU32(kWord + 4, 0xFFFFFFFF);
  // Both pointers name the same word, and the neighbour keeps its value: one word is cleared
  // through each pointer, not two in a row.
  ClearTwoWords(vdk::GuestPtr<vdk::be_u32>(kWord), vdk::GuestPtr<vdk::be_u32>(kWord));
  EXPECT_EQ(ReadU32(kWord), 0u);
  EXPECT_EQ(ReadU32(kWord + 4), 0xFFFFFFFFu);

  // The first argument has no effect, and the second is stored unchanged, 7 and not 1.
  SetDisplayOwned(0xDEAD, 7);
  EXPECT_EQ(kRendererStubWords->display_owned, 7u);
  SetDisplayOwned(3, 0);
  EXPECT_EQ(kRendererStubWords->display_owned, 0u);
}

TEST_F(ViewPostPathTest, LevelSettingsFloatsReadBack) {
  // The three values are exact in binary, so they can be compared for equality, and they differ,
  // so swapped positions would show.
  SetLevelSettingsTriple(1.5f, -2.0f, 3.25f);
  constexpr uint32_t kOut = 0x82600100;
  GetLevelSettingsTriple(vdk::GuestPtr<vdk::be_f32>(kOut), vdk::GuestPtr<vdk::be_f32>(kOut + 4),
                         vdk::GuestPtr<vdk::be_f32>(kOut + 8));
  EXPECT_EQ(ReadFloat(kOut), 1.5f);
  EXPECT_EQ(ReadFloat(kOut + 4), -2.0f);
  EXPECT_EQ(ReadFloat(kOut + 8), 3.25f);
}

}  // namespace
}  // namespace tavo::render::core
