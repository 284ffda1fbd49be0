// Holder attachments: the held object's slots called, in order and with the values the routines
// pass, and the kind-3 registration slot.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/foundation/objects/holder_attachments.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/online_methods.h"

namespace {

namespace fw = tavo::online::foundation;

constexpr uint32_t kHolder = 0x82600000;  // an addressed endpoint: 68 bytes
constexpr uint32_t kHeld = 0x82600100;
constexpr uint32_t kHeldTable = 0x82610000;
constexpr uint32_t kMessage = 0x82600200;
constexpr uint32_t kBuffer = 0x82600300;
// Base of the addresses the doubles are registered at. Method n sits at kMethods + 4 * n, so n = 3
// is 12 bytes in, and two doubles must not share an n.
constexpr uint32_t kMethods = tavo::online::MethodBlockOf(42).Address(760);

// Plants a held object whose class table leads to recording doubles, and a holder that points to
// it. The routines under test read guest memory to find the object, its table and then the slot,
// so a call through a wrong slot shows up as a wrong or absent entry in calls_.
class HolderAttachmentsTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    PlantU32(kHeld, kHeldTable);
    PlantU32(kHolder + fw::kHolderHeldOffset, kHeld);
    // Slot s of the held object's class records "name(arguments)".
    Slot(fw::kHeldAttachEndpointSlot, 0, "attach");
    Slot(fw::kHeldDetachEndpointSlot, 1, "detach");
    Registration(fw::kHeldAddRegistrationASlot, 2, "addA");
    Registration(fw::kHeldRemoveRegistrationASlot, 3, "removeA");
    Registration(fw::kHeldAddRegistrationBSlot, 4, "addB");
    Registration(fw::kHeldRemoveRegistrationBSlot, 5, "removeB");
  }

  // The table word and the double must use the same address, since the routine reaches the double
  // only through that word. For these two slots the second argument is the holder.
  void Slot(uint32_t slot, uint32_t method, std::string name) {
    PlantU32(kHeldTable + 4 * slot, kMethods + 4 * method);
    RegisterDouble<void(uint32_t, uint32_t)>(
        kMethods + 4 * method, [this, name](uint32_t object, uint32_t holder) {
          calls_.push_back(name + "(" + Hex(object) + "," + Hex(holder) + ")");
        });
  }
  // Here the registration value comes second and the holder third. The object is checked in place
  // rather than recorded, so entries read "addA(5,82600000)", with the value in decimal and the
  // holder in hexadecimal.
  void Registration(uint32_t slot, uint32_t method, std::string name) {
    PlantU32(kHeldTable + 4 * slot, kMethods + 4 * method);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        kMethods + 4 * method, [this, name](uint32_t object, uint32_t value, uint32_t holder) {
          EXPECT_EQ(object, kHeld);
          calls_.push_back(name + "(" + std::to_string(value) + "," + Hex(holder) + ")");
          return 1u;
        });
  }
  static std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%X", value);
    return text;
  }

  // Nothing clears this within a test, so each comparison covers every call made since set-up.
  std::vector<std::string> calls_;
};

TEST_F(HolderAttachmentsTest, AttachAndDetachCallTheHeldObjectWithTheHolder) {
  fw::AttachToHeld(kHolder);
  fw::DetachFromHeld(kHolder);
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"attach(82600100,82600000)", "detach(82600100,82600000)"}));
}

TEST_F(HolderAttachmentsTest, ReplacingARegistrationRemovesTheOldBeforeAddingTheNew) {
  const uint32_t a = kHolder + fw::kHolderRegistrationAOffset;
  const uint32_t b = kHolder + fw::kHolderRegistrationBOffset;
  // A zero word means no registration: the first replacement below therefore adds 5 without a
  // removal before it.
  PlantU32(a, 0);
  PlantU32(b, 0);
  fw::ReplaceRegistrationA(kHolder, 5);
  fw::ReplaceRegistrationA(kHolder, 6);
  fw::ReplaceRegistrationA(kHolder, 6);  // the same value: removed and added again
  // Replacing with 0 removes 6 and adds nothing.
  fw::ReplaceRegistrationA(kHolder, 0);
  EXPECT_EQ(ReadU32(a), 0u);
  fw::ReplaceRegistrationB(kHolder, 9);
  EXPECT_EQ(ReadU32(b), 9u);
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"addA(5,82600000)", "removeA(5,82600000)", "addA(6,82600000)",
                                      "removeA(6,82600000)", "addA(6,82600000)",
                                      "removeA(6,82600000)", "addB(9,82600000)"}));
}

TEST_F(HolderAttachmentsTest, WithoutAHeldObjectTheValueIsStoredAndNothingCalled) {
  // Undoes the set-up's link to the held object.
  PlantU32(kHolder + fw::kHolderHeldOffset, 0);
  PlantU32(kHolder + fw::kHolderRegistrationAOffset, 3);
  fw::ReplaceRegistrationA(kHolder, 4);
  EXPECT_EQ(ReadU32(kHolder + fw::kHolderRegistrationAOffset), 4u);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(HolderAttachmentsTest, DisposingAMessageDetachesItsEndpointThenReleasesItsBuffer) {
  fw::RefCountedInit(kBuffer);
  // The count is 2 so that a single release leaves 1 and the buffer outlives the disposal.
  PlantU32(kBuffer + 4, 2);
  PlantU32(kMessage + 4, kBuffer);
  PlantU32(kMessage + 44, 0);
  fw::AttachCallEndpoint(kMessage, 0);  // nothing attached
  EXPECT_EQ(ReadU32(kMessage + 44), 0u);
  fw::DetachAndReleaseHeld(kMessage);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(fw::GetSecondWord(kBuffer), 1u);
  EXPECT_EQ(ReadU32(kMessage + 4), 0u);

  // The first disposal cleared the message's buffer word, so it is planted again; the count, now
  // 1, is put back to 2 below.
  PlantU32(kMessage + 4, kBuffer);
  fw::AttachCallEndpoint(kMessage, kHolder);
  EXPECT_EQ(ReadU32(kMessage + 44), kHolder);
  PlantU32(kBuffer + 4, 2);
  fw::DetachAndReleaseHeld(kMessage);
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"attach(82600100,82600000)", "detach(82600100,82600000)"}));
  EXPECT_EQ(ReadU32(kMessage + 44), kHolder);  // the word is kept
  EXPECT_EQ(fw::GetSecondWord(kBuffer), 1u);
}

TEST_F(HolderAttachmentsTest, TheKindThreeSlotTakesOnlyKindThree) {
  const uint32_t slot = 0x82600400;
  PlantU32(slot, 0);
  EXPECT_FALSE(fw::KindThreeSlotAdd(slot, 2, kHolder));
  EXPECT_FALSE(fw::KindThreeSlotRemove(slot, 3));  // free: nothing to remove
  EXPECT_TRUE(fw::KindThreeSlotAdd(slot, 3, kHolder));
  // A taken slot refuses even the right kind. The different holder value lets the next check show
  // that the first one stayed.
  EXPECT_FALSE(fw::KindThreeSlotAdd(slot, 3, kHolder + 4));
  EXPECT_EQ(ReadU32(slot), kHolder);
  EXPECT_FALSE(fw::KindThreeSlotRemove(slot, 2));
  EXPECT_TRUE(fw::KindThreeSlotRemove(slot, 3));
  EXPECT_EQ(ReadU32(slot), 0u);
}

}  // namespace
