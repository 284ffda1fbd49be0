// Model blend slots: creation (slot choice, reuse, weights, spheres, compatibility), the mesh
// copies of working models, the lookups over the table, and the refusal of creations whose
// allocations fail. Layouts in engine_scene_blend_fixture.h.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine_scene_blend_fixture.h"

namespace tavo::engine::scene::test {
namespace {

class BlendSlots : public BlendTest {
 protected:
  void SetUp() override {
    BlendTest::SetUp();
    const MeshShape base{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {1, 0, 10, 7, 14}, 2};
    const MeshShape low{{{0, 0, 1}, {0, 1, 0}}, {}, 0};
    base_meshes_ = {Mesh(base), Mesh(low)};
    target_meshes_ = {Mesh({{{5, 2, 3}, {4, 9, 6}, {7, 8, 1}}, {2}, 0}), Mesh({{{2, 0, 1}, {0, 3, 0}}, {}, 0})};
    base_ = Model(base_meshes_, Sphere(2.0f), Sphere(5.0f));
    target_ = Model(target_meshes_, Sphere(3.0f), Sphere(1.0f));
    deeper_ = Model({Mesh(low), Mesh(low), Mesh(low)});
    thinner_ = Model({Mesh(low), Mesh(low)});  // level 0 has 2 vertices, the base's 3
    owner_ = Owner({base_, target_, deeper_, thinner_});
  }
  int16_t Spawn(uint16_t key, std::vector<int16_t> targets = {1}, std::vector<float> weights = {0.5f},
                uint8_t mode = 2, int16_t base = 0) {
    return kSpawnFromTemplate(N(owner_), base, Indexes(targets), static_cast<uint8_t>(targets.size()),
                              Weights(weights), key, mode);
  }

  std::vector<uint32_t> base_meshes_, target_meshes_;
  uint32_t base_ = 0, target_ = 0, deeper_ = 0, thinner_ = 0, owner_ = 0;
};

TEST_F(BlendSlots, SpawnFillsTheSlotAndRegistersItsKey) {
  ASSERT_EQ(Spawn(7), 0);
  const uint32_t s = SlotAt(0);
  EXPECT_EQ(ReadU8(s), 1);
  EXPECT_EQ(ReadU32(s + 4), owner_);
  EXPECT_EQ(ReadU16(s + 8), 0);
  EXPECT_EQ(ReadU16(s + 10), 1);
  EXPECT_EQ(ReadU8(s + 30), 2);
  EXPECT_EQ(ReadU32(s + 32), 2u);  // the frame step word
  EXPECT_EQ(ReadU16(s + 36), 7);
  EXPECT_EQ(ReadU8(s + 38), 1);
  EXPECT_EQ(ReadFloat(s + 40), 0.5f);
  EXPECT_EQ(ReadFloat(s + 80), 0.5f);
  EXPECT_EQ(ReadFloat(s + 120), 0.5f);
  EXPECT_EQ(ReadU32(s + 160), base_);
  EXPECT_EQ(KeyValue(owner_, 7), 0);
  EXPECT_EQ(phase_depth_, 0);
  EXPECT_EQ(phases_, (std::vector<uint32_t>{owner_, owner_, owner_}));
  // The working model: a table of the base's levels and keys, mesh copies, shared holder.
  const uint32_t w = Working(0);
  ASSERT_NE(w, 0u);
  EXPECT_EQ(ReadU32(w + 4), 0xC0111DE0u);
  const uint32_t table = ReadU32(w);
  EXPECT_EQ(ReadU32(table), 0x7AB1E000u);
  EXPECT_EQ(ReadU16(table + 4), 2);
  EXPECT_EQ(ReadFloat(ReadU32(table + 8) + 4), 1.0f);
  for (uint32_t j = 0; j < 2; ++j) {
    const uint32_t copy = LevelOf(w, j);
    EXPECT_NE(copy, base_meshes_[j]);
    EXPECT_EQ(ReadU16(copy + 36), ReadU16(base_meshes_[j] + 36));
    for (uint32_t k = 0; k < ReadU16(copy + 36); ++k)
      for (uint32_t c = 0; c < 3; ++c) EXPECT_EQ(Position(copy, k, c), Position(base_meshes_[j], k, c));
  }
}

// Parts: kind 1 copied with word +44 cleared, kind 0 not written, kinds 10 and 14 get 0, kind 7
// exactly 8 bytes; normals, kinds, extra records, the four values, the word and the half-word.
TEST_F(BlendSlots, CopyDynamicMeshCopiesDeeplyByKind) {
  const uint32_t source = base_meshes_[0];
  const uint32_t copy = kCopyDynamicMesh(source);
  ASSERT_NE(copy, 0u);
  for (uint32_t k = 0; k < 9; ++k) {
    EXPECT_EQ(ReadU32(ReadU32(copy) + 4 * k), ReadU32(ReadU32(source) + 4 * k));
    EXPECT_EQ(ReadU32(ReadU32(copy + 4) + 4 * k), ReadU32(ReadU32(source + 4) + 4 * k));
  }
  for (uint32_t v = 0; v < 4; ++v) EXPECT_EQ(ReadFloat(copy + 44 + 4 * v), static_cast<float>(v + 1));
  EXPECT_EQ(ReadU32(copy + 60), 0xABCD0123u);
  EXPECT_EQ(ReadU16(copy + 64), 0x4455);
  EXPECT_EQ(ReadU16(copy + 40), 2);
  for (uint32_t b = 0; b < 56; ++b) EXPECT_EQ(ReadU8(ReadU32(copy + 24) + b), b + 1);
  const uint32_t parts = ReadU32(copy + 20);
  const uint32_t kind1 = ReadU32(parts);
  ASSERT_NE(kind1, 0u);
  EXPECT_NE(kind1, ReadU32(ReadU32(source + 20)));
  EXPECT_EQ(ReadU32(kind1 + 28), 0x1000u + 7);
  EXPECT_EQ(ReadU32(kind1 + 32), 0x1000u + 8);
  EXPECT_EQ(ReadU32(kind1 + 44), 0u);
  EXPECT_EQ(ReadU32(kind1 + 76), 0x1000u + 19);
  EXPECT_EQ(ReadU32(parts + 8), 0u);   // kind 10
  EXPECT_EQ(ReadU32(parts + 16), 0u);  // kind 14
  const uint32_t kind7 = ReadU32(parts + 12);
  EXPECT_EQ(ReadU32(kind7 + 4), 0x4000u + 1);
  EXPECT_EQ(ReadU32(kind7 + 8), 0u);  // past its 8 bytes nothing was copied
  // Sizes asked for: the kind-1 record 80 bytes, the kind-7 record 8.
  std::vector<uint32_t> records;
  for (const auto& [size, second] : allocations_)
    if (second != 0 && (size == 80 || size == 8)) records.push_back(size);
  EXPECT_EQ(records, (std::vector<uint32_t>{80, 8}));
  // Freeing: the two records, the arrays and the mesh; the cell becomes 0.
  const size_t before = live_.size();
  const uint32_t cell = Allocate(4);
  PlantU32(cell, copy);
  kFreeDynamicMesh(U32Cell(cell));
  EXPECT_EQ(ReadU32(cell), 0u);
  EXPECT_EQ(ReadU32(copy + 60), 0u);
  EXPECT_EQ(ReadU16(copy + 64), 0);
  EXPECT_EQ(before - live_.size(), 2u + 5u + 1u);
}

TEST_F(BlendSlots, FixedWeightsAboveOneAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ASSERT_EQ(Spawn(1, {1, 1, 1, 1}, {1.5f, 1.0f, -0.5f, nan}), 0);
  const uint32_t expected[] = {Bits(1.0f), Bits(1.0f), Bits(-0.5f), Bits(nan)};
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t array : {40u, 80u, 120u}) EXPECT_EQ(ReadU32(SlotAt(0) + array + 4 * i), expected[i]);
  }
  // Timed blends keep their weights as given.
  const uint32_t start = Weights({1.5f});
  const uint32_t target = Weights({nan});
  ASSERT_EQ(kSpawnFromTemplateTimed(N(owner_), 1, Indexes({2}), 1, 30, start, target, 1, 2), 1);
  EXPECT_EQ(ReadFloat(SlotAt(1) + 40), 1.5f);
  EXPECT_EQ(ReadFloat(SlotAt(1) + 120), 1.5f);
  EXPECT_EQ(ReadU32(SlotAt(1) + 80), Bits(nan));
  EXPECT_EQ(ReadU32(SlotAt(1) + 32), 30u);
}

TEST_F(BlendSlots, SameKeyReusesTheUsedSlotWithoutANewWorkingModel) {
  ASSERT_EQ(Spawn(3), 0);
  const uint32_t w = Working(0);
  const size_t calls = allocations_.size();
  ASSERT_EQ(Spawn(3, {1, 1}, {0.25f, 0.75f}, 4), 0);
  EXPECT_EQ(Working(0), w);
  EXPECT_EQ(allocations_.size(), calls);  // no copy, no key node
  EXPECT_EQ(ReadU8(SlotAt(0) + 30), 4);
  EXPECT_EQ(ReadU8(SlotAt(0) + 38), 2);
  EXPECT_EQ(ReadFloat(SlotAt(0) + 124), 0.75f);
  // A timed blend refuses a key whose slot is in use, after converting the caller's indexes.
  const uint32_t indexes = Indexes({2});
  EXPECT_EQ(kSpawnFromTemplateTimed(N(owner_), 1, indexes, 1, 10, Weights({0}), Weights({1}), 1, 3), -1);
  EXPECT_EQ(ReadU16(indexes), 1);
}

TEST_F(BlendSlots, IncompatibleTargetsAreRefusedUnlessUnchecked) {
  struct Case {
    int16_t target;
  };
  for (const Case c : {Case{2}, Case{3}}) {  // one level more; fewer vertices
    EXPECT_EQ(Spawn(1, {c.target}), -1);
    EXPECT_EQ(kSpawnFromTemplateTimed(N(owner_), 1, Indexes({static_cast<int16_t>(c.target + 1)}), 1, 10,
                                      Weights({0}), Weights({1}), 1, 1),
              -1);
    EXPECT_EQ(kAreBlendTargetsCompatible(N(owner_), 0, Indexes({c.target}), 1), 0);
    EXPECT_TRUE(SlotIsEmpty(0));
    EXPECT_EQ(KeyValue(owner_, 1), -1);
  }
  EXPECT_EQ(kAreBlendTargetsCompatible(N(owner_), 0, Indexes({1}), 1), 1);
  EXPECT_EQ(kAreBlendTargetsCompatible(N(owner_), 0, Indexes({}), 0), 1);
  EXPECT_EQ(kSpawnFromTemplateUnchecked(N(owner_), 0, Indexes({2}), 1, Weights({1}), 1, 5), 0);
  // Indexes outside the template list name no model: refused.
  EXPECT_EQ(Spawn(2, {9}), -1);
  EXPECT_EQ(Spawn(2, {1}, {0.5f}, 2, -1), -1);
}

TEST_F(BlendSlots, AFullTableRefusesEveryCreation) {
  for (uint32_t i = 0; i < 50; ++i) PlantU8(SlotAt(i), 1);
  EXPECT_EQ(Spawn(1), -1);
  EXPECT_EQ(kSpawnFromTemplateUnchecked(N(owner_), 0, Indexes({1}), 1, Weights({1}), 1, 5), -1);
  EXPECT_EQ(kSpawnFromTemplateTimed(N(owner_), 1, Indexes({2}), 1, 10, Weights({0}), Weights({1}), 1, 1), -1);
  EXPECT_EQ(kReserveBlendSlotForKey(N(owner_), 1), -1);
  EXPECT_EQ(KeyValue(owner_, 1), -1);
}

// Spheres: fixed blends take, target by target, the larger of base and target (the last target
// deciding); timed blends decide by the first target; no targets keep the base's.
TEST_F(BlendSlots, WorkingModelSpheres) {
  const uint32_t big = Model(target_meshes_, Sphere(9.0f), Sphere(9.0f));
  const uint32_t small = Model(target_meshes_, Sphere(0.5f), Sphere(0.5f));
  const uint32_t none = Model(target_meshes_, 0, 0);
  const uint32_t owner = Owner({base_, big, small, none});
  struct Case {
    std::vector<int16_t> targets;
    uint32_t visual, collision;
  };
  const uint32_t bv = ReadU32(base_ + 8), bc = ReadU32(base_ + 12);
  const Case cases[] = {
      {{1, 2}, bv, bc},                                // the smaller last: the base's
      {{2, 1}, ReadU32(big + 8), ReadU32(big + 12)},   // the larger last: the target's
      {{1, 3}, bv, bc},                                // a target without spheres: the base's
      {{}, bv, bc},
  };
  uint16_t key = 0;
  for (const Case& c : cases) {
    std::vector<float> weights(c.targets.size(), 1.0f);
    const int16_t s = kSpawnFromTemplate(N(owner), 0, Indexes(c.targets), static_cast<uint8_t>(c.targets.size()),
                                         Weights(weights), ++key, 2);
    ASSERT_GE(s, 0);
    EXPECT_EQ(ReadU32(Working(static_cast<uint32_t>(s)) + 8), c.visual);
    EXPECT_EQ(ReadU32(Working(static_cast<uint32_t>(s)) + 12), c.collision);
  }
  // Timed, one target without spheres: the present one (the base's); the larger first target.
  int16_t s = kSpawnFromTemplateTimed(N(owner), 1, Indexes({4, 2}), 2, 5, Weights({0, 0}), Weights({1, 1}), 1, 50);
  ASSERT_GE(s, 0);
  EXPECT_EQ(ReadU32(Working(static_cast<uint32_t>(s)) + 8), bv);
  s = kSpawnFromTemplateTimed(N(owner), 1, Indexes({2, 3}), 2, 5, Weights({0, 0}), Weights({1, 1}), 1, 51);
  ASSERT_GE(s, 0);
  EXPECT_EQ(ReadU32(Working(static_cast<uint32_t>(s)) + 12), ReadU32(big + 12));
}

TEST_F(BlendSlots, Lookups) {
  EXPECT_EQ(kFindBlendSlot(N(owner_), 1), -1);
  EXPECT_EQ(kFindBlendSlotByBaseMesh(N(owner_), base_meshes_[0]), -1);
  EXPECT_EQ(kOwnerHasBlendSlot(N(owner_)), 0);
  EXPECT_EQ(kGetBlendTargets(Allocate(80), Allocate(80), 20, N(owner_), base_meshes_[0]), 0u);
  // Two used slots of one owner and key, both on the base model.
  ASSERT_EQ(Spawn(4, {1}, {0.25f}), 0);
  ASSERT_EQ(Spawn(5), 1);
  PlantU16(SlotAt(0) + 36, 5);
  EXPECT_EQ(kFindBlendSlot(N(owner_), 5), 0);       // the lower index
  EXPECT_EQ(kFindBlendSlot(N(owner_), static_cast<uint16_t>(0x10005)), 0);  // 16-bit key compare
  EXPECT_EQ(kFindBlendSlotByBaseMesh(N(owner_), base_meshes_[0]), 1);  // the higher index
  EXPECT_EQ(kOwnerHasBlendSlot(N(owner_)), 1);
  const uint32_t tables = Allocate(80), weights = Allocate(80);
  EXPECT_EQ(kGetBlendTargets(tables, weights, 20, N(owner_), base_meshes_[0]), 1u);
  EXPECT_EQ(ReadU32(tables), ReadU32(target_));
  EXPECT_EQ(ReadFloat(weights), 0.5f);
  // A free slot with a cached working model is invisible to the lookups.
  PlantU8(SlotAt(0), 0);
  PlantU8(SlotAt(1), 0);
  EXPECT_EQ(kFindBlendSlot(N(owner_), 5), -1);
  EXPECT_EQ(kFindBlendSlotByBaseMesh(N(owner_), base_meshes_[0]), -1);
  EXPECT_EQ(kOwnerHasBlendSlot(N(owner_)), 0);
  // Clearing an unused slot keeps its cached models; a used one is emptied.
  kClearBlendSlot(BlendSlotPtr(SlotAt(1)));
  EXPECT_EQ(ReadU32(SlotAt(1) + 160), base_);
  EXPECT_NE(Working(1), 0u);
  PlantU8(SlotAt(1), 1);
  kClearBlendSlot(BlendSlotPtr(SlotAt(1)));
  EXPECT_TRUE(SlotIsEmpty(1));
  EXPECT_EQ(kGetBlendSlotModel(0), Working(0));
  EXPECT_EQ(kGetBlendSlotModel(50), 0u);
  kClearAllBlendSlots();
  EXPECT_TRUE(SlotIsEmpty(0));
  EXPECT_TRUE(SlotIsEmpty(49));
}

TEST_F(BlendSlots, CollectLevelTablesUsingMesh) {
  const uint32_t mesh = base_meshes_[0];
  const auto indirect = [this](uint32_t shown) {
    const uint32_t model = Model({Allocate(4)});
    const uint32_t table = ReadU32(model);
    PlantU16(table + 6, 1);
    PlantU32(LevelOf(model, 0), shown);
    return model;
  };
  const uint32_t a = indirect(mesh), b = indirect(base_meshes_[1]), c = indirect(mesh);
  const uint32_t owner = Owner({a, b, c, base_});
  PlantU16(ReadU32(ReadU32(ReadU32(ReadU32(owner + 4)) + 16) + 4) + 20 * 2 + 12, 1);  // c skipped
  const uint32_t out = Allocate(40);
  EXPECT_EQ(kCollectLevelTablesUsingMesh(out, 0, N(owner), mesh), 1u);
  EXPECT_EQ(ReadU32(out), ReadU32(a));
  EXPECT_EQ(kCollectLevelTablesUsingMesh(out, 0, N(0), mesh), 0u);
  const uint32_t empty = Owner({});
  PlantU32(out, 0x5EED);
  EXPECT_EQ(kCollectLevelTablesUsingMesh(out, 0, N(empty), mesh), 0u);
  EXPECT_EQ(ReadU32(out), 0x5EEDu);
}

TEST_F(BlendSlots, ReserveRegistersAnUnusedSlotAndLeavesIt) {
  PlantU8(SlotAt(0), 1);
  EXPECT_EQ(kReserveBlendSlotForKey(N(owner_), 12), 1);
  EXPECT_EQ(KeyValue(owner_, 12), 1);
  EXPECT_TRUE(SlotIsEmpty(1));
}

// A creation whose allocations fail is refused: -1, the slot empty, no key, and every block it
// took from the second channel back. Failing in turn: the record, the level table, and each
// allocation of the two mesh copies (mesh records, their arrays and part records).
TEST_F(BlendSlots, FailedAllocationsRefuseAndFreeWhatWasBuilt) {
  // Count the second-channel allocations of one whole creation first.
  ASSERT_EQ(Spawn(1), 0);
  const uint32_t whole = second_calls_;
  ASSERT_GT(whole, 10u);
  for (uint32_t fail = 1; fail < whole; ++fail) {
    SCOPED_TRACE(fail);
    vdk::crt::Memset(kSlots, 0, 50 * kSlotBytes);
    live_.clear();
    second_calls_ = 0;
    fail_at_ = fail;
    const uint16_t key = static_cast<uint16_t>(100 + fail);
    EXPECT_EQ(Spawn(key), -1);
    EXPECT_TRUE(SlotIsEmpty(0));
    EXPECT_EQ(KeyValue(owner_, key), -1);
    EXPECT_TRUE(live_.empty());
    EXPECT_EQ(phase_depth_, 0);
  }
  fail_at_ = 0;
  fail_table_ = true;
  live_.clear();
  EXPECT_EQ(Spawn(200), -1);
  EXPECT_TRUE(live_.empty());
  EXPECT_TRUE(SlotIsEmpty(0));
}

TEST_F(BlendSlots, AFailedPartCopyFreesThePartialMesh) {
  second_calls_ = 0;
  fail_at_ = 7;  // record, kinds, parts, positions, normals, extras, then the first part record
  EXPECT_EQ(kCopyDynamicMesh(base_meshes_[0]), 0u);
  EXPECT_TRUE(live_.empty());
  live_.clear();
  second_calls_ = 0;
  fail_at_ = 8;  // the kind-7 record, after the kind-1 record was copied
  EXPECT_EQ(kCopyDynamicMesh(base_meshes_[0]), 0u);
  EXPECT_TRUE(live_.empty());
}

// The small routines of the console image's routine tables.
TEST_F(BlendSlots, RecordWordsAndAlwaysOne) {
  const uint32_t record = Allocate(8);
  PlantU32(record, 0x11223344);
  PlantU32(record + 4, 0x55667788);
  EXPECT_EQ(kGetRecordWord0(record), 0x11223344u);
  EXPECT_EQ(kGetRecordWord4(record), 0x55667788u);
  EXPECT_EQ(kAlwaysOne(), 1u);
}

}  // namespace
}  // namespace tavo::engine::scene::test
