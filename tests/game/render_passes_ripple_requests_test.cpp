// Requests on ripple surfaces: disturbances inside the working rectangle only, drop requests
// parked on surfaces not yet active and replayed when one activates, drops stopped by a zero
// amplitude, and moves from the base rectangle.
#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

class RippleRequestsTest : public RippleFixture {
 protected:
  uint32_t Active(const Mesh& m) {
    const uint32_t s = Create(m);
    StepSurface(s);
    StepSurface(s);
    EXPECT_EQ(ReadU32(s + kActive), 1u);
    return s;
  }
  uint32_t Drop(float x, float y, uint32_t word, float amplitude) {
    PlantPoint(kPoint, x, y);
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t, float)>(0x821EFBF0, kPoint, word,
                                                                  amplitude);
  }
};

TEST_F(RippleRequestsTest, DisturbancesSetThreeCellsInsideTheRectangleOnly) {
  const uint32_t s = Active(PlantRectangle(0, 0, 0, 20, 6));  // 33 x 7, cells 0.625 x 1
  const struct {
    float x, y;
    int cell;  // -1: outside
  } cases[] = {{7.3f, 2.6f, 77}, {0.0f, 3.0f, -1}, {20.0f, 3.0f, -1}, {5.0f, 6.0f, -1},
               {19.9f, 5.99f, 5 * 33 + 31}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    for (uint32_t b = 0; b < 2; ++b) {
      const uint32_t data = ReadU32(s + kHeights0 + 8 * b);
      for (uint32_t i = 0; i < 7 * 33; ++i) PlantFloat(data + 4 * i, 0.0f);
    }
    PlantPoint(kPoint, c.x, c.y);
    vdk::crt::Srand(99);
    vdk::guest::Call<void(uint32_t, float)>(0x821EFB88, kPoint, 0.5f);
    const std::vector<float> h = Heights(s, 0);
    uint32_t seed = 99;
    for (size_t i = 0; i < h.size(); ++i) {
      const bool hit = c.cell >= 0 && (i == size_t(c.cell) || i == size_t(c.cell + 1) ||
                                       i == size_t(c.cell + 33));
      if (!hit) {
        EXPECT_EQ(Bits(h[i]), 0u) << i;
        continue;
      }
      // In cell order: -a + rnd x 2a x R.
      seed = seed * 214013u + 2531011u;
      const float r = static_cast<float>((seed >> 16) & 0x7FFF) * (0.5f - -0.5f);
      EXPECT_EQ(Bits(h[i]), Bits(vdk::ppc::Fmadd(r, constants_.random_scale, -0.5f))) << i;
    }
    for (float x : Heights(s, 1)) EXPECT_EQ(Bits(x), 0u);
  }
}

TEST_F(RippleRequestsTest, DropRequestsParkOnTheFirstInactiveSurfaceAndReplay) {
  const uint32_t a = Active(PlantRectangle(0, 0, 0, 20, 6));
  const uint32_t b = Create(PlantRectangle(1, 100, 0, 120, 6));
  const uint32_t c = Create(PlantRectangle(2, 200, 0, 220, 6));
  EXPECT_EQ(Drop(5, 3, 7, 0.3f), 1u);
  EXPECT_EQ(ReadU32(a + kDropWord), 7u);
  EXPECT_EQ(ReadFloat(a + kDropAmp), 0.3f);
  EXPECT_EQ(ReadU32(b + kParked), 1u);
  EXPECT_EQ(ReadFloat(b + kParkedPoint), 5.0f);
  EXPECT_EQ(ReadFloat(b + kParkedPoint + 4), 3.0f);
  EXPECT_EQ(ReadFloat(b + kParkedAmp), 0.3f);
  EXPECT_EQ(ReadU32(b + kParkedWord), 7u);
  EXPECT_EQ(ReadU32(kParkedFlag), 1u);
  EXPECT_EQ(ReadU32(c + kParked), 0u) << "the walk ended at the parked request";
  // A second request parks on the next surface without one.
  EXPECT_EQ(Drop(110, 3, 9, 0.6f), 1u);
  EXPECT_EQ(ReadU32(b + kParkedWord), 7u);
  EXPECT_EQ(ReadU32(c + kParked), 1u);
  EXPECT_EQ(ReadU32(c + kParkedWord), 9u);
  // b activates: the parked requests of the list are replayed on it while any is parked. a's
  // fields miss it, its own first request (5, 3) misses it, c's (110, 3) hits it.
  StepSurface(b);
  StepSurface(b);
  EXPECT_EQ(ReadU32(b + kDropWord), 9u);
  EXPECT_EQ(ReadFloat(b + kDropAmp), 0.6f);
  EXPECT_EQ(ReadU32(b + kParked), 0u);
  EXPECT_EQ(ReadU32(c + kParked), 1u);
  EXPECT_EQ(ReadU32(kParkedFlag), 1u);
  // A zero amplitude stops the drops of the active surface it hits.
  EXPECT_EQ(Drop(5, 3, 4, 0.0f), 0u);
  EXPECT_EQ(ReadU32(a + kDropWord), 0u);
  EXPECT_EQ(ReadFloat(a + kDropAmp), 0.0f);
  // A point on a border hits nothing.
  EXPECT_EQ(Drop(100, 3, 4, 0.9f), 0u);
  EXPECT_EQ(ReadU32(b + kDropWord), 9u);
}

TEST_F(RippleRequestsTest, MovesStartFromTheBaseRectangle) {
  const uint32_t s = Active(PlantRectangle(0, 0, 0, 20, 6, 0.5f));
  PlantPoint(kPoint, 10, 3);
  PlantPoint(kPoint2, 1, 2, 3);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EECD8, kPoint, kPoint2);
  PlantPoint(kPoint2, 0.5f, -1, 0);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EECD8, kPoint, kPoint2);
  const float min[3] = {0.5f, -1, 0.5f}, max[3] = {20.5f, 5, 0.5f}, offset[3] = {0.5f, -1, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ReadFloat(s + kWorkMin + 4 * k), min[k]) << k;
    EXPECT_EQ(ReadFloat(s + kWorkMax + 4 * k), max[k]) << k;
    EXPECT_EQ(ReadFloat(s + kOffset + 4 * k), offset[k]) << k;
  }
  PlantPoint(kPoint, 20, 3);  // on the base rectangle's border
  PlantPoint(kPoint2, 9, 9, 9);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EECD8, kPoint, kPoint2);
  EXPECT_EQ(ReadFloat(s + kOffset), 0.5f);
}

}  // namespace
}  // namespace tavo::test
