// The root rotation of the frames an object's position crossed, composed in frame order.
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "motion/animation/animation_api.h"
#include "motion_animation_channel_nodes_fixture.h"

namespace tavo::test {
namespace {

namespace anim = motion::animation;
using Matrix = std::array<float, 9>;

constexpr uint32_t kAction = 0x82A03000;  // +84 the clip
// Nine floats, row by row, at a fixed address. Tests fill them with 42 to tell an accumulator left
// alone from one reset to the identity.
constexpr uint32_t kAccumulator = 0x82885740;

// new[i][j] = r[i][1]·m[1][j], + r[i][2]·m[2][j] fused, + r[i][0]·m[0][j] fused.
Matrix Compose(const Matrix& r, const Matrix& m) {
  Matrix out{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The order of the three terms matters, because each addition rounds and the tests compare
      // the floats for equality. A product of two floats is exact in a double, so the two later
      // products add no rounding of their own.
      float v = r[3 * i + 1] * m[3 + j];
      v = static_cast<float>(static_cast<double>(r[3 * i + 2]) * m[6 + j] + v);
      v = static_cast<float>(static_cast<double>(r[3 * i]) * m[j] + v);
      out[3 * i + j] = v;
    }
  return out;
}

class RootRotationTest : public AnimatedObjectTest {
 protected:
  void SetUp() override {
    AnimatedObjectTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantU32(kState + 4, kAction);
    PlantU32(kAction + 84, kClip);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x8213C228, [this](uint32_t clip, uint32_t frame, uint32_t out) -> uint32_t {
          EXPECT_EQ(clip, kClip);
          // Recorded before the lookup, so frames without a rotation count as visited too; for
          // them the double returns 0 and leaves out unwritten.
          visited_.push_back(frame);
          const auto it = rotations_.find(frame);
          if (it == rotations_.end()) return 0;
          for (int k = 0; k < 9; ++k) PlantFloat(out + 4 * k, it->second[k]);
          return out;
        });
  }
  uint32_t Accumulate(float previous, float position) {
    PlantFloat(kState + 112, position);
    return anim::kAccumulateRootRotation(kObjectNode, previous);
  }
  Matrix Accumulator() {
    Matrix m{};
    for (int k = 0; k < 9; ++k) m[k] = ReadFloat(kAccumulator + 4 * k);
    return m;
  }
  // A rotation-like matrix with values whose products round.
  static Matrix Odd(float s) {
    return {0.8f * s, -0.6f, 0.01f, 0.6f, 0.8f / s, 0.3f, -0.07f, 0.2f, 0.9f + s};
  }

  std::map<uint32_t, Matrix> rotations_;
  std::vector<uint32_t> visited_;
};

constexpr Matrix kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST_F(RootRotationTest, TheCrossedFramesComposeAsR7TimesR6TimesR5) {
  rotations_ = {{5, Odd(1.1f)}, {6, Odd(1.3f)}, {7, Odd(0.7f)}};
  // The positions truncate to 4 and 7: frame 4 is excluded, frame 7 included. Each later frame
  // multiplies from the left.
  EXPECT_EQ(Accumulate(4.7f, 7.2f), 1u);
  EXPECT_EQ(visited_, (std::vector<uint32_t>{5, 6, 7}));
  const Matrix expected = Compose(Odd(0.7f), Compose(Odd(1.3f), Compose(Odd(1.1f), kIdentity)));
  EXPECT_EQ(Accumulator(), expected);
}

TEST_F(RootRotationTest, FramesWithoutARotationAreSkipped) {
  // Frame 6 is crossed but has no entry; the result is still 1, since other crossed frames have a
  // rotation.
  rotations_ = {{5, Odd(1.1f)}, {7, Odd(0.7f)}};
  EXPECT_EQ(Accumulate(4.0f, 7.0f), 1u);
  EXPECT_EQ(Accumulator(), Compose(Odd(0.7f), Compose(Odd(1.1f), kIdentity)));
}

TEST_F(RootRotationTest, MinusOneReturnsAtOnceAndLeavesTheAccumulator) {
  for (int k = 0; k < 9; ++k) PlantFloat(kAccumulator + 4 * k, 42.0f);
  // A previous position of -1 ends the call before the reset to the identity, unlike a call that
  // crosses no frame.
  EXPECT_EQ(Accumulate(-1.0f, 3.0f), 0u);
  EXPECT_TRUE(visited_.empty());
  EXPECT_EQ(ReadFloat(kAccumulator), 42.0f);
}

TEST_F(RootRotationTest, NoWholeFrameCrossedOrAWrapGivesTheIdentity) {
  rotations_ = {{3, Odd(1.1f)}, {4, Odd(1.1f)}};
  // 3.1 and 3.9 both truncate to 3, and after the wrap no frame is above 12 and at or below 0.
  // Frames 3 and 4 have rotations, so a wrong visit would show.
  for (const auto& [previous, position] : {std::pair{3.1f, 3.9f}, std::pair{12.5f, 0.5f}}) {
    for (int k = 0; k < 9; ++k) PlantFloat(kAccumulator + 4 * k, 42.0f);
    EXPECT_EQ(Accumulate(previous, position), 0u) << previous;
    EXPECT_EQ(Accumulator(), kIdentity) << previous;
  }
  EXPECT_TRUE(visited_.empty());
}

TEST_F(RootRotationTest, AnObjectWithoutAClipIsLeftAlone) {
  PlantU32(kAction + 84, 0);
  for (int k = 0; k < 9; ++k) PlantFloat(kAccumulator + 4 * k, 42.0f);
  EXPECT_EQ(Accumulate(1.0f, 5.0f), 0u);
  // Offset 16 is the middle of the diagonal, which a reset would have set to 1.
  EXPECT_EQ(ReadFloat(kAccumulator + 16), 42.0f);
}

TEST_F(RootRotationTest, AHugePositionVisitsAtMostOneClipOfFrames) {
  // No rotation is planted, hence the 0. The position exceeds the signed 32-bit range, and the
  // walk ends after 0x10000 lookups instead of trying each frame up to it.
  EXPECT_EQ(Accumulate(0.0f, 3.0e9f), 0u);
  EXPECT_EQ(visited_.size(), 0x10000u);
}

TEST_F(RootRotationTest, APositionThatIsNotANumberOrFarBelowZeroCrossesNoFrame) {
  rotations_ = {{5, Odd(1.1f)}};
  // Both truncate to the lowest 32-bit value: no frame k > prev lies at or below it.
  for (const float position : {std::numeric_limits<float>::quiet_NaN(), -3.0e9f}) {
    EXPECT_EQ(Accumulate(4.0f, position), 0u) << position;
    EXPECT_EQ(Accumulator(), kIdentity) << position;
  }
  EXPECT_TRUE(visited_.empty());
}

}  // namespace
}  // namespace tavo::test
