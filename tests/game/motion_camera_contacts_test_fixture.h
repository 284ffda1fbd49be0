// The fixture of the contact pipeline's tests: a contact buffer, a motion record, geometry
// elements with materials of given flags, the image's constants, and doubles of the neighbouring
// routines (the near-zero test, the owner's type flag, the touched-object notification and the
// contact query) that follow their descriptions.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/helpers/object_contacts_api.h"
#include "motion/camera/camera_api.h"
#include "motion/camera/contact_tests/contact_tests_api.h"
#include "motion/camera/contacts/contacts_api.h"
#include "motion_camera_fixture.h"

namespace tavo::test::camera_contacts {

using V3 = TestVec;

// One contact as a test plants it.
struct TestContact {
  // The defaults describe a live floor contact halfway through the move, so a test names only the
  // fields that matter to it.
  float fraction = 0.5f;
  V3 normal{0, 0, 1};
  V3 point{};
  uint32_t element_a = 0;
  uint32_t element_b = 0;
  uint32_t owner = 0;
  // Some flag bit has to be set, since the crease search does not start from contacts without one.
  uint32_t flags = 1;
  // Kind 99 marks a discarded record. The filters leave it in place, and merging drops it.
  uint16_t kind = 0;
  V3 push_out{};
  V3 edge{};
  V3 second{};
  // The slide limit. It is nonzero by default because the step filter discards a contact whose
  // limit is zero.
  float value = 1.0f;
};

class ContactsTest : public CameraTest {
 protected:
  // 200 records take 20800 bytes, which fits in the 0x6000 bytes before kOther. The room past the
  // capacity of 75 lets tests plant guard records.
  static constexpr uint32_t kBuffer = 0x82400000;   // 200 records of 104 bytes
  static constexpr uint32_t kOther = 0x82406000;    // a second list
  static constexpr uint32_t kMotion = 0x8240C000;   // 808-byte motion record
  static constexpr uint32_t kNode = 0x8240D000;     // the moving object's scene node
  static constexpr uint32_t kElements = 0x82410000;
  static constexpr uint32_t kCountWord = 0x8240E000;
  static constexpr uint32_t kVector = 0x8240E100;
  static constexpr uint32_t kStart = 0x8240E200;    // transforms of the move
  static constexpr uint32_t kEnd = 0x8240E300;
  static constexpr uint32_t kSummary = 0x82C3BB60;
  static constexpr uint32_t kSegments = 0x82C89B80;
  static constexpr uint32_t kSegmentCount = 0x82B3CC14;
  static constexpr float kLimit = 0.5f;             // the record's floor limit

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    // Tests may plant over these constants after this has run, as the tolerance test does with
    // 0x82005DA0.
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005DA0, 1e-4f);
    PlantFloat(0x820093C4, 0.5f);
    PlantFloat(0x82009D68, 1.0f);
    PlantFloat(0x820092EC, 0.0f);
    // The list capacity. A crease test lowers it to 5 to make a five-contact list count as full.
    PlantU32(0x828748B4, 75);
    PlantU32(kMotion + 12, 0x1);
    PlantFloat(kMotion + 24, kLimit);
    // The tolerance is read at each call, so a test that changes it changes this answer too. The
    // comparison is strict, and a NaN component makes the vector not near zero.
    RegisterDouble(motion::camera::kIsNearZeroVector, [this](uint32_t v) -> uint32_t {
      const float t = ReadFloat(0x82005DA0);
      return std::fabs(ReadFloat(v)) < t && std::fabs(ReadFloat(v + 4)) < t &&
             std::fabs(ReadFloat(v + 8)) < t;
    });
    RegisterDouble(motion::camera::kHasOwnerClassBit31,
                   [this](uint32_t h) -> uint32_t { return top_flagged_ == h ? 1 : 0; });
    RegisterDouble(motion::camera::kNotifyContactTarget,
                   [this](uint32_t node, uint32_t contact) { notified_.emplace_back(node, contact); });
    // The double can report a different number from what it writes: all of query_ goes into the
    // buffer, but a query_count_ of 0 or more is returned in place of its size.
    RegisterDouble(engine::helpers::kCollectObjectContacts,
                   [this](uint32_t buffer, uint32_t, uint32_t, uint32_t) -> int32_t {
                     ++queries_;
                     for (size_t i = 0; i < query_.size(); ++i)
                       Plant(static_cast<int>(i), query_[i], buffer);
                     return query_count_ >= 0 ? query_count_ : static_cast<int32_t>(query_.size());
                   });
  }

  // An element whose material has the flags; material_word overrides the material pointer.
  uint32_t Element(uint16_t flags) {
    const uint32_t element = kElements + 32 * next_element_++;
    PlantU32(element, 0);
    // The material sits inside the element's own slot, at +8, so its flag word ends up at +10.
    PlantU32(element + 4, element + 8);
    PlantU16(element + 8, 0);
    PlantU16(element + 10, flags);
    return element;
  }
  uint32_t ElementWithMaterialWord(uint32_t word) {
    const uint32_t element = kElements + 32 * next_element_++;
    // Only the material pointer is planted, so the word can be null, -1 or an unmapped address.
    PlantU32(element + 4, word);
    return element;
  }

  static uint32_t At(int i, uint32_t list = kBuffer) { return list + 104u * static_cast<uint32_t>(i); }
  void Plant(int i, const TestContact& c, uint32_t list = kBuffer) {
    const uint32_t at = At(i, list);
    // Clearing first zeroes the offsets that no field below covers, such as +44 and +88 to +103,
    // and removes what an earlier contact left there.
    for (uint32_t k = 0; k < 104; k += 4) PlantU32(at + k, 0);
    PlantFloat(at, c.fraction);
    PlantVector(at + 4, c.normal);
    PlantVector(at + 16, c.point);
    PlantU32(at + 28, c.element_a);
    PlantU32(at + 32, c.element_b);
    PlantU32(at + 36, c.owner);
    PlantU32(at + 40, c.flags);
    PlantU16(at + 46, c.kind);
    PlantVector(at + 48, c.push_out);
    PlantVector(at + 60, c.edge);
    PlantVector(at + 72, c.second);
    PlantFloat(at + 84, c.value);
  }
  // Records behind the end of the list keep their old contents, so a shorter list does not erase a
  // longer one.
  void PlantList(const std::vector<TestContact>& list, uint32_t at = kBuffer) {
    for (size_t i = 0; i < list.size(); ++i) Plant(static_cast<int>(i), list[i], at);
  }
  uint16_t Kind(int i, uint32_t list = kBuffer) const { return ReadU16(At(i, list) + 46); }
  // This looks only at kBuffer. For the second list, compare Kind with 99.
  bool Discarded(int i) const { return Kind(i) == 99; }

  uint32_t SummaryFlags() const { return ReadU32(kSummary); }
  // The slots follow the four-byte flag word, so slot 1 starts at +108.
  static uint32_t Slot(int k) { return kSummary + 4 + 104u * static_cast<uint32_t>(k); }

  // A transform of kind 2 at the translation.
  void PlantTransform(uint32_t at, const V3& translation) {
    PlantU32(at, 2);
    // Elements 0, 5, 10 and 15 are the diagonal of an identity matrix. The matrix starts at +4, so
    // element 12 is at +52 and the translation replaces elements 12 to 14, leaving the 1 in
    // element 15.
    for (int k = 0; k < 16; ++k) PlantFloat(at + 4 + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    PlantVector(at + 52, translation);
  }

  // A touched edge of the current query.
  void PlantEdge(int k, const V3& a, const V3& b, int32_t contact) {
    // An edge takes 28 bytes: two points of 12 bytes and the index of its contact. Planting one
    // does not raise the count, which SetEdgeCount sets on its own.
    const uint32_t at = kSegments + 28u * static_cast<uint32_t>(k);
    PlantVector(at, a);
    PlantVector(at + 12, b);
    PlantU32(at + 24, static_cast<uint32_t>(contact));
  }
  void SetEdgeCount(int32_t n) { PlantU32(kSegmentCount, static_cast<uint32_t>(n)); }

  std::vector<std::pair<uint32_t, uint32_t>> notified_;
  std::vector<TestContact> query_;
  // A negative value means that the query reports the size of query_.
  int32_t query_count_ = -1;
  int queries_ = 0;
  uint32_t top_flagged_ = 0;
  // Never goes back within a test, so each new element gets its own slot and earlier ones stay
  // valid.
  uint32_t next_element_ = 0;
};

}  // namespace tavo::test::camera_contacts
