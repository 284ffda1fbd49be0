// The shard cluster (id 21): eight shards with ten random terms each, their flight, fade, growth
// and turn, the draw of the live ones, and the finish once all eight are dead.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "effects/behaviours/sparks/sparks_api.h"
#include "effects_behaviours_sparks_fixture.h"

namespace tavo::test {
namespace {

namespace fx = effects::behaviours;

// Checks the shard cluster at three levels: the fields its start writes, what one frame does to
// them, and the calls the draw records. Tests overwrite shard lives directly, because life alone
// decides whether a shard moves, is drawn or keeps the cluster going. RunFrame updates, draws and
// reaps in one go, so a test that must see the finished flag calls the update itself. The shards
// lie inside the object from +32, eight blocks of 56 bytes.
class EffectsBehavioursSparksShardTest : public EffectsBehavioursSparksFixture {
 protected:
  static constexpr uint32_t kShards = 32;
  static constexpr uint32_t kShardSize = 56;

  // Shard 2, for example, starts at object + 32 + 112 = object + 144.
  static uint32_t Shard(uint32_t object, uint32_t i) { return object + kShards + kShardSize * i; }
  uint8_t Finished(uint32_t object) const {
    // The flag is the top byte of the word at +0x1C; the shift drops the other three.
    return static_cast<uint8_t>(ReadU32(object + 0x1C) >> 24);
  }
  // Every shard's life.
  void PlantLives(uint32_t object, const std::vector<float>& lives) {
    // The list must hold eight lives, since the index is not checked.
    for (uint32_t i = 0; i < 8; ++i)
      PlantFloat(Shard(object, i) + 32, lives[i]);
  }
};

TEST_F(EffectsBehavioursSparksShardTest, SetUpDrawsTenTermsPerShardInOrder) {
  // The 123 appears in no expectation below: the shard fields must not depend on it.
  const uint32_t handle = Spawn(21, kPosition, kSecond, kMaterial, 123.0f);
  ASSERT_NE(handle, 0u);
  const uint32_t object = AddressOf(handle);
  EXPECT_EQ(ReadU32(object), kShardTable);
  EXPECT_EQ(ReadU32(object + 0x18), kMaterial);
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t s = Shard(object, i);
    // The Term calls follow the order in which the start takes its random numbers, not the field
    // order: life comes fourth though it is stored at +32, behind the velocity. Reordering these
    // locals would shift every later expected value.
    const float x = 1.0f + Term(k9398, -k539C);
    const float y = 2.0f + Term(k9398, -k539C);
    const float z = 3.0f + Term(k9398, -k539C);
    const float life = Term(kZero, k9BD0);
    const float vx = Term(k9398, -k539C);
    const float vy = Term(k9398, -k539C);
    const float vz = Term(kF500, k539C);
    const float turn = Term(k93C0, -k9398);
    const float angle = Term(k9A80, -k93C0);
    const float size = Term(k5DD0, k5DD0);
    const float rate = Term(k91A0, k91D0);
    EXPECT_EQ(ReadFloat(s + 0), x) << i;
    EXPECT_EQ(ReadFloat(s + 4), y) << i;
    EXPECT_EQ(ReadFloat(s + 8), z) << i;
    EXPECT_EQ(ReadFloat(s + 12), kOne);
    EXPECT_EQ(ReadFloat(s + 16), vx) << i;
    EXPECT_EQ(ReadFloat(s + 20), vy) << i;
    EXPECT_EQ(ReadFloat(s + 24), vz) << i;
    EXPECT_EQ(ReadFloat(s + 28), kZero);
    EXPECT_EQ(ReadFloat(s + 32), life) << i;
    EXPECT_EQ(ReadFloat(s + 36), turn) << i;
    EXPECT_EQ(ReadFloat(s + 40), angle) << i;
    EXPECT_EQ(ReadFloat(s + 44), size) << i;
    EXPECT_EQ(ReadFloat(s + 48), rate) << i;
    // This value starts at zero and gains rate x dt per update.
    EXPECT_EQ(ReadFloat(s + 52), kZero);
  }
  // The next rand() is the first after the cluster's 80.
  EXPECT_EQ(vdk::crt::Rand(), NextRand());
  fx::kDestroyAllEffectBehaviours();
}

TEST_F(EffectsBehavioursSparksShardTest, LiveShardsFlyFadeAndDrawDeadOnesStay) {
  const uint32_t handle = Spawn(21, kPosition, kSecond, kMaterial, 1.0f);
  uint32_t object = AddressOf(handle);
  // Covers a life above the alpha cap, one below it, and both zero and negative as dead.
  PlantLives(object, {2.0f, 0.5f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  const uint32_t s0 = Shard(object, 0);
  // Taken before the frame, which overwrites these fields in place.
  const float x = ReadFloat(s0), vx = ReadFloat(s0 + 16), size = ReadFloat(s0 + 44);
  const float angle = ReadFloat(s0 + 40), turn = ReadFloat(s0 + 36);
  const float value = ReadFloat(s0 + 52), rate = ReadFloat(s0 + 48);
  const float dead_x = ReadFloat(Shard(object, 2));

  // Drops earlier calls so that the indices into calls_ below count from this frame's first flush.
  calls_.clear();
  RunFrame(kView);
  // The heap may move its blocks, so the address is looked up again from the handle.
  object = AddressOf(handle);
  const float dt = 1.0f / 30.0f;
  const uint32_t t0 = Shard(object, 0);
  EXPECT_EQ(ReadFloat(t0 + 32), 2.0f - dt * k99DC);
  EXPECT_EQ(ReadFloat(t0 + 0), x + vx * dt);
  EXPECT_EQ(ReadFloat(t0 + 44), size + dt * k93AC);
  EXPECT_EQ(ReadFloat(t0 + 40), angle + turn * dt);
  EXPECT_EQ(ReadFloat(t0 + 52), value + rate * dt);
  EXPECT_EQ(ReadFloat(Shard(object, 2)), dead_x);
  EXPECT_EQ(ReadFloat(Shard(object, 2) + 32), 0.0f);

  // The draw: flush, then alpha and quad for the two live shards (life capped at K5DB8), the
  // alpha back to K5DB8 and a flush; then the registry's restore and flush.
  std::vector<uint32_t> order;
  for (const Call& call : calls_)
    order.push_back(call.address);
  const std::vector<uint32_t> expected = {kFlush,          kSetRenderAlpha, kCameraQuad,
                                          kSetRenderAlpha, kCameraQuad,     kSetRenderAlpha,
                                          kFlush,          kSetRenderAlpha, kFlush};
  EXPECT_EQ(order, expected);
  // Stops here on a short list, before the fixed indices below could run past its end.
  ASSERT_EQ(order.size(), expected.size());
  EXPECT_EQ(calls_[1].F(1), k5DB8);              // life 1.97 capped
  EXPECT_EQ(calls_[3].F(1), 0.5f - dt * k99DC);  // the life itself
  EXPECT_EQ(calls_[5].F(1), k5DB8);
  const Call quad = calls_[2];
  EXPECT_EQ(quad.R(3), t0);
  EXPECT_EQ(quad.R(4), kMaterial);
  // The update runs before the draw, so the quad has the already grown size and turned angle.
  EXPECT_EQ(quad.F(1), ReadFloat(t0 + 44));
  EXPECT_EQ(quad.F(2), ReadFloat(t0 + 44));
  EXPECT_EQ(quad.F(3), kZero);
  // The corners run from (0, 1) to (1, 0), so v falls from the first corner to the second.
  EXPECT_EQ(quad.F(4), kOne);
  EXPECT_EQ(quad.F(5), kOne);
  EXPECT_EQ(quad.F(6), kZero);
  EXPECT_EQ(quad.F(7), ReadFloat(t0 + 40));
  EXPECT_EQ(calls_[4].R(3), Shard(object, 1));
  fx::kDestroyAllEffectBehaviours();
}

TEST_F(EffectsBehavioursSparksShardTest, FinishesTheUpdateAfterItsLastShardDied) {
  const uint32_t handle = Spawn(21, kPosition, kSecond, kMaterial, 1.0f);
  uint32_t object = AddressOf(handle);
  const float dt = 1.0f / 30.0f;
  // Exactly one step of life: the update subtracts the same rounded product, leaving 0 and no
  // remainder.
  PlantLives(object, {dt * k99DC, 0, 0, 0, 0, 0, 0, 0});
  RunFrame(kView);  // the last life runs out: not yet finished
  object = AddressOf(handle);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadFloat(Shard(object, 0) + 32), 0.0f);
  // The shard was still live when this update began, so only the next one finds none alive and
  // sets the flag.
  EXPECT_EQ(Finished(object), 0u);
  RunFrame(kView);  // all eight dead: finished and reaped
  EXPECT_EQ(AddressOf(handle), 0u);
  EXPECT_EQ(ReadU32(kBehaviourCount), 0u);
}

TEST_F(EffectsBehavioursSparksShardTest, AllDeadFromTheStartFinishesAtTheFirstUpdate) {
  const uint32_t handle = Spawn(21, kPosition, kSecond, kMaterial, 1.0f);
  const uint32_t object = AddressOf(handle);
  // The negative and the NaN life must count as dead too; a test for life <= 0 would take the NaN
  // for alive.
  PlantLives(object, {0, 0, 0, -2.0f, 0, 0, 0, std::nanf("")});
  // Called directly because a whole frame would also reap the object, leaving no flag to read.
  fx::kUpdateDebrisBurst(object);
  EXPECT_EQ(Finished(object), 1u);
  calls_.clear();
  fx::kDrawDebrisBurst(object, kView);
  EXPECT_TRUE(CallsOf(kCameraQuad).empty());
  // With nothing to draw, the closing alpha reset and both flushes are still sent.
  EXPECT_EQ(CallsOf(kSetRenderAlpha).size(), 1u);
  EXPECT_EQ(CallsOf(kFlush).size(), 2u);
  RunFrame(kView);
  EXPECT_EQ(AddressOf(handle), 0u);
}

}  // namespace
}  // namespace tavo::test
