// The material pass sequence on the graphics device: the further stages of a material's chain,
// the depth compare EQUAL after a cut-out stage and LESSEQUAL again at the end, skipped stages,
// the mesh's per-pass override, the final second-colour pass, and a chain that claims a stage
// past the fourth.
#include <cstdint>

#include <gtest/gtest.h>

#include "render_geometry_material_state_fixture.h"

namespace tavo::render::geometry::test {
namespace {

constexpr uint32_t kDepthFunction = g::rs::kDepthFunction;
// Guest byte that records that the depth compare stands at EQUAL. It goes to 1 with the pass drawn
// after a cut-out stage and back to 0 with the call that restores LESSEQUAL.
constexpr uint32_t kDepthEqualFlag = 0x82CDF48C;
// The bit in a stage's motion flag byte that says another stage follows; the walk ends at a stage
// without it.
constexpr uint8_t kChain = 0x40;

// Drives the sequence as a renderer would: plant the stages, call StartSequence, then call
// ApplyNextMaterialPass. A result of 1 means the device is set up for another pass to draw; 0
// means the sequence is over and the depth compare is LESSEQUAL.
class MaterialPassTest : public MaterialStateTest {
 protected:
  static constexpr uint32_t kBuffers = kArea + 0x65000;
  static constexpr uint32_t kFinalRecord = kArea + 0x61400;

  void SetUp() override {
    MaterialStateTest::SetUp();
    // Starting from LESSEQUAL lets a test tell a pass that switched to EQUAL from one that left
    // the compare alone.
    g::SetRenderState(device_, kDepthFunction, g::cmp::kLessEqual);
    // Word +8 decides whether the part can take the final pass: 0xFFFFFFFF there refuses it, as
    // TheFinalPassNeedsEveryCondition checks.
    PlantU32(kBuffers + 8, 0x12345678);  // a vertex format record
    gpu_final_ = PlantTexture(16, 16, kArgb8Linear, 16 * 16 * 4);
    PlantTextureRecord(kFinalRecord, gpu_final_, 1, 0);
  }

  // The first pass applied: the stage being applied is stage 0, no final pass done yet.
  void StartSequence() {
    // ApplyNextMaterialPass looks for the next stage from the one stored here, so this must point
    // at stage 0 (material +104) before the first call.
    PlantU32(kCurrentStage, kMaterial + 104);
    PlantU32(kContext + kCtxFinalDone, 0);
  }

  // What PlantTexture returned for the final texture. The context is given kFinalRecord, while the
  // bound state is compared with this value.
  uint32_t gpu_final_ = 0;
};

TEST_F(MaterialPassTest, OneStageWithoutSecondColoursEndsAtOnce) {
  PlantStage(0, kTextureRecordA, 2);
  StartSequence();
  LeaveStates(1);
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 0);
  EXPECT_EQ(Device(kDepthFunction), g::cmp::kLessEqual);
  EXPECT_EQ(Device(g::rs::kSourceBlend), kLeftFactor) << "nothing changed";
  EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + 104);
}

TEST_F(MaterialPassTest, AfterACutOutStageTheNextPassComparesDepthForEquality) {
  PlantStage(0, kTextureRecordA, 8, 0, kChain);
  PlantStage(1, kTextureRecordB, 3, 1);
  StartSequence();
  // The cached depth write already says 0 while the device holds 1. A setter that trusted the
  // cache would skip the write, so reading 0 at the draw proves it was made unconditionally.
  PlantU32(kCacheDepthWrite, 0);
  g::SetRenderState(device_, g::rs::kDepthWriteEnable, 1);
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
  EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + StageOffset(1));
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kDepthFunction), g::cmp::kEqual);
  EXPECT_EQ(Rs(s, g::rs::kDepthWriteEnable), 0u) << "set without comparing";
  EXPECT_EQ(Rs(s, g::rs::kAlphaBlendEnable), 0u) << "parameter 1: blending off";
  EXPECT_EQ(Rs(s, g::rs::kSourceBlend), 6u);
  EXPECT_EQ(Rs(s, g::rs::kDestinationBlend), 7u);
  EXPECT_EQ(s.textures[0], gpu_b_);
  EXPECT_EQ(ReadU8(kDepthEqualFlag), 1u);

  // Stage 1 has no chain bit, so this call finds nothing to draw and puts the depth compare back.
  EXPECT_EQ(ApplyNextMaterialPass(2, kBuffers), 0);
  EXPECT_EQ(Device(kDepthFunction), g::cmp::kLessEqual);
  EXPECT_EQ(ReadU8(kDepthEqualFlag), 0u);
}

// Stage 0 is mode 2, not a cut-out, so the depth compare stays LESSEQUAL even where stage 1 itself
// is mode 8: it is the preceding stage that calls for EQUAL.
TEST_F(MaterialPassTest, FurtherStageModes) {
  struct Case {
    uint8_t mode;
    uint8_t param;
    uint32_t override_word;                           // the mesh's pass-table word for pass 1
    uint32_t alpha_test, blend, source, destination;  // {1, 0, 5, 5}: left as it was
  };
  // Mode 2 appears twice to show the mesh's override: with word 0 it draws unblended with factors
  // 1 and 0, with word 1 it blends with 6 and 7. Mode 3 blends with parameter 2, whereas parameter
  // 1 in the cut-out test turns blending off.
  const Case cases[] = {
      {0, 0, 0, 0, 1, 8, 0}, {1, 0, 0, 0, 1, 6, 1}, {2, 0, 0, 0, 0, 1, 0},
      {2, 0, 1, 0, 1, 6, 7}, {3, 2, 0, 0, 1, 6, 7}, {5, 0, 0, 0, 1, 8, 4},
      {8, 0, 0, 1, 0, 1, 0}, {4, 0, 0, 1, 0, 5, 5}, {10, 0, 0, 1, 0, 5, 5},
  };
  PlantU32(kContext + kCtxMesh, kMesh);
  PlantU32(kMesh + 8, kPassTable);
  PlantU8(kMesh + 12, 0);
  PlantU32(kPassTable, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    PlantStage(0, kTextureRecordA, 2, 0, kChain);
    PlantStage(1, kTextureRecordB, c.mode, c.param);
    // The table holds one word per pass, so pass 1 reads the word at +4.
    PlantU32(kPassTable + 4, c.override_word);
    StartSequence();
    // Known leftovers make an untouched state visible: modes 4 and 10 must still show alpha test
    // 1, blending 0 and both factors 5.
    LeaveStates(1);
    EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
    const g::BoundState& s = Draw();
    EXPECT_EQ(Rs(s, g::rs::kAlphaTestEnable), c.alpha_test);
    EXPECT_EQ(Rs(s, g::rs::kAlphaBlendEnable), c.blend);
    EXPECT_EQ(Rs(s, g::rs::kSourceBlend), c.source);
    EXPECT_EQ(Rs(s, g::rs::kDestinationBlend), c.destination);
    EXPECT_EQ(Rs(s, kDepthFunction), g::cmp::kLessEqual);
    EXPECT_EQ(s.textures[0], gpu_b_);
  }
}

TEST_F(MaterialPassTest, SkippedStagesAreWalkedPastInOneCall) {
  PlantStage(0, kTextureRecordA, 2, 0, kChain);
  // Modes 255 and 9 draw nothing, so the first call moves from stage 0 to stage 3 and still
  // returns 1. The pass number passed in is 1, yet the stage reached is the fourth.
  PlantStage(1, kTextureRecordA, 255, 0, kChain);
  PlantStage(2, kTextureRecordA, 9, 0, kChain);
  PlantStage(3, kTextureRecordB, 0);
  StartSequence();
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
  EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + StageOffset(3));
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, g::rs::kSourceBlend), 8u);
  EXPECT_EQ(s.textures[0], gpu_b_);
  EXPECT_EQ(ApplyNextMaterialPass(2, kBuffers), 0);
}

// The stage has no chain bit, so the first call with a buffer record goes straight to the final
// pass. The done word then stops a second one.
TEST_F(MaterialPassTest, TheFinalPassMultipliesTheSecondColourTextureOnce) {
  PlantStage(0, kTextureRecordA, 2, 0, 0, 0x3);
  PlantU32(kContext + kCtxSecondColours, kArea + 0x66000);
  PlantU32(kContext + kCtxFinalTexture, kFinalRecord);
  PlantU32(kSamplerCache + 24, 0);  // stage 0 left its addressing at wrap
  PlantU32(kSamplerCache + 28, 0);
  StartSequence();
  // The refused call must leave the done word at 0, otherwise the following call with a buffer
  // record would not get its final pass.
  EXPECT_EQ(ApplyNextMaterialPass(1, 0), 0) << "a part without a buffer record takes none";
  EXPECT_EQ(ReadU32(kContext + kCtxFinalDone), 0u);
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
  EXPECT_EQ(ReadU32(kContext + kCtxFinalDone), 1u);
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, g::rs::kAlphaTestEnable), 0u);
  EXPECT_EQ(Rs(s, g::rs::kAlphaBlendEnable), 1u);
  EXPECT_EQ(Rs(s, g::rs::kSourceBlend), 8u);
  EXPECT_EQ(Rs(s, g::rs::kDestinationBlend), 4u);
  EXPECT_EQ(s.textures[0], gpu_final_);
  EXPECT_EQ(Sampler(0, g::ss::kAddressU), 2u);
  EXPECT_EQ(Sampler(0, g::ss::kAddressV), 2u);
  EXPECT_EQ(ApplyNextMaterialPass(2, kBuffers), 0);
}

// The final pass after a cut-out stage touches only what that stage left: depth compare EQUAL,
// restored by the call that ends the sequence.
TEST_F(MaterialPassTest, TheFinalPassAfterACutOutStageComparesDepthForEquality) {
  PlantStage(0, kTextureRecordA, 8);
  PlantU32(kContext + kCtxSecondColours, kArea + 0x66000);
  PlantU32(kContext + kCtxFinalTexture, kFinalRecord);
  StartSequence();
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
  const g::BoundState& s = Draw();
  EXPECT_EQ(Rs(s, kDepthFunction), g::cmp::kEqual);
  EXPECT_EQ(s.textures[0], gpu_final_);
  EXPECT_EQ(ReadU8(kDepthEqualFlag), 1u);
  EXPECT_EQ(ApplyNextMaterialPass(2, kBuffers), 0);
  EXPECT_EQ(Device(kDepthFunction), g::cmp::kLessEqual);
  EXPECT_EQ(ReadU8(kDepthEqualFlag), 0u);
}

// A further stage uploads the object's scene constants once: only when the object-parameter
// flag is set and they are not on the device yet.
TEST_F(MaterialPassTest, AFurtherStageUploadsTheObjectConstantsOnce) {
  constexpr uint32_t kBlock = kArea + 0x67000;
  // A vertex constant register is four floats, 16 bytes, so register c4 starts 64 bytes into the
  // constants and c4.y lies 4 bytes further.
  constexpr uint32_t kC4 = graphics_record::kVertexConstants + 16 * 4;
  struct Case {
    const char* what;
    uint32_t flag;
    uint16_t uploaded;
    bool upload;
  };
  const Case cases[] = {
      {"flag set, not uploaded", 1, 0, true},
      {"flag clear", 0, 0, false},
      {"already uploaded", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantStage(0, kTextureRecordA, 2, 0, kChain);
    PlantStage(1, kTextureRecordB, 0);
    PlantU32(kContext + kCtxObjectParams, kBlock);
    PlantU32(kContext + kCtxObjectFlag, c.flag);
    PlantU16(kSceneWords, c.uploaded);
    PlantFloat(kSceneWords + 4, 3.0f);
    // A marker that differs from the planted 3.0, replanted per case because the uploading case
    // overwrites it.
    PlantFloat(device_ + kC4 + 4, -1.0f);
    StartSequence();
    EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 1);
    // The word ends at 1 if this call uploaded or an earlier one had; with the flag clear it stays
    // 0, leaving the upload still to be done.
    EXPECT_EQ(ReadU16(kSceneWords), c.upload || c.uploaded != 0 ? 1u : 0u);
    EXPECT_EQ(ReadFloat(device_ + kC4 + 4), c.upload ? 3.0f : -1.0f);
    if (c.upload) { EXPECT_EQ(ReadFloat(device_ + kC4), 1.0f) << "c4.x: object values"; }
  }
}

TEST_F(MaterialPassTest, TheFinalPassNeedsEveryCondition) {
  struct Case {
    const char* what;
    uint32_t second_colours, done, stage_texture, final_texture, vertex_format;
  };
  // Each row breaks a single condition and keeps the others met, so a 0 can be put down to that
  // condition.
  const Case cases[] = {
      {"no second colours", 0, 0, kTextureRecordA, kFinalRecord, 1},
      {"already done", 1, 1, kTextureRecordA, kFinalRecord, 1},
      {"no stage texture", 1, 0, 0, kFinalRecord, 1},
      {"no final texture", 1, 0, kTextureRecordA, 0, 1},
      {"the part takes no final pass", 1, 0, kTextureRecordA, kFinalRecord, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Mode 8 makes a wrongly taken final pass show up twice: in the result and as a depth compare
    // of EQUAL.
    PlantStage(0, c.stage_texture, 8);
    PlantU32(kContext + kCtxSecondColours, c.second_colours);
    PlantU32(kContext + kCtxFinalTexture, c.final_texture);
    PlantU32(kBuffers + 8, c.vertex_format);
    StartSequence();
    // Planted after StartSequence, which clears this word; the other order would lose the "already
    // done" case.
    PlantU32(kContext + kCtxFinalDone, c.done);
    EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 0);
    EXPECT_EQ(Device(kDepthFunction), g::cmp::kLessEqual);
  }
}

// A chain whose fourth stage claims a successor: the walk stops there instead of taking the
// bytes after the material as a fifth stage.
TEST_F(MaterialPassTest, TheChainNeverPassesTheFourthStage) {
  for (uint32_t s = 0; s < 4; ++s)
    PlantStage(s, kTextureRecordA, 9, 0, kChain);
  // Stages are 72 bytes from +104, so a fifth would start at 104 + 4 * 72 = 392.
  const uint32_t past = kMaterial + StageOffset(4);  // what lies after the 392 bytes
  // The bytes past the end are made to look like a drawable mode 2 stage. A walk that went too far
  // would return 1 and bind a texture, where 0 and an empty texture slot are expected.
  PlantU32(past, kTextureRecordB);
  PlantU8(past + 4, 2);
  StartSequence();
  EXPECT_EQ(ApplyNextMaterialPass(1, kBuffers), 0);
  EXPECT_EQ(ReadU32(kCurrentStage), kMaterial + StageOffset(3));
  EXPECT_EQ(g::GetTexture(device_, 0), 0u);
}

}  // namespace
}  // namespace tavo::render::geometry::test
