// The material record: creation with every field's value, the colours, the copy, the flags, the
// texture stages with their chain and blend modes (stage numbers outside 0..3 change nothing), the
// texture-coordinate motion setters and the frame list, each through its entry or island on
// records planted at literal offsets.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/geometry/geometry_api.h"
#include "support/guest_test.h"

namespace {

namespace geometry = tavo::render::geometry;
namespace memory = tavo::engine::memory;

constexpr uint32_t kOneConstant = 0x82005388;  // the image's 1.0
// The first word is a float time and the second a tick count. Creation copies them to +84 and +68
// of the new record.
constexpr uint32_t kClock = 0x82AABB0C;        // the material clock: time, ticks
constexpr uint32_t kHeap = 0x82700000;
// 392 is 104 + 4 * 72, so the stages end the record and a stage number of 4 would address the
// first byte after it.
constexpr uint32_t kMaterialSize = 392;
constexpr uint32_t kStages = 104;
constexpr uint32_t kStageSize = 72;

// Runs the material functions on guest memory at literal addresses. Creation leaves a record's
// address in kCell, kTexture stands for a texture whose flags lie at +20, and kVector serves for
// colour input and for results written through pointers. Field offsets are spelled out in the
// tests, so a change of the record's layout has to be followed here.
class MaterialRecordTest : public GuestTest {
 protected:
  static constexpr uint32_t kCell = 0x82600000;
  static constexpr uint32_t kTexture = 0x82610000;
  static constexpr uint32_t kVector = 0x82620000;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(kOneConstant, 1.0f);
    // Stands in for the engine's allocator: it hands out rising addresses from kHeap and takes
    // nothing back, so the first record of a test is at kHeap and later records and frames do not
    // overlap it.
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t channel) {
      EXPECT_EQ(channel, 0u);
      ++allocations_;
      const uint32_t block = next_;
      // Rounds up to 16 bytes: a record of 392 moves the next block on by 400, leaving 8 bytes
      // between the two.
      next_ += (size + 15) & ~15u;
      return block;
    });
  }

  // The cell is reused by the next call, so a test that needs two records has to keep the returned
  // address.
  uint32_t NewMaterial() {
    geometry::kCreateMaterial(kCell);
    return ReadU32(kCell);
  }
  // Does no range check: stage 3 starts at +320 and ends at +392, and larger numbers give
  // addresses past the record.
  static uint32_t Stage(uint32_t m, uint32_t s) { return m + kStages + kStageSize * s; }

  uint32_t next_ = kHeap;
  int allocations_ = 0;
};

TEST_F(MaterialRecordTest, CreationSetsEveryField) {
  // Time and ticks get different nonzero values, so a swapped or missing copy shows up in the
  // checks of +68 and +84.
  PlantFloat(kClock, 2.5f);
  PlantU32(kClock + 4, 7);
  const uint32_t m = NewMaterial();
  ASSERT_EQ(m, kHeap);
  EXPECT_EQ(allocations_, 1);
  EXPECT_EQ(ReadU32(m + 0), 0xFFFFFFFFu);
  // Colour 1: the zero constant, two equal defaults, 0; colour 2: three equal defaults, 0.
  EXPECT_EQ(ReadFloat(m + 4), 0.0f);
  // The defaults are compared with each other and not with a number, so the test does not fix
  // their value.
  EXPECT_EQ(ReadFloat(m + 8), ReadFloat(m + 12));
  EXPECT_EQ(ReadFloat(m + 16), 0.0f);
  EXPECT_EQ(ReadFloat(m + 20), ReadFloat(m + 24));
  EXPECT_EQ(ReadFloat(m + 20), ReadFloat(m + 28));
  EXPECT_EQ(ReadFloat(m + 32), 0.0f);
  // These eight words include the third colour at +52..+67, which therefore starts as zeros.
  for (uint32_t off = 36; off < 68; off += 4)
    EXPECT_EQ(ReadU32(m + off), 0u) << off;
  EXPECT_EQ(ReadU32(m + 68), 7u);      // the clock's ticks
  EXPECT_EQ(ReadU32(m + 72), 0u);      // frame list
  EXPECT_EQ(ReadU32(m + 76), 0u);      // current frame
  EXPECT_EQ(ReadU32(m + 80), 0u);      // frame count
  EXPECT_EQ(ReadFloat(m + 84), 2.5f);  // the clock's time
  EXPECT_EQ(ReadU16(m + 88), 0u);
  // Bit 2 of the option halfword is on from the start; the flag test below relies on that.
  EXPECT_EQ(ReadU16(m + 90), 0x0002u);
  EXPECT_EQ(ReadU32(m + 92), 0u);
  EXPECT_EQ(ReadU32(m + 96), 0u);
  EXPECT_EQ(ReadU32(m + 100), 0u);
  for (uint32_t s = 0; s < 4; ++s) {
    const uint32_t st = Stage(m, s);
    for (uint32_t off = 0; off < kStageSize; off += 4) {
      // Five floats of a stage start at 1.0; apart from the blend mode's word at +4, the rest of
      // its 72 bytes is zero.
      const bool unit = off == 28 || off == 36 || off == 52 || off == 60 || off == 64;
      if (off == 4) {
        // Guest words are big-endian, so the byte at +4 is the top byte of this word.
        EXPECT_EQ(ReadU32(st + 4), 0xFF000000u) << s;  // blend mode 255, bytes 5..7 zero
      } else if (unit) {
        EXPECT_EQ(ReadFloat(st + off), 1.0f) << s << " +" << off;
      } else {
        EXPECT_EQ(ReadU32(st + off), 0u) << s << " +" << off;
      }
    }
  }
  // The answer is 1 although the word at +100 is 0: the getter counts stages along their chain
  // bits and includes stage 0 without one.
  EXPECT_EQ(geometry::GetMaterialStageCount(m), 1u);
}

// With no memory the slot reads 0 and no record is filled (address 0 is not written), also by a
// copy.
TEST_F(MaterialRecordTest, NoMemoryLeavesAnEmptySlot) {
  // Replaces the fixture's allocator for the rest of this test with one that fails.
  RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  // A nonzero value is planted first, so that reading 0 proves the slot was written.
  PlantU32(kCell, 0x12345678);
  geometry::kCreateMaterial(kCell);
  EXPECT_EQ(ReadU32(kCell), 0u);
  PlantU32(kCell + 4, 0x12345678);
  geometry::kCopyMaterial(kCell + 4, kHeap);
  EXPECT_EQ(ReadU32(kCell + 4), 0u);
}

// Without memory for a frame the cell reads 0, nothing is written at address 0, and an insert
// leaves the list as it was.
TEST_F(MaterialRecordTest, NoMemoryForAFrameLeavesTheList) {
  // The record has to exist before the failing allocator is installed, since creating it needs
  // memory too.
  const uint32_t m = NewMaterial();
  RegisterDouble(memory::kEngineAlloc, [](uint32_t, uint32_t) { return 0u; });
  PlantU32(kCell, 0x12345678);
  EXPECT_EQ(geometry::CreateMaterialFrame(kCell), 0u);
  EXPECT_EQ(ReadU32(kCell), 0u);
  geometry::InsertMaterialFrame(m, 0, kTexture, 1.0f);
  EXPECT_EQ(geometry::GetMaterialFrameCount(m), 0u);
  EXPECT_EQ(ReadU32(m + 104), 0u) << "stage 0 shows no texture";
}

TEST_F(MaterialRecordTest, ResetStagesOverwritesEveryStageByte) {
  const uint32_t m = NewMaterial();
  // Fills the whole stage area with a pattern. On a fresh record the stages already hold their
  // defaults, and a reset that skipped a byte could go unseen.
  for (uint32_t off = kStages; off < kMaterialSize; off += 4)
    PlantU32(m + off, 0xA5A5A5A5);
  // This word and the one planted after the record border the stage area on both sides; they must
  // survive, so the reset may write +104..+391 and nothing beside it.
  PlantU32(m + 100, 3);
  PlantU32(m + kMaterialSize, 0x11223344);
  geometry::kResetMaterialStages(m);
  EXPECT_EQ(ReadU8(Stage(m, 3) + 4), 255u);
  EXPECT_EQ(ReadU32(Stage(m, 2) + 8), 0u);
  EXPECT_EQ(ReadFloat(Stage(m, 1) + 64), 1.0f);
  EXPECT_EQ(ReadU32(Stage(m, 0) + 44), 0u);
  EXPECT_EQ(ReadU32(m + 100), 3u);
  EXPECT_EQ(ReadU32(m + kMaterialSize), 0x11223344u);
}

TEST_F(MaterialRecordTest, EachColourSetterWritesItsColourAndCountsOnce) {
  struct Case {
    std::function<void(uint32_t, uint32_t)> set;
    uint32_t offset;
  };
  const uint32_t m = NewMaterial();
  uint32_t counter = 0;
  for (const Case& c :
       {Case{geometry::kSetMaterialColor, 4}, Case{geometry::kSetMaterialColor2, 20},
        Case{geometry::kSetMaterialColor3, 52}}) {
    // The values include the offset, so the colours differ: for the second colour they are 20.25,
    // 20.5, 20.75 and 21.0. Data left from another setter would not match.
    for (uint32_t k = 0; k < 4; ++k)
      PlantFloat(kVector + 4 * k, 0.25f * (k + 1) + c.offset);
    c.set(m, kVector);
    ++counter;
    for (uint32_t k = 0; k < 4; ++k)
      EXPECT_EQ(ReadFloat(m + c.offset + 4 * k), 0.25f * (k + 1) + c.offset);
    // The three setters share one change counter at +92, which rises by one per call and not by
    // one per component.
    EXPECT_EQ(ReadU32(m + 92), counter);
  }
  geometry::GetMaterialSecondColor(m, kVector + 64);
  EXPECT_EQ(ReadFloat(kVector + 64), 20.25f);
  // Reading a colour does not count as a change.
  EXPECT_EQ(ReadU32(m + 92), counter);
}

TEST_F(MaterialRecordTest, CopySharesFramesRecountsColoursAndRechoosesTheBlendMode) {
  const uint32_t source = NewMaterial();
  PlantU32(source + 0, 0x12345678);
  PlantFloat(source + 4, 3.0f);
  PlantFloat(source + 32, 4.0f);
  PlantU32(source + 72, 0x82650000);
  PlantU32(source + 80, 3);
  PlantU32(source + 92, 5);
  PlantU32(kTexture + 20, 0x8);  // the texture carries alpha
  PlantU32(Stage(source, 0), kTexture);
  // Mode 9 and the two 7s are values the copy must replace. If it took the stage over byte for
  // byte, they would turn up in the checks below.
  PlantU8(Stage(source, 0) + 4, 9);
  PlantU8(Stage(source, 0) + 5, 7);
  PlantU8(Stage(source, 0) + 6, 7);
  PlantFloat(Stage(source, 2) + 44, 0.5f);
  geometry::kCopyMaterial(kCell + 8, source);
  const uint32_t copy = ReadU32(kCell + 8);
  ASSERT_NE(copy, 0u);
  ASSERT_NE(copy, source);
  EXPECT_EQ(ReadU32(copy + 0), 0x12345678u);
  EXPECT_EQ(ReadFloat(copy + 4), 3.0f);
  EXPECT_EQ(ReadFloat(copy + 32), 4.0f);
  // The copy holds the same list address as the source, so both records refer to the same frames.
  EXPECT_EQ(ReadU32(copy + 72), 0x82650000u);
  EXPECT_EQ(ReadU32(copy + 80), 3u);
  // The source's 5 is carried over and the copy's own colour writes add two.
  EXPECT_EQ(ReadU32(copy + 92), 7u);
  EXPECT_EQ(ReadU32(Stage(copy, 0)), kTexture);
  // Mode 3 follows from a texture with flag 0x8 and stage flags of 0, the same choice
  // SetMaterialTexture makes for stage 0.
  EXPECT_EQ(ReadU8(Stage(copy, 0) + 4), 3u);
  EXPECT_EQ(ReadU8(Stage(copy, 0) + 5), 2u);
  EXPECT_EQ(ReadU8(Stage(copy, 0) + 6), 0u);
  EXPECT_EQ(ReadFloat(Stage(copy, 2) + 44), 0.5f);
}

TEST_F(MaterialRecordTest, RenderAndOptionFlags) {
  const uint32_t m = NewMaterial();
  // 0x00400400 is bits 22 and 10. These entries work on the word at +0, the same one
  // SetMaterialRenderFlags writes.
  geometry::kSetMaterialFrameNumber(m, 0x00400400);
  EXPECT_EQ(ReadU32(m), 0x00400400u);
  geometry::kGetMaterialFrameNumber(m, kVector);
  EXPECT_EQ(ReadU32(kVector), 0x00400400u);
  EXPECT_EQ(geometry::IsMaterialRenderBit22Clear(m), 0u);
  EXPECT_EQ(geometry::IsMaterialRenderBit10Clear(m), 0u);
  geometry::SetMaterialRenderFlags(m, 0);
  EXPECT_EQ(geometry::IsMaterialRenderBit22Clear(m), 1u);
  EXPECT_EQ(geometry::IsMaterialRenderBit10Clear(m), 1u);
  // Render alpha considered: 1; ignored: 1 only for a stage-0 texture with alpha.
  EXPECT_EQ(geometry::CheckMaterialTextureFlag3(m), 1u);
  geometry::SetMaterialRenderFlags(m, 0x8);
  EXPECT_EQ(geometry::CheckMaterialTextureFlag3(m), 0u);
  PlantU32(Stage(m, 0), kTexture);
  EXPECT_EQ(geometry::CheckMaterialTextureFlag3(m), 0u);
  PlantU32(kTexture + 20, 0x8);
  EXPECT_EQ(geometry::CheckMaterialTextureFlag3(m), 1u);

  // The answer is the masked bit, 2 and not 1, unlike the flag-4 query, which answers 1.
  EXPECT_EQ(geometry::IsMaterialFlag2Set(m), 2u);
  geometry::SetMaterialFlag2(m, 0);
  EXPECT_EQ(geometry::GetMaterialOptionFlags(m), 0u);
  // The low halfword is stored at +90; the upper half, 0x1234, is dropped and does not reach +88.
  geometry::SetMaterialFlagWord(m, 0x12340004);
  EXPECT_EQ(ReadU16(m + 90), 0x0004u);
  EXPECT_EQ(ReadU16(m + 88), 0u);
  EXPECT_EQ(geometry::kIsMaterialFlag4Set(m), 1u);
  // A null material is accepted and answers 0.
  EXPECT_EQ(geometry::kIsMaterialFlag4Set(0), 0u);
  // The argument counts as on or off: 5 sets just bit 2, and with bit 4 already there the halfword
  // becomes 6.
  geometry::SetMaterialFlag2(m, 5);
  EXPECT_EQ(geometry::kIsMaterialFlag4Set(m), 1u);
  EXPECT_EQ(ReadU16(m + 90), 0x0006u);
  EXPECT_EQ(geometry::AlwaysTrueMaterialQuery(), 1u);
}

TEST_F(MaterialRecordTest, StageZeroTextureChoosesTheBlendMode) {
  struct Case {
    uint32_t texture_flags;
    uint32_t stage_flags;
    bool texture;
    uint8_t mode;
  };
  const uint32_t m = NewMaterial();
  // Without a texture the mode is 2. With one, stage flag 0x40 gives 8 and goes before 0x20, which
  // gives 1 (0x60 yields 8). With neither, a texture flag of 0x8 or 0x200 gives 3, and the last
  // row, which has none of these, falls back to 2.
  for (const Case c : {Case{0x8, 0, false, 2}, Case{0x208, 0x40, true, 8}, Case{0x8, 0x60, true, 8},
                       Case{0x8, 0x20, true, 1}, Case{0x200, 0x20, true, 1}, Case{0x8, 0, true, 3},
                       Case{0x200, 0, true, 3}, Case{0x100, 0x3, true, 2}}) {
    PlantU32(kTexture + 20, c.texture_flags);
    // The stage flags must be in place before the texture is set, because the mode is chosen
    // during that call.
    PlantU32(Stage(m, 0) + 8, c.stage_flags);
    // The 9s show that bytes 5 and 6 are rewritten to 2 and 0 whichever mode is chosen.
    PlantU8(Stage(m, 0) + 5, 9);
    PlantU8(Stage(m, 0) + 6, 9);
    geometry::SetMaterialTexture(m, c.texture ? kTexture : 0);
    EXPECT_EQ(ReadU8(Stage(m, 0) + 4), c.mode)
        << std::hex << c.texture_flags << " " << c.stage_flags;
    EXPECT_EQ(ReadU8(Stage(m, 0) + 5), 2u);
    EXPECT_EQ(ReadU8(Stage(m, 0) + 6), 0u);
    EXPECT_EQ(ReadU32(Stage(m, 0)), c.texture ? kTexture : 0u);
    geometry::GetMaterialTexture(m, kVector);
    EXPECT_EQ(ReadU32(kVector), c.texture ? kTexture : 0u);
  }
}

TEST_F(MaterialRecordTest, StageTexturesKeepTheCountAndTheChain) {
  const uint32_t m = NewMaterial();
  // Filling stage 2 while stages 0 and 1 are empty raises the count to 3 and sets chain bit 0x40
  // on both earlier stages; the last stage carries none.
  EXPECT_EQ(geometry::SetMaterialStageTexture(m, 2, kTexture), 1u);
  EXPECT_EQ(ReadU32(m + 100), 3u);
  EXPECT_EQ(ReadU8(Stage(m, 0) + 7), 0x40u);
  EXPECT_EQ(ReadU8(Stage(m, 1) + 7), 0x40u);
  EXPECT_EQ(ReadU8(Stage(m, 2) + 7), 0u);
  EXPECT_EQ(geometry::GetMaterialStageCount(m), 3u);
  EXPECT_EQ(geometry::GetMaterialStageTexture(m, 2), kTexture);
  // Clearing the last stage lowers the count by one, to 2, though stage 1 has no texture either.
  // Stage 1 is now the last and loses its chain bit.
  EXPECT_EQ(geometry::SetMaterialStageTexture(m, 2, 0), 1u);
  EXPECT_EQ(ReadU32(m + 100), 2u);
  EXPECT_EQ(ReadU8(Stage(m, 1) + 7), 0u);
  EXPECT_EQ(geometry::GetMaterialStageCount(m), 2u);
  // A chain bit on the last stage does not lead past it.
  for (uint32_t s = 0; s < 4; ++s)
    PlantU8(Stage(m, s) + 7, 0x40);
  // This is where a fifth stage would keep its chain bit, so a walk that ran on would count more
  // than 4.
  PlantU8(m + kMaterialSize + 7, 0x40);
  EXPECT_EQ(geometry::GetMaterialStageCount(m), 4u);
}

// Stage numbers outside 0..3: setters leave the record and what follows it unchanged and getters
// answer 0, also those that take the number unchecked.
TEST_F(MaterialRecordTest, StageNumbersOutsideTheFourStagesChangeAndReadNothing) {
  const uint32_t m = NewMaterial();
  // Three stage lengths cover the places where stages 4, 5 and 6 would lie.
  constexpr uint32_t kAfter = 3 * kStageSize;
  for (uint32_t off = 0; off < kAfter; off += 4)
    PlantU32(m + kMaterialSize + off, 0x5A5A5A5A);
  // The 104 bytes ahead of the record catch negative numbers: stage -2 would start at m - 40,
  // while stage -1 would start at m + 32, inside the record's own colours.
  for (uint32_t off = 0; off < 104; off += 4)
    PlantU32(m - 104 + off, 0x5A5A5A5A);
  // One snapshot spans the bytes before, the record and the bytes after, so a single comparison
  // finds a stray write in any of them.
  const std::vector<uint8_t> before = ReadBytes(m - 104, 104 + kMaterialSize + kAfter);
  for (const int32_t s : {-1, 4, 5, 6, -2}) {
    EXPECT_EQ(geometry::SetMaterialStageTexture(m, s, kTexture), 0u) << s;
    geometry::SetMaterialStageTextureChecked(m, s, kTexture);
    // Argument order differs between these calls: here the value comes before the stage number, as
    // the texture does in CopyTextureFlagsToStage, while the other setters take the stage first.
    geometry::SetMaterialStageWord(m, 0x77, s);
    geometry::SetMaterialStageBlendParam(m, s, 0x77);
    EXPECT_EQ(geometry::SetMaterialStageBlendMode(m, s, 0x77), 0u) << s;
    geometry::CopyTextureFlagsToStage(m, kTexture, s);
    EXPECT_EQ(geometry::GetMaterialStageTexture(m, s), 0u) << s;
    EXPECT_EQ(geometry::GetMaterialStageTextureChecked(m, s), 0u) << s;
    EXPECT_EQ(geometry::GetMaterialStageWord(m, s), 0u) << s;
    EXPECT_EQ(geometry::GetMaterialStageBlendMode(m, s), 0u) << s;
    EXPECT_EQ(geometry::GetMaterialStageByte6(m, s), 0u) << s;
  }
  EXPECT_EQ(ReadBytes(m - 104, 104 + kMaterialSize + kAfter), before);
  // In range, the same calls reach stage 3.
  geometry::SetMaterialStageWord(m, 0x77, 3);
  geometry::SetMaterialStageBlendParam(m, 3, 0x66);
  EXPECT_EQ(geometry::SetMaterialStageBlendMode(m, 3, 0x55), 1u);
  // 324 is 104 + 3 * 72 + 4, the blend mode of stage 3, written out to check the layout
  // independently of Stage().
  EXPECT_EQ(ReadU8(m + 324), 0x55u);
  EXPECT_EQ(geometry::GetMaterialStageBlendMode(m, 3), 0x55u);
  EXPECT_EQ(geometry::GetMaterialStageWord(m, 3), 0x77u);
  EXPECT_EQ(ReadU8(Stage(m, 3) + 5), 0x66u);
}

TEST_F(MaterialRecordTest, TextureFlagsTakenOverIntoAStage) {
  struct Case {
    uint32_t texture_flags;
    uint8_t usage;
    uint32_t stage_flags;
    uint32_t texture_after;
  };
  // Texture flag 0x100 becomes stage flag 0x40, 0x20 stays 0x20, and the usage byte supplies the
  // low two bits, so 0x120 with usage 3 gives 0x63. When something is taken over, bit 31 is set on
  // both stage and texture; flag 0x8 alone changes neither.
  for (const Case c :
       {Case{0x100, 0, 0x80000040, 0x80000100}, Case{0x20, 0, 0x80000020, 0x80000020},
        Case{0, 1, 0x80000001, 0x80000000}, Case{0, 2, 0x80000002, 0x80000000},
        Case{0x120, 3, 0x80000063, 0x80000120}, Case{0x8, 0, 0, 0x8}}) {
    // A new record per row starts with stage flags of 0, so bits from the row before cannot mix
    // in.
    const uint32_t m = NewMaterial();
    PlantU32(kTexture + 20, c.texture_flags);
    PlantU8(kTexture + 73, c.usage);
    geometry::CopyTextureFlagsToStage(m, kTexture, 1);
    EXPECT_EQ(ReadU32(Stage(m, 1) + 8), c.stage_flags) << std::hex << c.texture_flags;
    EXPECT_EQ(ReadU32(kTexture + 20), c.texture_after) << std::hex << c.texture_flags;
    EXPECT_EQ(ReadU32(Stage(m, 0) + 8), 0u);
  }
}

TEST_F(MaterialRecordTest, CoordinateMotionSetters) {
  const uint32_t m = NewMaterial();
  const uint32_t s0 = Stage(m, 0);
  // 0x46 is the chain bit 0x40 plus motion bits 4 and 2. The call with zero speeds clears those
  // two, sets 0x10 and must keep the chain bit, giving 0x50.
  PlantU8(s0 + 7, 0x46);
  geometry::kSetMaterialUvScroll(m, 0, 1, 0.0f, 0.0f);
  EXPECT_EQ(ReadU8(s0 + 7), 0x50u);
  // NaN counts as nonzero, so bit 2 is set for the first speed and bit 4 for the second: 0x50 + 6
  // = 0x56.
  geometry::kSetMaterialUvScroll(m, 0, 1, std::numeric_limits<float>::quiet_NaN(), 0.5f);
  EXPECT_EQ(ReadU8(s0 + 7), 0x56u);
  EXPECT_TRUE(std::isnan(ReadFloat(s0 + 20)));
  EXPECT_EQ(ReadFloat(s0 + 24), 0.5f);
  geometry::kSetMaterialUvScroll(m, 0, 1, 1.5f, 0.0f);
  EXPECT_EQ(ReadU8(s0 + 7), 0x52u);

  PlantU8(s0 + 7, 0);
  // With 0 as the third argument nothing is stored: +20 still holds the 1.5 of the last scroll
  // call.
  geometry::kSetMaterialUvMotion(m, 0, 0, 3.0f, 4.0f);
  EXPECT_EQ(ReadFloat(s0 + 20), 1.5f);
  EXPECT_EQ(ReadU8(s0 + 7), 0u);
  // Here the zeros are stored, but with both values zero no motion bit is set.
  geometry::kSetMaterialUvMotion(m, 0, 2, 0.0f, 0.0f);
  EXPECT_EQ(ReadU8(s0 + 7), 0u);
  EXPECT_EQ(ReadFloat(s0 + 20), 0.0f);
  // One nonzero value is enough to set 0x10. The pair is stored twice, at +20/+24 and again at
  // +44/+48, and bits 2 and 4 stay clear.
  geometry::kSetMaterialUvMotion(m, 0, 2, 0.0f, -2.0f);
  EXPECT_EQ(ReadU8(s0 + 7), 0x10u);
  EXPECT_EQ(ReadFloat(s0 + 24), -2.0f);
  EXPECT_EQ(ReadFloat(s0 + 48), -2.0f);
  EXPECT_EQ(ReadFloat(s0 + 44), 0.0f);
}

TEST_F(MaterialRecordTest, FrameListInsertReadAndRemove) {
  const uint32_t m = NewMaterial();
  constexpr uint32_t kTex[] = {0x82611000, 0x82612000, 0x82613000, 0x82614000};
  // Position 3 in an empty list is not an error.
  geometry::InsertMaterialFrame(m, 3, kTex[0], 0.5f);  // the first frame becomes the head
  EXPECT_EQ(ReadU32(Stage(m, 0)), kTex[0]);
  EXPECT_EQ(ReadU32(m + 76), ReadU32(m + 72));
  geometry::InsertMaterialFrame(m, 1, kTex[1], 1.0f);
  geometry::InsertMaterialFrame(m, 5, kTex[2], 2.0f);  // past the end: appended
  EXPECT_EQ(geometry::GetMaterialFrameCount(m), 3u);
  EXPECT_EQ(ReadU32(Stage(m, 0)), kTex[0]);
  for (uint32_t i = 0; i < 3; ++i) {
    geometry::GetMaterialFrame(m, i, kVector, kVector + 4);
    EXPECT_EQ(ReadU32(kVector), kTex[i]) << i;
  }
  const uint32_t old_head = ReadU32(m + 72);
  geometry::InsertMaterialFrame(m, 0, kTex[3], 3.0f);  // a new head, current and shown
  EXPECT_EQ(ReadU32(Stage(m, 0)), kTex[3]);
  // A frame keeps its texture at +0 and the address of the next frame at +8.
  EXPECT_EQ(ReadU32(ReadU32(m + 72) + 8), old_head);
  EXPECT_EQ(ReadU32(m + 76), ReadU32(m + 72));
  geometry::GetMaterialFrame(m, 0, kVector, kVector + 4);
  EXPECT_EQ(ReadFloat(kVector + 4), 3.0f);
  // An index at or past the count reads an empty frame and removes nothing.
  PlantU32(kVector, 0x1234);
  PlantFloat(kVector + 4, 9.0f);
  geometry::GetMaterialFrame(m, 4, kVector, kVector + 4);
  EXPECT_EQ(ReadU32(kVector), 0u);
  EXPECT_EQ(ReadFloat(kVector + 4), 0.0f);
  geometry::RemoveMaterialFrame(m, 4);
  EXPECT_EQ(geometry::GetMaterialFrameCount(m), 4u);
  // Kept to show that the removals below leave the current-frame word alone.
  const uint32_t current = ReadU32(m + 76);
  // The order is now kTex[3], kTex[0], kTex[1], kTex[2], so index 2 is kTex[1] and kTex[2] moves
  // up into its place.
  geometry::RemoveMaterialFrame(m, 2);  // unlinks kTex[1]
  EXPECT_EQ(geometry::GetMaterialFrameCount(m), 3u);
  geometry::GetMaterialFrame(m, 2, kVector, kVector + 4);
  EXPECT_EQ(ReadU32(kVector), kTex[2]);
  geometry::RemoveMaterialFrame(m, 0);
  EXPECT_EQ(ReadU32(m + 76), current);  // the current frame is kept
  geometry::GetMaterialFrame(m, 0, kVector, kVector + 4);
  EXPECT_EQ(ReadU32(kVector), kTex[0]);
  // Two frames are still linked, but the count is forced to 1. At that count a removal empties the
  // list whatever the index, so 7 clears the head, the current frame and the count instead of
  // being ignored.
  PlantU32(m + 80, 1);
  geometry::RemoveMaterialFrame(m, 7);
  EXPECT_EQ(ReadU32(m + 72), 0u);
  EXPECT_EQ(ReadU32(m + 76), 0u);
  EXPECT_EQ(ReadU32(m + 80), 0u);
}

// A frame inserted at a position of a three-frame list lands at that index (at the end from 3 on);
// the head, the current frame and stage 0 stay.
TEST_F(MaterialRecordTest, InsertedFrameLandsAtItsPosition) {
  constexpr uint32_t kTex[] = {0x82611000, 0x82612000, 0x82613000};
  constexpr uint32_t kNew = 0x82614000;
  // Position 0 is left out because it replaces the head and the shown texture, which the frame
  // list test covers.
  for (uint32_t position = 1; position <= 5; ++position) {
    const uint32_t m = NewMaterial();
    for (uint32_t i = 0; i < 3; ++i)
      geometry::InsertMaterialFrame(m, i, kTex[i], 1.0f);
    const uint32_t head = ReadU32(m + 72);
    geometry::InsertMaterialFrame(m, position, kNew, 2.0f);
    EXPECT_EQ(ReadU32(m + 72), head) << position;
    EXPECT_EQ(ReadU32(m + 76), head) << position;
    EXPECT_EQ(ReadU32(Stage(m, 0)), kTex[0]) << position;
    ASSERT_EQ(geometry::GetMaterialFrameCount(m), 4u);
    // Positions 1 and 2 are kept; 3, 4 and 5 land at index 3, behind the three frames.
    const uint32_t at = position < 3 ? position : 3;
    uint32_t old_index = 0;
    for (uint32_t i = 0; i < 4; ++i) {
      geometry::GetMaterialFrame(m, i, kVector, kVector + 4);
      // old_index advances just where an old frame is expected. For position 1 the list reads
      // kTex[0], kNew, kTex[1], kTex[2].
      EXPECT_EQ(ReadU32(kVector), i == at ? kNew : kTex[old_index++]) << position << " " << i;
    }
  }
}

// A frame list that loops back on itself, with counts that claim more frames: every walk ends.
TEST_F(MaterialRecordTest, LoopedFrameListsEndEveryWalk) {
  const uint32_t m = NewMaterial();
  constexpr uint32_t kA = 0x82630000, kB = 0x82630010;
  // A links to B and B back to A, so no walk meets a zero link.
  PlantU32(kA + 8, kB);
  PlantU32(kB + 8, kA);
  PlantU32(m + 72, kA);
  // The count is above the index 0xFFFFFF00 used below, so the count check lets that index through
  // and the walk itself has to stop.
  PlantU32(m + 80, 0xFFFFFFF0u);
  geometry::GetMaterialFrame(m, 0xFFFFFF00u, kVector, kVector + 4);
  geometry::InsertMaterialFrame(m, 0xFFFFFFFEu, kTexture, 1.0f);
  geometry::RemoveMaterialFrame(m, 0xFFFFFF00u);
  // The insertion added one to 0xFFFFFFF0 and the removal took nothing away. Reaching this line
  // also shows that the walks ended.
  EXPECT_EQ(ReadU32(m + 80), 0xFFFFFFF1u);
}

// Frame lists from level data: a head or link that leads out of guest memory ends every walk
// there (nothing is read or written through it), and the count bounds the reads of a longer list.
TEST_F(MaterialRecordTest, FrameWalksEndAtLinksOutOfGuestMemory) {
  constexpr uint32_t kOutside = 0xF0000000u;
  constexpr uint32_t kA = 0x82630000, kB = 0x82630010;
  constexpr uint32_t kTexA = 0x82611000, kTexB = 0x82612000;
  {
    const uint32_t m = NewMaterial();
    // The head itself cannot be read, though the count claims three frames.
    PlantU32(m + 72, kOutside);
    PlantU32(m + 80, 3);
    PlantU32(kVector, 0x1234);
    geometry::GetMaterialFrame(m, 0, kVector, kVector + 4);
    EXPECT_EQ(ReadU32(kVector), 0u);
    // Removing index 0 needs the head's link and index 1 needs the frame before it; neither can be
    // read, so head and count stay.
    geometry::RemoveMaterialFrame(m, 0);
    geometry::RemoveMaterialFrame(m, 1);
    EXPECT_EQ(ReadU32(m + 72), kOutside);
    EXPECT_EQ(ReadU32(m + 80), 3u);
    // An insertion past the head becomes the head instead.
    geometry::InsertMaterialFrame(m, 2, kTexture, 1.0f);
    const uint32_t head = ReadU32(m + 72);
    EXPECT_EQ(ReadU32(head), kTexture);
    // The unreadable address is kept as the new head's link and not replaced by 0.
    EXPECT_EQ(ReadU32(head + 8), kOutside);
    EXPECT_EQ(ReadU32(m + 76), head);
    EXPECT_EQ(ReadU32(m + 80), 4u);
  }
  {
    const uint32_t m = NewMaterial();
    PlantU32(kA, kTexA);
    // One readable frame is followed by an unreadable link.
    PlantU32(kA + 8, kOutside);
    PlantU32(m + 72, kA);
    PlantU32(m + 80, 4);
    geometry::GetMaterialFrame(m, 0, kVector, kVector + 4);
    EXPECT_EQ(ReadU32(kVector), kTexA);
    // Both indices are below the count of 4, so it is the link and not the count that ends these
    // walks.
    for (const uint32_t index : {1u, 2u}) {
      PlantU32(kVector, 0x1234);
      geometry::GetMaterialFrame(m, index, kVector, kVector + 4);
      EXPECT_EQ(ReadU32(kVector), 0u) << index;
      geometry::RemoveMaterialFrame(m, index);
      EXPECT_EQ(ReadU32(kA + 8), kOutside) << index;
      EXPECT_EQ(ReadU32(m + 80), 4u) << index;
    }
    // Appended after the last readable frame, before the link it had.
    geometry::InsertMaterialFrame(m, 3, kTexture, 1.0f);
    const uint32_t added = ReadU32(kA + 8);
    EXPECT_NE(added, kOutside);
    EXPECT_EQ(ReadU32(added), kTexture);
    EXPECT_EQ(ReadU32(added + 8), kOutside);
    EXPECT_EQ(ReadU32(m + 72), kA);
    EXPECT_EQ(ReadU32(m + 80), 5u);
  }
  {
    // Both frames are readable here and the list ends properly, but the count is 1, so index 1
    // reads as empty although B is linked.
    const uint32_t m = NewMaterial();
    PlantU32(kA, kTexA);
    PlantU32(kA + 8, kB);
    PlantU32(kB, kTexB);
    PlantU32(kB + 8, 0);
    PlantU32(m + 72, kA);
    PlantU32(m + 80, 1);
    PlantU32(kVector, 0x1234);
    geometry::GetMaterialFrame(m, 1, kVector, kVector + 4);
    EXPECT_EQ(ReadU32(kVector), 0u);
  }
}

TEST_F(MaterialRecordTest, TextureSizeExponents) {
  struct Case {
    uint32_t size;
    int32_t exponent;
  };
  // Powers of two from 2 to 1024 give their exponent, such as 256 = 2^8 giving 8. Everything else
  // in the table gives 1: size 1 itself, 0, sizes between powers such as 1000, and 2048, which is
  // past the largest size handled.
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{4, 2}, Case{8, 3}, Case{16, 4}, Case{32, 5},
                       Case{64, 6}, Case{128, 7}, Case{256, 8}, Case{512, 9}, Case{1024, 10},
                       Case{0, 1}, Case{3, 1}, Case{2048, 1}, Case{1000, 1}}) {
    EXPECT_EQ(geometry::TextureSizeExponent(c.size), c.exponent) << c.size;
  }
}

}  // namespace
