// Ripple surfaces stepped against a host model of the damped wave, bit for bit: activation, the
// half rate, the tracked point's disturbance, random drops, the interior update, the vertices'
// heights and slopes and the fixed border; pauses and surfaces without buffers.
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "render_passes_ripple_fixture.h"

namespace tavo::test {
namespace {

// Runs the guest step routine beside HostRipple, a host copy of the same arithmetic, and compares
// heights, vertex values and random seed after each call. Both sides start from equal constants,
// grid, seed and zeroed heights, and stay equal only if they draw random numbers in the same order
// and round at the same places. The other tests check single effects directly in the surface
// record: activation by the matrix, the two pause flags, and a surface that has no buffers.
class RippleStepTest : public RippleFixture {};

// The wave on host arrays, from the step's description: neighbours up = previous row, down = next
// row, left = previous column, right = next column.
struct HostRipple {
  int rows, cols;
  float min_x, min_y, max_x, max_y, max_z, cell_w, cell_h;
  RippleFixture::Constants k;
  // After a full step h[current] holds the new heights and the other buffer those of the step
  // before.
  std::vector<float> h[2];
  std::vector<float> z, slope_x, slope_y;
  int current = 0;
  bool toggle = false, active = false, drops = false;
  float drop_amplitude = 0;
  uint32_t seed = 1;

  // Returns 0 to 32767 and advances the seed. One draw too many or too few shifts all later values
  // away from the guest's.
  int Rnd() {
    seed = seed * 214013u + 2531011u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
  }
  // With the default scale of 1/32768, a draw of 16384 between 0.375 and 0.75 gives 0.375 + 0.5 x
  // 0.375 = 0.5625. The fused multiply-add rounds once, where a separate multiply and add could
  // differ in the last bit.
  float Between(float lo, float hi) {
    const float r = static_cast<float>(Rnd()) * (hi - lo);
    return vdk::ppc::Fmadd(r, k.random_scale, lo);
  }
  // For 33 columns and cells of 0.625 x 1, the point (7.3, 2.6) gives row 2 and 11.68 columns: 66
  // + 11.68 truncates to cell 77. The row is truncated before the multiplication; otherwise its
  // fraction would spill into the column.
  int Cell(float x, float y) const {
    const float fy = (y - min_y) / cell_h;
    const float fx = (x - min_x) / cell_w;
    int i = static_cast<int>(static_cast<float>(static_cast<int>(fy) * cols) + fx);
    if (rows * cols < i + cols) i = rows * cols - cols - 1;
    return i;
  }
  void Step(const float tracked[3]) {
    const bool was = toggle;
    toggle = !toggle;
    // Only each second call does the work; the call between flips the byte and leaves buffers and
    // seed alone.
    if (!was) return;
    current ^= 1;
    // Before it is overwritten, t still holds the heights from two steps back, while s holds the
    // latest ones.
    std::vector<float>& t = h[current];
    const std::vector<float>& s = h[current ^ 1];
    active = true;  // identity matrix: no translation
    // Points on the border are outside, but a point exactly at the surface's height still disturbs
    // it.
    if (min_x < tracked[0] && tracked[0] < max_x && min_y < tracked[1] && tracked[1] < max_y &&
        !(tracked[2] > max_z)) {
      const int i = Cell(tracked[0], tracked[1]);
      // Writes go to buffer 0 whichever buffer is current. When t is buffer 1 they feed this step
      // as source heights; when t is buffer 0 they count as the older heights in the velocity
      // term.
      for (int cell : {i, i + 1, i + cols})
        h[0][cell] = Between(k.tracked_amplitude * 0.5f, k.tracked_amplitude);
    }
    if (drops) {
      // For 33 columns, 33 x 0.25 = 8.25 truncates to 8 drops. Each takes five random numbers:
      // column, row, then one per cell.
      const int count = static_cast<int>(static_cast<float>(cols) * k.drops_per_column);
      for (int n = 0; n < count; ++n) {
        const float rc = static_cast<float>(Rnd()) * static_cast<float>(cols - 2);
        // The column falls in 1 to cols - 2 and the row in 1 to rows - 3, so the cell below stays
        // in the interior, while the cell to the right can be the last column. Unlike the tracked
        // point, drops add to the height already there.
        const int c = static_cast<int>(vdk::ppc::Fmadd(rc, k.random_scale, 1.0f));
        const float rr = static_cast<float>(rows - 3) * static_cast<float>(Rnd());
        const int r = static_cast<int>(vdk::ppc::Fmadd(rr, k.random_scale, 1.0f));
        for (int cell : {r * cols + c, r * cols + c + 1, (r + 1) * cols + c})
          h[0][cell] = h[0][cell] + Between(-drop_amplitude, drop_amplitude);
      }
    }
    for (int r = 1; r < rows - 1; ++r) {
      for (int c = 1; c < cols - 1; ++c) {
        const int i = r * cols + c;
        // The grouping of these sums is part of the expected result: float addition is not
        // associative, so reordering the terms can change the last bits.
        const float e = (s[i - cols] + (s[i + cols] + s[i - 1])) + s[i + 1];
        const float d = (s[i + cols + 1] + (s[i - cols - 1] + s[i + cols - 1])) + s[i - cols + 1];
        float n = vdk::ppc::Fmadd(d, k.diagonal, e * k.edge);
        n = vdk::ppc::Fnmsub(s[i], k.centre, n);
        // A lone height of 1 with flat neighbours and t = 0, under the constants of the
        // bit-for-bit test, gives n = -2.5 and v = 0.9, so x = (-1.6 x 0.7 + 1) x 0.98 = -0.1176.
        // Reading t[i] here, before it is replaced, is what lets two buffers suffice.
        const float v = (s[i] - t[i]) * k.velocity;
        float x = vdk::ppc::Fmadd(v + n, k.step, s[i]) * k.damping;
        if (k.band_low < x && x < k.band_high) x = 0.0f;
        if (std::fabs(x) > k.max) {
          if (x > k.max) x = k.max;
          if (x < k.min) x = k.min;
        }
        t[i] = x;
      }
    }
    // Covers the border columns too, but not the first and last row, whose vertex values stay as
    // they were. In column 0, i - 1 is the last column of the row above.
    for (int i = cols; i < (rows - 1) * cols; ++i) {
      slope_x[i] = (t[i] + t[i - 1]) * k.slope;
      slope_y[i] = (t[i] + t[i - cols]) * k.slope;
      z[i] = t[i] * k.to_z;
    }
    // Has to follow the vertex loop: a drop may have left a height in the last column of t, and
    // the vertices are computed from it before it is cleared.
    for (int r = 0; r < rows; ++r) t[r * cols] = t[r * cols + cols - 1] = 0.0f;
  }
};

TEST_F(RippleStepTest, StepsMatchTheHostModelBitForBit) {
  Constants k;
  k.edge = 0.45f;
  k.diagonal = 0.2f;
  k.centre = 2.5f;
  k.velocity = 0.9f;
  k.step = 0.7f;
  PlantConstants(k);
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);  // 32 x 6 cells: 33 x 7 points
  const uint32_t s = Create(m);
  ASSERT_EQ(ReadU32(s + kCols), 33u);
  ASSERT_EQ(ReadU32(s + kRows), 7u);
  HostRipple model;
  model.rows = 7;
  model.cols = 33;
  model.min_x = model.min_y = model.max_z = 0;
  model.max_x = 20;
  model.max_y = 6;
  // The cell size comes from the surface itself, so this test covers the stepping and not how the
  // grid spacing was derived.
  model.cell_w = ReadFloat(s + kCellW);
  model.cell_h = ReadFloat(s + kCellH);
  model.k = k;
  for (auto& h : model.h) h.assign(7 * 33, 0.0f);
  model.z.assign(7 * 33, 0.0f);
  model.slope_x = model.slope_y = model.z;
  // Random drops on.
  PlantU32(s + kDropWord, 5);
  // The amplitude must equal the model's, and the drop word only has to be nonzero to match drops
  // = true.
  PlantFloat(s + kDropAmp, 0.8f);
  model.drops = true;
  model.drop_amplitude = 0.8f;
  const float tracked[3] = {7.3f, 2.6f, -1.0f};
  PlantPoint(kTracked, tracked[0], tracked[1], tracked[2]);
  vdk::crt::Srand(12345);
  model.seed = 12345;
  // Fourteen calls make seven full steps, so each buffer is the target at least three times.
  for (int call = 0; call < 14; ++call) {
    SCOPED_TRACE(call);
    StepSurface(s);
    model.Step(tracked);
    ASSERT_EQ(ReadU8(s + kToggle), model.toggle ? 1u : 0u);
    ASSERT_EQ(ReadU32(s + kCurrent), static_cast<uint32_t>(model.current));
    for (uint32_t b = 0; b < 2; ++b) {
      const std::vector<float> h = Heights(s, b);
      for (size_t i = 0; i < h.size(); ++i)
        ASSERT_EQ(Bits(h[i]), Bits(model.h[b][i])) << "buffer " << b << " point " << i;
    }
    const uint32_t v = VertexData(s);
    for (int i = 0; i < 7 * 33; ++i) {
      ASSERT_EQ(Bits(ReadFloat(v + 24 * i + 8)), Bits(model.z[i])) << i;
      ASSERT_EQ(Bits(ReadFloat(v + 24 * i + 16)), Bits(model.slope_x[i])) << i;
      ASSERT_EQ(Bits(ReadFloat(v + 24 * i + 20)), Bits(model.slope_y[i])) << i;
    }
  }
  // Equal seeds show that both sides drew the same number of random values, even where a draw left
  // no visible trace.
  EXPECT_EQ(vdk::crt::RandSeed(), model.seed);
  EXPECT_EQ(ReadU32(s + kActive), 1u);
  // Something moved: the comparison saw a live wave.
  float peak = 0;
  // Without this, two surfaces that stayed flat would also compare equal.
  for (float h : Heights(s, ReadU32(s + kCurrent))) peak = std::fmax(peak, std::fabs(h));
  EXPECT_GT(peak, 0.01f);
}

TEST_F(RippleStepTest, FirstCallsActivateOnceByTheMatrixTranslation) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  PlantFloat(kMatrix + 48, 3.0f);
  PlantFloat(kMatrix + 52, -2.0f);
  PlantFloat(kMatrix + 56, 150.0f);  // above the height limit: the z range flattens
  // A nonzero start value makes the flattening visible: the range must end at 0, neither left at
  // 0.5 nor moved to 150.5.
  PlantFloat(s + kWorkMin + 8, 0.5f);
  PlantFloat(s + kWorkMax + 8, 0.5f);
  StepSurface(s);  // only the half-rate byte
  EXPECT_EQ(ReadU8(s + kToggle), 1u);
  EXPECT_EQ(ReadU32(s + kCurrent), 0u);
  EXPECT_EQ(ReadU32(s + kActive), 0u);
  StepSurface(s);
  EXPECT_EQ(ReadU32(s + kActive), 1u);
  EXPECT_EQ(ReadFloat(s + kWorkMin), 3.0f);
  EXPECT_EQ(ReadFloat(s + kWorkMax), 23.0f);
  EXPECT_EQ(ReadFloat(s + kWorkMin + 4), -2.0f);
  EXPECT_EQ(ReadFloat(s + kWorkMax + 4), 4.0f);
  EXPECT_EQ(ReadFloat(s + kWorkMin + 8), 0.0f);
  EXPECT_EQ(ReadFloat(s + kWorkMax + 8), 0.0f);
  EXPECT_EQ(ReadFloat(s + kWorld + 48), 3.0f);
  EXPECT_EQ(ReadFloat(s + kWorld + 56), 150.0f);
  StepSurface(s);
  StepSurface(s);  // activated once only
  // A second activation would have added the translation again and given 6.
  EXPECT_EQ(ReadFloat(s + kWorkMin), 3.0f);
}

TEST_F(RippleStepTest, PausesAndSurfacesWithoutBuffers) {
  const Mesh m = PlantRectangle(0, 0, 0, 20, 6);
  const uint32_t s = Create(m);
  for (uint32_t pause : {kPause, kScriptPause}) {
    PlantU8(pause, 1);
    StepSurface(s);
    // A paused call does not even flip the half-rate byte, so the rhythm resumes where it stopped.
    EXPECT_EQ(ReadU8(s + kToggle), 0u);
    PlantU8(pause, 0);
  }
  // One grid row: no buffers. The step flips the half-rate byte and the buffer index only; the
  // draw draws nothing.
  Constants k;
  k.density = 0.5f;
  PlantConstants(k);
  const Mesh flat = PlantMesh(1, {{0, 0, 0}, {40, 0, 0}}, {});
  const uint32_t f = Create(flat);
  ASSERT_EQ(ReadU32(f + kVertexBuffer), 0u);
  // With drops requested, the unchanged seed checked below proves that the step left before
  // drawing any random number.
  PlantU32(f + kDropWord, 1);
  const uint32_t seed = vdk::crt::RandSeed();
  const size_t draws = Draws().size();
  StepSurface(f);
  StepSurface(f);
  EXPECT_EQ(ReadU32(f + kCurrent), 1u);
  EXPECT_EQ(ReadU32(f + kActive), 0u);
  EXPECT_EQ(vdk::crt::RandSeed(), seed);
  vdk::guest::Call<void(uint32_t, uint32_t)>(0x821EE990, f, kMatrix);
  EXPECT_EQ(Draws().size(), draws);
  // The draw must return before it uploads its matrix, not merely skip the draw call.
  EXPECT_TRUE(uploads_.empty());
}

}  // namespace
}  // namespace tavo::test
