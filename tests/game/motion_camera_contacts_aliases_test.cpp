// Each routine of the contact pipeline answers the same through its entry and through its other
// name.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "motion_camera_contacts_test_fixture.h"

namespace tavo::test {
namespace {

using namespace camera_contacts;

namespace camera = motion::camera;

// Adds nothing to the shared fixture. Its name only groups tests that compare pairs of names,
// while the rules behind the answers are tested in the classification, collision step, combination
// and bounds files.
class ContactAliasesTest : public ContactsTest {};

// The checks are static assertions, so a name bound to another address stops the build rather than
// failing at run time. SUCCEED only gives the compiled test a body.
TEST_F(ContactAliasesTest, TheOtherNamesAreTheEntriesAtTheirAddresses) {
  static_assert(camera::kQueryContacts.kAddress == 0x821BC068);
  static_assert(camera::kPruneContactsForObjects.kAddress == 0x821B2D80);
  static_assert(camera::kPruneSideContacts.kAddress == 0x821B4790);
  static_assert(camera::kPruneContactsBelowFloor.kAddress == 0x821B4968);
  static_assert(camera::kFindCreaseContacts.kAddress == 0x821B3D48);
  static_assert(camera::kDispatchContactEvents.kAddress == 0x821BB050);
  static_assert(camera::kComputePushOut.kAddress == 0x821BB528);
  SUCCEED();
}

TEST_F(ContactAliasesTest, BothNamesOfEachFilterDiscardTheSameContacts) {
  // The filters mark discarded records in place, so the list and the vector are planted anew
  // before each call. Otherwise the second name would work on records the first had already
  // changed.
  const auto run = [this](auto call) {
    PlantList({{.fraction = 1.0f, .normal = {1, 0, 0}, .edge = {1, 0, 0}},
               {.fraction = 1.0f, .normal = {0, 0, -1}, .point = {0, 0, 5}},
               {.fraction = 1.0f, .normal = {0, 0, 1}, .kind = 8}});
    PlantVector(kVector, {1, 0, 0});
    call();
    // Only the three kind words are compared, because discarding a record overwrites its kind. The
    // expectations say that both names agree, not which records go.
    return std::vector<uint16_t>{Kind(0), Kind(1), Kind(2)};
  };
  EXPECT_EQ(run([&] { camera::kFilterStepContacts(3, kBuffer, kMotion); }),
            run([&] { camera::kPruneContactsForObjects(3, kBuffer, kMotion); }));
  EXPECT_EQ(run([&] { camera::kFilterCeilingClingContacts(3, kBuffer, kMotion, kVector); }),
            run([&] { camera::kPruneSideContacts(3, kBuffer, kMotion, kVector); }));
  EXPECT_EQ(run([&] { camera::kFilterSlideContacts(3, kBuffer, kMotion); }),
            run([&] { camera::kPruneContactsBelowFloor(3, kBuffer, kMotion); }));
  EXPECT_EQ(run([&] { camera::kFilterBodyContacts(kMotion, 1, kBuffer); }),
            run([&] { camera::kFindCreaseContacts(kMotion, 1, kBuffer); }));
  EXPECT_EQ(run([&] { camera::kCollideMovingObject(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, 0); }),
            run([&] { camera::kQueryContacts(kCountWord, kBuffer, kMotion, kNode, kStart, kEnd, 0); }));
}

TEST_F(ContactAliasesTest, BothNamesOfClassificationAndCombinationGiveOneAnswer) {
  // Classification adds its flags to those already in the summary. Without the reset the second
  // call would start with the first call's flags.
  const auto run = [this](auto call) {
    PlantU32(kSummary, 0);
    // Both records have fraction 0.5, which keeps the second within the classification: under
    // limit 0 a record after index 0 counts only if its fraction equals the previous one.
    PlantList({{.fraction = 0.5f, .normal = {0, 0, 1}, .flags = 1, .push_out = {1, 0, 0}},
               {.fraction = 0.5f, .normal = {1, 0, 0}, .flags = 3, .push_out = {0, 2, 0}}});
    const uint32_t answer = call();
    return std::vector<uint32_t>{answer, SummaryFlags(), ReadU32(kVector), ReadU32(kVector + 4)};
  };
  // Classification has no result to compare, so the lambda returns a constant 0 and the pair is
  // judged by the summary flags.
  EXPECT_EQ(run([&] { camera::kClassifyContacts(kMotion, kNode, 2, kBuffer, 0); return 0u; }),
            run([&] { camera::kDispatchContactEvents(kMotion, kNode, 2, kBuffer, 0); return 0u; }));
  EXPECT_EQ(run([&] { return camera::kCombineContactMotion(kVector, kMotion, 2, kBuffer, 2); }),
            run([&] { return camera::kComputePushOut(kVector, kMotion, 2, kBuffer, 2); }));
}

}  // namespace
}  // namespace tavo::test
