// Model blends over frames (each mode's end), the mesh blend bit for bit, stopping blends,
// and the level teardown with persistent owners. Layouts in engine_scene_blend_fixture.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_blend_fixture.h"

namespace tavo::engine::scene::test {
namespace {

class BlendUpdate : public BlendTest {
 protected:
  void SetUp() override {
    BlendTest::SetUp();
    base_mesh_ = Mesh({{{1, 2, 3}, {-1, 0, 0.5f}}, {}, 0});
    target_mesh_ = Mesh({{{5, 6, 7}, {3, 4, -0.5f}}, {}, 0});
    for (uint32_t v = 0; v < 4; ++v) PlantFloat(target_mesh_ + 44 + 4 * v, static_cast<float>(5 + v));
    other_mesh_ = Mesh({{{9, 2, 3}, {-1, 8, 0.5f}}, {}, 0});
    base_ = Model({base_mesh_});
    target_ = Model({target_mesh_});
    other_ = Model({other_mesh_});
    owner_ = Owner({base_, target_, other_});
    child_ = NewNode();
    kLinkNodeAsLastChild(N(owner_), N(child_));
  }
  // A timed blend of base 0 toward target 1 (indexes counted from 1), from 0.0 to 1.0 over 8
  // units: with a frame step of 2, a quarter per frame.
  int16_t Timed(uint8_t mode, uint16_t key = 9, float start = 0.0f, float target = 1.0f) {
    return kSpawnFromTemplateTimed(N(owner_), 1, Indexes({2}), 1, 8, Weights({start}), Weights({target}),
                                   mode, key);
  }
  float Current(uint32_t slot, uint32_t i = 0) const { return ReadFloat(SlotAt(slot) + 120 + 4 * i); }
  float WorkingX(uint32_t slot) const { return Position(LevelOf(Working(slot), 0), 0, 0); }

  uint32_t base_mesh_ = 0, target_mesh_ = 0, other_mesh_ = 0;
  uint32_t base_ = 0, target_ = 0, other_ = 0, owner_ = 0, child_ = 0;
};

// Mode 2: four frames of a quarter each; on the fifth the weight passes 1.0 and is set to it,
// the duration to 0, and the meshes take the target's positions; afterwards nothing moves.
TEST_F(BlendUpdate, HoldAtEndOverFrames) {
  ASSERT_EQ(Timed(2), 0);
  const uint32_t mesh = LevelOf(Working(0), 0);
  const float weights[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
  const float xs[] = {2.0f, 3.0f, 4.0f, 5.0f, 5.0f};
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(f);
    changed_.clear();
    kUpdateModelBlends();
    EXPECT_EQ(Current(0), weights[f]);
    EXPECT_EQ(WorkingX(0), xs[f]);
    EXPECT_EQ(changed_, (std::vector<uint32_t>{mesh}));
  }
  EXPECT_EQ(ReadU32(SlotAt(0) + 32), 0u);
  EXPECT_EQ(Position(mesh, 1, 2), -0.5f);
  // The weight-1.0 copy leaves the mesh values as the last full blend made them (w 0.75).
  EXPECT_EQ(ReadFloat(mesh + 44), 1.0f + 0.75f * 4.0f);
  changed_.clear();
  kUpdateModelBlends();
  EXPECT_TRUE(changed_.empty());
  EXPECT_EQ(ReadU8(SlotAt(0)), 1);
}

// Mode 3 turns at its first end (start and target exchanged, current 1.0, mode 2) and comes
// back to hold at 0.0 with the base's positions.
TEST_F(BlendUpdate, ThereAndBackOverFrames) {
  ASSERT_EQ(Timed(3), 0);
  for (int f = 0; f < 5; ++f) kUpdateModelBlends();
  EXPECT_EQ(ReadFloat(SlotAt(0) + 40), 1.0f);
  EXPECT_EQ(ReadFloat(SlotAt(0) + 80), 0.0f);
  EXPECT_EQ(Current(0), 1.0f);
  EXPECT_EQ(ReadU8(SlotAt(0) + 30), 2);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 9), 1);
  const float back[] = {0.75f, 0.5f, 0.25f, 0.0f, 0.0f};
  for (float w : back) {
    kUpdateModelBlends();
    EXPECT_EQ(Current(0), w);
  }
  EXPECT_EQ(ReadU32(SlotAt(0) + 32), 0u);
  EXPECT_EQ(WorkingX(0), 1.0f);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 9), 0);
}

// Mode 1: on the frame it ends the key leaves the owner's list, the working model is freed, the
// slot is empty and nothing is blended.
TEST_F(BlendUpdate, ReleaseAtEndOverFrames) {
  ASSERT_EQ(Timed(1), 0);
  const uint32_t w = Working(0);
  for (int f = 0; f < 4; ++f) kUpdateModelBlends();
  EXPECT_EQ(KeyValue(owner_, 9), 0);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 9), 0);  // at its target, not past it
  changed_.clear();
  phases_.clear();
  kUpdateModelBlends();
  EXPECT_TRUE(SlotIsEmpty(0));
  EXPECT_EQ(KeyValue(owner_, 9), -1);
  EXPECT_TRUE(changed_.empty());
  EXPECT_NE(std::find(frees_.begin(), frees_.end(), w), frees_.end());
  EXPECT_EQ(phases_, (std::vector<uint32_t>{owner_}));
  EXPECT_EQ(phase_depth_, 0);
}

TEST_F(BlendUpdate, HeldSlotsAreLeftAlone) {
  ASSERT_EQ(Timed(4), 0);                  // mode 4: blended only when drawn
  ASSERT_EQ(Timed(2, 10), 1);
  PlantU32(SlotAt(1) + 32, 0);             // duration 0
  kUpdateModelBlends();
  EXPECT_EQ(Current(0), 0.0f);
  EXPECT_EQ(Current(1), 0.0f);
  EXPECT_TRUE(changed_.empty());
  PlantFloat(SlotAt(0) + 120, 0.5f);
  kBlendSlotWhenDrawn(0);
  EXPECT_EQ(WorkingX(0), 3.0f);
  PlantU8(SlotAt(0) + 30, 5);              // mode 5 is never blended into the working model
  PlantFloat(SlotAt(0) + 120, 1.0f);
  kBlendSlotWhenDrawn(0);
  EXPECT_EQ(WorkingX(0), 3.0f);
}

// Positions and mesh values: base + sum of w x (target - base), each term one fused
// multiply-add rounded to single; a target of weight 0.0 adds nothing.
TEST_F(BlendUpdate, MeshBlendBitForBit) {
  const float b = 1.171f, t = 1.9223001f, w = 1.0f / 3.0f;
  PlantFloat(ReadU32(base_mesh_) + 4, b);
  PlantFloat(ReadU32(target_mesh_) + 4, t);
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1, 2}), 2, Weights({w, 0.0f}), 1, 2), 0);
  kBlendSlotMeshes(BlendSlotPtr(SlotAt(0)));
  const uint32_t mesh = LevelOf(Working(0), 0);
  const float d = t - b;
  const float fused = static_cast<float>(std::fma(static_cast<double>(d), static_cast<double>(w),
                                                  static_cast<double>(b)));
  ASSERT_NE(fused, d * w + b);  // the case tells the fused form from the unfused one
  EXPECT_EQ(Bits(Position(mesh, 0, 1)), Bits(fused));
  EXPECT_EQ(Bits(Position(mesh, 0, 0)), Bits(static_cast<float>(std::fma(4.0, w, 1.0))));
  EXPECT_EQ(Bits(ReadFloat(mesh + 44)), Bits(static_cast<float>(std::fma(4.0, w, 1.0))));
  // All weights 0.0: the base's positions.
  PlantFloat(SlotAt(0) + 120, 0.0f);
  kBlendSlotMeshes(BlendSlotPtr(SlotAt(0)));
  EXPECT_EQ(Position(mesh, 0, 1), b);
  EXPECT_EQ(Position(mesh, 1, 0), -1.0f);
}

// Two targets of non-zero weight: each adds its difference from the base (not from the running
// sum): position = base + 0.5 x (t1 - base) + 0.25 x (t2 - base).
TEST_F(BlendUpdate, TwoTargetsAddTheirDifferencesFromTheBase) {
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1, 2}), 2, Weights({0.5f, 0.25f}), 1, 2), 0);
  kBlendSlotMeshes(BlendSlotPtr(SlotAt(0)));
  const uint32_t mesh = LevelOf(Working(0), 0);
  EXPECT_EQ(Position(mesh, 0, 0), 1.0f + 0.5f * 4.0f + 0.25f * 8.0f);
  EXPECT_EQ(Position(mesh, 0, 1), 2.0f + 0.5f * 4.0f);
  EXPECT_EQ(Position(mesh, 1, 1), 0.0f + 0.5f * 4.0f + 0.25f * 8.0f);
  EXPECT_EQ(Position(mesh, 1, 2), 0.5f + 0.5f * -1.0f);
  EXPECT_EQ(ReadFloat(mesh + 44), 1.0f + 0.5f * 4.0f);
  EXPECT_EQ(ReadFloat(mesh + 56), 4.0f + 0.5f * 4.0f);
}

// An unchecked blend toward a target with fewer vertices: only the vertices it has move.
TEST_F(BlendUpdate, AShortTargetMovesOnlyItsVertices) {
  const uint32_t short_model = Model({Mesh({{{3, 4, 5}}, {}, 0})});
  const uint32_t owner = Owner({base_, short_model, target_});
  ASSERT_EQ(kSpawnFromTemplateUnchecked(N(owner), 0, Indexes({1, 2}), 2, Weights({0.5f, 0.25f}), 1, 2), 0);
  kBlendSlotMeshes(BlendSlotPtr(SlotAt(0)));
  const uint32_t mesh = LevelOf(Working(0), 0);
  EXPECT_EQ(Position(mesh, 0, 0), 1.0f + 0.5f * 2.0f + 0.25f * 4.0f);
  EXPECT_EQ(Position(mesh, 1, 0), -1.0f + 0.25f * 4.0f);  // the short target has no vertex 1
  EXPECT_EQ(Position(mesh, 1, 2), 0.5f - 0.25f);
}

TEST_F(BlendUpdate, ReplaceNodeModelChangesOnlyTheFirstShowing) {
  const uint32_t deeper = NewNode();
  kLinkNodeAsLastChild(N(child_), N(deeper));
  const uint32_t later = NewNode();
  kLinkNodeAsLastChild(N(owner_), N(later));
  for (uint32_t n : {deeper, later}) kSetNodeOwner(N(n), 0x82512340, 8);
  EXPECT_EQ(kReplaceNodeModel(N(owner_), 0x82512340, target_), 1);
  EXPECT_EQ(ReadU32(deeper + kOwner), target_);  // depth first: the child's subtree first
  EXPECT_EQ(ReadU32(later + kOwner), 0x82512340u);
  EXPECT_EQ(kReplaceNodeModel(N(owner_), 0x82512340, 0), 1);
  EXPECT_EQ(ReadU32(later + kKind), 1u);
  EXPECT_EQ(kReplaceNodeModel(N(owner_), 0x82512340, 0), 0);
}

// Stopping by key shows the first target model and caches the working model, which a later
// blend of the same base takes back without copying meshes; another base releases it.
TEST_F(BlendUpdate, StopByKeyCachesAndReuse) {
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1}), 1, Weights({0.5f}), 3, 2), 0);
  const uint32_t w = Working(0);
  kSetNodeOwner(N(child_), w, 8);
  EXPECT_EQ(kStopModelBlend(N(owner_), 3), 0);
  EXPECT_EQ(ReadU32(child_ + kOwner), target_);
  EXPECT_EQ(ReadU32(child_ + kKind), 8u);
  EXPECT_EQ(ReadU8(SlotAt(0)), 0);
  EXPECT_EQ(Working(0), w);
  EXPECT_EQ(KeyValue(owner_, 3), -1);
  EXPECT_EQ(kStopModelBlend(N(owner_), 3), -1);
  const auto meshes_made = [this] {
    size_t n = 0;
    for (const auto& [size, second] : allocations_) n += size == 92 ? 1 : 0;
    return n;
  };
  const size_t made = meshes_made();
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({1}), 1, Weights({0.5f}), 4, 2), 0);
  EXPECT_EQ(Working(0), w);
  EXPECT_EQ(meshes_made(), made);
  EXPECT_EQ(KeyValue(owner_, 4), 0);
  EXPECT_EQ(kStopModelBlend(N(owner_), 4), 0);
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 1, Indexes({2}), 1, Weights({0.5f}), 5, 2), 0);
  EXPECT_NE(Working(0), w);
  EXPECT_NE(std::find(frees_.begin(), frees_.end(), w), frees_.end());
  EXPECT_EQ(meshes_made(), made + 1);
}

TEST_F(BlendUpdate, StopMode5ShowsTheBaseModel) {
  ASSERT_EQ(kSpawnFromTemplateUnchecked(N(owner_), 0, Indexes({1}), 1, Weights({1}), 4, 5), 0);
  ASSERT_EQ(kSpawnFromTemplate(N(owner_), 0, Indexes({2}), 1, Weights({1}), 6, 2), 1);
  kSetNodeOwner(N(child_), Working(0), 8);
  kStopMode5BlendsOfOwner(owner_);
  EXPECT_EQ(ReadU32(child_ + kOwner), base_);
  EXPECT_EQ(ReadU8(SlotAt(0)), 0);
  EXPECT_NE(Working(0), 0u);
  EXPECT_EQ(KeyValue(owner_, 4), -1);
  EXPECT_EQ(ReadU8(SlotAt(1)), 1);
  EXPECT_EQ(KeyValue(owner_, 6), 1);
}

TEST_F(BlendUpdate, ReleaseAllShowsTheBaseAndFrees) {
  ASSERT_EQ(Timed(2), 0);
  const uint32_t w = Working(0);
  kSetNodeOwner(N(child_), w, 8);
  const uint32_t bare = Owner({base_, target_});
  PlantU32(ReadU32(bare + 4) + 4, 0);  // its game object has no object info
  ASSERT_EQ(kSpawnFromTemplate(N(bare), 0, Indexes({1}), 1, Weights({1}), 2, 2), 1);
  kReleaseAllBlendSlots();
  EXPECT_EQ(ReadU32(child_ + kOwner), base_);
  EXPECT_TRUE(SlotIsEmpty(0));
  EXPECT_TRUE(SlotIsEmpty(1));
  EXPECT_EQ(KeyValue(owner_, 9), -1);
  EXPECT_EQ(KeyValue(bare, 2), 1);  // kept: no object info
  EXPECT_NE(std::find(frees_.begin(), frees_.end(), w), frees_.end());
  EXPECT_EQ(phase_depth_, 0);
}

// A level change keeps, while the keep-objects byte is set, the used slots of persistent
// owners as they are; every other slot is emptied and its working model freed.
TEST_F(BlendUpdate, LevelResetKeepsPersistentOwners) {
  const uint32_t other = Owner({base_, target_});
  persistent_.insert(ReadU32(owner_ + 4));
  ASSERT_EQ(Timed(2), 0);
  ASSERT_EQ(kSpawnFromTemplate(N(other), 0, Indexes({1}), 1, Weights({1}), 2, 2), 1);
  ASSERT_EQ(kSpawnFromTemplate(N(other), 1, Indexes({0}), 1, Weights({1}), 3, 2), 2);
  ASSERT_EQ(kStopModelBlend(N(other), 3), 0);  // slot 2: unused with a cached working model
  for (int f = 0; f < 2; ++f) kUpdateModelBlends();
  const std::vector<uint8_t> kept = SlotBytes(0);
  const uint32_t w1 = Working(1), w2 = Working(2);
  keep_objects_ = 1;
  kResetBlendSlotsForLevel();
  EXPECT_EQ(SlotBytes(0), kept);
  EXPECT_EQ(KeyValue(owner_, 9), 0);
  EXPECT_TRUE(SlotIsEmpty(1));
  EXPECT_TRUE(SlotIsEmpty(2));
  EXPECT_NE(std::find(frees_.begin(), frees_.end(), w1), frees_.end());
  EXPECT_NE(std::find(frees_.begin(), frees_.end(), w2), frees_.end());
  // The persistent blend goes on in the next level.
  kUpdateModelBlends();
  EXPECT_EQ(Current(0), 0.75f);
  keep_objects_ = 0;
  kResetBlendSlotsForLevel();
  for (uint32_t s = 0; s < 50; ++s) EXPECT_TRUE(SlotIsEmpty(s));
}

TEST_F(BlendUpdate, IsModelBlendRunning) {
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 9), 0);
  ASSERT_EQ(Timed(2), 0);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 9), 1);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), static_cast<uint16_t>(0x10009)), 1);  // 16-bit key
  ASSERT_EQ(Timed(2, 11, 0.5f, 0.5f), 1);                   // start = target: never running
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 11), 0);
  PlantU8(SlotAt(1) + 30, 3);
  EXPECT_EQ(kIsModelBlendRunning(N(owner_), 11), 1);         // mode 3 always runs
}

}  // namespace
}  // namespace tavo::engine::scene::test
