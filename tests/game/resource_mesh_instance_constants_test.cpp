// The instance constant block: its layout at the offsets the draw uploads from, the steps that
// fill it through the base 1536 bytes in (bone palette, relative transform, further vectors,
// object point), the light falloff, the material copies and the light gathering into two banks.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "resource_mesh_skinning_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Checks how the constant block of one drawn instance is built in guest memory: plant the inputs,
// run a build step, read the result back at literal byte offsets. The fixture first fills the
// block with a marker word, so a test can show both what a step wrote and what it left alone. Some
// steps get a pointer to their own destination, while others get kBase and find their part
// relative to it. The light tests add light and list records to the same fixture. Towards the end
// one call runs the whole build, and the last test has the lighting part written at a shifted
// place.
constexpr uint32_t kBlock = 0x38000000;
// Steps that take this base reach backwards for their output: the palette at 880 starts 656 bytes
// below it, the object point at 720 starts 816 bytes below it.
constexpr uint32_t kBase = kBlock + 1536;
constexpr uint32_t kPose = 0x38010000;
constexpr uint32_t kMatrixA = 0x38020000, kMatrixB = 0x38020040, kMatrixC = 0x38020080;
constexpr uint32_t kMaterial = 0x38021000;
constexpr uint32_t kLight = 0x38022000;  // 272-byte lights
constexpr uint32_t kList = 0x38024000;
constexpr uint32_t kPoints = 0x38025000;
constexpr uint32_t kRelativeW = 0x82012620;
constexpr uint32_t kFill = 0xA5A5A5A5;

// The tests read the block by number, so these asserts tie the numbers to the struct: a moved
// field stops the build instead of making the tests read a neighbour.
static_assert(offsetof(InstanceConstantBlock, transform) == 32);
// From 96 to 608 there are 512 bytes, four times the 128 bytes between the two banks (96 and 224)
// that the gathering tests fill.
static_assert(offsetof(InstanceConstantBlock, light_banks) == 96);
static_assert(offsetof(InstanceConstantBlock, ambient) == 608);
static_assert(offsetof(InstanceConstantBlock, material_colour_b) == 624);
static_assert(offsetof(InstanceConstantBlock, material_colour_a) == 640);
static_assert(offsetof(InstanceConstantBlock, stage_motion) == 656);
static_assert(offsetof(InstanceConstantBlock, object_point) == 720);
static_assert(offsetof(InstanceConstantBlock, further_vectors) == 736);
static_assert(offsetof(InstanceConstantBlock, relative_transform) == 816);
static_assert(offsetof(InstanceConstantBlock, bone_palette) == 880);
// The palette's 1536 bytes are 32 bones x 3 registers x 16 bytes.
static_assert(sizeof(InstanceConstantBlock) == 880 + 1536);

HostMatrix Identity() {
  HostMatrix m{};
  for (int k = 0; k < 4; ++k)
    m.m[k][k] = 1.0f;
  return m;
}

class InstanceConstants : public SkinningTest {
 protected:
  void SetUp() override {
    SkinningTest::SetUp();
    // 2416 is the block's full size, 880 + 1536. The marker has to be in place before a step runs,
    // or Untouched has nothing to compare with.
    for (uint32_t i = 0; i < 2416 / 4; ++i)
      PlantU32(kBlock + 4 * i, kFill);
    // This value comes back as the fourth component of the first two rows of the relative
    // transform, so the tests expect 0.75 there.
    PlantFloat(kRelativeW, 0.75f);
    PlantU32(0x82C42194, 0);  // no render context: the object at the origin
  }
  // Compares word by word, so offset and bytes should be multiples of 4. It returns false at the
  // first word that no longer holds the marker.
  bool Untouched(uint32_t offset, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; i += 4)
      if (ReadU32(kBlock + offset + i) != kFill) return false;
    return true;
  }
};

TEST(InstanceConstantRanges, TheDrawsFiveRanges) {
  // Each row is first register, byte offset, register count. The registers run on without a gap (6
  // + 96 = 102, 102 + 35 = 137, up to 150) although the offsets jump about. The 35 registers from
  // 96 end at 96 + 560 = 656, so they take in the banks, the ambient and both material colours.
  // Bytes 0 to 95 and the object point at 720 belong to none of the ranges.
  const uint32_t want[5][3] = {
      {6, 880, 96}, {102, 96, 35}, {137, 736, 5}, {142, 816, 4}, {146, 656, 4}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(kInstanceConstantRanges[i].first_register, want[i][0]);
    EXPECT_EQ(kInstanceConstantRanges[i].offset, want[i][1]);
    EXPECT_EQ(kInstanceConstantRanges[i].registers, want[i][2]);
  }
}

// Pose bones are 256 bytes apart with the matrix 8 bytes in. The palette is stored by plane, not
// by bone: bone 13, plane 1 is register 32 + 13 = 45, at byte 880 + 720 = 1600. The final check
// covers the relative transform, which ends exactly where the palette begins.
TEST_F(InstanceConstants, BonePaletteStepFillsTheRegistersAt880) {
  for (int b = 0; b < 32; ++b)
    PlantMatrix(kPose + 256 * b + 8, TestBone(b));
  EXPECT_EQ(BuildBonePaletteStep(kBase, vdk::GuestPtr<PoseBone>(kPose)), 1u);
  // Bone b, plane r: register 32 r + b, elements [0..3][r].
  for (int b : {0, 13, 31})
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(ReadFloat(kBlock + 880 + 16 * (32 * r + b) + 4 * k), TestBone(b).m[k][r]);
  EXPECT_TRUE(Untouched(816, 64));
}

TEST_F(InstanceConstants, RelativeTransformOfEqualMatricesIsTheIdentity) {
  // The diagonal holds powers of two, whose reciprocals are exact, so the product can be compared
  // with the identity without a tolerance.
  HostMatrix a{};
  a.m[0][0] = 2.0f;
  a.m[1][1] = 4.0f;
  a.m[2][2] = 0.5f;
  a.m[3][0] = 3.0f;
  a.m[3][1] = -1.0f;
  a.m[3][3] = 1.0f;
  PlantMatrix(kMatrixA, a);
  EXPECT_EQ(StoreRelativeTransform(kBase, vdk::GuestPtr<ConstantMatrix>(kMatrixA),
                                   vdk::GuestPtr<ConstantMatrix>(kMatrixA)),
            1u);
  // The fourth column is not part of the matrix product: rows 0 and 1 carry the value planted at
  // kRelativeW, rows 2 and 3 carry 0 and 1.
  const float fourth[4] = {0.75f, 0.75f, 0.0f, 1.0f};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(ReadFloat(kBlock + 816 + 16 * r + 4 * c), r == c ? 1.0f : 0.0f);
    EXPECT_EQ(ReadFloat(kBlock + 816 + 16 * r + 12), fourth[r]);
  }
}

TEST_F(InstanceConstants, RelativeTransformIsInverseBTimesA) {
  HostMatrix b = Identity();
  b.m[3][0] = 10.0f;  // translation by 10 along x: its inverse moves back
  HostMatrix a = Identity();
  a.m[0][1] = 0.5f;
  a.m[3][0] = 12.0f;
  PlantMatrix(kMatrixA, a);
  PlantMatrix(kMatrixB, b);
  StoreRelativeTransform(kBase, vdk::GuestPtr<ConstantMatrix>(kMatrixA),
                         vdk::GuestPtr<ConstantMatrix>(kMatrixB));
  // inverse(b) x a: row 3 = (-10, 0, 0, 1) x a = (12 - 10, -5, 0, ...).
  EXPECT_EQ(ReadFloat(kBlock + 816 + 48), 2.0f);
  // This value fixes the order of the product. Multiplied the other way round, a x inverse(b), row
  // 3 would be (12 - 10, 0, 0) and y would be 0, while x would be 2 either way.
  EXPECT_EQ(ReadFloat(kBlock + 816 + 52), -5.0f);
  EXPECT_EQ(ReadFloat(kBlock + 816 + 4), 0.5f);
}

TEST_F(InstanceConstants, SingularMatrixCountsAsIdentity) {
  HostMatrix a = Identity();
  a.m[3][2] = 7.0f;
  PlantMatrix(kMatrixA, a);
  // An all-zero matrix has no inverse. With the identity in its place the result is a itself, so
  // its z translation of 7 arrives unchanged in row 3, at 816 + 48 + 8.
  PlantMatrix(kMatrixB, HostMatrix{});
  StoreRelativeTransform(kBase, vdk::GuestPtr<ConstantMatrix>(kMatrixA),
                         vdk::GuestPtr<ConstantMatrix>(kMatrixB));
  EXPECT_EQ(ReadFloat(kBlock + 816 + 56), 7.0f);
}

struct FalloffCase {
  float distance;
  float want;
};

TEST_F(InstanceConstants, LightFalloffBetweenInnerAndOuterRadius) {
  const auto falloff = [] {
    return ComputeLightFalloff(vdk::GuestPtr<render::context::Light>(kLight),
                               vdk::GuestPtr<vdk::graphics::Vec3Record>(kPoints),
                               vdk::GuestPtr<vdk::graphics::Vec3Record>(kPoints + 16),
                               vdk::GuestPtr<ConstantRegister>(kPoints + 32));
  };
  // +12 is the outer radius and +16 the inner one.
  PlantFloat(kLight + 12, 3.0f);
  PlantFloat(kLight + 16, 1.0f);
  // Inside the inner radius the factor is 1, and from the outer radius on it is 0. Between them it
  // falls with the squared distance: at 2 with radii 3 and 1 it is (9 - 4) / (9 - 1) = 0.625.
  const FalloffCase cases[] = {{0.5f, 1.0f}, {2.0f, 0.625f}, {3.0f, 0.0f}, {4.0f, 0.0f}};
  for (const FalloffCase& c : cases) {
    SCOPED_TRACE(c.distance);
    PlantPoint(kPoints, {1.0f, 2.0f, 3.0f});
    PlantPoint(kPoints + 16, {1.0f + c.distance, 2.0f, 3.0f});
    const float f = falloff();
    EXPECT_EQ(f, c.want);
    // The fourth argument receives the second point minus the first, unnormalised and with w = 0,
    // even when the factor is 0.
    EXPECT_EQ(ReadFloat(kPoints + 32), c.distance);
    EXPECT_EQ(ReadFloat(kPoints + 36), 0.0f);
    EXPECT_EQ(ReadFloat(kPoints + 44), 0.0f);
  }
  // Equal radii: the scale is 1; a point at distance 0 is inside.
  PlantFloat(kLight + 16, 3.0f);
  PlantPoint(kPoints + 16, {1.0f, 2.0f, 3.0f});
  EXPECT_EQ(falloff(), 1.0f);
  // On the inner radius itself the falloff formula applies, (o - s) x scale, which with radii
  // 3.75 and 1 rounds just below 1.
  PlantFloat(kLight + 12, 3.75f);
  PlantFloat(kLight + 16, 1.0f);
  PlantPoint(kPoints + 16, {2.0f, 2.0f, 3.0f});
  EXPECT_EQ(falloff(), 13.0625f * (1.0f / 13.0625f));
}

// Stage k's two values lie at +44 and +48 of a 72-byte record, the first record at material +104,
// and go to x and y of register k.
TEST_F(InstanceConstants, StageMotionForOneToFourStages) {
  for (uint32_t k = 0; k < 4; ++k) {
    PlantFloat(kMaterial + 104 + 72 * k + 44, 10.0f + k);
    PlantFloat(kMaterial + 104 + 72 * k + 48, 20.0f + k);
  }
  // A stage count above 4 is not clamped: 5 and 0xFFFFFFFF copy nothing at all, just like 0.
  const struct {
    uint32_t stages;
    uint32_t written;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {4, 4}, {5, 0}, {0xFFFFFFFF, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stages);
    // The marker is restored for each case, because the values of an earlier, larger count would
    // otherwise still be there when a later case expects none.
    for (uint32_t i = 0; i < 16; ++i)
      PlantU32(kBlock + 656 + 4 * i, kFill);
    PlantU32(kMaterial + 100, c.stages);
    CopyStageMotion(vdk::GuestPtr<ConstantRegister>(kBlock + 656),
                    vdk::GuestPtr<render::geometry::Material>(kMaterial));
    for (uint32_t k = 0; k < 4; ++k) {
      if (k < c.written) {
        EXPECT_EQ(ReadFloat(kBlock + 656 + 16 * k), 10.0f + k);
        EXPECT_EQ(ReadFloat(kBlock + 656 + 16 * k + 4), 20.0f + k);
      } else {
        EXPECT_EQ(ReadU32(kBlock + 656 + 16 * k), kFill);
      }
      EXPECT_EQ(ReadU32(kBlock + 656 + 16 * k + 8), kFill);  // z and w never written
    }
  }
}

TEST_F(InstanceConstants, MaterialColoursMoveAsWords) {
  // A signalling NaN: a copy through floating-point registers may turn it into a quiet one and
  // change its bits. It is also compared as a word, since a NaN never equals itself as a float.
  const uint32_t signalling = 0x7F800001;
  PlantU32(kMaterial + 20, signalling);
  PlantFloat(kMaterial + 24, 0.25f);
  PlantFloat(kMaterial + 28, 0.5f);
  PlantFloat(kMaterial + 32, 0.75f);
  PlantFloat(kMaterial + 4, 9.0f);
  CopyMaterialColor2(vdk::GuestPtr<ConstantRegister>(kBlock + 624),
                     vdk::GuestPtr<render::geometry::Material>(kMaterial));
  CopyFloat4At4(vdk::GuestPtr<ConstantRegister>(kBlock + 640),
                vdk::GuestPtr<render::geometry::Material>(kMaterial));
  EXPECT_EQ(ReadU32(kBlock + 624), signalling);
  EXPECT_EQ(ReadFloat(kBlock + 636), 0.75f);
  EXPECT_EQ(ReadFloat(kBlock + 640), 9.0f);
}

// Scalar s becomes the register (s, s, s, 0). For k = 2 that is 4.5 three times at byte 768. Five
// registers end at 736 + 80 = 816, so the last check catches a write past the fifth.
TEST_F(InstanceConstants, FurtherVectorsRepeatEachScalar) {
  for (uint32_t k = 0; k < 5; ++k)
    PlantFloat(kPoints + 4 * k, 1.5f * (k + 1));
  EXPECT_EQ(BuildInstanceExtraConstants(kBase, vdk::GuestPtr<vdk::be_f32>(kPoints)), 1u);
  for (uint32_t k = 0; k < 5; ++k) {
    for (uint32_t c = 0; c < 3; ++c)
      EXPECT_EQ(ReadFloat(kBlock + 736 + 16 * k + 4 * c), 1.5f * (k + 1));
    EXPECT_EQ(ReadFloat(kBlock + 736 + 16 * k + 12), 0.0f);
  }
  EXPECT_TRUE(Untouched(816, 16));
}

TEST_F(InstanceConstants, ObjectPointIsTheSecondRowCarriedBack) {
  HostMatrix m = Identity();
  m.m[1][0] = 1.0f;  // second row (1, 1, 0)
  m.m[3][0] = 4.0f;
  PlantMatrix(kMatrixA, m);
  EXPECT_EQ(BuildInstanceObjectVectors(kBase, vdk::GuestPtr<ConstantMatrix>(kMatrixA)), 1u);
  // inverse: x' = x - y - 4 ... (1, 1, 0) goes to (1 - 1 - 4, 1, 0) = (-4, 1, 0).
  EXPECT_EQ(ReadFloat(kBlock + 720), -4.0f);
  EXPECT_EQ(ReadFloat(kBlock + 724), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 728), 0.0f);
  EXPECT_EQ(ReadFloat(kBlock + 732), 1.0f);
}

// ---- Lights (literal offsets: light +8 kind, +12/+16 ranges, +84 direction row, +100 position
// row, +156 colour, +178 ambient byte; list +0 count, +4 entries, +36 ambient bytes, +40 alpha)

class GatheredLights : public InstanceConstants {
 protected:
  // Kind 1 is directional, 2 ranged and 4 ambient in these tests. The direction is planted for
  // each kind, but a ranged light's result comes from its position instead.
  uint32_t Light(uint32_t i, uint16_t kind, float r, float g, float b, float a) {
    const uint32_t light = kLight + 272 * i;
    PlantU16(light + 8, kind);
    PlantFloat(light + 156, r);
    PlantFloat(light + 160, g);
    PlantFloat(light + 164, b);
    PlantFloat(light + 168, a);
    PlantFloat(light + 84 + 8, 1.0f);  // direction (0, 0, 1, 0)
    return light;
  }
  // At most eight lights fit, because entry nine would lie at +36, where the ambient bytes are
  // planted afterwards. An override of 0 means that the lights are counted, so it cannot be used
  // to force a count of 0.
  void List(std::initializer_list<uint32_t> lights, uint8_t count_override = 0) {
    uint32_t k = 0;
    for (uint32_t l : lights)
      PlantU32(kList + 4 + 4 * k++, l);
    PlantU8(kList, count_override != 0 ? count_override : static_cast<uint8_t>(k));
    PlantU8(kList + 36, 51);  // ambient bytes 51, 102, 153, 255
    PlantU8(kList + 37, 102);
    PlantU8(kList + 38, 153);
    PlantU8(kList + 39, 255);
    PlantFloat(kList + 40, 0.5f);
  }
  // Returns how many lights took a slot in the banks. Ambient lights and ranged lights out of
  // reach are not in that number.
  uint32_t Gather() {
    return GatherObjectLights(
        vdk::GuestPtr<LightBank>(kBlock + 96), vdk::GuestPtr<LightBank>(kBlock + 224),
        vdk::GuestPtr<ConstantRegister>(kBlock + 608),
        vdk::GuestPtr<render::context::InstanceLightList>(kList),
        vdk::graphics::Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}});
  }
};

// A bank stores its colours by component: four rows for red, green, blue and alpha with one column
// per light, then four direction registers from +64. A light therefore writes one float in each
// row, and unused columns keep what the block held before.
TEST_F(GatheredLights, OneDirectionalLight) {
  List({Light(0, 1, 0.25f, 0.5f, 0.75f, 1.0f)});
  EXPECT_EQ(Gather(), 1u);
  // Column 0 of the colour rows: red, green, blue, alpha x alpha factor.
  EXPECT_EQ(ReadFloat(kBlock + 96), 0.25f);
  EXPECT_EQ(ReadFloat(kBlock + 112), 0.5f);
  EXPECT_EQ(ReadFloat(kBlock + 128), 0.75f);
  EXPECT_EQ(ReadFloat(kBlock + 144), 0.5f);
  EXPECT_EQ(ReadU32(kBlock + 100), kFill);  // column 1 untouched
  // Direction slot 0: (0, 0, 1) with w = 1.
  EXPECT_EQ(ReadFloat(kBlock + 160 + 8), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 160 + 12), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 160), 0.0f);
  // The list's ambient bytes scaled to 0..1, alpha also by the alpha factor.
  EXPECT_EQ(ReadFloat(kBlock + 608), 51.0f * (1.0f / 255.0f));
  // The expected values multiply by 1/255 as the result does, since a division may round
  // differently and the comparison is exact.
  EXPECT_EQ(ReadFloat(kBlock + 612), 102.0f * (1.0f / 255.0f));
  EXPECT_EQ(ReadFloat(kBlock + 620), 255.0f * (1.0f / 255.0f) * 0.5f);
}

TEST_F(GatheredLights, TheFifthLightOpensBankTwo) {
  List({Light(0, 1, 1, 1, 1, 1), Light(1, 1, 1, 1, 1, 1), Light(2, 1, 1, 1, 1, 1),
        Light(3, 1, 1, 1, 1, 1), Light(4, 1, 0.125f, 0, 0, 0)});
  EXPECT_EQ(Gather(), 5u);
  // Light 4 goes to column 0 of the second bank, with its direction at 224 + 64 = 288.
  EXPECT_EQ(ReadFloat(kBlock + 224), 0.125f);
  EXPECT_EQ(ReadFloat(kBlock + 288 + 12), 1.0f);
  EXPECT_EQ(ReadU32(kBlock + 228), kFill);
}

TEST_F(GatheredLights, AnAmbientLightReplacesTheListAmbient) {
  List({Light(0, 4, 0.25f, 0.5f, 0.125f, 1.0f)});
  // An ambient light takes no slot, hence 0. Its colour replaces the list's instead of adding to
  // it, but its alpha is still scaled by the list's factor: 1.0 x 0.5.
  EXPECT_EQ(Gather(), 0u);
  EXPECT_EQ(ReadFloat(kBlock + 608), 0.25f);
  EXPECT_EQ(ReadFloat(kBlock + 616), 0.125f);
  EXPECT_EQ(ReadFloat(kBlock + 620), 0.5f);
}

TEST_F(GatheredLights, RangedLightOutOfReachContributesNothing) {
  const uint32_t light = Light(0, 2, 1, 1, 1, 1);
  PlantFloat(light + 12, 3.0f);
  PlantFloat(light + 16, 1.0f);
  PlantFloat(light + 100, 5.0f);  // at (5, 0, 0): beyond the outer radius
  List({light});
  EXPECT_EQ(Gather(), 0u);
  // A falloff of 0 uses up no slot, so the whole first bank keeps the marker.
  EXPECT_TRUE(Untouched(96, 128));
}

TEST_F(GatheredLights, RangedLightInReachIsScaledByItsFalloff) {
  const uint32_t light = Light(0, 2, 1.0f, 0.5f, 0.25f, 1.0f);
  PlantFloat(light + 12, 3.0f);
  PlantFloat(light + 16, 1.0f);
  PlantFloat(light + 100, 2.0f);  // at (2, 0, 0): falloff 0.625
  List({light});
  EXPECT_EQ(Gather(), 1u);
  EXPECT_EQ(ReadFloat(kBlock + 96), 0.625f);
  EXPECT_EQ(ReadFloat(kBlock + 112), 0.3125f);
  // Its direction: from the light to the object, (-1, 0, 0).
  EXPECT_EQ(ReadFloat(kBlock + 160), -1.0f);
}

TEST_F(GatheredLights, AnEmptyListWritesNothing) {
  List({});
  EXPECT_EQ(Gather(), 0u);
  // With no lights even the ambient at 608 stays unwritten, although the list carries ambient
  // bytes. The 560 bytes checked reach up to the stage motion.
  EXPECT_TRUE(Untouched(96, 656 - 96));
}

TEST_F(GatheredLights, ACountAboveEightVisitsEightEntries) {
  // The count byte says 200 while no entry is planted. The eight entries are then set to null, and
  // null entries are skipped without being counted.
  List({}, 200);
  for (uint32_t k = 0; k < 8; ++k)
    PlantU32(kList + 4 + 4 * k, 0);
  PlantU32(kList + 36, 0);  // the word after the eight entries is the ambient, not a light
  EXPECT_EQ(Gather(), 0u);
}

TEST_F(InstanceConstants, TheWholeBuildFillsEveryPart) {
  PlantFloat(kPoints, 1.0f);       // vector a
  PlantFloat(kPoints + 16, 2.0f);  // vector b
  for (uint32_t k = 0; k < 5; ++k)
    PlantFloat(kPoints + 32 + 4 * k, 3.0f);
  PlantMatrix(kMatrixA, Identity());
  PlantMatrix(kMatrixB, Identity());
  PlantMatrix(kMatrixC, Identity());
  PlantU32(kMaterial + 100, 1);
  PlantU8(kList, 0);
  for (int b = 0; b < 32; ++b)
    PlantMatrix(kPose + 256 * b + 8, TestBone(b));
  // Arguments 5, 6, 8, 9, 10, 11, 12 go to the lighting; 14 the pose; 4 the scalars.
  EXPECT_EQ(BuildInstanceConstants(vdk::GuestPtr<InstanceConstantBlock>(kBlock), 0, 0, kPoints + 32,
                                   kPoints, kPoints + 16, 0, kMatrixA, kMatrixB, kMatrixC, kList,
                                   kMaterial, 0, kPose),
            1u);
  EXPECT_EQ(ReadFloat(kBlock + 0), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 16), 2.0f);
  EXPECT_EQ(ReadFloat(kBlock + 32), 1.0f);  // the identity's transpose
  EXPECT_EQ(ReadFloat(kBlock + 880), TestBone(0).m[0][0]);
  EXPECT_EQ(ReadFloat(kBlock + 732), 1.0f);
  EXPECT_EQ(ReadFloat(kBlock + 816 + 12), 0.75f);
  EXPECT_EQ(ReadFloat(kBlock + 736), 3.0f);
}

// The lighting part is written as if the block began 544 bytes later: the first bank moves from 96
// to 640, the first material colour from 640 to 1184 and the stage motion from 656 to 1200.
TEST_F(GatheredLights, MaterialConstantsWriteFrom640On) {
  List({Light(0, 1, 0.25f, 0.5f, 0.75f, 1.0f)});
  PlantMatrix(kMatrixA, Identity());
  PlantFloat(kMaterial + 4, 9.0f);
  BuildMaterialConstants(
      kBlock, vdk::GuestPtr<ConstantMatrix>(kMatrixB), vdk::GuestPtr<ConstantMatrix>(kMatrixB),
      vdk::GuestPtr<ConstantMatrix>(kMatrixA), vdk::GuestPtr<render::geometry::Material>(kMaterial),
      vdk::GuestPtr<render::context::InstanceLightList>(kList));
  EXPECT_TRUE(Untouched(0, 640));
  EXPECT_EQ(ReadFloat(kBlock + 640), 0.25f);       // bank 1's red row, column 0
  EXPECT_EQ(ReadFloat(kBlock + 544 + 640), 9.0f);  // the material's first colour
  EXPECT_EQ(ReadU32(kBlock + 544 + 656), kFill);   // no stage motion
}

}  // namespace
}  // namespace tavo::resource::mesh::test
