// Skinning and instance constants over planted guest memory: a scratch region for records, the
// image's 0.0 and 1.0, and host computations of the guest's single-precision arithmetic (each
// operation rounded to single; a multiply-add fused in double, then rounded).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "resource/mesh/mesh_api.h"
#include "support/guest_test.h"

namespace tavo::resource::mesh::test {

inline float FusedMultiplyAdd(float a, float b, float c) {
  return static_cast<float>(
      std::fma(static_cast<double>(a), static_cast<double>(b), static_cast<double>(c)));
}

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

struct HostMatrix {
  float m[4][4];
};
struct HostPoint {
  float x, y, z;
};

// (x, y, z, 1) x m, the sums started from row 3 and fused on, then x, y and z divided by w.
inline HostPoint HostTransformCoord(const HostPoint& p, const HostMatrix& m) {
  float c[4];
  for (int k = 0; k < 4; ++k) {
    float s = m.m[3][k];
    s = FusedMultiplyAdd(p.x, m.m[0][k], s);
    s = FusedMultiplyAdd(p.y, m.m[1][k], s);
    c[k] = FusedMultiplyAdd(p.z, m.m[2][k], s);
  }
  return {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
}

// One vertex of the processor skinning, as the guest computes it.
inline HostPoint HostSkin(const HostPoint& p, const float w[4], const uint16_t bone[4],
                          const HostMatrix* palette) {
  HostPoint out{0.0f, 0.0f, 0.0f};
  float remaining = 1.0f;
  for (int k = 0; k < 4; ++k) {
    if (!(w[k] > 0.0f)) break;
    if (!(remaining > 0.0f)) return out;
    if (bone[k] >= 32) break;
    remaining = remaining - w[k];
    const HostPoint t = HostTransformCoord(p, palette[bone[k]]);
    out = {FusedMultiplyAdd(t.x, w[k], out.x), FusedMultiplyAdd(t.y, w[k], out.y),
           FusedMultiplyAdd(t.z, w[k], out.z)};
  }
  if (remaining > 0.0f) {
    out = {FusedMultiplyAdd(p.x, remaining, out.x), FusedMultiplyAdd(p.y, remaining, out.y),
           FusedMultiplyAdd(p.z, remaining, out.z)};
  }
  return out;
}

class SkinningTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x100000;
  static constexpr uint32_t kZeroAddress = 0x82005390;
  static constexpr uint32_t kOneAddress = 0x82005388;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    PlantFloat(kZeroAddress, 0.0f);
    PlantFloat(kOneAddress, 1.0f);
    InstallRegisteredFunctions();
  }

  void PlantMatrix(uint32_t address, const HostMatrix& m) {
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        PlantFloat(address + 16 * r + 4 * c, m.m[r][c]);
  }
  HostMatrix ReadMatrix(uint32_t address) const {
    HostMatrix m;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        m.m[r][c] = ReadFloat(address + 16 * r + 4 * c);
    return m;
  }
  void PlantPoint(uint32_t address, const HostPoint& p) {
    PlantFloat(address, p.x);
    PlantFloat(address + 4, p.y);
    PlantFloat(address + 8, p.z);
  }
  void ExpectPointBits(uint32_t address, const HostPoint& p) {
    EXPECT_EQ(ReadU32(address), Bits(p.x)) << ReadFloat(address) << " vs " << p.x;
    EXPECT_EQ(ReadU32(address + 4), Bits(p.y)) << ReadFloat(address + 4) << " vs " << p.y;
    EXPECT_EQ(ReadU32(address + 8), Bits(p.z)) << ReadFloat(address + 8) << " vs " << p.z;
  }
};

// A non-trivial bone: rotation-like terms, a scale, a translation and a w column that is not
// (0, 0, 0, 1), so that the division by w shows.
inline HostMatrix TestBone(int b) {
  const float f = static_cast<float>(b);
  HostMatrix m{};
  m.m[0][0] = 0.8f + 0.01f * f;
  m.m[0][1] = 0.6f;
  m.m[0][2] = -0.1f * f;
  m.m[0][3] = 0.001f * f;
  m.m[1][0] = -0.6f;
  m.m[1][1] = 0.8f - 0.02f * f;
  m.m[1][2] = 0.3f;
  m.m[1][3] = 0.0f;
  m.m[2][0] = 0.05f * f;
  m.m[2][1] = -0.25f;
  m.m[2][2] = 1.1f;
  m.m[2][3] = 0.002f;
  m.m[3][0] = 1.5f + f;
  m.m[3][1] = -2.25f * f;
  m.m[3][2] = 0.375f;
  m.m[3][3] = 1.0f + 0.01f * f;
  return m;
}

}  // namespace tavo::resource::mesh::test
