// Hostile data for the scene node entries, the effect image loader, the volume setters and the
// letterbox: image sizes whose products wrap, forged links, values far out of range. Each case
// checks that the words around what the entry owns stay as they were.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// ---- Effect images

constexpr uint32_t kImageSource = 0x82510000;
constexpr uint32_t kPixels = 0x82520000;
constexpr uint32_t kBlock = 0x82530000;
constexpr uint32_t kBlockBytes = 64;

class EngineNodesReviewImageTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // The first decoder accepts every source with the planted size.
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x822AB780, [this](uint32_t, uint32_t, uint32_t image) {
          log_.push_back("decode");
          PlantU32(image, kPixels);
          PlantU8(image + 9, bpp_);
          PlantU32(image + 12, width_);
          PlantU32(image + 16, height_);
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t) {
      log_.push_back("alloc " + std::to_string(size));
      return block_;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t) {
      log_.push_back("free");
      PlantU32(cell, 0);
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D1FA8, [this](uint32_t, uint32_t, uint32_t, uint32_t) {
          log_.push_back("surface");
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t)>(0x821D1FC0, [](uint32_t) { return 0u; });
    RegisterDouble<void(uint32_t)>(0x822A7930, [this](uint32_t) { log_.push_back("release"); });
    RegisterDouble<void(uint32_t)>(0x821D1FB0, [this](uint32_t) { log_.push_back("clear"); });
    PlantBytes(kBlock, std::vector<uint8_t>(kBlockBytes, 0xEE));
  }
  uint32_t Load() { return game::kLoadEffectImage(0, kImageSource, 1, 0, 0, 0); }

  uint32_t width_ = 0, height_ = 0, block_ = kBlock;
  uint8_t bpp_ = 0;
  std::vector<std::string> log_;
};

// W' x height x bytes per pixel that wraps even a 64-bit product to a size that fits: refused
// before any block is asked for (no block is offered, so a missed refusal shows in the log).
TEST_F(EngineNodesReviewImageTest, SizesWrappingSixtyFourBitsAreRefused) {
  struct Case {
    uint32_t width, height;
    uint8_t bpp;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0x10000000, 16},    // 2^32 x 2^28 x 16 = 2^64
      {0xFFFFFFFF, 0x20000000, 8},     // 2^64
      {0xFFFFFFFF, 0x80000000, 2},     // 2^64
      {0xFFFFFFFF, 0x40000000, 0xE4},  // low five bits 4: 2^64
      {0xFFFFFFFF, 0xFFFFFFFF, 31},    // past 2^64, no exact wrap
      {0x7FFFFFFF, 0x80000000, 16},    // 2^31 x 2^31 x 16 = 2^66
  };
  block_ = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.height << " " << int{c.bpp});
    log_.clear();
    width_ = c.width;
    height_ = c.height;
    bpp_ = c.bpp;
    EXPECT_EQ(Load(), 0u);
    EXPECT_EQ(log_, (std::vector<std::string>{"decode", "release", "clear"}));
  }
}

// Odd widths with a zero height or zero bytes per pixel ask for an empty copy; a real odd image
// fills exactly its W' x height x bpp bytes of the block and nothing after them.
TEST_F(EngineNodesReviewImageTest, TheWidenedCopyStaysInsideItsBlock) {
  struct Case {
    uint32_t width, height;
    uint8_t bpp;
    uint32_t size;
  };
  const Case cases[] = {{3, 0, 4, 0}, {3, 5, 0, 0}, {1, 1, 1, 2}, {5, 3, 3, 54}, {7, 2, 4, 64}};
  std::vector<uint8_t> pixels(64);
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>(k + 1);
  PlantBytes(kPixels, pixels);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.height << " " << int{c.bpp});
    PlantBytes(kBlock, std::vector<uint8_t>(kBlockBytes, 0xEE));
    log_.clear();
    width_ = c.width;
    height_ = c.height;
    bpp_ = c.bpp;
    EXPECT_EQ(Load(), 0u);
    EXPECT_EQ(log_, (std::vector<std::string>{"decode", "alloc " + std::to_string(c.size),
                                              "surface", "free", "release", "clear"}));
    const std::vector<uint8_t> block = ReadBytes(kBlock, kBlockBytes);
    const uint32_t row = c.width * c.bpp, wide_row = (c.width + 1) * c.bpp;
    for (uint32_t k = 0; k < kBlockBytes; ++k) {
      SCOPED_TRACE(k);
      uint8_t expected = 0xEE;
      if (k < c.size) {
        const uint32_t r = k / wide_row, column_byte = k % wide_row;
        expected = column_byte < row ? pixels[r * row + column_byte] : 0;
      }
      EXPECT_EQ(block[k], expected);
    }
  }
}

// ---- Letterbox

constexpr uint32_t kRate = 0x82876194;
constexpr uint32_t kRect = 0x82BF73D0;
constexpr uint32_t kFloor = 0x82837034;
constexpr uint32_t kFrameMs = 0x82C062D4;

class EngineNodesReviewLetterboxTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821109F8, [this](uint32_t, uint32_t, uint32_t) { ++views_; });
  }
  int32_t S(uint32_t a) const { return static_cast<int32_t>(ReadU32(a)); }
  int views_ = 0;
};

// Rates, levels and frame times far out of range: the level stays between the floor and 100,
// the bar follows it, x and width and the words on either side of the rectangle are untouched.
TEST_F(EngineNodesReviewLetterboxTest, ExtremeStatesStayInTheBand) {
  struct Case {
    int32_t rate, height;
    uint32_t ms;
    int32_t floor, height_after, bar_after, rate_after;
  };
  const Case cases[] = {
      {kMax, 100, 0xFFFFFFFF, 40, 40, 30, kMax},  // far below zero: the floor
      {kMin, 50, 0xFFFFFFFF, 40, 100, 0, kMin},   // far above 100; only -1 ends the letterbox
      {-1, kMin, 1000, 40, 40, 30, -1},           // a forged level far below the floor
      {-1, kMax, 0, 40, 100, 0, 0},               // far above 100 while moving out: over
      {1, kMax, 0xFFFFFFFF, 40, 100, 0, 1},
      {-2, 40, 100, 1, 60, 20, -2},               // 40 + 0.1 x 100 x 2
      {3, 100, 0xFFFFFFFF, 1, 1, 49, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " " << c.height << " " << c.ms);
    views_ = 0;
    PlantU32(kRect - 4, 0x5A5A5A5A);
    PlantU32(kRect, 0);
    PlantU32(kRect + 4, 0);
    PlantU32(kRect + 8, 100);
    PlantU32(kRect + 12, static_cast<uint32_t>(c.height));
    PlantU32(kRect + 16, 0xA5A5A5A5);  // the audio settings block's first word
    PlantU32(kRate, static_cast<uint32_t>(c.rate));
    PlantU32(kFloor, static_cast<uint32_t>(c.floor));
    PlantU32(kFrameMs, c.ms);
    game::kLetterboxStep();
    EXPECT_EQ(S(kRect + 12), c.height_after);
    EXPECT_EQ(S(kRect + 4), c.bar_after);
    EXPECT_EQ(S(kRate), c.rate_after);
    EXPECT_EQ(views_, 1);
    EXPECT_EQ(ReadU32(kRect), 0u);
    EXPECT_EQ(ReadU32(kRect + 8), 100u);
    EXPECT_EQ(ReadU32(kRect - 4), 0x5A5A5A5Au);
    EXPECT_EQ(ReadU32(kRect + 16), 0xA5A5A5A5u);
  }
}

// Floors at the edges of 1..100 and the words that wrap to them unsigned.
TEST_F(EngineNodesReviewLetterboxTest, FloorEdges) {
  struct Case {
    uint32_t value;
    int32_t floor_after;
  };
  const Case cases[] = {{1, 1},    {100, 100},       {0, 40},
                        {101, 40}, {0xFFFFFFFF, 40}, {0x80000000, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PlantU32(kFloor, 40);
    game::kSetLetterboxFloor(c.value);
    EXPECT_EQ(S(kFloor), c.floor_after);
  }
}

// ---- Volumes

constexpr uint32_t kAudio = 0x82BF73E0;

class EngineNodesReviewVolumeTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<void(uint32_t, uint32_t)>(0x82144C40, [this](uint32_t id, uint32_t value) {
      sends_.push_back({id, value});
    });
    RegisterDouble<void(uint32_t)>(0x822271D0,
                                   [this](uint32_t value) { sends_.push_back({0, value}); });
    const uint32_t words[] = {0x82837400, 0x828373FC, 0x82837404, 0x82837408, 0x8283740C};
    for (uint32_t k = 0; k < 5; ++k) PlantU32(words[k], 0x100 + k);
  }
  std::vector<std::pair<uint32_t, uint32_t>> sends_;
};

// Forged stored words sent again are clamped, stored clamped and sent clamped; the three saved
// words, volume A and the words around the block keep their values.
TEST_F(EngineNodesReviewVolumeTest, ReapplyClampsForgedStoredWords) {
  PlantU32(kAudio - 4, 0x11111111);  // the letterbox level
  PlantU32(kAudio, 0x80000000);
  PlantU32(kAudio + 4, 0xDEAD0001);
  PlantU32(kAudio + 8, 0xDEAD0002);
  PlantU32(kAudio + 12, 0xDEAD0003);
  PlantU32(kAudio + 16, static_cast<uint32_t>(kMin));
  PlantU32(kAudio + 20, 0xFFFFFF00);
  PlantU32(kAudio + 24, static_cast<uint32_t>(kMax));
  PlantU32(kAudio + 28, 128);
  PlantU32(kAudio + 32, 0xFFFFFFFF);
  PlantU32(kAudio + 36, 0x22222222);
  game::kReapplyVolumeSettings();
  EXPECT_EQ(ReadU32(kAudio), 0x80000000u);
  EXPECT_EQ(ReadU32(kAudio + 16), 0u);
  EXPECT_EQ(ReadU32(kAudio + 20), 0xFFFFFF00u);
  EXPECT_EQ(ReadU32(kAudio + 24), 127u);
  EXPECT_EQ(ReadU32(kAudio + 28), 127u);
  EXPECT_EQ(ReadU32(kAudio + 32), 0u);
  EXPECT_EQ(ReadU32(kAudio + 4), 0xDEAD0001u);
  EXPECT_EQ(ReadU32(kAudio + 8), 0xDEAD0002u);
  EXPECT_EQ(ReadU32(kAudio + 12), 0xDEAD0003u);
  EXPECT_EQ(ReadU32(kAudio - 4), 0x11111111u);
  EXPECT_EQ(ReadU32(kAudio + 36), 0x22222222u);
  EXPECT_EQ(sends_, (std::vector<std::pair<uint32_t, uint32_t>>{
                        {0x100, 0}, {0, 0}, {0x102, 127}, {0x103, 127}, {0x104, 0}}));
}

// ---- Scene nodes

class EngineNodesReviewSceneTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
  }
  // +0 type word, +8 first child, +20 next sibling, +0x2C mask word.
  void PlantNode(uint32_t node, uint32_t type, uint32_t first_child, uint32_t next_sibling) {
    PlantU32(node, type);
    PlantU32(node + 4, 0);
    PlantU32(node + 8, first_child);
    PlantU32(node + 20, next_sibling);
    PlantU32(node + 0x2C, 0);
  }
};

// Child links that loop back to the root or chain deeper than any tree end the walk; the nodes
// it did reach have their bits and nothing else in the tree's memory changes.
TEST_F(EngineNodesReviewSceneTest, ForgedChildLinksEndTheWalk) {
  constexpr uint32_t kRoot = 0x82460000, kA = 0x82460100, kB = 0x82460200;
  PlantNode(kRoot, 4, kA, 0);
  PlantNode(kA, 2, kB, kA);    // A is its own next sibling
  PlantNode(kB, 6, kRoot, 0);  // B's child is the root again
  PlantU32(kB + 0x30, 0x77777777);
  game::kSetSubtreeFlags(kRoot, 0);
  EXPECT_EQ(ReadU32(kRoot + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kA + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kB + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kB + 0x30), 0x77777777u);
  EXPECT_EQ(ReadU32(kRoot + 4), 0u);

  // A chain of 6000 first children, each 0x80 bytes.
  constexpr uint32_t kChain = 0x82600000, kCount = 6000;
  for (uint32_t k = 0; k < kCount; ++k)
    PlantNode(kChain + 0x80 * k, 4, k + 1 < kCount ? kChain + 0x80 * (k + 1) : 0, 0);
  game::kSetSubtreeFlags(kChain, 0);
  EXPECT_EQ(ReadU32(kChain + 0x2C), 0x880u);
  EXPECT_EQ(ReadU32(kChain + 0x80), 4u);
}

// A node the attach leaves without a parent, or without a local or global transform, or under a
// parent without a global transform: placed as far as it can be, never composed through a
// missing transform.
TEST_F(EngineNodesReviewSceneTest, PlacingANodeWithMissingLinks) {
  constexpr uint32_t kNode = 0x82470000, kLocal = 0x82471000, kGlobal = 0x82472000,
                     kParent = 0x82473000, kParentGlobal = 0x82474000, kBareParent = 0x82475000;
  struct Case {
    uint32_t local, global, parent;
    int composed;
  };
  const Case cases[] = {{0, kGlobal, kParent, 0},
                        {kLocal, 0, kParent, 0},
                        {kLocal, kGlobal, 0, 0},
                        {kLocal, kGlobal, kBareParent, 0},
                        {kLocal, kGlobal, kParent, 1}};
  PlantU32(0x82005388, 0x3F800000);
  PlantU32(kParent + 36, kParentGlobal);
  PlantU32(kBareParent + 36, 0);
  uint32_t parent = 0;
  int composed = 0;
  RegisterDouble<void(uint32_t)>(0x8210EDE0, [&](uint32_t node) { PlantU32(node + 28, parent); });
  RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
      0x8221CBA0, [&](uint32_t, uint32_t, uint32_t) { ++composed; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.local << " " << c.global << " " << c.parent);
    composed = 0;
    parent = c.parent;
    PlantU32(kNode + 32, c.local);
    PlantU32(kNode + 36, c.global);
    PlantU32(kLocal, 1);
    PlantU32(kLocal + 52, 0);
    game::kPlaceNodeAtRootPoint(kNode, 3.0f, 4.0f, 5.0f);
    EXPECT_EQ(composed, c.composed);
    if (c.local != 0) {
      EXPECT_EQ(ReadU32(kLocal), 2u);
      EXPECT_EQ(ReadFloat(kLocal + 52), 3.0f);
      EXPECT_EQ(ReadFloat(kLocal + 64), 1.0f);
    } else {
      EXPECT_EQ(ReadU32(kLocal), 1u);
      EXPECT_EQ(ReadU32(kLocal + 52), 0u);
    }
  }
}

}  // namespace
