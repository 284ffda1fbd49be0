// Hostile contact data through the resolution routines: element and material words that name
// nothing in guest memory, counts of any size, and normals, points and vectors that are not
// finite. Nothing may fault, and nothing is written outside the contact run and the record.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/resolution/resolution_api.h"
#include "motion_camera_resolution_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

constexpr V3 kUp{0.0f, 0.0f, 1.0f};
constexpr V3 kWallX{-1.0f, 0.0f, 0.0f};
constexpr uint32_t kUnmapped = 0x10000000;
// An element whose material word names unmapped memory, and one whose material word lies past
// the end of the address space.
constexpr uint32_t kUnmappedMaterialElement = kElements + 64;
constexpr uint32_t kEndElement = 0xFFFFFFFC;

class HostileTest : public ResolutionTest {
 protected:
  void SetUp() override {
    ResolutionTest::SetUp();
    RegisterMoveDoubles();
    PlantVector(kPushOut, {});
    PlantU32(kUnmappedMaterialElement + 4, kUnmapped);
  }
  void Resolve(int32_t count) {
    camera::kResolveMotionContacts(kRecord, kNode, count, kContacts, 0.5f);
  }
};

// An element word that names nothing readable has no material: the floor is not edge-transparent,
// so it hands a contact move over.
TEST_F(HostileTest, ElementsAndMaterialsOutsideGuestMemoryHaveNoMaterial) {
  for (const uint32_t element :
       {kUnmapped, kEndElement, kUnmappedMaterialElement, kZeroMaterialElement, kBareElement, 0u}) {
    SCOPED_TRACE(element);
    trace_.clear();
    PlantU32(kRecord + 12, 0x4 | 0x100000);
    PlantContacts({{.normal = kUp, .element_a = element, .element_b = element}});
    Resolve(1);
    EXPECT_EQ(trace_, (std::vector<std::string>{"move and slide"}));
    // The contact-move mode reads the second elements of every contact of its query.
    trace_.clear();
    queries_ = {[this, element] {
                  PlantContacts({{.normal = kWallX, .element_a = element, .element_b = element}});
                  return 1;
                },
                [] { return 0; }};
    camera::kBehaviourRoutine100000(kRecord, kNode, 0.5f);
    EXPECT_EQ(trace_.at(1), "events 0");
  }
}

// Counts of any size, and contacts and vectors that are not finite: every routine ends, and no
// byte past the 75 records of the run changes.
TEST_F(HostileTest, AnyCountAndNonFiniteValuesStayWithinTheRun) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    int32_t count;
    V3 normal;
    V3 point;
    float fraction;
  };
  const std::vector<Case> cases = {
      {-1, kUp, {}, 0.5f},
      {std::numeric_limits<int32_t>::min(), kUp, {}, 0.5f},
      {std::numeric_limits<int32_t>::max(), kUp, {}, 0.5f},
      {76, {kNaN, kNaN, kNaN}, {kNaN, 0, 0}, kNaN},
      {75, {kInf, -kInf, kInf}, {kInf, kInf, -kInf}, -kInf},
      {3, {0, 0, 0}, {}, kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    for (int i = 0; i < 75; ++i) {
      PlantContact(i, {.fraction = c.fraction,
                       .normal = i % 3 == 0 ? c.normal : (i % 3 == 1 ? kWallX : kUp),
                       .point = c.point,
                       .kind = static_cast<uint16_t>(i % 4 == 0 ? 8 : (i % 4 == 1 ? 7 : 0)),
                       .element_a = i % 2 == 0 ? kUnmapped : kTransparentElement,
                       .element_b = kTransparentElement});
    }
    PlantContact(75, {.normal = kUp, .kind = 8});
    const std::vector<uint8_t> past = ReadBytes(ContactAddress(75), 104);
    PlantVector(kVector, {kNaN, kInf, 0});
    PlantVector(kVectorB, {kInf, kNaN, -kInf});
    const uint32_t ground =
        camera::kPickGroundContact(kRecord, c.count, kContacts, kVector, kByte);
    camera::kIsGroundEdgeContact(kRecord, c.count, kContacts, ContactAddress(0), kVectorB);
    camera::kCullRepeatedWallContacts(c.count, kContacts, kRecord);
    camera::kCullContactsByGround(c.count, kContacts, kRecord, ground);
    camera::kCullContactsByGround(c.count, kContacts, kRecord, ContactAddress(74));
    camera::kDetectCrushContacts(kRecord, c.count, kContacts);
    PlantU32(kRecord + 12, 0x4 | 0x100000);
    PlantU32(kSummary, 0x40);
    PlantU32(kRecord + 8, 0x80 | 0x100);
    PlantFloat(kRecord + 28, kNaN);
    PlantFloat(kRecord + 32, kInf);
    Resolve(c.count);
    PlantU32(kContactCountWord, static_cast<uint32_t>(c.count));
    camera::ClipMotionByGroundPlanes(kVector + 32, kRecord, kVectorB, kVector);
    EXPECT_EQ(ReadBytes(ContactAddress(75), 104), past);
    EXPECT_TRUE(ground == 0 || (ground >= kContacts && ground < ContactAddress(75)));
  }
}

}  // namespace
}  // namespace tavo::test
