// What the camera and motion tests share: a three-float test vector and a guest fixture that
// plants and reads vectors and identity transforms.
#pragma once

#include <cstdint>
#include <ostream>

#include "support/guest_test.h"

namespace tavo::test {

struct TestVec {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const TestVec&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const TestVec& v) {
  return out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

class CameraTest : public GuestTest {
 protected:
  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  void PlantVector(uint32_t at, TestVec v) { PlantVector(at, v.x, v.y, v.z); }
  TestVec ReadVector(uint32_t at) const {
    return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)};
  }
  // Kind 1 (identity), the identity matrix at +4 and four 1.0 words at +68.
  void PlantIdentity(uint32_t t) {
    PlantU32(t, 1);
    for (int k = 0; k < 16; ++k)
      PlantFloat(t + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    for (int k = 0; k < 4; ++k)
      PlantFloat(t + 68 + 4 * k, 1.0f);
  }
  // Kind 2 (translation only) with the translation at +52; the rest of the transform unchanged.
  void PlantTranslation(uint32_t t, float x, float y, float z) {
    PlantU32(t, 2);
    PlantVector(t + 52, x, y, z);
  }
  void PlantTranslation(uint32_t t, TestVec p) { PlantTranslation(t, p.x, p.y, p.z); }
};

}  // namespace tavo::test
