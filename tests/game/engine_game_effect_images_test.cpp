// The effect image loader behind the picture built-ins: mode 2 clears the slot through the effect
// core; the other modes try the four decoders in order, widen an odd width by one zero column in
// a block of the second channel, ask for a surface, and (no surface being served) release
// everything and answer 0. A widened size that does not fit in 32 bits, or no block, is refused.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

// The four decoder entries in the order the loader tries them. The index of an entry is the number
// in its log line ("decode0" to "decode3") and the value that accepting_ is compared with.
constexpr uint32_t kDecoders[] = {0x822AB780, 0x822AB0E0, 0x822AAB40, 0x822AA390};
constexpr uint32_t kName = 0x82500000;
constexpr uint32_t kMemoryImage = 0x82510000;
constexpr uint32_t kPixels = 0x82520000;
constexpr uint32_t kBlock = 0x82530000;
// Passed as the last two arguments of the loader. The mode 2 path must hand them on unchanged,
// which the slot double checks.
constexpr uint32_t kFirst = 0x82540000, kSecond = 0x82540010;

// What the accepting decoder reports: the double writes these values into the image record at +12
// (width), +16 (height) and +9 (the byte holding the bytes per pixel).
struct Decoded {
  uint32_t width, height;
  uint8_t bpp_byte;
};

class EngineNodesEffectImageTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (int k = 0; k < 4; ++k) {
      RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
          kDecoders[k], [this, k](uint32_t memory, uint32_t name, uint32_t image) {
            log_.push_back("decode" + std::to_string(k));
            memory_args_.push_back(memory);
            name_args_.push_back(name);
            // A zero name means the image comes from memory, so names_ gains entries for file
            // names alone. The read limit of 300 lies above the 255 characters the loader keeps,
            // so a cut seen in names_ is the loader's and not the reader's.
            if (name != 0) names_.push_back(ReadString(name, 300));
            image_ = image;
            // The pixel pointer at +0 is the decoder's answer: left at zero, it sends the loader
            // on to the next decoder. Clearing it first keeps an earlier value from passing for a
            // decoded image.
            PlantU32(image, 0);
            if (k != accepting_) return;
            PlantU32(image, kPixels);
            PlantU8(image + 9, decoded_.bpp_byte);
            PlantU32(image + 12, decoded_.width);
            PlantU32(image + 16, decoded_.height);
          });
    }
    // Answers whatever block_ holds, so a test sets block_ to 0 to play an exhausted channel. The
    // size is logged unsigned, which keeps a request above 2^31 readable.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        0x82189610, [this](uint32_t size, uint32_t second) {
          log_.push_back("alloc " + std::to_string(size) + " " + std::to_string(second));
          return block_;
        });
    // The argument is the address of a cell holding the block, not the block itself. The cell must
    // be logged before it is zeroed, or the log would show 00000000.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t second) {
      log_.push_back("free " + Hex(ReadU32(cell)) + " " + std::to_string(second));
      PlantU32(cell, 0);
    });
    // Copies the first 16 bytes of the block at the moment the surface is asked for, since the
    // loader frees the block later. The depth arrives in bits: 2 bytes a pixel is logged as 16.
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D1FA8, [this](uint32_t cell, uint32_t width, uint32_t height, uint32_t bits) {
          log_.push_back("surface " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                         std::to_string(bits));
          cell_ = cell;
          if (block_ != 0) block_at_surface_ = ReadBytes(block_, 16);
          return 0u;
        });
    RegisterDouble<uint32_t(uint32_t)>(0x821D1FC0, [this](uint32_t) {
      log_.push_back("lock");
      return 0u;
    });
    // The record released must be the one the decoders were given.
    RegisterDouble<void(uint32_t)>(0x822A7930, [this](uint32_t image) {
      log_.push_back("release");
      EXPECT_EQ(image, image_);
    });
    RegisterDouble<void(uint32_t)>(0x821D1FB0, [this](uint32_t cell) {
      log_.push_back("clear");
      // cell_ stays 0 when the loader gives up before asking for a surface, and then there is no
      // address to compare with.
      if (cell_ != 0) {
        EXPECT_EQ(cell, cell_);
      }
    });
    RegisterDouble<void(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8218A838, [this](int32_t flag, uint32_t slot, uint32_t a, uint32_t b, uint32_t handle,
                           uint32_t w1, uint32_t w2) {
          log_.push_back("slot " + std::to_string(flag) + " " + std::to_string(slot));
          EXPECT_EQ(a, kFirst);
          EXPECT_EQ(b, kSecond);
          EXPECT_EQ(handle, 0u);
          EXPECT_EQ(w1, 0u);
          EXPECT_EQ(w2, 0u);
        });
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }
  // Index of the decoder that accepts; -1 matches none, so all four refuse.
  int accepting_ = -1;
  Decoded decoded_{4, 2, 4};
  uint32_t block_ = kBlock;
  uint32_t image_ = 0, cell_ = 0;
  std::vector<std::string> log_, names_;
  std::vector<uint32_t> memory_args_, name_args_;
  std::vector<uint8_t> block_at_surface_;
};

TEST_F(EngineNodesEffectImageTest, ModeTwoClearsTheSlotWithoutTouchingTheSource) {
  // 0x302 is taken as mode 2, so its bits 0x300 do not count. The source 0xFFFFFFF0 is no planted
  // image, and the single log entry shows that no decoder was asked about it.
  EXPECT_EQ(game::kLoadEffectImage(3, 0xFFFFFFF0, 0x302, 9, kFirst, kSecond), 1u);
  EXPECT_EQ(log_, (std::vector<std::string>{"slot 0 3"}));
}

TEST_F(EngineNodesEffectImageTest, NoDecoderAcceptingReleasesNothingAndAnswersZero) {
  PlantString(kName, "pics/none.tga");
  EXPECT_EQ(game::kLoadEffectImage(1, kName, 0, 0, kFirst, kSecond), 0u);
  // With no image decoded there is nothing to undo, so neither "release" nor "clear" follows.
  EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "decode1", "decode2", "decode3"}));
}

TEST_F(EngineNodesEffectImageTest, AFileNameIsCopiedBeforeDecoding) {
  PlantString(kName, "pics/title.png");
  accepting_ = 1;
  EXPECT_EQ(game::kLoadEffectImage(2, kName, 0, 0, kFirst, kSecond), 0u);
  // The search stops at decoder 1, the first to accept. Width 4 is even, so no block is allocated,
  // and 4 bytes a pixel become 32 bits.
  EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "decode1", "surface 4x2x32", "lock",
                                            "release", "clear"}));
  ASSERT_EQ(name_args_.size(), 2u);
  // The decoders get the address of a copy, and both get the same one. The memory argument stays 0
  // for a file name.
  EXPECT_NE(name_args_[0], kName);
  EXPECT_EQ(name_args_[0], name_args_[1]);
  EXPECT_EQ(names_, (std::vector<std::string>{"pics/title.png", "pics/title.png"}));
  EXPECT_EQ(memory_args_, (std::vector<uint32_t>{0, 0}));
}

TEST_F(EngineNodesEffectImageTest, AFileNameLongerThanTheBufferIsCut) {
  // Of the 300 letters 255 are left, which with the closing zero fill 256 bytes.
  PlantString(kName, std::string(300, 'n'));
  game::kLoadEffectImage(2, kName, 0, 0, kFirst, kSecond);
  ASSERT_FALSE(names_.empty());
  EXPECT_EQ(names_[0], std::string(255, 'n'));
}

TEST_F(EngineNodesEffectImageTest, AnImageInMemoryIsDecodedInPlace) {
  accepting_ = 3;
  EXPECT_EQ(game::kLoadEffectImage(2, kMemoryImage, 1, 0, kFirst, kSecond), 0u);
  // Decoder 3 is the last, so all four are called, each with the memory address and a zero name.
  EXPECT_EQ(memory_args_, (std::vector<uint32_t>(4, kMemoryImage)));
  EXPECT_EQ(name_args_, (std::vector<uint32_t>(4, 0)));
  EXPECT_EQ(log_.back(), "clear");
}

// Width 3 at 2 bytes a pixel (the byte's low five bits): rows of 6 bytes become rows of 8 with
// two zero bytes, in a 4 x 2 x 2 = 16-byte block of the second channel, freed at the end.
TEST_F(EngineNodesEffectImageTest, AnOddWidthIsWidenedByOneZeroColumn) {
  accepting_ = 0;
  // 0xE2 has its top three bits set to show that they are masked off: 0xE2 & 0x1F = 2 bytes a
  // pixel.
  decoded_ = {3, 2, 0xE2};
  PlantBytes(kPixels, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // The 0xEE filling proves that the loader writes the padding zeros itself instead of relying on
  // a cleared block.
  PlantBytes(kBlock, std::vector<uint8_t>(16, 0xEE));
  EXPECT_EQ(game::kLoadEffectImage(0, kMemoryImage, 1, 0, kFirst, kSecond), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "alloc 16 1", "surface 4x2x16", "lock",
                                            "free " + Hex(kBlock) + " 1", "release", "clear"}));
  EXPECT_EQ(block_at_surface_,
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}));
}

// W' x height x bpp worked in 64 bits: sizes past 32 bits are refused before any allocation,
// including those that wrap to a small 32-bit number.
TEST_F(EngineNodesEffectImageTest, AWidenedSizeBeyondThirtyTwoBitsIsRefused) {
  // The widths are all odd, so each case takes the widening path, and each product is 0 when cut
  // to 32 bits. The first gives 2^32 x 2 x 4 = 2^35.
  const Decoded cases[] = {
      {0xFFFFFFFF, 2, 4},      // W' = 2^32
      {0x7FFFFFFF, 2, 4},      // 2^31 x 2 x 4 = 2^34, 0 in 32 bits
      {65535, 65536, 4},       // 2^34
      {0x3FFFFFFF, 1, 4},      // 2^32 exactly
  };
  for (const Decoded& d : cases) {
    SCOPED_TRACE(d.width);
    log_.clear();
    accepting_ = 0;
    decoded_ = d;
    EXPECT_EQ(game::kLoadEffectImage(0, kMemoryImage, 1, 0, kFirst, kSecond), 0u);
    // The refusal comes after a successful decode, so the image is still released and the cell
    // cleared, without "alloc", "surface" or "free".
    EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "release", "clear"}));
  }
}

TEST_F(EngineNodesEffectImageTest, TheLargestSizeThatFitsIsAskedFor) {
  accepting_ = 0;
  // 3221225472 is below 2^32 = 4294967296, so the size check passes and the allocation is tried.
  // With no block returned, "surface" and "free" are both missing from the log.
  decoded_ = {0x3FFFFFFF, 1, 3};  // 2^30 x 3 = 3 x 2^30
  block_ = 0;                     // and no block is left
  EXPECT_EQ(game::kLoadEffectImage(0, kMemoryImage, 1, 0, kFirst, kSecond), 0u);
  EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "alloc 3221225472 1", "release",
                                            "clear"}));
}

TEST_F(EngineNodesEffectImageTest, AnEvenWidthUsesTheImagesOwnPixels) {
  accepting_ = 2;
  decoded_ = {640, 480, 3};
  EXPECT_EQ(game::kLoadEffectImage(0, kMemoryImage, 1, 0, kFirst, kSecond), 0u);
  // An even width needs no padding column, hence no "alloc" and no "free"; 3 bytes a pixel are
  // passed as 24 bits.
  EXPECT_EQ(log_, (std::vector<std::string>{"decode0", "decode1", "decode2", "surface 640x480x24",
                                            "lock", "release", "clear"}));
}

}  // namespace
