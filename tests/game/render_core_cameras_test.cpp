// Cameras: creation with each kind's defaults and a failed allocation, the lens and depth-range
// setters, copies and duplicates, and the field accessors, through the function table where the
// function has a guest entry.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/memory/memory_api.h"
#include "render/core/cameras/camera_records.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::render::core {
namespace {

// Literal layout: +0 kind, +4 transform (84 bytes), +88 fovX, +92 fovY, +96 near, +100 far,
// +104 focalX, +120/+124 screen centre, +132/+136 projection scales, +140 planes, +204 lens
// ratio, +208 byte slot, +212 float slot, +216 flag byte.
constexpr uint32_t kCell = 0x82600000, kFirst = 0x82600100, kSecond = 0x82600200;
constexpr uint32_t kOut = 0x82600300, kTransform = 0x82600400;

// The fixture replaces the engine allocator with a double, so each test knows at which address a
// new camera lands and can check its fields by raw offset. A test picks the outcome by setting
// next_ before the call, where 0 stands for a failed allocation.
class CameraTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t second) {
      // Logged before the failure check, so a refused request is counted too.
      requests_.push_back({size, second});
      if (next_ == 0) return 0u;
      const uint32_t block = next_;
      // The blocks run out in order: kFirst, then kSecond, then 0. A test that allocates more
      // often has to set next_ again.
      next_ = next_ == kFirst ? kSecond : 0;
      return block;
    });
  }
  struct Request {
    uint32_t size, second;
  };
  std::vector<Request> requests_;
  uint32_t next_ = kFirst;
};

TEST_F(CameraTest, CreationFillsEachKindsDefaults) {
  struct Case {
    uint32_t kind;
    float lens;
  };
  const Case cases[] = {{100, kCameraUnit},
                        {101, kCameraUnit},
                        {102, kDefaultLensPerspective},
                        {103, kDefaultLensPerspective}};
  for (const Case& c : cases) {
    // Rewinds the allocator so that all four kinds are built in the same block. Without this the
    // third creation would get address 0.
    next_ = kFirst;
    // The double does not clear memory although the request asks for zero-filled blocks, so the
    // test does it. Otherwise values left by the previous kind would still be there for the zero
    // checks below.
    for (uint32_t i = 0; i < 220; i += 4)
      PlantU32(kFirst + i, 0);
    kCreateCamera(vdk::GuestPtr<vdk::be_ptr<Camera>>(kCell), c.kind);
    ASSERT_EQ(ReadU32(kCell), kFirst) << c.kind;
    EXPECT_EQ(ReadU32(kFirst), c.kind);
    EXPECT_EQ(ReadFloat(kFirst + 88), c.lens) << c.kind;
    EXPECT_EQ(ReadFloat(kFirst + 92), c.lens) << c.kind;
    EXPECT_EQ(ReadFloat(kFirst + 96), kDefaultNear) << c.kind;
    EXPECT_EQ(ReadFloat(kFirst + 100), kDefaultFar) << c.kind;
    EXPECT_EQ(ReadFloat(kFirst + 204), 1.0f) << c.kind;
    for (uint32_t i = 4; i < 88; i += 4)
      EXPECT_EQ(ReadU32(kFirst + i), 0u) << "transform word " << i;
    // Covers +104 to +200 and stops before the lens ratio at +204, which creation sets to 1.
    for (uint32_t i = 104; i < 204; i += 4)
      EXPECT_EQ(ReadU32(kFirst + i), 0u) << "per-view word " << i;
  }
  // The request log is not cleared between kinds, so four cameras must give exactly four
  // allocations.
  ASSERT_EQ(requests_.size(), 4u);
  EXPECT_EQ(requests_[0].size, 220u);
  EXPECT_EQ(requests_[0].second, 0u);  // the first channel, zero-filled
}

TEST_F(CameraTest, AnUnknownKindHasNoLensAndANanRatio) {
  kCreateCamera(vdk::GuestPtr<vdk::be_ptr<Camera>>(kCell), 7);
  EXPECT_EQ(ReadFloat(kFirst + 88), 0.0f);
  EXPECT_EQ(ReadFloat(kFirst + 92), 0.0f);
  // Zero divided by zero is NaN, which fits the two zero lenses above. NaN compares unequal even
  // to itself, so isnan is needed here instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(ReadFloat(kFirst + 204)));
  EXPECT_EQ(ReadFloat(kFirst + 96), kDefaultNear);
}

TEST_F(CameraTest, AFailedAllocationStoresZeroAndWritesNothing) {
  next_ = 0;
  // A non-zero value in the cell shows that the 0 read afterwards was really stored.
  PlantU32(kCell, 0xDEADBEEF);
  kCreateCamera(vdk::GuestPtr<vdk::be_ptr<Camera>>(kCell), 103);
  EXPECT_EQ(ReadU32(kCell), 0u);
  // A duplicate that cannot be allocated copies nothing (address 0 is not guest memory here, so
  // a copy there would fault).
  PlantU32(kSecond, 101);
  EXPECT_EQ(DuplicateCamera(CameraPtr(kSecond)).address(), 0u);
}

TEST_F(CameraTest, LensAndRatioSetters) {
  const CameraPtr camera(kFirst);
  // The third argument is the ratio, not fovY: fovY becomes 1.5 x 0.75 = 1.125, which a float
  // holds exactly.
  kSetCameraLens(camera, 1.5f, 0.75f);
  EXPECT_EQ(ReadFloat(kFirst + 88), 1.5f);
  EXPECT_EQ(ReadFloat(kFirst + 92), 1.125f);
  EXPECT_EQ(ReadFloat(kFirst + 204), 0.75f);
  // Changing only the ratio keeps fovX and derives fovY from it again.
  kSetCameraLensRatio(camera, 0.1f);
  EXPECT_EQ(ReadFloat(kFirst + 88), 1.5f);
  EXPECT_EQ(ReadFloat(kFirst + 92), 1.5f * 0.1f);
  EXPECT_EQ(ReadFloat(kFirst + 204), 0.1f);
  // The second output is the ratio, not fovY.
  GetCameraLens(camera, vdk::GuestPtr<vdk::be_f32>(kOut), vdk::GuestPtr<vdk::be_f32>(kOut + 4));
  EXPECT_EQ(ReadFloat(kOut), 1.5f);
  EXPECT_EQ(ReadFloat(kOut + 4), 0.1f);
}

TEST_F(CameraTest, DepthRangeIgnoresNearAndFallsBackForAZeroFar) {
  const CameraPtr camera(kFirst);
  // Each row is near, far and the expected far. Negative zero is included because it compares
  // equal to zero and so must also take the fallback.
  const float cases[][3] = {
      {123.0f, 0.0f, kFallbackFar}, {0.5f, 250.0f, 250.0f}, {9.0f, -0.0f, kFallbackFar}};
  for (const auto& c : cases) {
    // Planted anew for each row, so finding the default shows that the setter wrote near on this
    // call.
    PlantFloat(kFirst + 96, 77.0f);
    kSetCameraDepthRange(camera, c[0], c[1]);
    EXPECT_EQ(ReadFloat(kFirst + 96), kDefaultNear) << c[1];
    EXPECT_EQ(ReadFloat(kFirst + 100), c[2]) << c[1];
  }
  // The comparison is with the zero constant as the image holds it.
  PlantFloat(0x82005390, 5.0f);
  // Far equals the planted constant, so 5 is replaced although it is not zero.
  kSetCameraDepthRange(camera, 0.0f, 5.0f);
  EXPECT_EQ(ReadFloat(kFirst + 100), kFallbackFar);
}

TEST_F(CameraTest, CopiesTakeEveryByteAndDuplicatesAreIndependent) {
  // Multiplying by 7 modulo 256 gives 220 different bytes, so a skipped or shifted byte in the
  // copy would show.
  for (uint32_t i = 0; i < 220; ++i)
    PlantU8(kSecond + i, static_cast<uint8_t>(i * 7 + 1));
  // The kinds are planted after the pattern and differ, which shows that the copy replaces the
  // target's kind as well.
  PlantU32(kSecond, 100);
  PlantU32(kFirst, 103);
  CopyCamera(CameraPtr(kFirst), CameraPtr(kSecond));
  EXPECT_EQ(ReadBytes(kFirst, 220), ReadBytes(kSecond, 220));
  EXPECT_EQ(ReadU32(kFirst), 100u);

  next_ = kSecond;  // the duplicate of the first camera lands in the second block
  // Clears the pattern left in the second block, so the match below can only come from the
  // duplication.
  for (uint32_t i = 0; i < 220; ++i)
    PlantU8(kSecond + i, 0);
  const CameraPtr copy = DuplicateCamera(CameraPtr(kFirst));
  EXPECT_EQ(copy.address(), kSecond);
  EXPECT_EQ(ReadBytes(kSecond, 220), ReadBytes(kFirst, 220));
  PlantFloat(kFirst + 120, 42.0f);
  EXPECT_NE(ReadFloat(kSecond + 120), 42.0f);
}

TEST_F(CameraTest, TransformAndSlotAccessors) {
  for (uint32_t i = 0; i < 84; ++i)
    PlantU8(kTransform + i, static_cast<uint8_t>(0xA0 ^ i));
  const CameraPtr camera(kFirst);
  kSetCameraTransform(camera, TransformPtr(kTransform));
  EXPECT_EQ(ReadBytes(kFirst + 4, 84), ReadBytes(kTransform, 84));
  kGetCameraTransform(camera, TransformPtr(kOut));
  EXPECT_EQ(ReadBytes(kOut, 84), ReadBytes(kTransform, 84));

  kSetCameraFlagByte(camera, 0x5A);
  EXPECT_EQ(ReadU8(kFirst + 216), 0x5Au);
  EXPECT_EQ(GetCameraFlagByte(camera), 0x5Au);
  // Only the low byte is kept: 0x1234 is stored as 0x34.
  SetCameraByteSlot(camera, 0x1234);
  EXPECT_EQ(ReadU8(kFirst + 208), 0x34u);
  EXPECT_EQ(GetCameraByteSlot(camera), 0x34u);
  SetCameraFloatSlot(camera, 2.25f);
  EXPECT_EQ(ReadFloat(kFirst + 212), 2.25f);
  EXPECT_EQ(GetCameraFloatSlot(camera), 2.25f);
}

}  // namespace
}  // namespace tavo::render::core
